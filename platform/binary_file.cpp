#include "platform/binary_file.h"

#include "platform/services/files.h"

namespace {
uint8_t openMode = OpenReadWriteCompat;
}

void SetFileOpenMode(uint8_t mode) { openMode = mode; }

void FileAssign(BinaryFile& file, const Text& name) {
  file.handle = 0;
  file.state = FileClosed;
  // Cutting a longer name would open some other file; DOS refuses such a path instead.
  file.nameTooLong = name.length > sizeof file.name - 1;
  uint8_t count = file.nameTooLong ? uint8_t(sizeof file.name - 1) : name.length;
  CopyBytes(file.name, name.bytes, count);
  file.name[count] = 0;
}

uint16_t FileOpenExisting(BinaryFile& file) {
  if (file.nameTooLong) return DosPathNotFound;
  uint16_t handle = 0;
  uint16_t code = DosOpen(file.name, openMode, handle);
  if (code != 0) return code;
  // A name that reaches a device (a DataPath of "CON.") names no file of
  // bytes: the console's keys or NUL's nothing would be read as records.
  bool device = false;
  if (DosHandleIsDevice(handle, device) != 0 || device) {
    DosClose(handle);
    return DosAccessDenied;
  }
  file.handle = handle;
  file.state = FileOpen;
  return 0;
}

uint16_t FileSeek(BinaryFile& file, int32_t position) {
  if (file.state != FileOpen) return ErrNotOpen;
  int32_t reached = 0;
  return DosSeek(file.handle, position, SeekFromStart, reached);
}

uint16_t FileRead(BinaryFile& file, void* buffer, uint16_t count) {
  if (file.state != FileOpen) return ErrNotOpen;
  uint16_t done = 0;
  uint16_t code = DosRead(file.handle, buffer, count, done);
  if (code != 0) return code;
  return done < count ? ErrShortRead : 0;
}

uint16_t FileWrite(BinaryFile& file, const void* buffer, uint16_t count) {
  if (file.state != FileOpen) return ErrNotOpen;
  uint16_t done = 0;
  uint16_t code = DosWrite(file.handle, buffer, count, done);
  if (code != 0) return code;
  return done < count ? ErrShortWrite : 0;
}

uint16_t FileSize(BinaryFile& file, int32_t& size) {
  if (file.state != FileOpen) return ErrNotOpen;
  int32_t here = 0;
  int32_t ignored = 0;
  uint16_t code = DosSeek(file.handle, 0, SeekFromCurrent, here);
  if (code == 0) code = DosSeek(file.handle, 0, SeekFromEnd, size);
  if (code == 0) code = DosSeek(file.handle, here, SeekFromStart, ignored);
  return code;
}

uint16_t FileClose(BinaryFile& file) {
  if (file.state != FileOpen) return ErrNotOpen;
  file.state = FileClosed;
  return DosClose(file.handle);
}
