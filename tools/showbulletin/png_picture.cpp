#include "tools/showbulletin/png_picture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <png.h>

#include "tools/showbulletin/colour_codes.h"

namespace bulletin {

std::string PngPicture(const TextScreen& screen, const PsfFont& font) {
  const size_t width = size_t(kColumns) * size_t(font.width());
  const size_t rows = std::max<size_t>(screen.used, 1);  // an empty bulletin is one blank row
  const size_t height = rows * size_t(font.height());
  std::vector<uint8_t> rgb(width * height * 3, 0);
  for (size_t row = 0; row < rows; ++row) {
    for (size_t column = 0; column < size_t(kColumns); ++column) {
      const Cell& cell = screen.rows[row][column];
      uint32_t ink = VgaRgb(cell.colour);
      size_t glyph = font.GlyphOf(cell.byte);
      for (int y = 0; y < font.height(); ++y) {
        for (int x = 0; x < font.width(); ++x) {
          if (!font.Ink(glyph, x, y)) continue;
          uint8_t* pixel =
              &rgb[((row * size_t(font.height()) + size_t(y)) * width + column * size_t(font.width()) + size_t(x)) * 3];
          pixel[0] = uint8_t(ink >> 16);
          pixel[1] = uint8_t(ink >> 8);
          pixel[2] = uint8_t(ink);
        }
      }
    }
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  // The first call measures, the second writes.
  std::string png;
  png_alloc_size_t size = 0;
  bool made = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  if (made) {
    png.resize(size);
    made = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr);
  }
  if (!made) {
    std::string reason = image.message;
    png_image_free(&image);
    throw std::runtime_error("libpng: " + reason);
  }
  png.resize(size);
  return png;
}

}  // namespace bulletin
