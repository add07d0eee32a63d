// Shows a bulletin as a caller would see it: the code-page-437 bytes turned
// into the terminal's characters, and the BBS's two-letter colour codes drawn
// as terminal colours (the mapping is in the README); or the caller's screen
// as a web page or a picture.
//
//   showbulletin [--plain] [FILE]                  no FILE, or "-": standard input
//   showbulletin --html [FILE] > PAGE.html
//   showbulletin --png [--font=PSF] [FILE] OUT.png
//
// --plain leaves the colour codes out instead of drawing them.
#include <getopt.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cp437/cp437.h"
#include "tools/showbulletin/colour_codes.h"
#include "tools/showbulletin/html_page.h"
#include "tools/showbulletin/png_picture.h"
#include "tools/showbulletin/psf_font.h"
#include "tools/showbulletin/text_screen.h"

namespace {

constexpr char kUsage[] =
    "usage: showbulletin [--plain] [FILE]\n"
    "       showbulletin --html [FILE] > PAGE.html\n"
    "       showbulletin --png [--font=PSF] [FILE] OUT.png\n"
    "Shows a bulletin (FILE, or standard input) as a caller would see it.\n"
    "  --plain     on the terminal without the colours\n"
    "  --html      as a web page of the caller's 80x25 colour text screen\n"
    "  --png       as a picture, drawn with an 8x16 console font\n"
    "  --font=PSF  that font (default " QUORVEX_CONSOLE_FONT
    ")\n"
    "  --help      this text\n"
    "  --version   the version\n";

enum class View { Terminal, Plain, Html, Png };

struct Options {
  View view = View::Terminal;
  std::string font = QUORVEX_CONSOLE_FONT;
  std::string path = "-";
  std::string picture;
};

[[noreturn]] void UsageError(const std::string& message) {
  std::cerr << "showbulletin: " << message << "\n" << kUsage;
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  enum { kPlain = 256, kHtml, kPng, kFont, kVersion };
  static const option kOptions[] = {
      {"plain", no_argument, nullptr, kPlain},
      {"html", no_argument, nullptr, kHtml},
      {"png", no_argument, nullptr, kPng},
      {"font", required_argument, nullptr, kFont},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  auto setView = [&](View view) {
    if (options.view != View::Terminal && options.view != view)
      UsageError("--plain, --html and --png go one at a time");
    options.view = view;
  };
  for (int c; (c = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1;) {
    switch (c) {
      case kPlain: setView(View::Plain); break;
      case kHtml: setView(View::Html); break;
      case kPng: setView(View::Png); break;
      case kFont: options.font = optarg; break;
      case 'h': std::cout << kUsage; std::exit(0);
      case kVersion: std::cout << "showbulletin (QUORVEX) " QUORVEX_VERSION "\n"; std::exit(0);
      default: std::cerr << kUsage; std::exit(2);  // getopt_long has said what is wrong
    }
  }
  std::vector<std::string> operands(argv + optind, argv + argc);
  if (options.view == View::Png) {
    if (operands.empty() || operands.size() > 2) UsageError("--png wants [FILE] OUT.png");
    options.picture = operands.back();
    operands.pop_back();
  }
  if (operands.size() > 1) UsageError("one FILE at a time");
  if (!operands.empty()) options.path = operands[0];
  return options;
}

std::string Render(std::string_view report, bool plain, const std::string& charset) {
  std::string out;
  std::string text;  // bytes waiting to be converted
  auto flush = [&] {
    out += cp437::ToTerminal(text, charset);
    text.clear();
  };
  for (size_t i = 0; i < report.size(); ++i) {
    if (const bulletin::ColourCode* colour = bulletin::ColourCodeAt(report.substr(i))) {
      flush();
      if (!plain) out += std::string("\x1b[") + colour->sgr + "m";
      i += bulletin::kColourCodeLength - 1;
    } else if (report.substr(i, 2) != "\r\n") {  // DOS line ends become the terminal's
      text += report[i];
    }
  }
  flush();
  if (!plain) out += "\x1b[0m";
  return out;
}

// The name a page's title gives the bulletin.
std::string Title(const std::string& path) {
  if (path == "-") return "Bulletin";
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);

  std::string report;
  if (options.path == "-") {
    report.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(options.path, std::ios::binary);
    if (!in) {
      std::cerr << "showbulletin: cannot read " << options.path << "\n";
      return 1;
    }
    report.assign(std::istreambuf_iterator<char>(in), {});
  }

  try {
    switch (options.view) {
      case View::Terminal:
      case View::Plain: std::cout << Render(report, options.view == View::Plain, cp437::TerminalCharset()); break;
      case View::Html: std::cout << bulletin::HtmlPage(bulletin::LayOut(report), Title(options.path)); break;
      case View::Png:
        bulletin::WritePng(bulletin::LayOut(report), bulletin::PsfFont::Load(options.font), options.picture);
        break;
    }
    std::cout << std::flush;
  } catch (const std::exception& e) {
    std::cerr << "showbulletin: " << e.what() << "\n";
    return 1;
  }
  return std::cout ? 0 : 1;
}
