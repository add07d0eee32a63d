// Shows a bulletin as a caller would see it: the code-page-437 bytes turned
// into the terminal's characters, and the BBS's two-letter colour codes drawn
// as terminal colours (the mapping is in DEVELOPMENT.md); or the caller's screen
// as a web page or a picture.
//
//   showbulletin [--plain | --color=WHEN] [-o OUT] [FILE]
//   showbulletin --html [-o PAGE.html] [FILE]
//   showbulletin --png [--font=PSF] [-o PICTURE.png] [FILE]
//
// The one operand is always the bulletin (none, or "-": standard input); the
// output is standard output unless -o names a file. Terminal colours are
// escape sequences, so they follow --color; the page and the picture show the
// caller's colours whatever it says, and a picture never goes to a terminal.
#include <getopt.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cp437/cp437.h"
#include "tools/showbulletin/colour_codes.h"
#include "tools/showbulletin/html_page.h"
#include "tools/showbulletin/output.h"
#include "tools/showbulletin/png_picture.h"
#include "tools/showbulletin/psf_font.h"
#include "tools/showbulletin/text_screen.h"
#include "tools/tool_io/tool_io.h"

namespace {

constexpr char kProgram[] = "showbulletin";

// Far more than any bulletin quorvex writes, which is 24 lines of a few
// hundred bytes at most: anything longer is no bulletin.
constexpr size_t kLongestBulletin = 64 * 1024;

constexpr char kUsage[] =
    "usage: showbulletin [--plain | --color=WHEN] [-o OUT] [FILE]\n"
    "       showbulletin --html [-o PAGE.html] [FILE]\n"
    "       showbulletin --png [--font=PSF] [-o PICTURE.png] [FILE]\n"
    "Shows a bulletin (FILE, or standard input) as a caller would see it.\n"
    "  --plain           on the terminal without the colours\n"
    "  --color=WHEN      terminal colours: auto (the default: when the output is a\n"
    "                    terminal, NO_COLOR is empty and TERM is not dumb), always, never\n"
    "  --html            as a web page of the caller's 80x25 colour text screen\n"
    "  --png             as a picture, drawn with an 8x16 console font\n"
    "  --font=PSF        that font (default " QUORVEX_CONSOLE_FONT
    ")\n"
    "  -o, --output=OUT  write to OUT instead of standard output\n"
    "  -h, --help        this text\n"
    "  --version         the version\n";

enum class View { Terminal, Plain, Html, Png };
enum class Colour { Auto, Always, Never };

struct Options {
  View view = View::Terminal;
  Colour colour = Colour::Auto;
  std::string font = QUORVEX_CONSOLE_FONT;
  std::string path = tool_io::kStandardStream;
  std::string output = tool_io::kStandardStream;
};

[[noreturn]] void WrongUsage(const std::string& message) { tool_io::WrongUsage(kProgram, message); }

Colour ColourNamed(const std::string& name) {
  if (name == "auto") return Colour::Auto;
  if (name == "always") return Colour::Always;
  if (name == "never") return Colour::Never;
  WrongUsage("--color wants auto, always or never, not " + name);
}

Options Parse(int argc, char** argv) {
  enum { kPlain = 256, kHtml, kPng, kFont, kColour, kVersion };
  static const option kOptions[] = {
      {"plain", no_argument, nullptr, kPlain},
      {"color", required_argument, nullptr, kColour},
      {"html", no_argument, nullptr, kHtml},
      {"png", no_argument, nullptr, kPng},
      {"font", required_argument, nullptr, kFont},
      {"output", required_argument, nullptr, 'o'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  auto setView = [&](View view) {
    if (options.view != View::Terminal && options.view != view)
      WrongUsage("--plain, --html and --png go one at a time");
    options.view = view;
  };
  for (int c; (c = getopt_long(argc, argv, "ho:", kOptions, nullptr)) != -1;) {
    switch (c) {
      case kPlain: setView(View::Plain); break;
      case kHtml: setView(View::Html); break;
      case kPng: setView(View::Png); break;
      case kColour: options.colour = ColourNamed(optarg); break;
      case kFont: options.font = optarg; break;
      case 'o': options.output = optarg; break;
      case 'h': tool_io::Answer(kUsage);
      case kVersion: tool_io::Answer("showbulletin (QUORVEX) " QUORVEX_VERSION "\n");
      default: std::exit(2);  // getopt_long has said what is wrong, in one line
    }
  }
  if (options.view == View::Plain && options.colour == Colour::Always) WrongUsage("--plain shows no colours");
  std::vector<std::string> operands(argv + optind, argv + argc);
  if (operands.size() > 1) WrongUsage("one FILE at a time (the output goes to -o OUT)");
  if (!operands.empty()) options.path = operands[0];
  return options;
}

// Colour under auto only on a terminal, and never where NO_COLOR (set and not
// empty) or TERM=dumb asks for none.
bool UsesColour(Colour colour, bool terminal) {
  if (colour != Colour::Auto) return colour == Colour::Always;
  const char* noColour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  bool unwanted = (noColour != nullptr && *noColour != 0) || (term != nullptr && std::string_view(term) == "dumb");
  return !unwanted && terminal;
}

std::string Render(std::string_view report, bool colour, const std::string& charset) {
  std::string out;
  std::string text;  // bytes waiting to be converted
  auto flush = [&] {
    out += cp437::ToTerminal(text, charset);
    text.clear();
  };
  for (size_t i = 0; i < report.size(); ++i) {
    if (const bulletin::ColourCode* code = bulletin::ColourCodeAt(report.substr(i))) {
      flush();
      if (colour) out += std::string("\x1b[") + code->sgr + "m";
      i += bulletin::kColourCodeLength - 1;
    } else if (report.substr(i, 2) != "\r\n") {  // DOS line ends become the terminal's
      text += report[i];
    }
  }
  flush();
  if (colour) out += "\x1b[0m";
  return out;
}

// The name a page's title gives the bulletin.
std::string Title(const std::string& path) {
  if (path == tool_io::kStandardStream) return "Bulletin";
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Show(const Options& options) {
  std::string report = tool_io::ReadWhole(options.path, kLongestBulletin,
                                          "longer than any bulletin (" + std::to_string(kLongestBulletin) + " bytes)");
  bulletin::PsfFont font;
  if (options.view == View::Png) font = bulletin::PsfFont::Load(options.font);
  bulletin::Output out(options.output);
  if (options.view == View::Png && out.IsTerminal()) {
    throw tool_io::Failure(out.name(), "is a terminal; a picture goes to -o FILE or a pipe");
  }

  std::string bytes;
  switch (options.view) {
    case View::Terminal:
    case View::Plain:
      bytes = Render(report, options.view == View::Terminal && UsesColour(options.colour, out.IsTerminal()),
                     cp437::TerminalCharset());
      break;
    case View::Html: bytes = bulletin::HtmlPage(bulletin::LayOut(report), Title(options.path)); break;
    case View::Png: bytes = bulletin::PngPicture(bulletin::LayOut(report), font); break;
  }
  out.Write(bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tool_io::Run(kProgram, argv, [&] { return Show(Parse(argc, argv)); });
}
