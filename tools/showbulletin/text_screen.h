// A bulletin as it lands on a caller's 80-column colour text screen.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/showbulletin/colour_codes.h"

namespace bulletin {

constexpr int kColumns = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t byte = ' ';              // code page 437
  uint8_t colour = kNormalColour;  // VGA colour, on black
};
using Row = std::array<Cell, kColumns>;

struct TextScreen {
  std::vector<Row> rows;  // at least a screen's 25
  size_t used = 0;        // rows the bulletin writes to, from the top
};

// Colour codes set the colour of what follows; CR goes back to column 0, LF
// to the start of the next row (a bulletin ends its lines with CR LF); a line
// longer than 80 columns goes on in the next row, as on the screen.
TextScreen LayOut(std::string_view bulletin);

}  // namespace bulletin
