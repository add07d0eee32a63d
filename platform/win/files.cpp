// File handles as DOS keeps them: create, open, close, read, write, seek.
#include "platform/services/files.h"

#include <windows.h>

#include "platform/win/held_locks.h"
#include "platform/win/open_files.h"
#include "platform/win/win_errors.h"
#include "platform/win/windows_paths.h"

namespace {

constexpr uint64_t kDosFileLimit = uint64_t(1) << 32;
// The largest size that 32-bit DOS positions express; nothing beyond is read.
constexpr uint64_t kLargestDosSize = kDosFileLimit - 1;

const DWORD kAccessRights[3] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};

// The DOS sharing modes of bits 4-6 as Windows's: compatibility mode and
// deny-none share reading and writing, the others deny what they name.
bool ShareMode(uint8_t mode, DWORD& share) {
  static const DWORD kShare[5] = {FILE_SHARE_READ | FILE_SHARE_WRITE, 0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE};
  uint8_t sharing = uint8_t((mode >> 4) & 0x07);
  if (sharing > 4) return false;
  share = kShare[sharing];
  return true;
}

// 0 when an existing entry is a file that DOS would open for the asked
// access: a directory is refused, and so is writing to a read-only file,
// whoever runs the program.
uint16_t CheckOpenable(const wchar_t* path, bool forWriting, bool& exists) {
  DWORD attributes = GetFileAttributesW(path);
  exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : DosErrorFrom(error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return DosAccessDenied;
  if (forWriting && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return DosAccessDenied;
  return 0;
}

HANDLE OpenPath(const wchar_t* path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// NUL needs no Windows handle; CON is the console, where there is one, else
// standard output, as the screen kit finds it.
uint16_t OpenDevice(DosDevice device, uint8_t access, uint16_t& dosHandle) {
  if (device == DosDevice::Absent) return DosAccessDenied;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (device == DosDevice::Console) {
    const wchar_t* name = access == 0 ? L"CONIN$" : L"CONOUT$";
    handle = OpenPath(name, kAccessRights[access], FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
      HANDLE standard = GetStdHandle(access == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
      if (!DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &handle, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return DosAccessDenied;
      }
    }
  }
  return AddOpenFile(handle, access, false, device, dosHandle);
}

uint16_t TransferDevice(const WinFile& file, bool reading, void* buffer, uint16_t count, uint16_t& done) {
  done = reading ? 0 : count;
  if (file.device == DosDevice::Null || count == 0) return 0;
  DWORD moved = 0;
  BOOL ok = reading ? ReadFile(file.handle, buffer, count, &moved, nullptr)
                    : WriteFile(file.handle, buffer, count, &moved, nullptr);
  done = uint16_t(moved);
  return ok ? 0 : DosErrorFrom(GetLastError());
}

// Reads or writes count bytes at the file pointer, through the file's own
// Windows pointer: a transfer at an offset that Windows is given in the
// call costs Wine a round trip to its server.
BOOL TransferAt(const WinFile& file, bool reading, void* buffer, DWORD count, DWORD& moved) {
  moved = 0;
  LARGE_INTEGER at;
  at.QuadPart = file.position;
  if (!SetFilePointerEx(file.handle, at, nullptr, FILE_BEGIN)) return FALSE;
  return reading ? ReadFile(file.handle, buffer, count, &moved, nullptr)
                 : WriteFile(file.handle, buffer, count, &moved, nullptr);
}

}  // namespace

uint16_t DosCreate(const char* name, uint16_t& handle) {
  WindowsPath found;
  uint16_t code = FindWindowsPath(name, found);
  if (code != 0) return code;
  // A device opens as it is: nothing is created or cut.
  if (found.device != DosDevice::None) return OpenDevice(found.device, 2, handle);
  bool exists = false;
  code = CheckOpenable(found.path, true, exists);
  if (code != 0) return code;
  // No file is made that no handle could hold.
  if (!RoomForAnotherFile()) return DosTooManyOpenFiles;
  // File sharing refuses to cut a file that any handle holds open, as the
  // program holds every BBS file, by whatever name: a report named after one
  // leaves it whole. A look for sole access tells.
  if (exists) {
    HANDLE alone = OpenPath(found.path, GENERIC_READ, 0, OPEN_EXISTING);
    if (alone == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return DosErrorFrom(error);
    } else {
      CloseHandle(alone);
    }
  }
  HANDLE created = OpenPath(found.path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
  if (created == INVALID_HANDLE_VALUE) return DosErrorFrom(GetLastError());
  // A new or empty file needs no cut, which Wine refuses on a full disk
  // where DOS makes the file and fails only the writes.
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(created, &size) || (size.QuadPart != 0 && !SetEndOfFile(created))) {
    code = DosErrorFrom(GetLastError());
    CloseHandle(created);
    return code;
  }
  return AddOpenFile(created, 2, false, DosDevice::None, handle);
}

uint16_t DosOpen(const char* name, uint8_t mode, uint16_t& handle) {
  uint8_t access = mode & 0x07;
  DWORD share = 0;
  if (access > 2 || !ShareMode(mode, share)) return DosInvalidAccess;
  WindowsPath found;
  uint16_t code = FindWindowsPath(name, found);
  if (code != 0) return code;
  if (found.device != DosDevice::None) return OpenDevice(found.device, access, handle);
  bool exists = false;
  code = CheckOpenable(found.path, access != 0, exists);
  if (code == 0 && !exists) code = DosFileNotFound;
  if (code != 0) return code;
  if (!RoomForAnotherFile()) return DosTooManyOpenFiles;
  HANDLE opened = OpenPath(found.path, kAccessRights[access], share, OPEN_EXISTING);
  bool writeProtected = false;
  // DOS opens a file on a write-protected disk and refuses only the writes.
  if (opened == INVALID_HANDLE_VALUE && GetLastError() == ERROR_WRITE_PROTECT) {
    opened = OpenPath(found.path, GENERIC_READ, share, OPEN_EXISTING);
    writeProtected = true;
  }
  if (opened == INVALID_HANDLE_VALUE) return DosErrorFrom(GetLastError());
  return AddOpenFile(opened, access, writeProtected, DosDevice::None, handle);
}

uint16_t DosClose(uint16_t handle) {
  WinFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  ReleaseLocks(*file);
  HANDLE held = file->handle;
  bool device = file->device == DosDevice::Null;
  RemoveOpenFile(handle);
  if (device || CloseHandle(held)) return 0;
  return DosErrorFrom(GetLastError());
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  WinFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  if (!file->CanRead()) return DosAccessDenied;
  if (file->device != DosDevice::None) return TransferDevice(*file, true, buffer, count, done);
  if (count == 0) return 0;
  // Nothing lies past the largest size DOS can express.
  uint64_t end = uint64_t(file->position) + count;
  if (end > kLargestDosSize) end = kLargestDosSize;
  if (file->position >= end) return 0;
  TransferLocks locks;
  uint16_t code = BeginTransfer(*file, {file->position, end}, locks);
  if (code != 0) return code;
  DWORD got = 0;
  BOOL read = TransferAt(*file, true, buffer, DWORD(end - file->position), got);
  DWORD error = GetLastError();
  EndTransfer(*file, locks);
  if (!read && error != ERROR_HANDLE_EOF) return DosErrorFrom(error);
  done = uint16_t(got);
  file->position += done;
  return 0;
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  WinFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  if (!file->CanWrite()) return DosAccessDenied;
  if (file->device != DosDevice::None) return TransferDevice(*file, false, const_cast<void*>(buffer), count, done);
  if (file->writeProtected) return DosWriteProtected;
  // A count of 0 cuts or extends the file to the pointer, as DOS does.
  if (count == 0) {
    LARGE_INTEGER to;
    to.QuadPart = file->position;
    if (!SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN) || !SetEndOfFile(file->handle)) {
      return DosErrorFrom(GetLastError());
    }
    return 0;
  }
  ByteRange range{file->position, uint64_t(file->position) + count};
  if (range.end > kDosFileLimit) return DosAccessDenied;
  TransferLocks locks;
  uint16_t code = BeginTransfer(*file, range, locks);
  if (code != 0) return code;
  DWORD put = 0;
  BOOL written = TransferAt(*file, false, const_cast<void*>(buffer), count, put);
  DWORD error = GetLastError();
  EndTransfer(*file, locks);
  // A full disk stores fewer bytes; the caller sees the short count.
  if (!written && error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL) return DosErrorFrom(error);
  done = uint16_t(put);
  file->position += done;
  return 0;
}

uint16_t DosSeek(uint16_t handle, int32_t offset, uint8_t origin, int32_t& position) {
  WinFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  // The DOS file pointer is 32 bits wide and wraps; an offset from the start is unsigned.
  uint32_t base = 0;
  if (origin == SeekFromCurrent) {
    base = file->position;
  } else if (origin == SeekFromEnd) {
    LARGE_INTEGER size = {};
    if (file->device == DosDevice::None && !GetFileSizeEx(file->handle, &size)) return DosErrorFrom(GetLastError());
    base = uint32_t(uint64_t(size.QuadPart) > kLargestDosSize ? kLargestDosSize : uint64_t(size.QuadPart));
  } else if (origin != SeekFromStart) {
    return DosInvalidFunction;
  }
  file->position = base + uint32_t(offset);
  position = int32_t(file->position);
  return 0;
}

// Every read and every seek from the end asks the file itself.
bool DosHandleSizesAreLive() { return true; }

uint16_t DosSameFile(uint16_t handle, uint16_t other, bool& same) {
  same = false;
  const WinFile* first = FindOpenFile(handle);
  const WinFile* second = FindOpenFile(other);
  if (first == nullptr || second == nullptr) return DosInvalidHandle;
  same = first->SameFile(*second);
  return 0;
}

// Only NUL and CON are devices here; every other DOS device name is refused when opened.
uint16_t DosHandleIsDevice(uint16_t handle, bool& device) {
  const WinFile* file = FindOpenFile(handle);
  device = file != nullptr && file->device != DosDevice::None;
  return file == nullptr ? DosInvalidHandle : 0;
}

// Windows reads ahead by itself; the hint is taken as nothing.
void PrefetchRecords(uint16_t, const RecordLinks&, int32_t) {}
