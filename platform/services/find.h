// Find-first (interrupt 21h function 4Eh) for one exact name, the way the
// program looks for CONFIG.SL2.
#pragma once

#include <cstdint>

#include "platform/services/errors.h"

// Attribute bits of find-first.
enum : uint8_t { AttrReadOnly = 0x01, AttrHidden = 0x02, AttrSystem = 0x04, AttrArchive = 0x20 };

// Answers 0 and the file's size when name, in any case, is a file that the
// mask admits. Plain and read-only files always match; hidden and system
// files match only with their bits in the mask (Linux has neither); a
// directory never matches the masks the program uses, which lack 10h. A
// device (see files.h) matches with a size of 0, except that the Linux and
// Windows builds answer 18 for one they have none of. Answers 18 when there
// is no such file or only a directory of that name, and 3 when its
// directory or drive is missing. Names are read as DosOpen reads them. name
// holds no wildcards, since only DOS would expand them.
uint16_t DosFindFirst(const char* name, uint8_t attributes, int32_t& size);
