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

#include <limits.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

#include "platform/hosted/dos_device_names.h"

// Where a DOS path leads on the host. The host path may be as long as Linux
// takes in one call (PATH_MAX with its zero), since a drive's directory is
// the host's; a longer one is a path DOS cannot find either (3).
struct HostEntry {
  char path[PATH_MAX];  // zero-terminated
  size_t length;
  DosDevice device;
  struct stat info;  // the entry's own, when it exists and is no device
};

// 0: the path names an existing entry, path is its on-disk spelling and info
//   what stat says of it; or its last component names a device (in a
//   directory that exists), and device says which.
// DosFileNotFound: the directories exist but the last component does not;
//   path is the path with that component as given, ready for a create.
// DosPathNotFound: a drive without a mapping (path empty), a directory
//   component that is missing (path names it as given) or no directory (path
//   names the directory it is in). Anything else: the lookup itself failed.
uint16_t ResolveDosPath(const char* dosPath, HostEntry& found);
