// showbulletin --html: a valid, self-contained HTML5 page of the caller's
// 80x25 screen, the code-page-437 glyphs as Unicode text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_writer.h"
#include "tests/kit/program_on_path.h"
#include "tests/kit/report_sample.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

size_t CodePoints(const std::string& utf8) {
  size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The text of the page's screen, a row a line, without the markup.
std::vector<std::string> ScreenRows(const std::string& page) {
  size_t start = page.find("<pre>");
  size_t end = page.find("</pre>");
  if (start == std::string::npos || end == std::string::npos) return {};
  std::string markup = page.substr(start + 5, end - start - 5);
  std::string text;
  for (size_t i = 0; i < markup.size(); ++i) {
    if (markup[i] == '<') {
      i = markup.find('>', i);
    } else if (markup.compare(i, 5, "&amp;") == 0) {
      text += '&';
      i += 4;
    } else if (markup.compare(i, 4, "&lt;") == 0 || markup.compare(i, 4, "&gt;") == 0) {
      text += markup[i + 1] == 'l' ? '<' : '>';
      i += 3;
    } else {
      text += markup[i];
    }
  }
  std::vector<std::string> rows;
  for (size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1) {
    rows.push_back(text.substr(at, next - at));
  }
  return rows;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Padded(const std::string& row) { return row + std::string(80 - CodePoints(row), ' '); }

TEST(BulletinPage, ValidHtml5OfTheCallersScreen) {
  kit::TempDir dir;
  dir.Write("STATES.TXT", kit::SampleReport());
  kit::ProgramRun show = kit::RunProgram(SHOWBULLETIN_BINARY, {"--html", "STATES.TXT"}, dir.path());
  ASSERT_EQ(show.exitCode, 0) << show.err;
  std::string page = dir.Write("page.html", show.out);

  std::string tidy = kit::ProgramOnPath("tidy", "tidy");
  kit::ProgramRun check = kit::RunProgram(tidy, {"-q", "-e", page}, dir.path());
  EXPECT_EQ(check.exitCode, 0) << check.err;  // 1 for warnings, 2 for errors
  EXPECT_EQ(check.err + check.out, "");

  for (const char* outside : {"src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(show.out.find(outside), std::string::npos) << outside;  // nothing to fetch
  }
  EXPECT_NE(show.out.find("<meta charset=\"utf-8\">"), std::string::npos);

  std::vector<std::string> rows = ScreenRows(show.out);
  ASSERT_EQ(rows.size(), 25u);
  for (size_t row = 0; row < rows.size(); ++row) EXPECT_EQ(CodePoints(rows[row]), 80u) << "row " << row;
  EXPECT_EQ(rows[0], Padded("  ╔" + Repeat("═", 50) + "╗"));
  EXPECT_EQ(rows[1], Padded("  ║ " + Repeat("░", 10) + " CALLERS LISTED BY LOCATION " + Repeat("░", 10) + " ║"));
  EXPECT_EQ(rows[2], Padded("  ╟" + Repeat("─", 50) + "╢"));
  EXPECT_EQ(rows[4], Padded("  ║ AK=    1│ AL=   12│ AR=    0│ AZ=  305│ CA= 1024 ║"));
  EXPECT_EQ(rows[kFramedLines - 1], Padded("  ╚" + Repeat("═", 50) + "╝"));
  EXPECT_EQ(rows[kFramedLines], Padded("       Created with QUORVEX v3.1 from Morvathelling"));
  for (size_t row = kReportLines - 2; row < rows.size(); ++row)
    EXPECT_EQ(rows[row], std::string(80, ' ')) << "row " << row;
}

TEST(BulletinPage, MarkupInTheBulletinIsShownAsText) {
  kit::TempDir dir;
  dir.Write("odd <name>.txt", std::string("\\wh<b>&amp;\x01\x7F\r\n"));
  kit::ProgramRun show = kit::RunProgram(SHOWBULLETIN_BINARY, {"--html", "odd <name>.txt"}, dir.path());
  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_NE(show.out.find("<title>odd &lt;name&gt;.txt</title>"), std::string::npos);
  std::vector<std::string> rows = ScreenRows(show.out);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], Padded("<b>&amp;☺⌂"));
  EXPECT_NE(show.out.find("<span class=\"c15\">&lt;b&gt;&amp;amp;"), std::string::npos) << show.out;
}

}  // namespace
