#include "platform/console.h"

#include "platform/process.h"
#include "platform/screen.h"

namespace {

constexpr uint32_t kSiteLine = 0x00010001;
constexpr uint32_t kSiteClear = 0x00010002;
constexpr uint8_t kBreakExitCode = 255;

void Check(uint16_t code, uint32_t site) {
  if (code != 0) RuntimeError(code, site);
}

void Draw(const uint8_t* bytes, uint16_t count) {
  Check(ScreenWriteLine(bytes, count), kSiteLine);
  if (ScreenTakeBreak()) {
    static const uint8_t kCaretC[2] = {'^', 'C'};
    ScreenWriteLine(kCaretC, 2);
    Halt(kBreakExitCode);
  }
}

}  // namespace

void ConsoleLine(const Text& line) { Draw(line.bytes, line.length); }

void ConsoleLine(const char* zeroTerminated) {
  uint16_t count = 0;
  while (zeroTerminated[count] != 0) ++count;
  Draw(reinterpret_cast<const uint8_t*>(zeroTerminated), count);
}

void ConsoleClear() { Check(ScreenClear(), kSiteClear); }

void ConsoleDelay(uint16_t milliseconds) { ScreenDelay(milliseconds); }

void ConsoleNormalCursor() { ScreenNormalCursor(); }
