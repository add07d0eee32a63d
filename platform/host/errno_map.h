// How the Linux backend turns a failed system call into what DOS would report.
#pragma once

#include <cstdint>

// The DOS error number for errno. ENOENT gives "file not found"; whether a
// directory is missing instead is for the path lookup to tell. A full disk is
// not an error here: writes report it as a short count.
uint16_t DosErrorFromErrno(int error);
