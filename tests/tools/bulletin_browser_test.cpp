// The bulletin's page in a real browser: headless Chromium's screenshot must
// show the caller's screen whole, 80 columns in the window, in the VGA
// colours on black, with the frame's lines joined from row to row.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/program_on_path.h"
#include "tests/kit/report_sample.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/tools/rgb_image.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kYellow = 0xFFFF55;  // \ye, the frame
constexpr uint32_t kCyan = 0x00AAAA;    // \cy, the first count of a row

int Channel(uint32_t rgb, int shift) { return int(rgb >> shift & 0xFF); }
int Brightness(uint32_t rgb) { return Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0); }

struct Rect {
  int left, top, right, bottom;  // inclusive
};

// Where the cells of the 80x25 screen are, found as the black rectangle on the page's grey.
struct Grid {
  Rect screen;
  double cellWidth() const { return (screen.right - screen.left + 1) / 80.0; }
  double cellHeight() const { return (screen.bottom - screen.top + 1) / 25.0; }
  Rect Cell(int row, int column) const {  // a pixel in from each edge, away from the neighbours' ink
    return {screen.left + int(column * cellWidth()) + 1, screen.top + int(row * cellHeight()) + 1,
            screen.left + int((column + 1) * cellWidth()) - 2, screen.top + int((row + 1) * cellHeight()) - 2};
  }
};

Rect BlackArea(const kit::RgbImage& image) {
  Rect area{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) != kBlack) continue;
      area = {std::min(area.left, x), std::min(area.top, y), std::max(area.right, x), std::max(area.bottom, y)};
    }
  }
  return area;
}

// Every pixel of the cell is the colour at some strength on black (the edges
// of glyphs are smoothed), and the strongest is the colour itself.
void ExpectInkOnly(const kit::RgbImage& image, const Rect& cell, uint32_t colour, const std::string& what) {
  uint32_t strongest = kBlack;
  int stray = 0;
  for (int y = cell.top; y <= cell.bottom; ++y) {
    for (int x = cell.left; x <= cell.right; ++x) {
      uint32_t pixel = image.At(x, y);
      double strength = double(Brightness(pixel)) / Brightness(colour);
      for (int shift : {16, 8, 0}) stray += std::abs(Channel(pixel, shift) - strength * Channel(colour, shift)) > 24;
      if (Brightness(pixel) > Brightness(strongest)) strongest = pixel;
    }
  }
  EXPECT_EQ(stray, 0) << what << ": pixels of another colour";
  for (int shift : {16, 8, 0}) {
    EXPECT_NEAR(Channel(strongest, shift), Channel(colour, shift), 8)
        << what << std::hex << ": strongest " << strongest;
  }
}

struct Window {
  const char* name;
  int width, height;
};

class BulletinInBrowser : public testing::TestWithParam<Window> {
 protected:
  kit::RgbImage Screenshot() {
    dir_.Write("STATES.TXT", kit::SampleReport());
    kit::ProgramRun show = kit::RunProgram(SHOWBULLETIN_BINARY, {"--html", "STATES.TXT"}, dir_.path());
    EXPECT_EQ(show.exitCode, 0) << show.err;
    std::string page = dir_.Write("states.html", show.out);
    std::string shot = dir_.path() + "/shot.png";

    std::string chromium = kit::ProgramOnPath("chromium", "chromium");
    if (chromium.empty()) return {};
    std::vector<std::string> arguments = {
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + dir_.MakeDir("profile"),
        "--force-device-scale-factor=2",
        "--window-size=" + std::to_string(GetParam().width) + "," + std::to_string(GetParam().height),
        "--screenshot=" + shot};
    if (geteuid() == 0) arguments.push_back("--no-sandbox");  // Chromium's sandbox refuses root
    arguments.push_back("file://" + page);
    kit::ProgramRun browser = kit::RunProgram(chromium, arguments, dir_.path(), {{"HOME", dir_.path()}});
    EXPECT_EQ(browser.exitCode, 0) << browser.err;
    if (!dir_.Exists("shot.png")) {
      ADD_FAILURE() << "no screenshot: " << browser.err;
      return {};
    }
    return kit::ReadPng(shot);
  }

 private:
  kit::TempDir dir_;
};

TEST_P(BulletinInBrowser, ShowsTheCallersScreen) {
  kit::RgbImage image = Screenshot();
  ASSERT_GT(image.width, 0);
  EXPECT_EQ(image.width, 2 * GetParam().width);

  // 80 columns inside the window: the page's grey on every side of the screen,
  // nothing cut off, nothing to scroll to.
  Grid grid{BlackArea(image)};
  ASSERT_GE(grid.screen.right, 0) << "no black screen on the page";
  EXPECT_GT(grid.screen.left, 0);
  EXPECT_LT(grid.screen.right, image.width - 1);
  EXPECT_GT(grid.screen.top, 0);
  EXPECT_LT(grid.screen.bottom, image.height - 1);
  double aspect = grid.cellWidth() / grid.cellHeight();
  EXPECT_GT(aspect, 0.4);  // a text cell, not a squeezed or a wrapped screen
  EXPECT_LT(aspect, 0.7);

  ExpectInkOnly(image, grid.Cell(0, 2), kYellow, "the frame's corner");
  ExpectInkOnly(image, grid.Cell(0, 30), kYellow, "the frame's top");
  ExpectInkOnly(image, grid.Cell(0, 53), kYellow, "the frame's other corner");
  ExpectInkOnly(image, grid.Cell(4, 11), kCyan, "AK's count");
  ExpectInkOnly(image, grid.Cell(16, 10), kCyan, "AB's count");
  for (auto [row, column] : {std::pair{0, 0}, {0, 60}, {3, 30}, {12, 79}, {24, 40}}) {
    Rect cell = grid.Cell(row, column);
    int lit = 0;
    for (int y = cell.top; y <= cell.bottom; ++y) {
      for (int x = cell.left; x <= cell.right; ++x) lit += image.At(x, y) != kBlack;
    }
    EXPECT_EQ(lit, 0) << "blank cell at row " << row << ", column " << column;
  }

  // The frame's left side, column 2, runs unbroken from the top row to the bottom one.
  Rect side = grid.Cell(10, 2);
  int x = side.left;
  while (x <= side.right && Brightness(image.At(x, (side.top + side.bottom) / 2)) < Brightness(kYellow) / 2) ++x;
  ASSERT_LE(x, side.right) << "no frame in column 2";
  int from = int(grid.screen.top + 0.5 * grid.cellHeight());
  int to = int(grid.screen.top + 19.5 * grid.cellHeight());
  int gaps = 0;
  for (int y = from; y <= to; ++y) gaps += Brightness(image.At(x, y)) < Brightness(kYellow) / 3;
  EXPECT_EQ(gaps, 0) << "the frame's side is broken between rows";
}

INSTANTIATE_TEST_SUITE_P(Windows, BulletinInBrowser,
                         testing::Values(Window{.name = "Wide", .width = 1280, .height = 900},
                                         Window{.name = "Narrow", .width = 640, .height = 560}),
                         kit::CaseName());

}  // namespace
