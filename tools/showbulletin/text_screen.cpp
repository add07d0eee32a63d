#include "tools/showbulletin/text_screen.h"

namespace bulletin {

TextScreen LayOut(std::string_view bulletin) {
  TextScreen screen;
  size_t row = 0;
  int column = 0;
  uint8_t colour = kNormalColour;
  auto reach = [&](size_t rows) {
    if (screen.rows.size() < rows) screen.rows.resize(rows);
  };
  for (size_t i = 0; i < bulletin.size(); ++i) {
    if (const ColourCode* code = ColourCodeAt(bulletin.substr(i))) {
      colour = code->vga;
      i += kColourCodeLength - 1;
    } else if (bulletin[i] == '\r') {
      column = 0;
    } else if (bulletin[i] == '\n') {
      reach(row + 1);
      ++row;
      column = 0;
    } else {
      if (column == kColumns) {
        ++row;
        column = 0;
      }
      reach(row + 1);
      screen.rows[row][size_t(column++)] = Cell{uint8_t(bulletin[i]), colour};
    }
  }
  screen.used = screen.rows.size();
  if (screen.rows.size() < kScreenRows) screen.rows.resize(kScreenRows);
  return screen;
}

}  // namespace bulletin
