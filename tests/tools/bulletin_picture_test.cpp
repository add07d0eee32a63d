// showbulletin --png: the bulletin's rows drawn with the console font, each
// cell exactly its glyph's bits in the cell's VGA colour on black.
#include <gtest/gtest.h>

#include <string>

#include "tests/kit/report_sample.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/tools/rgb_image.h"
#include "tools/showbulletin/psf_font.h"

namespace {

struct Glyph {
  int row, column;
  uint8_t byte;  // what the bulletin has there
  uint32_t colour;
};

TEST(BulletinPicture, EachCellIsItsGlyphInItsColour) {
  kit::TempDir dir;
  dir.Write("STATES.TXT", kit::SampleReport());
  kit::ProgramRun show = kit::RunProgram(SHOWBULLETIN_BINARY, {"--png", "-o", "states.png", "STATES.TXT"}, dir.path());
  ASSERT_EQ(show.exitCode, 0) << show.err;
  kit::RgbImage image = kit::ReadPng(dir.path() + "/states.png");
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 24 * 16);

  bulletin::PsfFont font = bulletin::PsfFont::Load(QUORVEX_CONSOLE_FONT);
  ASSERT_EQ(font.width(), 8);
  ASSERT_EQ(font.height(), 16);
  const Glyph glyphs[] = {
      {0, 2, 0xC9, 0xFFFF55}, {0, 3, 0xCD, 0xFFFF55},  {1, 4, 0xB0, 0x55FF55}, {1, 15, 'C', 0xFFFFFF},
      {2, 2, 0xC7, 0xFFFF55}, {4, 4, 'A', 0x00AAAA},   {4, 11, '1', 0x00AAAA}, {4, 12, 0xB3, 0xFFFF55},
      {4, 21, '2', 0xAA00AA}, {4, 53, 0xBA, 0xFFFF55}, {20, 7, 'C', 0xAA5500}, {0, 70, ' ', 0},
  };
  for (const Glyph& glyph : glyphs) {
    size_t index = font.GlyphOf(glyph.byte);
    int wrong = 0;
    int ink = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        bool set = font.Ink(index, x, y);
        ink += set;
        wrong += image.At(glyph.column * 8 + x, glyph.row * 16 + y) != (set ? glyph.colour : 0);
      }
    }
    EXPECT_EQ(wrong, 0) << "row " << glyph.row << ", column " << glyph.column;
    EXPECT_EQ(ink > 0, glyph.byte != ' ') << "row " << glyph.row << ", column " << glyph.column;
  }
}

}  // namespace
