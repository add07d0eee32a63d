// The test's side of the simulated machine: setting it up, running the
// program on it and reading what happened.
#include <stdexcept>

#include "platform/sim/state.h"

namespace sim {

namespace {

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

std::string Trigger(Call call, const std::string& path, int nth) {
  return std::string(ToString(call)) + (path.empty() ? "" : " " + path) + " #" + std::to_string(nth);
}

// The required faults and actions that never met their call, one a line.
std::string Unfired(const State& state) {
  std::string unfired;
  for (const PendingFault& pending : state.faults) {
    const Fault& fault = pending.fault;
    if (!pending.fired && fault.firing == Firing::Required) {
      unfired += "\n  the fault on " + Trigger(fault.call, fault.path, fault.nth);
    }
  }
  for (const CallAction& action : state.actions) {
    if (!action.fired && action.firing == Firing::Required) {
      unfired += "\n  the action on " + Trigger(action.call, action.path, action.nth);
    }
  }
  return unfired;
}

Node& ExistingFile(State& state, const std::string& path) {
  Lookup found = Find(state, path);
  if (found.node == nullptr || found.node->directory || found.node->device) {
    Misuse("no such file: " + found.name.ToString());
  }
  return *found.node;
}

}  // namespace

State::State() { drives['C']; }

State& CurrentState() { return *TheMachine().state_; }

Machine& Current() { return TheMachine(); }

Machine& Reset() {
  std::string unfired = Unfired(*TheMachine().state_);
  TheMachine().state_ = std::make_unique<State>();
  if (!unfired.empty()) Misuse("never fired, so tested nothing:" + unfired);
  return TheMachine();
}

void Misuse(const std::string& what) { throw std::logic_error("simulated machine: " + what); }

Machine::Machine() : state_(std::make_unique<State>()) {}
Machine::~Machine() = default;

void Machine::AddDirectory(const std::string& path) {
  PathName name = ParsePath(*state_, path);
  MakeDirectories(*state_, name, name.components.size());
}

void Machine::AddFile(const std::string& path, const Bytes& bytes, uint8_t attributes) {
  PathName name = ParsePath(*state_, path);
  if (name.components.empty() || DeviceNamed(*state_, name.components.back()) != nullptr) {
    Misuse("not a file name: " + path);
  }
  Node& directory = MakeDirectories(*state_, name, name.components.size() - 1);
  auto& node = directory.children[name.components.back()];
  if (!node) node = std::make_unique<Node>();
  if (node->directory) Misuse("a directory: " + name.ToString());
  // Replaced in place: handles open on it see the new bytes.
  node->bytes = bytes;
  node->attributes = attributes;
}

std::optional<Bytes> Machine::FileBytes(const std::string& path) const {
  Lookup found = Find(*state_, path);
  if (found.node == nullptr || found.node->directory || found.node->device) return std::nullopt;
  return found.node->bytes;
}

void Machine::SetCurrentDirectory(const std::string& path) {
  PathName name = ParsePath(*state_, path);
  MakeDirectories(*state_, name, name.components.size());
  state_->currentDrive = name.drive;
  state_->drives[name.drive].currentDirectory = name.components;
}

void Machine::GrowFileElsewhere(const std::string& path, const Bytes& tail) {
  Node& file = ExistingFile(*state_, path);
  file.bytes.insert(file.bytes.end(), tail.begin(), tail.end());
}

void Machine::ReplaceFileElsewhere(const std::string& path, const Bytes& bytes) {
  Lookup found = Find(*state_, path);
  if (found.node == nullptr || found.node->directory) Misuse("no such file: " + found.name.ToString());
  auto& entry = found.parent->children[found.name.components.back()];
  state_->replaced.push_back(std::move(entry));
  entry = std::make_unique<Node>();
  entry->bytes = bytes;
}

void Machine::SetHandleSizesLive(bool on) { state_->liveSizes = on; }

void Machine::SetWriteProtected(char drive, bool on) { state_->drives[Upper(drive)].writeProtected = on; }

void Machine::SetDiskFree(char drive, int64_t bytes) { state_->drives[Upper(drive)].diskFree = bytes; }

void Machine::SetShareLoaded(bool on) { state_->shareLoaded = on; }

bool Machine::LockElsewhere(const std::string& path, uint32_t offset, uint32_t length) {
  auto& locks = state_->locks[&ExistingFile(*state_, path)];
  if (AnyOverlaps(locks, offset, length)) return false;
  locks.push_back({0, offset, length});
  return true;
}

void Machine::UnlockElsewhere(const std::string& path, uint32_t offset, uint32_t length) {
  auto& locks = state_->locks[&ExistingFile(*state_, path)];
  for (auto lock = locks.begin(); lock != locks.end(); ++lock) {
    if (lock->owner == 0 && lock->offset == offset && lock->length == length) {
      locks.erase(lock);
      return;
    }
  }
  Misuse("no such lock elsewhere on " + path);
}

void Machine::Inject(const Fault& fault) {
  if (!Failable(fault.call)) Misuse(std::string("a fault on ") + ToString(fault.call) + ", which cannot fail");
  Fault canonical = fault;
  if (!fault.path.empty()) canonical.path = ParsePath(*state_, fault.path).ToString();
  state_->faults.push_back({.fault = canonical});
}

void Machine::FailNthCall(int n, uint16_t code, bool persistent) { state_->countdown = Countdown{n, code, persistent}; }

int Machine::FailableCallsSoFar() const { return state_->failableCalls; }

void Machine::OnCall(Call call, const std::string& path, int nth, std::function<void()> action, Firing firing) {
  std::string canonical = path.empty() ? "" : ParsePath(*state_, path).ToString();
  state_->actions.push_back(
      {.call = call, .path = canonical, .nth = nth, .firing = firing, .action = std::move(action)});
}

void Machine::SetDosVersion(uint8_t major, uint8_t minor) {
  state_->dosMajor = major;
  state_->dosMinor = minor;
}

void Machine::SetDate(uint16_t year, uint8_t month, uint8_t day) {
  state_->date = std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
}

void Machine::GetDate(uint16_t& year, uint8_t& month, uint8_t& day) const {
  year = uint16_t(int(state_->date.year()));
  month = uint8_t(unsigned(state_->date.month()));
  day = uint8_t(unsigned(state_->date.day()));
}

void Machine::SetTicks(uint32_t ticksSinceMidnight) {
  state_->quarterTicks = uint64_t(ticksSinceMidnight % kTicksPerDay) * 4;
}

uint32_t Machine::Ticks() const { return uint32_t(state_->quarterTicks / 4); }

void Machine::ScriptBiosTime(std::vector<std::pair<uint32_t, uint8_t>> ticksAndMidnightFlags) {
  state_->biosTimeScript = std::move(ticksAndMidnightFlags);
}

void Machine::ScriptHundredths(std::vector<uint8_t> hundredths) { state_->hundredthsScript = std::move(hundredths); }

void Machine::ScriptTickCounter(std::vector<uint32_t> counts) { state_->tickCounterScript = std::move(counts); }

void Machine::SetDesqviewAnswer(uint8_t al) { state_->desqviewAnswer = al; }
void Machine::SetWindowsEnhancedAnswer(uint8_t al) { state_->windowsEnhancedAnswer = al; }
void Machine::SetWindowsStandardAnswer(uint16_t ax) { state_->windowsStandardAnswer = ax; }
void Machine::SetDoubleDosAnswer(uint8_t al) { state_->doubleDosAnswer = al; }
void Machine::ScriptReleaseAnswers(std::vector<uint8_t> answers) { state_->releaseAnswers = std::move(answers); }
void Machine::SetHeapLimit(uint32_t bytes) { state_->heapLimit = bytes; }
void Machine::SetWordStoreLimit(uint32_t words) { state_->wordStoreLimit = words; }

void Machine::SetCommandTail(const std::string& tail) { state_->commandTail = tail; }

void Machine::SetEnvironment(const std::string& name, const std::string& value) {
  // SET stores names in capitals.
  std::string upper;
  for (char c : name) upper += Upper(c);
  state_->environment[upper] = value;
}

void Machine::PressBreak() { state_->breakPressed = true; }

Outcome Machine::Run(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return {true, end.code};
  }
  return {};
}

const std::vector<Event>& Machine::Log() const { return state_->log; }

std::vector<Event> Machine::Calls(Call call, const std::string& path) const {
  std::string canonical = path.empty() ? "" : ParsePath(*state_, path).ToString();
  std::vector<Event> calls;
  for (const Event& event : state_->log) {
    // A variable's name (Env) is compared as given.
    bool onPath = path.empty() || event.path == canonical || event.path == path;
    if (event.call == call && onPath) calls.push_back(event);
  }
  return calls;
}

const Transcript& Machine::Console() const { return state_->console; }
std::vector<std::string> Machine::ConsoleLines() const { return state_->consoleLines; }
const std::string& Machine::StandardOutput() const { return state_->standardOutput; }
int Machine::OpenHandles() const { return int(state_->handles.size()); }

int Machine::LocksHeld() const {
  int held = 0;
  for (const auto& [file, locks] : state_->locks) {
    for (const RegionLock& lock : locks) held += lock.owner != 0;
  }
  return held;
}

int Machine::HeapBlocks() const { return int(state_->heapBlocks.size() + state_->wordStores.size()); }

}  // namespace sim
