// Region locks (interrupt 21h function 5Ch), as DOS with file sharing keeps
// them: exclusive, per handle, binding on every read and write.
#pragma once

#include <cstdint>

#include "platform/services/errors.h"

// Locks bytes [offset, offset + length) of the handle's file, or with unlock
// true unlocks them. Answers:
// - 0: done, past the end of the file too; a length of 0 does nothing,
//   takes no place in the table and succeeds, for an unlock as well;
// - 33: the lock overlaps a byte that any handle of any process has locked,
//   this handle's own locks included; an unlock that does not name exactly
//   a region this handle locked;
// - 36: the lock table is full: kMaxLocks held at once (limits.h);
// - 1: no file sharing (SHARE) is loaded, whatever the handle (DOSBox 0.74
//   answers so to every call);
// - 6: the handle is not open.
// A read or write into a region another handle or process locked fails with
// 5 (see services/files.h); the holder itself reads and writes its own
// region. Other processes are refused locks over ours as we are over
// theirs. Closing the handle drops its locks.
uint16_t DosLockRegion(uint16_t handle, bool unlock, uint32_t offset, uint32_t length);
