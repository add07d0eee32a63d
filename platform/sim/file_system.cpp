// DOS path names on the simulated file system: drives, the current directory
// of each drive, case-insensitive names, both kinds of separator, trailing
// dots and spaces, and the names of DOS's devices.
#include "platform/services/errors.h"
#include "platform/sim/state.h"

namespace sim {

namespace {

// MS-DOS 5's character devices. The rule is written here on its own, apart
// from the Linux backend's, so that the contract holds two readings of it
// against each other.
const char* const kDevices[] = {"NUL",  "CON",  "AUX",  "PRN",  "CLOCK$", "COM1",
                                "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};

// DOS drops trailing dots and spaces from a name; "." and ".." keep theirs.
std::string Trimmed(std::string part) {
  if (part.find_first_not_of('.') == std::string::npos) return part;
  while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
  return part;
}

}  // namespace

Node* DeviceNamed(State& state, const std::string& name) {
  // The name before any extension, and a colon only at the end ("NUL:").
  size_t end = name.find_first_of(".:");
  if (end != std::string::npos && name[end] == ':' && end + 1 != name.size()) return nullptr;
  std::string base = Trimmed(name.substr(0, end));
  for (const char* device : kDevices) {
    if (base != device) continue;
    auto& node = state.devices[base];
    if (!node) node = std::make_unique<Node>(Node{.device = true});
    return node.get();
  }
  return nullptr;
}

std::string PathName::ToString() const {
  std::string text{drive, ':', '\\'};
  for (size_t i = 0; i < components.size(); ++i) {
    if (i != 0) text += '\\';
    text += components[i];
  }
  return text;
}

PathName ParsePath(const State& state, const std::string& dosPath) {
  std::string path;
  for (char c : dosPath) path += c == '/' ? '\\' : Upper(c);
  PathName name{state.currentDrive, {}};
  size_t at = 0;
  if (path.size() >= 2 && path[1] == ':') {
    name.drive = path[0];
    at = 2;
  }
  if (at < path.size() && path[at] == '\\') {
    ++at;
  } else if (auto drive = state.drives.find(name.drive); drive != state.drives.end()) {
    // "D:NAME" and "NAME" start from that drive's current directory.
    name.components = drive->second.currentDirectory;
  }
  while (at <= path.size()) {
    size_t next = path.find('\\', at);
    if (next == std::string::npos) next = path.size();
    std::string part = Trimmed(path.substr(at, next - at));
    if (part == "..") {
      if (!name.components.empty()) name.components.pop_back();
    } else if (!part.empty() && part != ".") {
      name.components.push_back(part);
    }
    at = next + 1;
  }
  return name;
}

Lookup Find(State& state, const std::string& dosPath) {
  Lookup found;
  found.name = ParsePath(state, dosPath);
  auto drive = state.drives.find(found.name.drive);
  if (drive == state.drives.end()) {
    found.error = DosPathNotFound;
    return found;
  }
  found.drive = &drive->second;
  Node* directory = &drive->second.root;
  const auto& components = found.name.components;
  if (components.empty()) {
    found.node = directory;
    return found;
  }
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    auto child = directory->children.find(components[i]);
    if (child == directory->children.end() || !child->second->directory) {
      found.error = DosPathNotFound;
      return found;
    }
    directory = child->second.get();
  }
  found.parent = directory;
  // Devices are in every directory, ahead of any file of their name.
  found.node = DeviceNamed(state, components.back());
  if (found.node != nullptr) return found;
  auto last = directory->children.find(components.back());
  if (last != directory->children.end()) found.node = last->second.get();
  return found;
}

Node& MakeDirectories(State& state, const PathName& name, size_t count) {
  Node* directory = &state.drives[name.drive].root;
  for (size_t i = 0; i < count; ++i) {
    auto& child = directory->children[name.components[i]];
    if (!child) child = std::make_unique<Node>(Node{.directory = true});
    if (!child->directory) Misuse("not a directory: " + name.ToString());
    directory = child.get();
  }
  return *directory;
}

}  // namespace sim
