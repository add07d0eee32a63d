// Windows error codes as the DOS error numbers of services/errors.h.
#pragma once

#include <windows.h>

#include <cstdint>

// The DOS answer to a failed Windows call: a sharing violation is DOS's
// access denied, as function 3Dh reports it; a missing drive or a name that
// Windows cannot hold is a path DOS cannot find; anything DOS has no word
// for is general failure (162).
uint16_t DosErrorFrom(DWORD error);
