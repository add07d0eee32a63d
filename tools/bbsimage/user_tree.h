// User records linked into a binary tree of a chosen shape, and the order in
// which a walk of the tree visits them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bbsimage/bbs_image.h"

namespace bbsimage {

enum class Shape {
  Unlinked,   // no links and root 0: for links set by hand
  Balanced,   // in-order is file order
  Random,     // records inserted in file order into a search tree under seeded random keys
  LeftList,   // each record the left child of the one before: in-order is reverse file order
  RightList,  // each record the right child of the one before: in-order is file order
};

// Records 1 to n with these locations, linked in the shape.
UserFile MakeUserFile(const std::vector<std::string>& locations, Shape shape, uint32_t seed = 1);

// The record numbers in the order an in-order walk from the root visits them.
// Throws std::invalid_argument for a link out of range or a cycle.
std::vector<int32_t> InOrder(const UserFile& file);

}  // namespace bbsimage
