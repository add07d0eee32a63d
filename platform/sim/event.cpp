// One line per logged call, for test failure messages and reading a run.
#include <cstdio>

#include "platform/sim/sim.h"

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

std::string Date(int64_t yyyymmdd) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(yyyymmdd / 10000), int(yyyymmdd / 100 % 100),
                int(yyyymmdd % 100));
  return text;
}

}  // namespace

std::string Event::ToString() const {
  std::string line = call;
  if (!path.empty()) line += " " + path;
  std::string arrow = " -> " + std::to_string(result);
  auto is = [this](std::initializer_list<const char*> calls) {
    for (const char* name : calls) {
      if (call == name) return true;
    }
    return false;
  };
  if (is({"read", "write"})) {
    line += " @" + std::to_string(position) + " +" + std::to_string(count) + arrow;
    if (result == 0 && done != count) line += " moved " + std::to_string(done);
  } else if (is({"lock", "unlock"})) {
    line += " @" + std::to_string(position) + " +" + std::to_string(count) + arrow;
  } else if (call == "seek") {
    line += " @" + std::to_string(position) + (count == 1 ? " cur" : count == 2 ? " end" : "") + arrow;
  } else if (call == "samefile") {
    line += count != 0 ? " same" : " other";
    if (result != 0) line += arrow;
  } else if (call == "open") {
    line += " mode " + Hex(uint32_t(count), 2) + arrow;
  } else if (call == "findfirst") {
    line += " attr " + Hex(uint32_t(count), 2) + arrow;
    if (result == 0) line += " size " + std::to_string(done);
  } else if (call == "version") {
    char version[32];
    std::snprintf(version, sizeof version, " -> %u.%02u", result >> 8, result & 0xFF);
    line += version;
  } else if (call == "getdate") {
    line += " -> " + Date(count);
  } else if (call == "setdate") {
    line += " " + Date(count) + arrow;
  } else if (call == "biostime") {
    line += " -> " + std::to_string(position) + " flag " + std::to_string(result);
  } else if (call.rfind("probe-", 0) == 0 || call == "release-windows") {
    line += " -> " + Hex(result, call == "probe-win-standard" ? 4 : 2);
  } else if (is({"heap-alloc", "wordstore"})) {
    line += " +" + std::to_string(count) + arrow;
  } else if (is({"heap-free", "wordstore-release"})) {
    line += " +" + std::to_string(count);
  } else if (call == "env") {
    line += result != 0 ? " = " + Quoted(text) : " unset";
  } else if (is({"tail", "stdout", "screen-line"})) {
    line += " " + Quoted(text);
    if (result != 0) line += arrow;
  } else if (call == "exit") {
    line += " " + std::to_string(result);
  } else if (call == "delay") {
    line += " " + std::to_string(count);
  } else if (is({"create", "close", "ticks", "time"}) || result != 0) {
    line += arrow;
  }
  return line;
}

}  // namespace sim
