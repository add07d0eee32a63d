// Find-first for one exact name, the way the program looks for its files.
#include "platform/services/find.h"
#include "platform/host/dos_paths.h"

// Linux has no hidden or system files, so every mask the program uses finds
// the regular files and never a directory. A device is found, as on DOS, with
// no size; one that Linux has nothing for is not.
uint16_t DosFindFirst(const char* mask, uint8_t /*attributes*/, int32_t& size) {
  HostEntry found;
  uint16_t code = ResolveDosPath(mask, found);
  if (code == DosFileNotFound || (code == 0 && found.device == DosDevice::Absent)) return DosNoMoreFiles;
  if (code != 0) return code;
  if (found.device != DosDevice::None) {
    size = 0;
    return 0;
  }
  if (!S_ISREG(found.info.st_mode)) return DosNoMoreFiles;
  size = int32_t(uint32_t(found.info.st_size));
  return 0;
}
