#include "tools/showbulletin/colour_codes.h"

namespace bulletin {

namespace {

constexpr ColourCode kColours[] = {
    {"ye", "0;93", 14},    // yellow
    {"YE", "0;1;93", 14},  // yellow, bold: the screen has no brighter yellow
    {"lg", "0;92", 10},    // light green
    {"wh", "0;97", 15},    // white
    {"cy", "0;36", 3},     // cyan
    {"mg", "0;35", 5},     // magenta
    {"lb", "0;94", 9},     // light blue
    {"lm", "0;95", 13},    // light magenta
    {"br", "0;33", 6},     // brown
    {"no", "0", kNormalColour},
};

// The standard palette of a VGA card in text mode; colour 6 is brown, not dark yellow.
constexpr uint32_t kVgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace

const ColourCode* ColourCodeAt(std::string_view text) {
  if (text.size() < kColourCodeLength || text[0] != '\\') return nullptr;
  for (const ColourCode& colour : kColours) {
    if (text.substr(1, 2) == colour.code) return &colour;
  }
  return nullptr;
}

uint32_t VgaRgb(uint8_t colour) { return kVgaPalette[colour & 15]; }

}  // namespace bulletin
