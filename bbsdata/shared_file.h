// The BBS's shared data files: the header read under a region lock, records
// by number, and every positioned read and write with the retry policy.
#pragma once

#include <cstdint>

#include "platform/binary_file.h"

constexpr uint16_t kFileHeaderSize = 12;

struct SharedFile {
  BinaryFile fileRec;
  bool isOpen;
  int16_t lockDepth;
  uint16_t recordSize;
  int32_t dataOffset;
  uint8_t headerCopy[kFileHeaderSize];
};

// Start-up step. Reads the DOS version, starts single-node (no region locks
// until SetMultinode) and makes the value that ClosedSharedFile gives.
void InitSharedFiles();
// A SharedFile that is not open, for owners to start from.
SharedFile ClosedSharedFile();
// Region locks are taken only on a multinode BBS; set from CONFIG.SL2.
void SetMultinode(bool multinode);

// Opens the file its fileRec names and reads the header under the header
// lock. Answers false, and shows nothing, when the open fails. A refused lock
// leaves the header unread, and the open still succeeds.
bool OpenSharedFile(SharedFile& file);
// Releases a header lock still held, then closes; does nothing when not open.
void CloseSharedFile(SharedFile& file);
// Whether record (1 the first) lies at a 32-bit file position past the
// header: a link whose position wraps round 4 GB would read another record,
// or the header, in its place.
bool RecordInRange(const SharedFile& file, int32_t record);
void ReadSharedRecord(SharedFile& file, int32_t record, void* buffer);
// A failure that outlasts the retries shows the READ Error or WRITE Error line
// and ends the run with exit code 2.
void ReadAt(BinaryFile& file, void* buffer, int32_t position, uint16_t count);
// The READ Error line of a short read (100) and exit code 2, for a file
// found shorter than bytes already read from it.
[[noreturn]] void StopShortRead(BinaryFile& file);
void WriteAt(BinaryFile& file, const void* buffer, int32_t position, uint16_t count);
const char* FileNameOf(const BinaryFile& file);
