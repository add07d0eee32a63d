// A Linux console font (PSF1 or PSF2, gzip-compressed or not), such as the
// 8x16 VGA fonts in /usr/share/consolefonts, for drawing code page 437.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace bulletin {

class PsfFont {
 public:
  // Throws std::runtime_error naming the file when it cannot be read or is no PSF font.
  static PsfFont Load(const std::string& path);

  int width() const { return width_; }
  int height() const { return height_; }
  // The glyph the screen shows for a code-page-437 byte: found through the
  // font's Unicode table, or by position in a font without one.
  size_t GlyphOf(uint8_t cp437Byte) const;
  bool Ink(size_t glyph, int x, int y) const;

 private:
  void ReadUnicodeTable(const std::vector<uint8_t>& bytes, size_t at, bool psf2);

  int width_ = 0;
  int height_ = 0;
  size_t glyphCount_ = 0;
  size_t bytesPerRow_ = 0;
  std::vector<uint8_t> bitmaps_;
  std::unordered_map<char32_t, size_t> glyphOfCharacter_;
};

}  // namespace bulletin
