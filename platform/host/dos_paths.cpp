#include "platform/host/dos_paths.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/services/errors.h"
#include "platform/host/errno_map.h"
#include "platform/host/uninterrupted.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& directory, std::string_view name) {
  std::string joined = directory;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// The on-disk spelling of name in directory when only its case differs. Of
// several such names the first in byte order wins, so the choice never
// depends on the order the directory happens to list them in.
uint16_t FindCaseVariant(const std::string& directory, std::string_view name, std::optional<std::string>& found) {
  DIR* listing = Uninterrupted([&] { return opendir(directory.c_str()); }, [](DIR* got) { return got == nullptr; });
  if (listing == nullptr) {
    return errno == ENOENT || errno == ENOTDIR ? uint16_t(DosPathNotFound) : DosErrorFromErrno(errno);
  }
  auto next = [&] {
    return Uninterrupted([&] { return readdir(listing); }, [](dirent* got) { return got == nullptr; });
  };
  while (dirent* entry = next()) {
    std::string_view candidate(entry->d_name);
    if (EqualIgnoringAsciiCase(candidate, name) && (!found || candidate < *found)) {
      found = std::string(candidate);
    }
  }
  closedir(listing);
  return 0;
}

// A component as DOS reads it: without trailing dots and spaces
// ("CONFIG.SL2." is CONFIG.SL2), except "." and "..".
std::string_view Trimmed(std::string_view name) {
  if (name.find_first_not_of('.') == std::string_view::npos) return name;
  size_t last = name.find_last_not_of(". ");
  return name.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// Where the path starts on the host, and what of it is left to look up.
uint16_t StartingDirectory(std::string_view& rest, std::string& start) {
  if (rest.size() >= 2 && rest[1] == ':') {
    char drive = AsciiUpper(rest[0]);
    if (drive < 'A' || drive > 'Z') return DosPathNotFound;
    char variable[] = "QUORVEX_DRIVE_?";
    variable[sizeof variable - 2] = drive;
    const char* root = getenv(variable);
    if (root == nullptr || *root == 0) return DosPathNotFound;
    start = root;
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    start = "/";
  } else {
    start = ".";
  }
  return 0;
}

}  // namespace

uint16_t ResolveDosPath(const char* dosPath, std::string& hostPath, DosDevice& device) {
  device = DosDevice::None;
  std::string_view rest(dosPath);
  uint16_t code = StartingDirectory(rest, hostPath);
  if (code != 0) return code;

  while (true) {
    while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) return 0;
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view name = Trimmed(rest.substr(0, end));
    rest.remove_prefix(end);
    bool last = rest.find_first_not_of("\\/") == std::string_view::npos;
    if (name.empty()) continue;
    // A device shadows any file of its name, as on DOS; directories are only directories.
    if (last) device = DeviceNamed(name);
    if (device != DosDevice::None) return 0;

    std::string exact = Join(hostPath, name);
    struct stat info;
    if (Uninterrupted([&] { return stat(exact.c_str(), &info); }) != 0) {
      if (errno != ENOENT) return DosErrorFromErrno(errno);
      std::optional<std::string> variant;
      code = FindCaseVariant(hostPath, name, variant);
      if (code != 0) return code;
      if (!variant) {
        hostPath = exact;
        return last ? DosFileNotFound : DosPathNotFound;
      }
      exact = Join(hostPath, *variant);
      if (!last && Uninterrupted([&] { return stat(exact.c_str(), &info); }) != 0) return DosPathNotFound;
    }
    if (!last && !S_ISDIR(info.st_mode)) return DosPathNotFound;
    hostPath = exact;
  }
}
