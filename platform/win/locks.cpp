// Region locks (interrupt 21h function 5Ch), kept in the table of the locks
// that the program's handles hold (held_locks.h).
#include "platform/services/locks.h"
#include "platform/win/held_locks.h"

uint16_t DosLockRegion(uint16_t handle, bool unlock, uint32_t offset, uint32_t length) {
  WinFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  // A device keeps no regions; NUL has no Windows handle to lock through.
  if (length == 0 || file->device != DosDevice::None) return 0;
  ByteRange range{offset, uint64_t(offset) + length};
  return unlock ? UnlockRange(*file, range) : LockRange(*file, range);
}
