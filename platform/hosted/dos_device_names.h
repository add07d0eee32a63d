// DOS character device names. DOS takes a name whose part before any
// extension is a device's (in any case, with or without a colon after it) as
// that device, in every directory that exists: NUL, NUL.TXT, C:\BBS\nul: are
// all the null device, and nothing of that name is ever created.
#pragma once

#include <cstdint>
#include <string_view>

enum class DosDevice : uint8_t {
  None,     // a file or a directory
  Null,     // NUL: takes every byte, gives none (/dev/null)
  Console,  // CON: where the console lines go
  Absent,   // PRN, AUX, COM1-COM9, LPT1-LPT9, CLOCK$: refused with 5
};

// The device that a path's last component names.
DosDevice DeviceNamed(std::string_view name);
