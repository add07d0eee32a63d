#include "platform/win/open_files.h"

#include "platform/services/errors.h"
#include "platform/win/win_errors.h"

namespace {

constexpr uint16_t kFirstHandle = kStandardHandles;
WinFile files[kMaxOpenFiles];

WinFile* FreeEntry() {
  for (WinFile& file : files) {
    if (!file.open) return &file;
  }
  return nullptr;
}

uint16_t HandleOf(const WinFile& file) { return uint16_t(kFirstHandle + (&file - files)); }

}  // namespace

uint16_t AddOpenFile(HANDLE handle, uint8_t access, bool writeProtected, DosDevice device, uint16_t& dosHandle) {
  WinFile* file = FreeEntry();
  if (file == nullptr) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return DosTooManyOpenFiles;
  }
  *file = WinFile{};
  if (device == DosDevice::None) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
      uint16_t code = DosErrorFrom(GetLastError());
      CloseHandle(handle);
      return code;
    }
    file->volume = info.dwVolumeSerialNumber;
    file->index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  file->open = true;
  file->handle = handle;
  file->access = access;
  file->writeProtected = writeProtected;
  file->device = device;
  dosHandle = HandleOf(*file);
  return 0;
}

bool RoomForAnotherFile() { return FreeEntry() != nullptr; }

WinFile* FindOpenFile(uint16_t dosHandle) {
  if (dosHandle < kFirstHandle || dosHandle >= kFirstHandle + kMaxOpenFiles) return nullptr;
  WinFile& file = files[dosHandle - kFirstHandle];
  return file.open ? &file : nullptr;
}

void RemoveOpenFile(uint16_t dosHandle) {
  WinFile* file = FindOpenFile(dosHandle);
  if (file != nullptr) file->open = false;
}

size_t OpenHandles(uint16_t* handles, size_t room) {
  size_t count = 0;
  for (const WinFile& file : files) {
    if (!file.open) continue;
    if (count < room) handles[count] = HandleOf(file);
    ++count;
  }
  return count;
}
