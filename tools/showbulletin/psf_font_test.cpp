#include "tools/showbulletin/psf_font.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "tests/kit/case_name.h"
#include "tests/kit/temp_dir.h"

namespace bulletin {
namespace {

void Put16(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}
void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
  Put16(bytes, value & 0xFFFF);
  Put16(bytes, value >> 16);
}

// Glyph g's row y is the byte g + y: every glyph tells its number by its bits.
std::vector<uint8_t> Psf1(bool withTable) {
  std::vector<uint8_t> font = {0x36, 0x04, uint8_t(withTable ? 0x02 : 0x00), 4};
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int y = 0; y < 4; ++y) font.push_back(uint8_t(glyph + y));
  }
  for (int glyph = 0; withTable && glyph < 256; ++glyph) {
    if (glyph == 7) Put16(font, u'\u2554');  // the double top-left corner
    if (glyph == 8) Put16(font, '?');
    if (glyph == 9) {  // a sequence: not the corner itself
      Put16(font, 0xFFFE);
      Put16(font, u'\u2554');
      Put16(font, u'\u0301');
    }
    if (glyph == 65) Put16(font, 'A');
    Put16(font, 0xFFFF);
  }
  return font;
}

// 10 pixels wide, two bytes a row; a UTF-8 table.
std::vector<uint8_t> Psf2() {
  std::vector<uint8_t> font = {0x72, 0xB5, 0x4A, 0x86};
  Put32(font, 0);      // version
  Put32(font, 32);     // header size
  Put32(font, 1);      // flags: a table
  Put32(font, 3);      // glyphs
  Put32(font, 2 * 3);  // bytes a glyph
  Put32(font, 3);      // height
  Put32(font, 10);     // width
  for (int glyph = 0; glyph < 3; ++glyph) {
    for (int y = 0; y < 3; ++y) {
      font.push_back(glyph == 2 ? 0x80 : 0x00);
      font.push_back(glyph == 2 && y == 1 ? 0x40 : 0x00);  // pixel 9 of row 1
    }
  }
  const std::string table = std::string("?\xFF") +
                            "\xE2\x95\x94"
                            "\xFF" +
                            "\xE2\x96\x91"
                            "\xFE"
                            "A\xFF";
  font.insert(font.end(), table.begin(), table.end());
  return font;
}

std::string WriteGzip(const kit::TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = dir.path() + "/" + name;
  gzFile file = gzopen(path.c_str(), "wb");
  gzwrite(file, bytes.data(), unsigned(bytes.size()));
  gzclose(file);
  return path;
}

uint8_t RowBits(const PsfFont& font, size_t glyph, int y) {
  uint8_t bits = 0;
  for (int x = 0; x < 8; ++x) bits = uint8_t(bits << 1 | font.Ink(glyph, x, y));
  return bits;
}

TEST(PsfFont, Psf1GlyphsThroughItsUnicodeTable) {
  kit::TempDir dir;
  PsfFont font = PsfFont::Load(WriteGzip(dir, "font.psf.gz", Psf1(true)));
  EXPECT_EQ(font.width(), 8);
  EXPECT_EQ(font.height(), 4);
  EXPECT_EQ(font.GlyphOf(0xC9), 7u);  // code page 437's double corner, not the sequence at 9
  EXPECT_EQ(font.GlyphOf('A'), 65u);
  EXPECT_EQ(font.GlyphOf('B'), 8u);  // missing: the question mark
  for (int y = 0; y < 4; ++y) EXPECT_EQ(RowBits(font, 65, y), 65 + y) << "row " << y;
}

TEST(PsfFont, Psf1WithoutATableIsInCodePageOrder) {
  kit::TempDir dir;
  PsfFont font = PsfFont::Load(dir.Write("font.psf", Psf1(false)));  // not compressed
  EXPECT_EQ(font.GlyphOf(0xC9), 0xC9u);
  EXPECT_EQ(RowBits(font, 0xC9, 2), 0xCB);
}

TEST(PsfFont, Psf2WideGlyphsAndUtf8Table) {
  kit::TempDir dir;
  PsfFont font = PsfFont::Load(WriteGzip(dir, "font.psfu.gz", Psf2()));
  EXPECT_EQ(font.width(), 10);
  EXPECT_EQ(font.height(), 3);
  EXPECT_EQ(font.GlyphOf(0xC9), 1u);
  EXPECT_EQ(font.GlyphOf(0xB0), 2u);  // the light shade
  EXPECT_EQ(font.GlyphOf('A'), 0u);   // only in a sequence: missing, so the question mark
  EXPECT_TRUE(font.Ink(2, 0, 0));
  EXPECT_TRUE(font.Ink(2, 9, 1));
  EXPECT_FALSE(font.Ink(2, 9, 0));
  EXPECT_FALSE(font.Ink(2, 8, 1));
}

struct NoFont {
  const char* name;
  std::vector<uint8_t> bytes;  // none: no file at all
};

class PsfFontRefusal : public testing::TestWithParam<NoFont> {};

TEST_P(PsfFontRefusal, NamesTheFile) {
  kit::TempDir dir;
  std::string path = dir.path() + "/font.psf";
  if (!GetParam().bytes.empty()) dir.Write("font.psf", GetParam().bytes);
  try {
    PsfFont::Load(path);
    ADD_FAILURE() << "loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

std::vector<uint8_t> CutShort() {
  std::vector<uint8_t> font = Psf1(true);
  font.resize(600);
  return font;
}

// A font whose header says byte at is value.
std::vector<uint8_t> WithByte(std::vector<uint8_t> font, size_t at, uint8_t value) {
  font[at] = value;
  return font;
}

INSTANTIATE_TEST_SUITE_P(Files, PsfFontRefusal,
                         testing::Values(NoFont{.name = "Text", .bytes = {'n', 'o', ' ', 'f', 'o', 'n', 't'}},
                                         NoFont{.name = "CutShort", .bytes = CutShort()},
                                         NoFont{.name = "Missing", .bytes = {}},
                                         NoFont{.name = "Psf2GlyphSizeMismatch", .bytes = WithByte(Psf2(), 20, 5)},
                                         NoFont{.name = "ZeroHeight", .bytes = WithByte(Psf1(false), 3, 0)}),
                         kit::CaseName());

}  // namespace
}  // namespace bulletin
