// Find-first (interrupt 21h function 4Eh) for one exact name, the way the
// program looks for CONFIG.SL2.
#pragma once

#include <cstdint>

#include "platform/services/errors.h"

// Attribute bits of find-first.
enum : uint8_t { AttrReadOnly = 0x01, AttrHidden = 0x02, AttrSystem = 0x04, AttrArchive = 0x20 };

// 0 and the file's size when name (in any case) is a file that the mask
// admits: plain and read-only files always, hidden and system ones only with
// their bits in the mask (Linux has neither), directories never with the
// masks the program uses (without 10h); 0 and a size of 0 for a device
// (files.h), but on Linux 18 for one it has none of. 18 when there is no
// such file or only a directory of that name; 3 when its directory or drive
// is missing. Names are read as DosOpen reads them. name holds no
// wildcards: only DOS would expand them.
uint16_t DosFindFirst(const char* name, uint8_t attributes, int32_t& size);
