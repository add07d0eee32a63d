#include "platform/hosted/dos_device_names.h"

namespace {

bool SameName(std::string_view name, std::string_view device) {
  if (name.size() != device.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 'a' + 'A') : name[i];
    if (c != device[i]) return false;
  }
  return true;
}

// COM1 to COM9 and LPT1 to LPT9.
bool IsNumberedPort(std::string_view name) {
  if (name.size() != 4 || name[3] < '1' || name[3] > '9') return false;
  std::string_view port(name.data(), 3);
  return SameName(port, "COM") || SameName(port, "LPT");
}

}  // namespace

DosDevice DeviceNamed(std::string_view name) {
  size_t end = name.find_first_of(".:");
  // "NUL:" is the device, "NUL:X" a name that is not.
  if (end != std::string_view::npos && name[end] == ':' && end + 1 != name.size()) return DosDevice::None;
  std::string_view base(name.data(), end == std::string_view::npos ? name.size() : end);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  if (SameName(base, "NUL")) return DosDevice::Null;
  if (SameName(base, "CON")) return DosDevice::Console;
  if (SameName(base, "PRN") || SameName(base, "AUX") || SameName(base, "CLOCK$") || IsNumberedPort(base)) {
    return DosDevice::Absent;
  }
  return DosDevice::None;
}
