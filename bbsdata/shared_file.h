// The BBS's shared data files: header under a region lock, records by number,
// and every positioned read and write with the retry policy.
#pragma once

#include <cstdint>

#include "platform/binary_file.h"

enum FileOp : uint8_t { OpLock = 0, OpUnlock = 1, OpRead = 2, OpWrite = 3 };

constexpr uint16_t kFileHeaderSize = 12;

struct SharedFile {
  BinaryFile fileRec;
  bool isOpen;
  int16_t lockDepth;
  uint16_t recordSize;
  int32_t dataOffset;
  uint8_t headerCopy[kFileHeaderSize];
};

struct DosVersionNumber {
  uint8_t major;
  uint8_t minor;
};

extern DosVersionNumber dosVersion;
extern bool Multinode;  // set from CONFIG.SL2; region locks only when true
extern SharedFile ClosedSharedFile;

void InitSharedFiles();
bool OpenSharedFile(SharedFile& file);
void CloseSharedFile(SharedFile& file);
void ReadSharedRecord(SharedFile& file, int32_t record, void* buffer);
void ReadFileHeader(SharedFile& file, uint8_t* buffer);
bool LockHeader(SharedFile& file);
void UnlockHeader(SharedFile& file);
// Failures left after the retries print the READ / WRITE Error line and end with exit code 2.
void ReadAt(BinaryFile& file, void* buffer, int32_t position, uint16_t count);
void WriteAt(BinaryFile& file, const void* buffer, int32_t position, uint16_t count);
void RefreshStaleSize(BinaryFile& file);
uint16_t LockRegion(FileOp op, uint16_t handle, uint32_t offset, uint32_t length);
void ReportFileError(BinaryFile& file, FileOp op, uint16_t code);
const char* FileNameOf(const BinaryFile& file);
