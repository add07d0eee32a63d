#include "tools/showbulletin/text_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace bulletin {
namespace {

std::string RowText(const TextScreen& screen, size_t row) {
  std::string text;
  for (const Cell& cell : screen.rows[row]) text += char(cell.byte);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(TextScreen, ColourCodesColourWhatFollowsAndTakeNoCell) {
  TextScreen screen = LayOut("ab\\cyCD\\xyE\\no!\r\n");
  EXPECT_EQ(RowText(screen, 0), "abCD\\xyE!");
  const uint8_t colours[] = {7, 7, 3, 3, 3, 3, 3, 3, 7};  // \xy is no code: text, in cyan
  for (size_t column = 0; column < std::size(colours); ++column) {
    EXPECT_EQ(screen.rows[0][column].colour, colours[column]) << "column " << column;
  }
  EXPECT_EQ(screen.rows[0][9].colour, 7);  // blank cells in the normal colour
}

TEST(TextScreen, LineEndsAndLongLinesAsTheScreenShowsThem) {
  std::string wide(85, 'w');
  TextScreen screen = LayOut("one\r\ntwo\nthree\rTH\r\n\r\n" + wide + "\r\n");
  EXPECT_EQ(RowText(screen, 0), "one");
  EXPECT_EQ(RowText(screen, 1), "two");    // LF alone ends a line too
  EXPECT_EQ(RowText(screen, 2), "THree");  // CR alone goes back over the line
  EXPECT_EQ(RowText(screen, 3), "");
  EXPECT_EQ(RowText(screen, 4), std::string(80, 'w'));
  EXPECT_EQ(RowText(screen, 5), "wwwww");  // the rest of a long line goes on below
  EXPECT_EQ(screen.used, 6u);
  EXPECT_EQ(screen.rows.size(), size_t(kScreenRows));
}

TEST(TextScreen, AScreenAtLeastAndEveryRowOfALongerBulletin) {
  EXPECT_EQ(LayOut("").rows.size(), size_t(kScreenRows));
  EXPECT_EQ(LayOut("").used, 0u);
  EXPECT_EQ(LayOut("no line end").used, 1u);
  std::string longer;
  for (int line = 0; line < 30; ++line) longer += "line\r\n";
  TextScreen screen = LayOut(longer);
  EXPECT_EQ(screen.used, 30u);
  EXPECT_EQ(screen.rows.size(), 30u);
}

}  // namespace
}  // namespace bulletin
