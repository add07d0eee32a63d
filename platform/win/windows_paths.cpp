#include "platform/win/windows_paths.h"

#include <windows.h>

#include <string.h>

#include <string_view>

#include "platform/services/errors.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A component as DOS reads it: without trailing dots and spaces
// ("CONFIG.SL2." is CONFIG.SL2), except "." and "..".
std::string_view Trimmed(std::string_view name) {
  if (name.find_first_not_of('.') == std::string_view::npos) return name;
  size_t last = name.find_last_not_of(". ");
  return name.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// Windows's names for its console, CONIN$ and CONOUT$, which Wine takes for
// the console in every directory, as DOS takes its devices (an extension
// after them too): no file of those names can be made, so they are refused
// as the devices are that Windows has and DOS has not.
bool IsConsoleName(std::string_view name) {
  std::string_view base = name.substr(0, name.find_first_of(".:"));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  auto is = [&](std::string_view console) {
    return base.size() == console.size() && _strnicmp(base.data(), console.data(), base.size()) == 0;
  };
  return is("CONIN$") || is("CONOUT$");
}

// Whether the directory a device name stands in exists ("" is the current one).
bool DirectoryExists(const wchar_t* directory) {
  if (directory[0] == 0) return true;
  DWORD attributes = GetFileAttributesW(directory);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

uint16_t FindWindowsPath(const char* dosName, WindowsPath& found) {
  found.device = DosDevice::None;
  std::string_view rest(dosName);
  // Windows would expand them in a search and refuses them in a name.
  if (rest.find_first_of("*?") != std::string_view::npos) return DosPathNotFound;
  char bytes[kWindowsPathRoom];
  size_t length = 0;
  size_t lastStart = 0;  // where the last component starts in bytes
  auto put = [&](std::string_view piece) {
    for (char c : piece) {
      if (length + 1 < sizeof bytes) bytes[length++] = c;
    }
  };
  if (rest.size() >= 2 && rest[1] == ':') {
    // A drive that is not there is a path DOS cannot find, whatever follows.
    wchar_t root[] = {wchar_t(uint8_t(rest[0])), L':', L'\\', 0};
    if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return DosPathNotFound;
    put(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  std::string_view last;
  while (!rest.empty()) {
    if (IsSeparator(rest.front())) {
      put("\\");
      rest.remove_prefix(1);
      continue;
    }
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    last = Trimmed(rest.substr(0, end));
    lastStart = length;
    put(last);
    rest.remove_prefix(end);
  }
  bool endsInSeparator = length > 0 && bytes[length - 1] == '\\';
  if (!endsInSeparator) found.device = IsConsoleName(last) ? DosDevice::Absent : DeviceNamed(last);
  bytes[length] = 0;
  int made = MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, bytes, int(length) + 1, found.path, kWindowsPathRoom);
  if (made == 0) return DosPathNotFound;
  if (found.device == DosDevice::None) return 0;
  // The device stands in every directory that exists, and only there.
  wchar_t directory[kWindowsPathRoom];
  int before =
      lastStart == 0 ? 0 : MultiByteToWideChar(CP_OEMCP, 0, bytes, int(lastStart), directory, kWindowsPathRoom);
  directory[before] = 0;
  return DirectoryExists(directory) ? uint16_t(0) : uint16_t(DosPathNotFound);
}
