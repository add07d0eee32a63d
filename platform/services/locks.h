// Region locks (interrupt 21h function 5Ch), as DOS with file sharing keeps
// them: exclusive, per handle, binding on every read and write.
#pragma once

#include <cstdint>

#include "platform/services/errors.h"

// unlock false locks bytes [offset, offset + length) of the handle's file;
// true unlocks them. Answers:
// - 0: done; a length of 0 does nothing and succeeds;
// - 33: the lock overlaps a byte that any handle of any process has locked,
//   this handle's own locks included; an unlock that does not name exactly
//   a region this handle locked;
// - 36: the lock table (20 locks) is full;
// - 1: no file sharing (SHARE) is loaded;
// - 6: the handle is not open.
// A read or write into a region another handle locked fails with 5 (see
// services/files.h); the holder itself reads and writes its own region.
uint16_t DosLockRegion(uint16_t handle, bool unlock, uint32_t offset, uint32_t length);
