// A PNG file's pixels as 0xRRGGBB values, read through libpng, for the tests
// of the bulletin's picture and of its page's screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // row by row

  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Throws std::runtime_error when the file is no PNG.
RgbImage ReadPng(const std::string& path);

}  // namespace kit
