// Find-first for one exact name, the way the program looks for its files.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/services/find.h"
#include "platform/host/dos_paths.h"
#include "platform/host/errno_map.h"
#include "platform/host/uninterrupted.h"

// Linux has no hidden or system files, so every mask the program uses finds
// the regular files and never a directory. A device is found, as on DOS, with
// no size; one that Linux has nothing for is not.
uint16_t DosFindFirst(const char* mask, uint8_t /*attributes*/, int32_t& size) {
  std::string path;
  DosDevice device;
  uint16_t code = ResolveDosPath(mask, path, device);
  if (code == DosFileNotFound || (code == 0 && device == DosDevice::Absent)) return DosNoMoreFiles;
  if (code != 0) return code;
  if (device != DosDevice::None) {
    size = 0;
    return 0;
  }
  struct stat info;
  if (Uninterrupted([&] { return stat(path.c_str(), &info); }) != 0)
    return errno == ENOENT ? uint16_t(DosNoMoreFiles) : DosErrorFromErrno(errno);
  if (!S_ISREG(info.st_mode)) return DosNoMoreFiles;
  size = int32_t(uint32_t(info.st_size));
  return 0;
}
