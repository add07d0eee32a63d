// BCHECK.COM: the parts of the real-mode backend that a run of QUORVEX.COM
// cannot show, checked under DOSBox by the DOS suite. The first argument picks
// the step; each writes name=value lines to standard output.
//   VECTORS  the vectors 1Bh, 23h and 24h and DOS's Ctrl-Break checking, untouched
//   BREAKON  turns DOS's Ctrl-Break checking on, so that its restoring shows
//   DIRTY    fills the memory above its image, where the next program's BSS lies
//   CHECK    start-up (BSS, constructors), the handlers invoked directly
//   CRITICAL the results of calls that DOS fails after a critical error
//   FONT8    the normal cursor in the 50-line mode of the 8-by-8 font
//   CURSOR   the normal cursor in the video mode DOSBox starts in
//   TICKS    the BIOS tick count, for timing what runs between two of these
//   PAUSE    the ticks that each of three one-second pauses lasts, right after start-up
#include "platform/services/clocks.h"
#include "platform/services/files.h"
#include "platform/services/process.h"
#include "platform/dos/machine.h"
#include "platform/console.h"
#include "platform/program.h"
#include "platform/services/screen.h"
#include "platform/text.h"
#include "report/driver.h"

extern "C" uint8_t __file_end[];
extern "C" volatile uint16_t criticalErrorCode;

// A stand-in for DOS that fails every call: after raising the critical error
// fakeCriticalCode, as DOS does when the handler answers Fail, or (code FFFFh)
// with plain error 3.
extern "C" {
void FakeDos();
volatile uint16_t fakeCriticalCode;
}
asm(".code16\n"
    "FakeDos:\n"
    "  movw $3, %ax\n"
    "  cmpw $0xFFFF, %cs:fakeCriticalCode\n"
    "  je 1f\n"
    "  movw %cs:fakeCriticalCode, %di\n"
    "  int $0x24\n"
    "  movw $0x53, %ax\n"
    "1:\n"
    "  stc\n"
    "  lret $2\n"
    ".code16gcc\n");

namespace {

constexpr uint16_t kDosVector = 0x21 * 4;

struct Constructed {
  uint16_t value;
  Constructed() : value(1234) {}
};
Constructed constructed;
uint8_t zeroed[4096];

void PutLine(const char* name, const Text& value) {
  Text line;
  TextClear(line);
  TextAppend(line, name);
  TextAppend(line, "=");
  TextAppendText(line, value);
  TextAppend(line, "\r\n");
  DosWriteStandardOutput(line.bytes, line.length);
}

void PutNumber(const char* name, int32_t value) {
  Text text;
  TextClear(text);
  TextAppendNumber(text, value);
  PutLine(name, text);
}

void PutVector(const char* name, uint8_t vector) { PutNumber(name, int32_t(FarDword(0, uint16_t(vector * 4)))); }

uint8_t BreakChecking() {
  Registers r{0x3300, 0, 0, 0, 0, 0};
  Dos(r);
  return uint8_t(r.dx);
}

void Vectors() {
  PutVector("int1b", 0x1B);
  PutVector("int23", 0x23);
  PutVector("int24", 0x24);
  PutNumber("break", BreakChecking());
}

void BreakOn() {
  Registers r{0x3301, 0, 0, 1, 0, 0};
  Dos(r);
}

void Dirty() {
  uint16_t sp;
  asm volatile("movw %%sp, %0" : "=r"(sp));
  for (uint8_t* p = __file_end; uintptr_t(p) < uintptr_t(sp - 256); ++p) *p = 0xA5;
}

void Check() {
  uint32_t sum = 0;
  for (uint8_t byte : zeroed) sum += byte;
  PutNumber("bss", int32_t(sum));
  PutNumber("constructed", constructed.value);
  PlatformStartup();
  ConsoleStartup();
  PutNumber("break", BreakChecking());

  uint16_t answer = 0;
  asm volatile("movw $0x0002, %%di\n\tint $0x24" : "=a"(answer) : "a"(0) : "edi", "memory");
  PutNumber("int24", answer & 0xFF);
  PutNumber("critical", criticalErrorCode & 0xFF);

  PutNumber("pending", ScreenTakeBreak());
  asm volatile("int $0x1b" ::: "memory");
  PutNumber("after1b", ScreenTakeBreak());
  PutNumber("again", ScreenTakeBreak());
  asm volatile("int $0x23" ::: "memory");
  PutNumber("after23", ScreenTakeBreak());
  Halt(ExitCode::Done);
}

void Critical() {
  PlatformStartup();
  uint32_t dos = FarDword(0, kDosVector);
  uint32_t fake = uint32_t(OwnSegment()) << 16 | uint16_t(reinterpret_cast<uintptr_t>(FakeDos));
  // Write-protected, drive not ready, general failure, sharing and lock violation, then none.
  static const uint16_t kCodes[] = {0x00, 0x02, 0x0C, 0x0D, 0x0E, 0xFFFF};
  for (uint16_t code : kCodes) {
    fakeCriticalCode = code;
    PutFarDword(0, kDosVector, fake);
    uint16_t handle = 0;
    uint16_t result = DosOpen("NONE.DAT", OpenReadWriteDenyNone, handle);
    PutFarDword(0, kDosVector, dos);
    Text name;
    TextClear(name);
    TextAppend(name, "critical");
    TextAppendNumber(name, code == 0xFFFF ? -1 : code);
    name.bytes[name.length] = 0;
    PutNumber(reinterpret_cast<const char*>(name.bytes), result);
  }
  Halt(ExitCode::Done);
}

// Gives the cursor a shape of no mode's own, for the program to replace.
void NormalCursorFromOddShape() {
  Registers odd{0x0100, 0, 0x0001, 0, 0, 0};
  Interrupt<0x10>(odd);
  PlatformStartup();
  ConsoleStartup();
  ScreenNormalCursor();
  Halt(ExitCode::Done);
}

void Font8() {
  Registers font{0x1112, 0, 0, 0, 0, 0};
  Interrupt<0x10>(font);
  NormalCursorFromOddShape();
}

// Right after start-up, where an emulator has not yet reached its full speed.
void Pause() {
  PlatformStartup();
  ConsoleStartup();
  static const char* const kNames[] = {"pause1", "pause2", "pause3"};
  for (const char* name : kNames) {
    uint32_t start = BiosTickCounter();
    ScreenDelay(1000);
    PutNumber(name, int32_t(BiosTickCounter() - start));
  }
  Halt(ExitCode::Done);
}

}  // namespace

void ProgramMain() {
  Text step;
  FirstArgument(step);
  if (TextEquals(step, "VECTORS")) Vectors();
  if (TextEquals(step, "BREAKON")) BreakOn();
  if (TextEquals(step, "DIRTY")) Dirty();
  if (TextEquals(step, "CHECK")) Check();
  if (TextEquals(step, "CRITICAL")) Critical();
  if (TextEquals(step, "FONT8")) Font8();
  if (TextEquals(step, "CURSOR")) NormalCursorFromOddShape();
  if (TextEquals(step, "PAUSE")) Pause();
  if (TextEquals(step, "TICKS")) PutNumber("ticks", int32_t(BiosTickCounter()));
  DosExit(0);
}
