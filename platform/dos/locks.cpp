// Region locks of interrupt 21h function 5Ch.
#include "platform/services/locks.h"

#include "platform/dos/backend.h"

uint16_t DosLockRegion(uint16_t handle, bool unlock, uint32_t offset, uint32_t length) {
  Registers r{
      uint32_t(0x5C00 | (unlock ? 1 : 0)), handle, offset >> 16, offset & 0xFFFF, length >> 16, length & 0xFFFF};
  return DosCall(r);
}
