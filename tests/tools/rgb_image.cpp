#include "tests/tools/rgb_image.h"

#include <cstring>
#include <stdexcept>

#include <png.h>

namespace kit {

RgbImage ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    std::string reason = image.message;
    png_image_free(&image);
    throw std::runtime_error("cannot read " + path + ": " + reason);
  }
  RgbImage result;
  result.width = int(image.width);
  result.height = int(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    result.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  }
  return result;
}

}  // namespace kit
