// Files addressed by byte, the way the BBS data files are opened. Every
// operation reports an error number and leaves the decision to its caller.
#pragma once

#include <cstdint>

#include "platform/services/errors.h"
#include "platform/text.h"

enum FileState : uint8_t { FileClosed = 0, FileOpen = 1 };

struct BinaryFile {
  uint16_t handle;
  FileState state;
  bool nameTooLong;  // a name DOS could not take; opening it fails with 3
  char name[80];     // at most 79 characters, zero-terminated
};

// The mode in which FileOpenExisting opens, process-wide.
void SetFileOpenMode(uint8_t mode);

void FileAssign(BinaryFile& file, const Text& name);
// Opens an existing file in the process-wide mode. A device is no such
// file: it is closed again and refused with 5.
uint16_t FileOpenExisting(BinaryFile& file);
uint16_t FileSeek(BinaryFile& file, int32_t position);
// Short transfers report ErrShortRead / ErrShortWrite.
uint16_t FileRead(BinaryFile& file, void* buffer, uint16_t count);
uint16_t FileWrite(BinaryFile& file, const void* buffer, uint16_t count);
uint16_t FileSize(BinaryFile& file, int32_t& size);
uint16_t FileClose(BinaryFile& file);
