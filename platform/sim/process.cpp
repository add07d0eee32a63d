// The process as the simulated DOS runs it: version, command tail,
// environment, standard output and the end of the program.
#include <algorithm>
#include <cstring>

#include "platform/services/limits.h"
#include "platform/services/process.h"
#include "platform/sim/state.h"

using namespace sim;

namespace {

void Fill(Text& text, const std::string& value, size_t capacity) {
  text.length = uint8_t(std::min(value.size(), capacity));
  std::memcpy(text.bytes, value.data(), text.length);
}

}  // namespace

void BackendStartup() {}

void DosVersion(uint8_t& major, uint8_t& minor) {
  State& state = CurrentState();
  Event event{.call = Call::Version};
  Begin(event);
  major = state.dosMajor;
  minor = state.dosMinor;
  event.result = uint32_t(major) << 8 | minor;
  End(event);
}

void DosCommandTail(Text& tail) {
  Event event{.call = Call::Tail};
  Begin(event);
  Fill(tail, CurrentState().commandTail, kMaxTailLength);
  event.text.assign(reinterpret_cast<const char*>(tail.bytes), tail.length);
  End(event);
}

bool DosEnvironment(const char* name, Text& value) {
  const auto& environment = CurrentState().environment;
  Event event{.call = Call::Env, .path = name};
  Begin(event);
  auto found = environment.find(name);
  if (found != environment.end()) {
    Fill(value, found->second, sizeof value.bytes);
    event.text = found->second;
    event.result = 1;
  }
  End(event);
  return found != environment.end();
}

void DosWriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  Event event{.call = Call::Stdout};
  Begin(event);
  event.text.assign(reinterpret_cast<const char*>(bytes), count);
  CurrentState().standardOutput += event.text;
  End(event);
}

void DosExit(uint8_t code) {
  Event event{.call = Call::Exit};
  Begin(event);
  event.result = code;
  End(event);
  throw ProgramEnd{code};
}
