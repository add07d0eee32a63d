// Every error number of the program, in one place: the DOS error numbers the
// services answer with (0 for success), and the run-time error numbers of
// the program's own. A backend never invents numbers of its own; where the
// host has no DOS word for a failure it answers general failure (162).
#pragma once

#include <cstdint>

enum : uint16_t {
  DosInvalidFunction = 1,  // also: region locks without file sharing loaded
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosTooManyOpenFiles = 4,
  DosAccessDenied = 5,  // also: a read or write that meets another holder's lock, and
                        // file sharing's refusal to create a file that is open
  DosInvalidHandle = 6,
  DosInvalidAccess = 12,  // an open mode whose access bits are not 0, 1 or 2
  DosNoMoreFiles = 18,
  DosLockViolation = 33,
  DosSharingBufferOverflow = 36,
  DosFileExists = 80,
  // Critical errors come back as this base plus the critical-error code:
  // 150 write-protected disk, 152 drive not ready, ... 162 general failure.
  CriticalErrorBase = 150,
  DosWriteProtected = CriticalErrorBase + 0x00,
  DosGeneralFailure = CriticalErrorBase + 0x0C,
};

// Run-time errors of the program's own, which no service answers; they end
// the run as a DOS error number does.
enum : uint16_t {
  ErrShortRead = 100,    // a read delivered fewer bytes than asked
  ErrShortWrite = 101,   // a write stored fewer (a full disk)
  ErrNotOpen = 103,      // a file that is not open
  ErrOutOfMemory = 203,  // no room left: the heap, a word store, the table of exit hooks
};
