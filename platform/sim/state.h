// The simulated machine's insides, shared by the files that implement the
// backend functions. Tests see only sim.h and event.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/clocks.h"
#include "platform/services/limits.h"
#include "platform/sim/sim.h"

namespace sim {

// A file, a directory or a DOS device. Nodes are never removed, so pointers to them stay valid.
struct Node {
  bool directory = false;
  bool device = false;  // NUL, CON, PRN, ...: writes vanish, reads give nothing
  uint8_t attributes = 0;
  Bytes bytes{};
  std::map<std::string, std::unique_ptr<Node>> children{};  // by upper-cased name
};

struct Drive {
  Node root{.directory = true};
  std::vector<std::string> currentDirectory;  // components below the root
  bool writeProtected = false;
  std::optional<int64_t> diskFree;
};

// A DOS region lock; owner is the handle, or 0 for another process.
struct RegionLock {
  uint16_t owner;
  uint64_t offset;
  uint64_t length;
  bool Overlaps(uint64_t start, uint64_t count) const { return start < offset + length && offset < start + count; }
};

struct OpenFile {
  Node* node;
  std::string path{};
  char drive;
  uint8_t mode;
  uint32_t position = 0;
  uint32_t size = 0;  // this handle's idea of the file's size, as DOS keeps it per open file
};

struct CallAction {
  Call call;
  std::string path{};
  int nth;
  Firing firing;
  std::function<void()> action{};
  int seen = 0;
  bool fired = false;
};

struct PendingFault {
  Fault fault{};
  int seen = 0;
  bool fired = false;  // it gave its call the answer
};

struct Countdown {
  int nth;
  uint16_t code;
  bool persistent;
};

// What an injected fault does to the call that meets it.
struct Injected {
  uint16_t code = 0;
  uint16_t shortBy = 0;
};

// Thrown by DosExit; Run catches it.
struct ProgramEnd {
  int code;
};

// Handles for files follow those of the standard devices.
constexpr uint16_t kFirstHandle = kStandardHandles;
constexpr uint16_t kLastHandle = kProcessHandles - 1;

struct State {
  // file system
  std::map<char, Drive> drives;
  char currentDrive = 'C';
  std::map<uint16_t, OpenFile> handles;
  std::map<const Node*, std::vector<RegionLock>> locks;
  std::map<std::string, std::unique_ptr<Node>> devices;  // by name, made when first named
  bool shareLoaded = true;
  bool liveSizes = false;                       // handles see the file's size as it is, as on Linux
  std::vector<std::unique_ptr<Node>> replaced;  // files another name took the place of, still open

  // faults
  std::vector<PendingFault> faults;
  std::vector<CallAction> actions;
  std::optional<Countdown> countdown;
  int failableCalls = 0;

  // answers
  uint8_t dosMajor = 5;
  uint8_t dosMinor = 0;
  std::chrono::year_month_day date{std::chrono::year(1996), std::chrono::month(6), std::chrono::day(15)};
  uint64_t quarterTicks = 0;  // since midnight
  bool midnightFlag = false;
  std::vector<std::pair<uint32_t, uint8_t>> biosTimeScript;
  std::vector<uint8_t> hundredthsScript;
  std::vector<uint32_t> tickCounterScript;
  uint8_t desqviewAnswer = 0xFF;
  uint8_t windowsEnhancedAnswer = 0x00;
  uint16_t windowsStandardAnswer = 0x4680;
  uint8_t doubleDosAnswer = 0x00;
  std::vector<uint8_t> releaseAnswers;
  size_t releaseCalls = 0;

  // memory
  uint32_t heapLimit = 65536;
  uint32_t heapUsed = 0;
  std::map<const void*, std::vector<uint8_t>> heapBlocks;
  uint32_t wordStoreLimit = 1u << 24;
  uint32_t wordStoreUsed = 0;
  uint32_t nextWordStore = 1;
  std::map<uint32_t, std::vector<uint32_t>> wordStores;

  // process and console
  std::string commandTail;
  std::map<std::string, std::string> environment;
  bool breakPressed = false;
  std::string standardOutput;
  Transcript console;
  std::vector<std::string> consoleLines;

  std::vector<Event> log;

  State();
};

State& CurrentState();

// Service calls. Begin runs the test's actions for the call, counts it and
// returns the fault it meets (none for a call that cannot fail); End puts
// it into the log.
bool Failable(Call call);
Injected Begin(const Event& call);
void End(const Event& call);

// DOS paths.
struct PathName {
  char drive;
  std::vector<std::string> components;  // upper-cased, from the root
  std::string ToString() const;         // "C:\BBS\USER.SL2"
};
PathName ParsePath(const State& state, const std::string& dosPath);

// A path looked up. error is 3 when its drive or a directory on the way is
// missing. Otherwise parent is the directory that holds the last name, and
// node is the entry of that name: nullptr when there is none, or the device
// when the name is a device's, which it is in every directory.
struct Lookup {
  uint16_t error = 0;
  PathName name;
  Drive* drive = nullptr;
  Node* parent = nullptr;
  Node* node = nullptr;
};
Lookup Find(State& state, const std::string& dosPath);
// The device that a path's last name stands for, or nullptr.
Node* DeviceNamed(State& state, const std::string& name);
// Makes the directories of a path (and its drive) as needed; returns the last one.
Node& MakeDirectories(State& state, const PathName& name, size_t count);

// Runs a failable call. An injected error takes the place of its answer;
// otherwise body runs, and sees any short transfer that the fault asks for.
template <typename Body>
uint16_t Service(Event& event, Body body) {
  Injected injected = Begin(event);
  event.result = injected.code != 0 ? injected.code : body(injected);
  End(event);
  return uint16_t(event.result);
}

// A call on a handle, logged with the file's path and the handle's position.
Event HandleEvent(Call call, uint16_t handle);
// nullptr for a handle that is not open.
OpenFile* FileOf(uint16_t handle);

// DOS locks are binding: a transfer of count bytes at the file pointer of
// handle may not touch a byte that another handle or another process has locked.
bool LockedByOthers(const State& state, const OpenFile& file, uint16_t handle, uint64_t count);
// Whether any of the locks covers a byte of [offset, offset + length).
bool AnyOverlaps(const std::vector<RegionLock>& locks, uint64_t offset, uint64_t length);

// The virtual clock.
void AdvanceClock(State& state, uint64_t quarterTicks);

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A misuse of the machine by a test or by the program (bad arguments, a block
// freed twice): ends the test with a message.
[[noreturn]] void Misuse(const std::string& what);

}  // namespace sim
