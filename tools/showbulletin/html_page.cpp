#include "tools/showbulletin/html_page.h"

#include <cstdio>

#include "tools/cp437/cp437.h"
#include "tools/showbulletin/colour_codes.h"

namespace bulletin {

namespace {

// The screen is as wide as 80 characters of its own font, and the font as large
// as lets 80 columns fit the window without scrolling sideways. A line height
// of the font's own ascent and descent keeps the box drawing joined.
constexpr char kStyle[] =
    "html { background: #303030; }\n"
    "body { margin: 0; padding: 2em 0; }\n"
    "pre {\n"
    "  width: 80ch; margin: 0 auto; padding: 0;\n"
    "  background: #000000; color: #AAAAAA;\n"
    "  font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace;\n"
    "  font-size: min(20px, 1.9vw); line-height: normal;\n"
    "  white-space: pre; overflow: hidden;\n"
    "}\n";

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

std::string ColourClass(uint8_t colour) { return "c" + std::to_string(colour); }

std::string Palette() {
  std::string rules;
  for (uint8_t colour = 0; colour < 16; ++colour) {
    char rule[40];
    std::snprintf(rule, sizeof rule, ".%s { color: #%06X; }\n", ColourClass(colour).c_str(), unsigned(VgaRgb(colour)));
    rules += rule;
  }
  return rules;
}

// One screen row as runs of one colour; a blank takes the colour of the run it is in.
std::string RowMarkup(const Row& row) {
  std::string out;
  int runColour = -1;
  for (const Cell& cell : row) {
    bool blank = cell.byte == ' ' || cell.byte == 0;
    if (!blank && cell.colour != runColour) {
      if (runColour >= 0) out += "</span>";
      runColour = cell.colour;
      out += "<span class=\"" + ColourClass(cell.colour) + "\">";
    }
    out += Escaped(cp437::Utf8(cp437::ScreenGlyph(cell.byte)));
  }
  if (runColour >= 0) out += "</span>";
  return out;
}

}  // namespace

std::string HtmlPage(const TextScreen& screen, const std::string& title) {
  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      Escaped(title) +
      "</title>\n"
      "<style>\n" +
      std::string(kStyle) + Palette() +
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<pre>";
  for (const Row& row : screen.rows) page += RowMarkup(row) + "\n";
  page +=
      "</pre>\n"
      "</body>\n"
      "</html>\n";
  return page;
}

}  // namespace bulletin
