// Find-first for one exact name, the way the program looks for its files.
#include "platform/services/find.h"

#include <windows.h>

#include "platform/win/win_errors.h"
#include "platform/win/windows_paths.h"

// A file is found when the mask admits it: plain and read-only files always,
// hidden and system ones only with their bits, directories never. A device
// is found with no size, as on DOS; one that Windows has nothing for is not,
// as on Linux.
uint16_t DosFindFirst(const char* name, uint8_t attributes, int32_t& size) {
  WindowsPath found;
  uint16_t code = FindWindowsPath(name, found);
  if (code != 0) return code;
  if (found.device == DosDevice::Absent) return DosNoMoreFiles;
  if (found.device != DosDevice::None) {
    size = 0;
    return 0;
  }
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(found.path, &entry);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? uint16_t(DosNoMoreFiles)
                                                                         : DosErrorFrom(error);
  }
  FindClose(search);
  DWORD refused = FILE_ATTRIBUTE_DIRECTORY;
  if ((attributes & AttrHidden) == 0) refused |= FILE_ATTRIBUTE_HIDDEN;
  if ((attributes & AttrSystem) == 0) refused |= FILE_ATTRIBUTE_SYSTEM;
  if ((entry.dwFileAttributes & refused) != 0) return DosNoMoreFiles;
  size = int32_t(entry.nFileSizeLow);
  return 0;
}
