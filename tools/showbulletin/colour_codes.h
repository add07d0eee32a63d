// The BBS's colour codes (a backslash and two letters, holding until the
// next code) and the colours a caller's screen shows for them.
#pragma once

#include <cstdint>
#include <string_view>

namespace bulletin {

struct ColourCode {
  const char* code;  // the two letters
  const char* sgr;   // terminal Select Graphic Rendition parameters; each resets what came before
  uint8_t vga;       // one of the 16 VGA text colours
};

// The colour of text before the first code, and after \no: light grey.
constexpr uint8_t kNormalColour = 7;

// The code that text starts with, or nullptr (a backslash that starts no code is text).
const ColourCode* ColourCodeAt(std::string_view text);
constexpr size_t kColourCodeLength = 3;

// The VGA palette: 0xRRGGBB of colour 0 (black) to 15 (bright white).
uint32_t VgaRgb(uint8_t colour);

}  // namespace bulletin
