#include "platform/host/dos_paths.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>

#include <cerrno>
#include <string_view>

#include "platform/services/errors.h"
#include "platform/host/errno_map.h"
#include "platform/host/uninterrupted.h"

namespace {

// A name in a directory: at most NAME_MAX bytes on Linux.
using EntryName = char[NAME_MAX + 1];

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

void SetPath(HostEntry& entry, std::string_view path) {
  memcpy(entry.path, path.data(), path.size());
  entry.length = path.size();
  entry.path[entry.length] = 0;
}

// Goes back to the directory that ended at length.
void CutBack(HostEntry& entry, size_t length) {
  entry.length = length;
  entry.path[length] = 0;
}

// Adds name as the next component; false when the path would be longer than
// the host takes, as its lookup would fail (ENAMETOOLONG).
bool Append(HostEntry& entry, std::string_view name) {
  bool separator = entry.length == 0 || entry.path[entry.length - 1] != '/';
  size_t length = entry.length + (separator ? 1 : 0) + name.size();
  if (length >= sizeof entry.path) return false;
  if (separator) entry.path[entry.length++] = '/';
  memcpy(entry.path + entry.length, name.data(), name.size());
  CutBack(entry, length);
  return true;
}

// The on-disk spelling of name in directory when only its case differs, or
// "" when there is none. Of several such names the first in byte order wins,
// so the choice never depends on the order the directory happens to list
// them in.
uint16_t FindCaseVariant(const char* directory, std::string_view name, EntryName& found) {
  found[0] = 0;
  DIR* listing = Uninterrupted([&] { return opendir(directory); }, [](DIR* got) { return got == nullptr; });
  if (listing == nullptr) {
    return errno == ENOENT || errno == ENOTDIR ? uint16_t(DosPathNotFound) : DosErrorFromErrno(errno);
  }
  auto next = [&] {
    return Uninterrupted([&] { return readdir(listing); }, [](dirent* got) { return got == nullptr; });
  };
  while (dirent* entry = next()) {
    if (EqualIgnoringAsciiCase(entry->d_name, name) && (found[0] == 0 || strcmp(entry->d_name, found) < 0)) {
      memcpy(found, entry->d_name, name.size() + 1);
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
  return std::string_view(name.data(), last == std::string_view::npos ? 0 : last + 1);
}

// Where the path starts on the host, and what of it is left to look up.
uint16_t StartingDirectory(std::string_view& rest, HostEntry& start) {
  CutBack(start, 0);
  if (rest.size() >= 2 && rest[1] == ':') {
    char drive = AsciiUpper(rest[0]);
    if (drive < 'A' || drive > 'Z') return DosPathNotFound;
    char variable[] = "QUORVEX_DRIVE_?";
    variable[sizeof variable - 2] = drive;
    const char* root = getenv(variable);
    if (root == nullptr || *root == 0) return DosPathNotFound;
    if (strlen(root) >= sizeof start.path) return DosPathNotFound;
    SetPath(start, root);
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    SetPath(start, "/");
  } else {
    SetPath(start, ".");
  }
  return 0;
}

// Looks up name in the directory found so far, exactly or else in another
// case, and moves on to it. A name that is not there leaves it added as
// given: DosFileNotFound.
uint16_t Enter(HostEntry& found, std::string_view name) {
  size_t directory = found.length;
  if (!Append(found, name)) return DosPathNotFound;
  if (Uninterrupted([&] { return stat(found.path, &found.info); }) == 0) return 0;
  if (errno != ENOENT) return DosErrorFromErrno(errno);
  CutBack(found, directory);
  EntryName variant;
  uint16_t code = FindCaseVariant(found.path, name, variant);
  if (code != 0) return code;
  // A spelling found has the length of the name, so it fits where the name did.
  Append(found, variant[0] != 0 ? std::string_view(variant) : name);
  if (variant[0] == 0) return DosFileNotFound;
  // Gone since the directory was listed: as missing as one never there.
  if (Uninterrupted([&] { return stat(found.path, &found.info); }) == 0) return 0;
  CutBack(found, directory);
  Append(found, name);
  return DosFileNotFound;
}

}  // namespace

uint16_t ResolveDosPath(const char* dosPath, HostEntry& found) {
  found.device = DosDevice::None;
  std::string_view rest(dosPath);
  uint16_t code = StartingDirectory(rest, found);
  if (code != 0) return code;

  bool looked = false;  // whether info is the last component's
  while (true) {
    while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) break;
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view name = Trimmed(std::string_view(rest.data(), end));
    rest.remove_prefix(end);
    bool last = rest.find_first_not_of("\\/") == std::string_view::npos;
    if (name.empty()) continue;
    // A device shadows any file of its name, as on DOS; directories are only directories.
    if (last) found.device = DeviceNamed(name);
    if (found.device != DosDevice::None) return 0;

    size_t directory = found.length;
    code = Enter(found, name);
    if (code == DosFileNotFound && !last) return DosPathNotFound;
    if (code != 0) return code;
    if (!last && !S_ISDIR(found.info.st_mode)) {
      CutBack(found, directory);
      return DosPathNotFound;
    }
    looked = true;
  }
  // A path of no names ("C:\") is the directory it starts at.
  if (!looked && Uninterrupted([&] { return stat(found.path, &found.info); }) != 0) return DosErrorFromErrno(errno);
  return 0;
}
