// The contract of the platform services: one table of cases that every
// backend must pass, written once in freestanding code. Not a service (no
// backend implements anything here): the runners beside the backends' tests
// link it against the simulated machine and the Linux backend, and
// CONTRACT.COM runs it under DOSBox against the real-mode backend.
#pragma once

#include <cstddef>
#include <cstdint>

namespace contract {

// What a case needs of the machine beyond the calls themselves; a runner
// states what its machine has and skips the cases it cannot give.
enum : uint8_t {
  FileSharing = 0x01,    // SHARE: region locks and sharing checks
  NoFileSharing = 0x02,  // a DOS without SHARE
  ForeignLocks = 0x04,   // another process that takes region locks on the same files
  // DOS's own answers where DOSBox 0.74 gives others: to invalid access
  // codes, seek origins and dates, for a pointer that stdio cannot seek to,
  // a write seen through another handle at once (DOSBox buffers each), a
  // dot after an extension (DOSBox keeps it in the name), a device name
  // with a colon (3 there), a read of NUL (DOSBox counts every byte asked
  // as read) and a size that another handle moved (DOSBox's handles see its
  // host file's).
  TrueDos = 0x08,
};

// The drive every case starts from, made by the runner on C: before the
// case, with C:\ the current directory: each file holds Pattern bytes; a
// size below 0 makes a directory.
struct FixtureEntry {
  const char* path;
  int32_t size;
  bool readOnly;
};

inline constexpr char kDataFile[] = "C:\\DATA.BIN";
inline constexpr int32_t kDataSize = 300;
inline constexpr char kEmptyFile[] = "C:\\EMPTY.BIN";
inline constexpr char kReadOnlyFile[] = "C:\\READONLY.BIN";
inline constexpr int32_t kReadOnlySize = 20;
inline constexpr char kDirectory[] = "C:\\SUB";
inline constexpr char kInnerFile[] = "C:\\SUB\\INNER.BIN";
inline constexpr int32_t kInnerSize = 7;

inline constexpr FixtureEntry kDrive[] = {
    {.path = kDataFile, .size = kDataSize, .readOnly = false},
    {.path = kEmptyFile, .size = 0, .readOnly = false},
    {.path = kReadOnlyFile, .size = kReadOnlySize, .readOnly = true},
    {.path = kDirectory, .size = -1, .readOnly = false},
    {.path = kInnerFile, .size = kInnerSize, .readOnly = false},
};

// The environment variable the runner sets, as SET would.
inline constexpr char kVariable[] = "QVCONTRACT";
inline constexpr char kVariableValue[] = "C:\\Bbs\\Data";

// The byte at offset of every fixture file.
inline uint8_t Pattern(uint32_t offset) { return uint8_t(offset % 251); }

// What the runner does for a case that the services cannot do themselves.
struct Environment {
  uint8_t abilities;  // of the enum above
  // The Linux build writes nothing for a count of 0, where DOS cuts the file
  // at the pointer: a departure DEVELOPMENT.md documents.
  bool zeroByteWriteDoesNothing;
  // The Linux build has no printer, serial port or clock device to give: it
  // refuses PRN, AUX, COM1-COM9, LPT1-LPT9 and CLOCK$ with 5, where DOS opens
  // its devices (and takes COM5 or LPT9, which are none of its, as files).
  bool refusesOtherDevices;
  // Another process locks bytes of a file, as a BBS node would; false when
  // a lock of ours refuses it.
  bool (*lockElsewhere)(const char* path, uint32_t offset, uint32_t length);
  void (*unlockElsewhere)(const char* path, uint32_t offset, uint32_t length);
  // The command tail as DOS keeps it at PSP:81h: a space before each argument.
  void (*setCommandTail)(const char* tail);
  void (*pressBreak)();  // Ctrl-Break, after ScreenStartup
};

// An answer that the contract does not allow.
struct Mismatch {
  const char* what;
  int32_t seen;
  int32_t expected;
};

// What a case found; the first few mismatches are kept.
struct Findings {
  static constexpr uint8_t kKept = 8;
  Mismatch kept[kKept];
  uint16_t total;

  void Equal(const char* what, int32_t seen, int32_t expected);
  void True(const char* what, bool holds) { Equal(what, holds ? 1 : 0, 1); }
};

struct Case {
  const char* name;
  uint8_t needs;  // abilities the machine must have
  void (*run)(const Environment& machine, Findings& found);
};

extern const Case kCases[];
extern const size_t kCaseCount;

}  // namespace contract
