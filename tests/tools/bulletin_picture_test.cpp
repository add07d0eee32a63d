// showbulletin --png: the bulletin's rows drawn with the console font, each
// cell exactly its glyph's bits in the cell's VGA colour on black.
#include <gtest/gtest.h>

#include <string>

#include "report/report_writer.h"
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
  EXPECT_EQ(image.height, kReportLines * 16);

  bulletin::PsfFont font = bulletin::PsfFont::Load(QUORVEX_CONSOLE_FONT);
  ASSERT_EQ(font.width(), 8);
  ASSERT_EQ(font.height(), 16);
  const Glyph glyphs[] = {
      {.row = 0, .column = 2, .byte = 0xC9, .colour = 0xFFFF55},
      {.row = 0, .column = 3, .byte = 0xCD, .colour = 0xFFFF55},
      {.row = 1, .column = 4, .byte = 0xB0, .colour = 0x55FF55},
      {.row = 1, .column = 15, .byte = 'C', .colour = 0xFFFFFF},
      {.row = 2, .column = 2, .byte = 0xC7, .colour = 0xFFFF55},
      {.row = 4, .column = 4, .byte = 'A', .colour = 0x00AAAA},
      {.row = 4, .column = 11, .byte = '1', .colour = 0x00AAAA},
      {.row = 4, .column = 12, .byte = 0xB3, .colour = 0xFFFF55},
      {.row = 4, .column = 21, .byte = '2', .colour = 0xAA00AA},
      {.row = 4, .column = 53, .byte = 0xBA, .colour = 0xFFFF55},
      {.row = 20, .column = 7, .byte = 'C', .colour = 0xAA5500},
      {.row = 0, .column = 70, .byte = ' ', .colour = 0},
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
