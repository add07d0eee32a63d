// USER.SL2 produced piece by piece, for writers that must not hold it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "tools/bbsimage/bbs_image.h"

namespace bbsimage {

using ByteSink = std::function<void(const uint8_t* data, size_t size)>;

void StreamUserFile(const UserFile& file, const ByteSink& sink);

}  // namespace bbsimage
