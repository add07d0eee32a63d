// DOS paths as the program forms them, found on the host's file system.
//
// Both '\' and '/' separate components. "X:" names the host directory in the
// environment variable QUORVEX_DRIVE_X (so "X:NAME" and "X:\NAME" both start
// at that directory); a path that starts with a separator is an absolute host
// path; any other path is relative to the current directory. Each component
// is matched ignoring ASCII case when its exact spelling is absent.
#pragma once

#include <cstdint>
#include <string>

// 0: the path names an existing entry and hostPath is its on-disk spelling.
// DosFileNotFound: the directories exist but the last component does not;
//   hostPath is the path with that component as given, ready for a create.
// DosPathNotFound: a drive without a mapping, or a directory component that
//   is missing or no directory. Anything else: the lookup itself failed.
uint16_t ResolveDosPath(const char* dosPath, std::string& hostPath);
