// DOS paths as the program forms them, found on the host's file system.
//
// Both '\' and '/' separate components. "X:" names the host directory in the
// environment variable QUORVEX_DRIVE_X (so "X:NAME" and "X:\NAME" both start
// at that directory); a path that starts with a separator is an absolute host
// path; any other path is relative to the current directory. Trailing dots
// and spaces are dropped from each component, as DOS drops them ("." and
// ".." keep theirs). Each component is matched ignoring ASCII case when its
// exact spelling is absent.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/dos_device_names.h"

// 0: the path names an existing entry and hostPath is its on-disk spelling;
//   or its last component names a device (in a directory that exists), and
//   device says which.
// DosFileNotFound: the directories exist but the last component does not;
//   hostPath is the path with that component as given, ready for a create.
// DosPathNotFound: a drive without a mapping, or a directory component that
//   is missing or no directory. Anything else: the lookup itself failed.
uint16_t ResolveDosPath(const char* dosPath, std::string& hostPath, DosDevice& device);
