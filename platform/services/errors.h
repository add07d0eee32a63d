// The error numbers every service answers with: DOS's own, 0 for success.
// A backend never invents numbers of its own; where the host has no DOS
// word for a failure it answers general failure (162).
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
  // Critical errors come back as this base plus the critical-error code:
  // 150 write-protected disk, 152 drive not ready, ... 162 general failure.
  CriticalErrorBase = 150,
  DosWriteProtected = CriticalErrorBase + 0x00,
  DosGeneralFailure = CriticalErrorBase + 0x0C,
};
