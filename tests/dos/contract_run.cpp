// CONTRACT.COM: one case of the service contract, named by the first
// argument, against the real-mode backend, for the DOS suite. The runner
// made the drive's files before DOS started. Standard output gets
// "NAME ok", or a line for each mismatch and then "NAME failed", or
// "NAME skipped" when the machine lacks what the case needs.
#include "platform/dos/machine.h"
#include "platform/program.h"
#include "platform/services/contract/contract.h"
#include "platform/services/process.h"
#include "report/driver.h"

namespace {

constexpr uintptr_t kPspTail = 0x80;  // the length byte, then the tail and its CR

// INT 2Fh AX=1000h: AL=FFh when SHARE is installed.
bool ShareInstalled() {
  Registers r{0x1000, 0, 0, 0, 0, 0};
  Interrupt<0x2F>(r);
  return uint8_t(r.ax) == 0xFF;
}

// No other process shares this machine's files.
bool NoLockElsewhere(const char*, uint32_t, uint32_t) { return false; }
void NoUnlockElsewhere(const char*, uint32_t, uint32_t) {}

// As DOS leaves it at PSP:80h for the program, in the program's own PSP.
void SetTail(const char* tail) {
  auto* psp = reinterpret_cast<volatile uint8_t*>(kPspTail);
  uint8_t length = 0;
  for (; tail[length] != 0; ++length) psp[1 + length] = uint8_t(tail[length]);
  psp[0] = length;
  psp[1 + length] = '\r';
}

void PressBreak() { asm volatile("int $0x23" ::: "memory"); }

void PutLine(const Text& name, const char* words) {
  Text line;
  TextClear(line);
  TextAppendText(line, name);
  TextAppend(line, words);
  TextAppend(line, "\r\n");
  DosWriteStandardOutput(line.bytes, line.length);
}

void PutMismatch(const Text& name, const contract::Mismatch& m) {
  Text line;
  TextClear(line);
  TextAppendText(line, name);
  TextAppend(line, ": ");
  TextAppend(line, m.what);
  TextAppend(line, ": ");
  TextAppendNumber(line, m.seen);
  TextAppend(line, ", expected ");
  TextAppendNumber(line, m.expected);
  TextAppend(line, "\r\n");
  DosWriteStandardOutput(line.bytes, line.length);
}

}  // namespace

void ProgramMain() {
  PlatformStartup();
  Text name;
  FirstArgument(name);
  const contract::Case* c = nullptr;
  for (size_t i = 0; i < contract::kCaseCount; ++i) {
    if (TextEquals(name, contract::kCases[i].name)) c = &contract::kCases[i];
  }
  if (c == nullptr) {
    PutLine(name, " unknown");
    DosExit(1);  // no exit hook is registered yet
  }
  // A real DOS: under DOSBox the suite never asks for what it gets wrong.
  const contract::Environment machine{
      .abilities = uint8_t(contract::TrueDos | (ShareInstalled() ? contract::FileSharing : contract::NoFileSharing)),
      .zeroByteWriteDoesNothing = false,
      .refusesOtherDevices = false,
      .lockElsewhere = NoLockElsewhere,
      .unlockElsewhere = NoUnlockElsewhere,
      .setCommandTail = SetTail,
      .pressBreak = PressBreak,
  };
  if ((c->needs & ~machine.abilities) != 0) {
    PutLine(name, " skipped");
    Halt(ExitCode::Done);
  }
  contract::Findings found{};
  c->run(machine, found);
  for (uint16_t i = 0; i < found.total && i < contract::Findings::kKept; ++i) PutMismatch(name, found.kept[i]);
  PutLine(name, found.total == 0 ? " ok" : " failed");
  Halt(ExitCode::Done);
}
