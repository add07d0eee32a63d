// DOS names as the program forms them, as paths that Windows opens.
//
// Names are bytes in the OEM code page, the one DOS programs see; Windows
// paths are UTF-16. Both '\' and '/' separate components, drive letters and
// case are Windows's own. Trailing dots and spaces are dropped from each
// component, as DOS drops them ("." and ".." keep theirs), where Windows
// would drop them from the last component alone. CONIN$ and CONOUT$,
// Windows's console, are devices that the program has none of.
#pragma once

#include <cstdint>

#include "platform/hosted/dos_device_names.h"

// A DOS name, at most 255 bytes, never needs more.
constexpr int kWindowsPathRoom = 512;

struct WindowsPath {
  wchar_t path[kWindowsPathRoom];  // zero-terminated
  DosDevice device;                // what the last component names
};

// 0: path is the name as Windows opens it; or its last component names a
// device, in a directory that exists, and device says which. 3 for a device
// in a directory that does not exist, and for a name that Windows cannot
// take (wildcards, bytes the code page has no character for).
uint16_t FindWindowsPath(const char* dosName, WindowsPath& found);
