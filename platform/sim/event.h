// The service calls the simulated machine answers, and one call as its log
// records it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/services/files.h"

namespace sim {

// Every service call the machine answers: its name in the log, and whether
// a test can make it fail (Inject, FailNthCall). The README's list of
// failable calls is checked against this one.
#define QUORVEX_SIM_CALLS(X)                                             \
  X(Open, "open", true)                                                  \
  X(Create, "create", true)                                              \
  X(Close, "close", true)                                                \
  X(Read, "read", true)                                                  \
  X(Write, "write", true)                                                \
  X(Seek, "seek", true)                                                  \
  X(SameFile, "samefile", false)                                         \
  X(DeviceInfo, "deviceinfo", false)                                     \
  X(Prefetch, "prefetch", false)                                         \
  X(Lock, "lock", true)                                                  \
  X(Unlock, "unlock", true)                                              \
  X(FindFirst, "findfirst", true)                                        \
  X(Version, "version", false)                                           \
  X(GetDate, "getdate", false)                                           \
  X(SetDate, "setdate", false)                                           \
  X(Time, "time", false)                                                 \
  X(BiosTime, "biostime", false)                                         \
  X(Ticks, "ticks", false)                                               \
  X(ProbeDesqview, "probe-desqview", false)                              \
  X(ProbeWindowsEnhanced, "probe-win-enhanced", false)                   \
  X(ProbeWindowsStandard, "probe-win-standard", false)                   \
  X(ProbeDoubleDos, "probe-doubledos", false)                            \
  X(DoubleDosInvisible, "doubledos-invisible", false)                    \
  X(ReleaseDesqview, "release-desqview", false)                          \
  X(ReleaseDoubleDos, "release-doubledos", false)                        \
  X(ReleaseWindows, "release-windows", false)                            \
  X(Idle, "idle", false)                                                 \
  X(Sti, "sti", false)                                                   \
  X(HeapAlloc, "heap-alloc", true)                                       \
  X(HeapFree, "heap-free", false)                                        \
  X(WordStore, "wordstore", true)                                        \
  X(WordStoreRelease, "wordstore-release", false)                        \
  X(Env, "env", false)                                                   \
  X(Tail, "tail", false)                                                 \
  X(Stdout, "stdout", false)                                             \
  X(Exit, "exit", false)                                                 \
  X(ScreenStart, "screen-start", false)                                  \
  X(ScreenRestore, "screen-restore", false) /* the screen's exit hook */ \
  X(ScreenLine, "screen-line", true)                                     \
  X(ScreenClear, "screen-clear", true)                                   \
  X(Delay, "delay", false)                                               \
  X(Cursor, "cursor", false)                                             \
  X(Break, "break", false) /* the screen kit handing over a Ctrl-Break */

enum class Call : uint8_t {
#define QUORVEX_SIM_CALL_ENUMERATOR(call, logName, failable) call,
  QUORVEX_SIM_CALLS(QUORVEX_SIM_CALL_ENUMERATOR)
#undef QUORVEX_SIM_CALL_ENUMERATOR
};

const char* ToString(Call call);  // as the log names it: "read", "probe-desqview"
std::ostream& operator<<(std::ostream& out, Call call);

// One service call as the program made it, with what that call carries; a
// field another call does not carry stays 0. Handle-based calls carry the
// file's path, so a log reads without handle numbers.
struct Event {
  Call call{};
  std::string path{};            // upper-cased full DOS path, or "" when the call has none; Env: the variable's name
  int64_t position = 0;          // Read, Write: the file pointer they start at; Seek: where it lands
  uint16_t bytes = 0;            // Read, Write: bytes asked; HeapAlloc, HeapFree: the block's size
  uint16_t moved = 0;            // Read, Write: bytes moved
  int64_t offset = 0;            // Lock, Unlock
  int64_t length = 0;            // Lock, Unlock
  bool same = false;             // SameFile: the two handles reach one file
  bool device = false;           // DeviceInfo: the handle is a device's
  uint8_t mode = 0;              // Open
  uint8_t origin = 0;            // Seek: SeekFromStart, SeekFromCurrent, SeekFromEnd
  uint8_t mask = 0;              // FindFirst: the attribute mask
  int32_t size = 0;              // FindFirst: the size of the file found
  uint32_t words = 0;            // WordStore, WordStoreRelease
  uint16_t milliseconds = 0;     // Delay
  int32_t date = 0;              // GetDate, SetDate: yyyymmdd
  uint32_t ticks = 0;            // BiosTime
  int32_t record = 0;            // Prefetch: the record it names
  RecordLinks links{};           // Prefetch: how the records lead on
  uint32_t result = 0;           // the call's error number or answer (Version: major * 256 + minor; BiosTime:
                                 // the midnight flag; HeapAlloc, WordStore: 0 or 8 when refused; Env: 1 when set)
  std::string text{};            // a console line, standard output, the command tail, Env's value
  std::string ToString() const;  // e.g. "read C:\BBS\USER.SL2 @268 +256 -> 0"
};

}  // namespace sim
