// Shows a bulletin as a caller would see it: the code-page-437 bytes turned
// into the terminal's characters, and the BBS's two-letter colour codes drawn
// as terminal colours (the mapping is in the README).
//
//   showbulletin [--plain] [FILE]     no FILE, or "-": standard input
//
// --plain leaves the colour codes out instead of drawing them.
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "tools/cp437/cp437.h"

namespace {

struct ColourCode {
  const char* code;
  const char* sgr;  // Select Graphic Rendition parameters; each resets what came before
};

constexpr ColourCode kColours[] = {
    {"ye", "0;93"},    // yellow
    {"YE", "0;1;93"},  // yellow, bold
    {"lg", "0;92"},    // light green
    {"wh", "0;97"},    // white
    {"cy", "0;36"},    // cyan
    {"mg", "0;35"},    // magenta
    {"lb", "0;94"},    // light blue
    {"lm", "0;95"},    // light magenta
    {"br", "0;33"},    // brown
    {"no", "0"},       // normal
};

const ColourCode* ColourAt(std::string_view text) {
  if (text.size() < 3 || text[0] != '\\') return nullptr;
  for (const ColourCode& colour : kColours) {
    if (text.substr(1, 2) == colour.code) return &colour;
  }
  return nullptr;
}

std::string Render(std::string_view report, bool plain, const std::string& charset) {
  std::string out;
  std::string text;  // bytes waiting to be converted
  auto flush = [&] {
    out += cp437::ToTerminal(text, charset);
    text.clear();
  };
  for (size_t i = 0; i < report.size(); ++i) {
    if (const ColourCode* colour = ColourAt(report.substr(i))) {
      flush();
      if (!plain) out += std::string("\x1b[") + colour->sgr + "m";
      i += 2;
    } else if (report.substr(i, 2) != "\r\n") {  // DOS line ends become the terminal's
      text += report[i];
    }
  }
  flush();
  if (!plain) out += "\x1b[0m";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool plain = false;
  std::string path = "-";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--plain") {
      plain = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << "usage: showbulletin [--plain] [FILE]\n";
      return 0;
    } else {
      path = arg;
    }
  }

  std::string report;
  if (path == "-") {
    report.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "showbulletin: cannot read " << path << "\n";
      return 1;
    }
    report.assign(std::istreambuf_iterator<char>(in), {});
  }

  try {
    std::cout << Render(report, plain, cp437::TerminalCharset()) << std::flush;
  } catch (const std::exception& e) {
    std::cerr << "showbulletin: " << e.what() << "\n";
    return 1;
  }
  return std::cout ? 0 : 1;
}
