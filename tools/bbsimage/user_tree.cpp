// Shapes of the user tree and the order a walk visits it.
#include "tools/bbsimage/user_tree.h"

#include <random>
#include <stdexcept>

namespace bbsimage {

namespace {

// Links records first..last (1-based, inclusive) as a balanced tree; returns its root.
int32_t LinkBalanced(UserFile& file, int32_t first, int32_t last) {
  if (first > last) return 0;
  int32_t middle = first + (last - first) / 2;
  // Depth is only log2 of the record count, so recursion is fine here.
  file.Link(middle, LinkBalanced(file, first, middle - 1), LinkBalanced(file, middle + 1, last));
  return middle;
}

void LinkRandom(UserFile& file, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> keys(file.records.size());
  for (uint32_t& key : keys) key = uint32_t(random());
  int32_t count = int32_t(file.records.size());
  for (int32_t n = 1; n <= count; ++n) {
    if (file.root == 0) {
      file.root = n;
      continue;
    }
    int32_t at = file.root;
    while (true) {
      UserRecord& parent = file.Record(at);
      int32_t& link = keys[size_t(n) - 1] < keys[size_t(at) - 1] ? parent.left : parent.right;
      if (link == 0) {
        link = n;
        break;
      }
      at = link;
    }
  }
}

}  // namespace

UserFile MakeUserFile(const std::vector<std::string>& locations, Shape shape, uint32_t seed) {
  UserFile file;
  for (const std::string& location : locations) file.records.push_back({0, 0, location});
  int32_t count = int32_t(file.records.size());
  switch (shape) {
    case Shape::Unlinked: break;
    case Shape::Balanced: file.root = LinkBalanced(file, 1, count); break;
    case Shape::Random: LinkRandom(file, seed); break;
    case Shape::LeftList:
    case Shape::RightList:
      file.root = count > 0 ? 1 : 0;
      for (int32_t n = 1; n < count; ++n) {
        (shape == Shape::LeftList ? file.Record(n).left : file.Record(n).right) = n + 1;
      }
      break;
  }
  return file;
}

std::vector<int32_t> InOrder(const UserFile& file) {
  std::vector<int32_t> order;
  std::vector<int32_t> path;
  std::vector<bool> onPath(file.records.size() + 1);
  auto descend = [&](int32_t n) {
    for (; n != 0; n = file.Record(n).left) {
      if (n < 0 || size_t(n) > file.records.size()) throw std::invalid_argument("link out of range");
      if (onPath[size_t(n)]) throw std::invalid_argument("cycle in the user tree");
      onPath[size_t(n)] = true;
      path.push_back(n);
    }
  };
  descend(file.root);
  while (!path.empty()) {
    int32_t n = path.back();
    path.pop_back();
    order.push_back(n);
    descend(file.Record(n).right);
  }
  return order;
}

}  // namespace bbsimage
