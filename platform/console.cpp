#include "platform/console.h"

#include "platform/binary_file.h"
#include "platform/program.h"
#include "platform/services/screen.h"

namespace {

void Draw(const uint8_t* bytes, uint16_t count) {
  bool whole = true;
  uint16_t code = ScreenWriteLine(bytes, count, whole);
  FailOnError(code == 0 && !whole ? uint16_t(ErrShortWrite) : code, SiteConsoleLine);
  if (ScreenTakeBreak()) {
    static const uint8_t kCaretC[2] = {'^', 'C'};
    ScreenWriteLine(kCaretC, 2, whole);
    Halt(ExitCode::Break);
  }
}

}  // namespace

void ConsoleStartup() {
  ScreenStartup();
  AddExitHook(ScreenRestore);
}

void ConsoleLine(const Text& line) { Draw(line.bytes, line.length); }

void ConsoleLine(const char* zeroTerminated) {
  Draw(reinterpret_cast<const uint8_t*>(zeroTerminated), uint16_t(TextLength(zeroTerminated)));
}

void ConsoleClear() { FailOnError(ScreenClear(), SiteConsoleClear); }

void ConsoleDelay(uint16_t milliseconds) { ScreenDelay(milliseconds); }

void ConsoleNormalCursor() { ScreenNormalCursor(); }
