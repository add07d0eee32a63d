// The screen kit on the PC's text screen, through the BIOS video service:
// lines are drawn at the cursor and scroll at the bottom row, whatever DOS's
// standard output is redirected to.
#include "platform/services/screen.h"

#include "platform/services/clocks.h"

#include "platform/dos/backend.h"

extern "C" {
void BreakHandler();
extern volatile uint8_t breakPending;
}

namespace {

constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kLastRow = 0x84;  // rows - 1; 0 on BIOSes that predate it
constexpr uint8_t kMonochromeMode = 7;
constexpr uint8_t kPlainAttribute = 0x07;

uint8_t videoMode;
uint8_t page;
uint8_t columns;
uint8_t lastRow;
uint8_t attribute;
uint8_t breakCheckingAtStart;

bool Video(Registers& r) { return Interrupt<0x10>(r); }

void SetCursor(uint8_t row, uint8_t column) {
  Registers r{0x0200, uint32_t(page << 8), 0, uint32_t(row << 8 | column), 0, 0};
  Video(r);
}

void ScrollUp(uint8_t lines) {
  Registers r{uint32_t(0x0600 | lines), uint32_t(attribute << 8), 0, uint32_t(lastRow << 8 | (columns - 1)), 0, 0};
  Video(r);
}

void SetBreakChecking(uint8_t on) {
  Registers r{0x3301, 0, 0, on, 0, 0};
  Dos(r);
}

}  // namespace

void ScreenStartup() {
  Registers mode{0x0F00, 0, 0, 0, 0, 0};
  Video(mode);
  videoMode = uint8_t(mode.ax);
  columns = uint8_t(mode.ax >> 8);
  page = uint8_t(mode.bx >> 8);
  lastRow = FarByte(kBiosData, kLastRow);
  if (lastRow == 0) lastRow = 24;
  // Lines keep the colours of the text around the cursor.
  Registers under{0x0800, uint32_t(page << 8), 0, 0, 0, 0};
  Video(under);
  attribute = uint8_t(under.ax >> 8);
  if (attribute == 0) attribute = kPlainAttribute;

  Registers check{0x3300, 0, 0, 0, 0, 0};
  Dos(check);
  breakCheckingAtStart = uint8_t(check.dx);
  SetBreakChecking(0);
  HookVector(0x1B, BreakHandler);
  HookVector(0x23, BreakHandler);
}

// The vectors go back with DOS's exit, after every other end of the program.
void ScreenRestore() { SetBreakChecking(breakCheckingAtStart); }

uint16_t ScreenWriteLine(const uint8_t* bytes, uint16_t count, bool& whole) {
  whole = true;
  Registers where{0x0300, uint32_t(page << 8), 0, 0, 0, 0};
  Video(where);
  uint8_t row = uint8_t(where.dx >> 8);
  uint8_t column = uint8_t(where.dx);
  for (uint16_t i = 0; i <= count; ++i) {
    if (i < count) {
      // Function 09h shows every byte as its glyph, control codes included.
      SetCursor(row, column);
      Registers put{uint32_t(0x0900 | bytes[i]), uint32_t(page << 8 | attribute), 1, 0, 0, 0};
      Video(put);
    }
    if (i == count || ++column == columns) {
      column = 0;
      if (row < lastRow) {
        ++row;
      } else {
        ScrollUp(1);
      }
    }
  }
  SetCursor(row, column);
  return 0;
}

uint16_t ScreenClear() {
  ScrollUp(0);  // 0 lines: the whole window
  SetCursor(0, 0);
  return 0;
}

// The pause is timed by the BIOS tick, which follows real time whatever the
// processor's speed (an emulator's may change as it runs). It waits for as
// many changes of the tick count as the milliseconds make ticks at 18.2 a
// second, rounded up. The first change ends a tick already under way, so the
// pause may be up to a tick shorter: one second lasts 18 to 19 ticks.
void ScreenDelay(uint16_t milliseconds) {
  uint32_t ticks = (uint32_t(milliseconds) * 182 + 9999) / 10000;
  for (; ticks != 0; --ticks) {
    uint32_t start = BiosTickCounter();
    while (BiosTickCounter() == start) {}
  }
}

void ScreenNormalCursor() {
  uint8_t rows = uint8_t(lastRow + 1);
  uint16_t shape = 0x0607;
  if (videoMode == kMonochromeMode) {
    shape = 0x0B0C;
  } else if (rows == 43 || rows == 50) {
    shape = 0x0507;  // the 8-by-8 font
  }
  Registers r{0x0100, 0, shape, 0, 0, 0};
  Video(r);
}

bool ScreenTakeBreak() {
  if (breakPending == 0) return false;
  breakPending = 0;
  return true;
}
