#include "report/report_writer.h"

#include "platform/console.h"
#include "platform/program.h"
#include "platform/text_file.h"
#include "report/region_table.h"

namespace {

const char kProgramTitle[] = "QUORVEX v3.1";

// Code page 437 box drawing.
enum : uint8_t {
  kTopLeft = 0xC9,
  kDoubleHorizontal = 0xCD,
  kTopRight = 0xBB,
  kDoubleVertical = 0xBA,
  kShade = 0xB0,
  kRuleLeft = 0xC7,
  kSingleHorizontal = 0xC4,
  kRuleRight = 0xB6,
  kCellSeparator = 0xB3,
  kBottomLeft = 0xC8,
  kBottomRight = 0xBC,
};

constexpr uint16_t kWorkingPause = 1000;

const char kMakersNotice[] = "Free for any BBS to show, copy and pass along.";
const char kCreditData[] = "User and node files read with the SL2 Access Kit,";
const char kCreditSharing[] = "which shares them politely with every running node.";

// Columns a text fills on a caller's screen: a colour code (a backslash and
// two letters) takes none.
constexpr uint16_t Columns(const char* text) {
  uint16_t columns = 0;
  for (; *text != 0; ++text) {
    if (*text == '\\' && text[1] != 0 && text[2] != 0) {
      text += 2;
    } else {
      ++columns;
    }
  }
  return columns;
}

// A line of the frame: a margin of two spaces, a border, the inside, a border.
constexpr uint16_t kFrameInside = kFrameWidth - 4;

// The middle of the title line: the title in white, between spaces. The
// title line puts as much shade on either side of it.
struct TitleText {
  char text[sizeof " \\wh" - 1 + sizeof kReportTitle - 1 + sizeof "\\lg "];
};
constexpr TitleText MakeTitle() {
  TitleText title = {};
  const char* const parts[] = {" \\wh", kReportTitle, "\\lg "};
  char* at = title.text;
  for (const char* part : parts) {
    while (*part != 0) *at++ = *part++;
  }
  return title;
}
constexpr TitleText kTitleText = MakeTitle();
constexpr const char* kTitle = kTitleText.text;
constexpr uint16_t kTitleShade = (kFrameInside - Columns("\\lg ") - Columns(kTitle) - Columns("\\ye ")) / 2;
static_assert(Columns("\\lg ") + Columns(kTitle) + Columns("\\ye ") + 2 * kTitleShade == kFrameInside);

// A counter row is a line of cells. Each cell has a colour of its own and
// holds " XX= " and the count field; every cell but the first follows a
// separator. A full row ends in a space. A shorter one puts a separator after
// its last cell and is blank from there to the border.
constexpr uint8_t kCountWidth = 4;
constexpr int kCellsPerRow = 5;
constexpr uint16_t kCellColumns = Columns(" XX= ") + kCountWidth;
static_assert(kCellsPerRow * (kCellColumns + 1) == kFrameInside, "a full counter row fills the frame");

// The colour of each cell of a counter row, left to right.
constexpr char kCellColours[kCellsPerRow][4] = {"\\cy", "\\mg", "\\lb", "\\lg", "\\lm"};

// Which regions each counter row shows, left to right; WV stands alone below the US rows.
using CounterRow = char[kCellsPerRow][3];
constexpr CounterRow kUsRows[] = {
    {"AK", "AL", "AR", "AZ", "CA"},
    {"CO", "CT", "DC", "DE", "FL"},
    {"GA", "HI", "IA", "ID", "IL"},
    {"IN", "KS", "KY", "LA", "MA"},
    {"MD", "ME", "MI", "MN", "MO"},
    {"MS", "MT", "NC", "ND", "NE"},
    {"NH", "NJ", "NM", "NV", "NY"},
    {"OH", "OK", "OR", "PA", "RI"},
    {"SC", "SD", "TN", "TX", "UT"},
    {"VA", "VT", "WY", "WA", "WI"},
    {"WV"},
};
constexpr CounterRow kCanadaRows[] = {
    {"AB", "BC", "MB", "NB", "NF"},
    {"NS", "ON", "PE", "PQ", "SK"},
};
// A heading line: its text, then blanks up to its end text, which stands
// against the border.
struct Heading {
  const char* text;
  const char* end;
  uint16_t blank;
};

constexpr Heading MakeHeading(const char* text, const char* end) {
  return Heading{text, end, uint16_t(kFrameInside - Columns(text) - Columns(end))};
}

constexpr Heading kUsHeading = MakeHeading("\\wh U.S.A.:\\ye", "");
constexpr Heading kCanadaHeading = MakeHeading("\\wh CANADA:", "\\YE  ");

// The last line of the frame: Mexico's cell, then UNKNOWN and UNLISTED.
constexpr char kMexico[] = "MX";
constexpr char kMexicoHeading[] = "\\whMEXICO:";
constexpr uint16_t kCatchAllColumns =
    Columns("\\whUNKNOWN= ") + kCountWidth + Columns("  UNLISTED= ") + kCountWidth + Columns(" \\ye");
static_assert(Columns(kMexicoHeading) + kCellColumns + 1 + kCatchAllColumns <= kFrameInside,
              "Mexico's cell fits before UNKNOWN");
constexpr uint16_t kMexicoBlank = kFrameInside - Columns(kMexicoHeading) - kCellColumns - 1 - kCatchAllColumns;

constexpr int kUsRowCount = int(sizeof kUsRows / sizeof kUsRows[0]);
constexpr int kCanadaRowCount = int(sizeof kCanadaRows / sizeof kCanadaRows[0]);

constexpr int CellsOf(const CounterRow& row) {
  int cells = 0;
  while (cells < kCellsPerRow && row[cells][0] != 0) ++cells;
  return cells;
}

// How often the layout shows each region of the table, and whether a cell
// names a code the table does not hold.
struct Shown {
  int times[kRegionCount];
  bool unknownCode;
};

constexpr void Show(Shown& shown, const char* code) {
  int region = FindRegion(code);
  if (region < 0) {
    shown.unknownCode = true;
  } else {
    ++shown.times[region];
  }
}

template <int N>
constexpr void ShowRows(Shown& shown, const CounterRow (&rows)[N]) {
  for (const CounterRow& row : rows) {
    for (int k = 0; k < CellsOf(row); ++k) Show(shown, row[k]);
  }
}

constexpr Shown ShownRegions() {
  Shown shown = {};
  ShowRows(shown, kUsRows);
  ShowRows(shown, kCanadaRows);
  Show(shown, kMexico);
  return shown;
}

constexpr bool EachOnce(const Shown& shown) {
  for (int times : shown.times) {
    if (times != 1) return false;
  }
  return true;
}

static_assert(!ShownRegions().unknownCode, "a cell of the layout names a code the region table does not hold");
static_assert(EachOnce(ShownRegions()), "the layout shows every region of the table exactly once");
// The bulletin from top to bottom. Each part is one line, but for the two
// tables of counter rows, a line a row; WriteLayout ends every line, so the
// bulletin has exactly the lines counted here.
enum class Part : uint8_t {
  Top,
  Title,
  Rule,
  UsHeading,
  UsRows,
  CanadaHeading,
  CanadaRows,
  MexicoAndTheRest,
  Bottom,
  Credit,
  Notice,
  Empty,
};
constexpr Part kLayout[] = {
    Part::Top,    Part::Title,         Part::Rule,       Part::UsHeading,
    Part::UsRows, Part::CanadaHeading, Part::CanadaRows, Part::MexicoAndTheRest,
    Part::Bottom, Part::Credit,        Part::Notice,     Part::Empty,
    Part::Empty,
};

constexpr int LinesOf(Part part) {
  return part == Part::UsRows ? kUsRowCount : part == Part::CanadaRows ? kCanadaRowCount : 1;
}

// The number of lines the layout's parts make: all of them, or with toLast
// those up to and including the first part `last`.
constexpr int LayoutLines(bool toLast = false, Part last = Part::Top) {
  int lines = 0;
  for (Part part : kLayout) {
    lines += LinesOf(part);
    if (toLast && part == last) break;
  }
  return lines;
}

static_assert(LayoutLines(true, Part::Bottom) == kFramedLines,
              "the frame has another number of lines than kFramedLines in report_writer.h");
static_assert(LayoutLines() == kReportLines,
              "the bulletin has another number of lines than kReportLines in report_writer.h");

TextFile reportFile;

void Put(const char* text) { TextFilePut(reportFile, text); }
void PutByte(uint8_t byte, uint16_t count = 1) { TextFilePutRepeated(reportFile, byte, count); }
void PutCount(int32_t value) { TextFilePutNumber(reportFile, value, kCountWidth); }
void EndLine() { TextFileEndLine(reportFile); }

void Cell(const char* colour, const char* code) {
  Put(colour);
  Put(" ");
  Put(code);
  Put("= ");
  PutCount(RegionCount(code));
}

void CounterRowLine(const CounterRow& row) {
  int cells = CellsOf(row);
  Put("  ");
  PutByte(kDoubleVertical);
  for (int k = 0; k < cells; ++k) {
    if (k != 0) {
      Put("\\ye");
      PutByte(kCellSeparator);
    }
    Cell(kCellColours[k], row[k]);
  }
  if (cells == kCellsPerRow) {
    Put("\\ye ");
  } else {
    Put("\\ye");
    PutByte(kCellSeparator);
    PutByte(' ', uint16_t(kFrameInside - cells * (kCellColumns + 1)));
  }
  PutByte(kDoubleVertical);
}

void BorderLine(const char* margin, uint8_t left, uint8_t fill, uint8_t right) {
  Put(margin);
  PutByte(left);
  PutByte(fill, kFrameInside);
  PutByte(right);
}

void HeadingLine(const Heading& heading) {
  Put("  ");
  PutByte(kDoubleVertical);
  Put(heading.text);
  PutByte(' ', heading.blank);
  Put(heading.end);
  PutByte(kDoubleVertical);
}

void TitleLine() {
  Put("  ");
  PutByte(kDoubleVertical);
  Put("\\lg ");
  PutByte(kShade, kTitleShade);
  Put(kTitle);
  PutByte(kShade, kTitleShade);
  Put("\\ye ");
  PutByte(kDoubleVertical);
}

void MexicoAndTheRestLine() {
  Put("  ");
  PutByte(kDoubleVertical);
  Put(kMexicoHeading);
  Cell(kCellColours[0], kMexico);
  PutByte(' ', kMexicoBlank);
  Put("\\ye");
  PutByte(kCellSeparator);
  Put("\\whUNKNOWN= ");
  PutCount(UnknownCount());
  Put("  UNLISTED= ");
  PutCount(UnlistedCount());
  Put(" \\ye");
  PutByte(kDoubleVertical);
}

// Line `line` of the part (0 for a part of one line), without its end.
void WriteLine(Part part, int line) {
  switch (part) {
    case Part::Top: BorderLine("  \\ye", kTopLeft, kDoubleHorizontal, kTopRight); break;
    case Part::Title: TitleLine(); break;
    case Part::Rule: BorderLine("  ", kRuleLeft, kSingleHorizontal, kRuleRight); break;
    case Part::UsHeading: HeadingLine(kUsHeading); break;
    case Part::UsRows: CounterRowLine(kUsRows[line]); break;
    case Part::CanadaHeading: HeadingLine(kCanadaHeading); break;
    case Part::CanadaRows: CounterRowLine(kCanadaRows[line]); break;
    case Part::MexicoAndTheRest: MexicoAndTheRestLine(); break;
    case Part::Bottom: BorderLine("  ", kBottomLeft, kDoubleHorizontal, kBottomRight); break;
    case Part::Credit:
      Put("      \\br Created with ");
      Put(kProgramTitle);
      Put(" from Morvathelling");
      break;
    case Part::Notice:
      Put("     \\br");
      Put(kMakersNotice);
      Put("\\no");
      break;
    case Part::Empty: break;
  }
}

void WriteLayout() {
  for (Part part : kLayout) {
    for (int line = 0; line < LinesOf(part); ++line) {
      WriteLine(part, line);
      EndLine();
    }
  }
}

void ScreenTitleLine(const char* rest) {
  Text line;
  TextClear(line);
  TextAppend(line, kProgramTitle);
  TextAppend(line, rest);
  ConsoleLine(line);
}

}  // namespace

void ShowUsage() {
  ConsoleClear();
  ConsoleLine("You must add a path and name for the output file.");
  ConsoleLine("Please try again.");
  Halt(ExitCode::Done);
}

void WriteReport(const Text& path) {
  TextFileAssign(reportFile, path);
  ConsoleClear();
  ScreenTitleLine(" is now working on your \"User.SL2\" file");
  ConsoleDelay(kWorkingPause);

  // Created and then reopened at its end: the report always replaces an older one.
  TextFileCreate(reportFile);
  TextFileReopenForAppend(reportFile);
  WriteLayout();
  TextFileClose(reportFile);

  ConsoleClear();
  ScreenTitleLine(" by Morvathelling is finished!!!");
  Text results;
  TextClear(results);
  TextAppend(results, "The results are in ");
  TextAppendText(results, path);
  ConsoleLine(results);
  ConsoleLine("");
  ConsoleLine(kCreditData);
  ConsoleLine(kCreditSharing);
  ConsoleNormalCursor();
}
