// SCRDUMP.COM: writes the text screen to standard output, for the DOS suite
// to read after the program under test has ended. First a line
// "SCREEN rows columns cursor-row cursor-column shape-start shape-end", then
// every row as exactly columns bytes and CR LF.
#include "platform/dos/machine.h"
#include "report/driver.h"

namespace {

constexpr uint16_t kBiosData = 0x40;

uint8_t line[300];
uint16_t length;

void Put(uint8_t byte) { line[length++] = byte; }

void PutNumber(uint16_t value) {
  Put(' ');
  if (value >= 100) Put(uint8_t('0' + value / 100));
  if (value >= 10) Put(uint8_t('0' + value / 10 % 10));
  Put(uint8_t('0' + value % 10));
}

void Flush() {
  Put('\r');
  Put('\n');
  Registers r{0x4000, 1, length, Near(line), 0, 0};
  Dos(r);
  length = 0;
}

}  // namespace

void ProgramMain() {
  uint8_t mode = FarByte(kBiosData, 0x49);
  uint16_t columns = FarWord(kBiosData, 0x4A);
  uint16_t rows = uint16_t(FarByte(kBiosData, 0x84) + 1);
  uint16_t pageStart = FarWord(kBiosData, 0x4E);
  uint8_t page = FarByte(kBiosData, 0x62);
  uint16_t cursor = FarWord(kBiosData, uint16_t(0x50 + 2 * page));
  uint16_t shape = FarWord(kBiosData, 0x60);
  uint16_t video = mode == 7 ? 0xB000 : 0xB800;

  for (char c : "SCREEN") {
    if (c != 0) Put(uint8_t(c));
  }
  PutNumber(rows);
  PutNumber(columns);
  PutNumber(cursor >> 8);
  PutNumber(cursor & 0xFF);
  PutNumber(shape >> 8);
  PutNumber(shape & 0xFF);
  Flush();
  for (uint16_t row = 0; row < rows; ++row) {
    for (uint16_t column = 0; column < columns; ++column) {
      Put(FarByte(video, uint16_t(pageStart + 2 * (row * columns + column))));
    }
    Flush();
  }
  Registers end{0x4C00, 0, 0, 0, 0, 0};
  Dos(end);
  __builtin_unreachable();
}
