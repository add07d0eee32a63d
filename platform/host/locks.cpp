// Region locks (interrupt 21h function 5Ch), kept in the table of the locks
// that the program's handles hold (held_locks.h).
#include "platform/services/locks.h"
#include "platform/host/held_locks.h"

uint16_t DosLockRegion(uint16_t handle, bool unlock, uint32_t offset, uint32_t length) {
  HostFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  if (length == 0) return 0;
  ByteRange range{offset, uint64_t(offset) + length};
  return unlock ? UnlockRange(*file, range) : LockRange(*file, range);
}
