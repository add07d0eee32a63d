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

constexpr uint16_t kFrameInside = 50;
constexpr uint8_t kCountWidth = 4;
constexpr uint16_t kWorkingPause = 1000;

const char kMakersNotice[] = "Free for any BBS to show, copy and pass along.";
const char kCreditData[] = "User and node files read with the SL2 Access Kit,";
const char kCreditSharing[] = "which shares them politely with every running node.";

// The colour of each cell of a counter row, left to right.
constexpr char kCellColours[5][4] = {"\\cy", "\\mg", "\\lb", "\\lg", "\\lm"};

// Which regions each counter row shows; WV stands alone below the US rows.
constexpr char kUsRows[10][5][3] = {
    {"AK", "AL", "AR", "AZ", "CA"}, {"CO", "CT", "DC", "DE", "FL"}, {"GA", "HI", "IA", "ID", "IL"},
    {"IN", "KS", "KY", "LA", "MA"}, {"MD", "ME", "MI", "MN", "MO"}, {"MS", "MT", "NC", "ND", "NE"},
    {"NH", "NJ", "NM", "NV", "NY"}, {"OH", "OK", "OR", "PA", "RI"}, {"SC", "SD", "TN", "TX", "UT"},
    {"VA", "VT", "WY", "WA", "WI"},
};
constexpr char kCanadaRows[2][5][3] = {
    {"AB", "BC", "MB", "NB", "NF"},
    {"NS", "ON", "PE", "PQ", "SK"},
};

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

void CounterRow(const char (&codes)[5][3]) {
  Put("  ");
  PutByte(kDoubleVertical);
  for (int k = 0; k < 5; ++k) {
    if (k != 0) {
      Put("\\ye");
      PutByte(kCellSeparator);
    }
    Cell(kCellColours[k], codes[k]);
  }
  Put("\\ye ");
  PutByte(kDoubleVertical);
  EndLine();
}

void BorderLine(uint8_t left, uint8_t fill, uint8_t right) {
  Put("  ");
  PutByte(left);
  PutByte(fill, kFrameInside);
  PutByte(right);
  EndLine();
}

void WriteLayout() {
  Put("  \\ye");
  PutByte(kTopLeft);
  PutByte(kDoubleHorizontal, kFrameInside);
  PutByte(kTopRight);
  EndLine();

  Put("  ");
  PutByte(kDoubleVertical);
  Put("\\lg ");
  PutByte(kShade, 10);
  Put(" \\whCALLERS LISTED BY LOCATION\\lg ");
  PutByte(kShade, 10);
  Put("\\ye ");
  PutByte(kDoubleVertical);
  EndLine();

  BorderLine(kRuleLeft, kSingleHorizontal, kRuleRight);

  Put("  ");
  PutByte(kDoubleVertical);
  Put("\\wh U.S.A.:\\ye");
  PutByte(' ', 42);
  PutByte(kDoubleVertical);
  EndLine();

  for (const auto& row : kUsRows) CounterRow(row);

  Put("  ");
  PutByte(kDoubleVertical);
  Cell("\\cy", "WV");
  Put("\\ye");
  PutByte(kCellSeparator);
  PutByte(' ', 40);
  PutByte(kDoubleVertical);
  EndLine();

  Put("  ");
  PutByte(kDoubleVertical);
  Put("\\wh CANADA:");
  PutByte(' ', 40);
  Put("\\YE  ");
  PutByte(kDoubleVertical);
  EndLine();

  for (const auto& row : kCanadaRows) CounterRow(row);

  Put("  ");
  PutByte(kDoubleVertical);
  Put("\\whMEXICO:");
  Cell("\\cy", "MX");
  Put("   \\ye");
  PutByte(kCellSeparator);
  Put("\\whUNKNOWN= ");
  PutCount(UnknownCount());
  Put("  UNLISTED= ");
  PutCount(UnlistedCount());
  Put(" \\ye");
  PutByte(kDoubleVertical);
  EndLine();

  BorderLine(kBottomLeft, kDoubleHorizontal, kBottomRight);

  Put("      \\br Created with ");
  Put(kProgramTitle);
  Put(" from Morvathelling");
  EndLine();

  Put("     \\br");
  Put(kMakersNotice);
  Put("\\no");
  EndLine();

  EndLine();
  EndLine();
}

void TitleLine(const char* rest) {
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
  TitleLine(" is now working on your \"User.SL2\" file");
  ConsoleDelay(kWorkingPause);

  // Created and then reopened at its end: the report always replaces an older one.
  TextFileCreate(reportFile);
  TextFileReopenForAppend(reportFile);
  WriteLayout();
  TextFileClose(reportFile);

  ConsoleClear();
  TitleLine(" by Morvathelling is finished!!!");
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
