// The simulated machine: an in-memory DOS with a file system, clocks and
// multitasking hosts, that records every service call and injects faults.
// It implements the same platform declarations as the real backends, so the
// program's code runs on it unchanged; tests script it and read its record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/event.h"

namespace sim {

using Bytes = std::vector<uint8_t>;

struct State;

// Whether a test's fault or action must meet its call before the machine is
// reset (the end of a test resets it): one that never fired tested nothing.
enum class Firing : uint8_t { Required, Optional };

// What a test asks to go wrong: the n-th call (1-based) of a failable kind on
// a path, once or from then on. An empty path matches every file.
struct Fault {
  Call call{};
  std::string path{};
  int nth = 1;
  bool persistent = false;  // the n-th call and every later one
  uint16_t code = 0;        // the error number to return; 0 with shortBy for short transfers
  uint16_t shortBy = 0;     // a read or write that moves this many bytes fewer
  Firing firing = Firing::Required;
};

struct Outcome {
  bool ended = false;  // the program ended (Halt, run-time error, Ctrl-Break)
  int exitCode = -1;
};

// What the console showed, in order: "CLEAR" for a clear screen, "DELAY n",
// "CURSOR" for the normal cursor, otherwise the line's bytes.
using Transcript = std::vector<std::string>;

class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- file system (paths are DOS paths; case does not matter; '/' works as '\')
  void AddDirectory(const std::string& path);  // parents are made too; "D:\" adds a drive
  void AddFile(const std::string& path, const Bytes& bytes, uint8_t attributes = 0);
  std::optional<Bytes> FileBytes(const std::string& path) const;
  void SetCurrentDirectory(const std::string& path);  // default C:\ .
  // Another process appends to the file: open handles keep their old idea of
  // its size until they move past it themselves.
  void GrowFileElsewhere(const std::string& path, const Bytes& tail);
  // Another process renames a new file over the name: the name reaches the
  // new file, while handles open on the old one keep it.
  void ReplaceFileElsewhere(const std::string& path, const Bytes& bytes);
  // On, every handle sees the file's size as it is at each read and seek, as
  // on Linux; off, as on DOS, each keeps the size it learned.
  void SetHandleSizesLive(bool on);
  void SetWriteProtected(char drive, bool on);  // writes and creates fail with 150
  void SetDiskFree(char drive, int64_t bytes);  // writes past it store fewer bytes

  // --- DOS file sharing: locks held by another process, and SHARE itself
  void SetShareLoaded(bool on);  // off: every 5Ch call fails with 1
  // False, and no lock, where the bytes overlap a lock already held.
  bool LockElsewhere(const std::string& path, uint32_t offset, uint32_t length);
  void UnlockElsewhere(const std::string& path, uint32_t offset, uint32_t length);

  // --- faults
  void Inject(const Fault& fault);  // a misuse for a call that cannot fail
  // The n-th failable service call of any kind fails with code (once or from then on).
  void FailNthCall(int n, uint16_t code, bool persistent = false);
  int FailableCallsSoFar() const;
  // Runs action just before the n-th call of that kind on that path takes effect.
  void OnCall(Call call, const std::string& path, int nth, std::function<void()> action,
              Firing firing = Firing::Required);

  // --- the machine's own answers
  void SetDosVersion(uint8_t major, uint8_t minor);  // default 5.00
  void SetDate(uint16_t year, uint8_t month, uint8_t day);
  void GetDate(uint16_t& year, uint8_t& month, uint8_t& day) const;
  // The virtual clock moves only when the program reads it or gives its time
  // slice away: a read moves it a quarter tick, a release one tick.
  void SetTicks(uint32_t ticksSinceMidnight);
  uint32_t Ticks() const;
  // Exact readings, used in order before the virtual clock takes over again.
  void ScriptBiosTime(std::vector<std::pair<uint32_t, uint8_t>> ticksAndMidnightFlags);
  void ScriptHundredths(std::vector<uint8_t> hundredths);
  void ScriptTickCounter(std::vector<uint32_t> counts);
  // The multitasker probes' answers. The defaults are plain DOS's: DESQview
  // FFh, Windows enhanced 00h, Windows standard 4680h, DoubleDOS 00h, and 80h
  // for the release call 1680h.
  void SetDesqviewAnswer(uint8_t al);
  void SetWindowsEnhancedAnswer(uint8_t al);
  void SetWindowsStandardAnswer(uint16_t ax);
  void SetDoubleDosAnswer(uint8_t al);
  void ScriptReleaseAnswers(std::vector<uint8_t> answers);  // then the last one repeats
  void SetHeapLimit(uint32_t bytes);                        // HeapAlloc refuses beyond it
  void SetWordStoreLimit(uint32_t words);                   // WordStoreCreate refuses beyond it

  // --- the process
  void SetCommandTail(const std::string& tail);  // as at PSP:80h, e.g. " REPORT.TXT"
  void SetEnvironment(const std::string& name, const std::string& value);
  void PressBreak();  // takes effect at the next console line

  // Runs body (the whole program or a few calls of it) until it returns or the
  // program ends; exit hooks have run by then.
  Outcome Run(const std::function<void()>& body);

  // --- what happened
  const std::vector<Event>& Log() const;
  std::vector<Event> Calls(Call call, const std::string& path = "") const;
  const Transcript& Console() const;
  std::vector<std::string> ConsoleLines() const;  // lines only
  const std::string& StandardOutput() const;
  int OpenHandles() const;
  int LocksHeld() const;   // by the program
  int HeapBlocks() const;  // heap blocks and word stores the program holds

 private:
  friend State& CurrentState();
  friend Machine& Reset();
  std::unique_ptr<State> state_;
};

// The one machine the backend functions act on. Reset gives a fresh machine;
// a fault or action of the old one that was required and never fired is then
// a misuse (reported after the machine is fresh).
Machine& Current();
Machine& Reset();

}  // namespace sim
