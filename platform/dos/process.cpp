// Start-up, the process's own data (version, command tail, environment),
// standard output and the end of the program.
#include "platform/services/files.h"
#include "platform/services/limits.h"
#include "platform/services/process.h"
#include "platform/dos/backend.h"

namespace {

// Fields of the PSP, at the start of the program's segment.
constexpr uint16_t kPspEnvironment = 0x2C;
constexpr uint16_t kPspTailLength = 0x80;
constexpr uint16_t kPspTail = 0x81;

uint8_t PspByte(uint16_t offset) { return FarByte(OwnSegment(), offset); }

}  // namespace

void BackendStartup() {
  InstallCriticalErrorHandler();
  MemoryStartup();
}

void DosVersion(uint8_t& major, uint8_t& minor) {
  Registers r{0x3000, 0, 0, 0, 0, 0};
  Dos(r);
  major = uint8_t(r.ax);
  minor = uint8_t(r.ax >> 8);
}

void DosCommandTail(Text& tail) {
  TextClear(tail);
  uint8_t length = PspByte(kPspTailLength);
  if (length > kMaxTailLength) length = kMaxTailLength;
  for (uint8_t i = 0; i < length; ++i) {
    uint8_t byte = PspByte(uint16_t(kPspTail + i));
    if (byte == '\r') break;
    TextAppendBytes(tail, &byte, 1);
  }
}

bool DosEnvironment(const char* name, Text& value) {
  TextClear(value);
  uint16_t segment = FarWord(OwnSegment(), kPspEnvironment);
  if (segment == 0) return false;
  // NAME=value strings, each ending in a zero byte; an empty one ends the block.
  uint16_t at = 0;
  while (FarByte(segment, at) != 0) {
    uint16_t i = 0;
    while (name[i] != 0 && FarByte(segment, uint16_t(at + i)) == uint8_t(name[i])) ++i;
    bool match = name[i] == 0 && FarByte(segment, uint16_t(at + i)) == '=';
    at = uint16_t(at + i);
    if (match) {
      ++at;
      for (uint8_t byte; (byte = FarByte(segment, at)) != 0; ++at) TextAppendBytes(value, &byte, 1);
      return true;
    }
    while (FarByte(segment, at) != 0) ++at;
    ++at;
  }
  return false;
}

void DosWriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  uint16_t done = 0;
  DosWrite(1, bytes, count, done);
}

void DosExit(uint8_t code) {
  RestoreVectors();
  Registers r{uint32_t(0x4C00 | code), 0, 0, 0, 0, 0};
  Dos(r);
  __builtin_unreachable();
}
