// One line per logged call, for test failure messages and reading a run.
#include <cstdio>
#include <ostream>

#include "platform/sim/event.h"

namespace sim {

namespace {

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string Quoted(const std::string& bytes) {
  std::string text = "\"";
  for (unsigned char c : bytes) {
    if (c == '\r') text += "\\r";
    else if (c == '\n') text += "\\n";
    else if (c == '"') text += "\\\"";
    else if (c < 0x20 || c >= 0x7F) text += "\\x" + Hex(c, 2);
    else text += char(c);
  }
  return text + "\"";
}

std::string Date(int32_t yyyymmdd) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(yyyymmdd / 10000), int(yyyymmdd / 100 % 100),
                int(yyyymmdd % 100));
  return text;
}

}  // namespace

const char* ToString(Call call) {
  switch (call) {
#define QUORVEX_SIM_CALL_NAME(enumerator, logName, failable) \
  case Call::enumerator: return logName;
    QUORVEX_SIM_CALLS(QUORVEX_SIM_CALL_NAME)
#undef QUORVEX_SIM_CALL_NAME
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, Call call) { return out << ToString(call); }

std::string Event::ToString() const {
  std::string line = sim::ToString(call);
  if (!path.empty()) line += " " + path;
  std::string arrow = " -> " + std::to_string(result);
  // Every call has its case and there is no default, so a call added to
  // QUORVEX_SIM_CALLS does not compile until it has its line.
  switch (call) {
    case Call::Read:
    case Call::Write:
      line += " @" + std::to_string(position) + " +" + std::to_string(bytes) + arrow;
      if (result == 0 && moved != bytes) line += " moved " + std::to_string(moved);
      break;
    case Call::Lock:
    case Call::Unlock: line += " @" + std::to_string(offset) + " +" + std::to_string(length) + arrow; break;
    case Call::Seek:
      line += " @" + std::to_string(position) + (origin == 1 ? " cur" : origin == 2 ? " end" : "") + arrow;
      break;
    case Call::Prefetch:
      line += " record " + std::to_string(record) + " of " + std::to_string(links.size) + " bytes from @" +
              std::to_string(links.firstAt) + " links @" + std::to_string(links.linkAt[0]) + " @" +
              std::to_string(links.linkAt[1]);
      break;
    case Call::SameFile:
      line += same ? " same" : " other";
      if (result != 0) line += arrow;
      break;
    case Call::DeviceInfo:
      line += device ? " device" : " file";
      if (result != 0) line += arrow;
      break;
    case Call::Open: line += " mode " + Hex(mode, 2) + arrow; break;
    case Call::FindFirst:
      line += " attr " + Hex(mask, 2) + arrow;
      if (result == 0) line += " size " + std::to_string(size);
      break;
    case Call::Version: {
      char version[32];
      std::snprintf(version, sizeof version, " -> %u.%02u", result >> 8, result & 0xFF);
      line += version;
      break;
    }
    case Call::GetDate: line += " -> " + Date(date); break;
    case Call::SetDate: line += " " + Date(date) + arrow; break;
    case Call::BiosTime: line += " -> " + std::to_string(ticks) + " flag " + std::to_string(result); break;
    case Call::ProbeDesqview:
    case Call::ProbeWindowsEnhanced:
    case Call::ProbeDoubleDos:
    case Call::ReleaseWindows: line += " -> " + Hex(result, 2); break;
    case Call::ProbeWindowsStandard: line += " -> " + Hex(result, 4); break;
    case Call::HeapAlloc: line += " +" + std::to_string(bytes) + arrow; break;
    case Call::WordStore: line += " +" + std::to_string(words) + arrow; break;
    case Call::HeapFree: line += " +" + std::to_string(bytes); break;
    case Call::WordStoreRelease: line += " +" + std::to_string(words); break;
    case Call::Env: line += result != 0 ? " = " + Quoted(text) : " unset"; break;
    case Call::Tail:
    case Call::Stdout:
    case Call::ScreenLine:
      line += " " + Quoted(text);
      if (result != 0) line += arrow;
      break;
    case Call::Exit: line += " " + std::to_string(result); break;
    case Call::Delay: line += " " + std::to_string(milliseconds); break;
    case Call::Create:
    case Call::Close:
    case Call::Ticks:
    case Call::Time: line += arrow; break;
    case Call::DoubleDosInvisible:
    case Call::ReleaseDesqview:
    case Call::ReleaseDoubleDos:
    case Call::Idle:
    case Call::Sti:
    case Call::ScreenStart:
    case Call::ScreenRestore:
    case Call::ScreenClear:
    case Call::Cursor:
    case Call::Break:
      if (result != 0) line += arrow;
      break;
  }
  return line;
}

}  // namespace sim
