// The BBS that the whole runs beside a live node read: two nodes, all three
// files in one directory, the callers' locations five in turn.
#pragma once

#include <cstdint>
#include <string>

#include "tools/bbsimage/bbs_image.h"

namespace kit {

// Writes the BBS of users callers, linked in the shape, into dir.
bbsimage::Bbs WriteTwoNodeBbs(const std::string& dir, int users, bbsimage::Shape shape, uint8_t waitMethod = 2);

}  // namespace kit
