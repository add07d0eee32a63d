#include "tests/kit/two_node_bbs.h"

#include <vector>

namespace kit {

bbsimage::Bbs WriteTwoNodeBbs(const std::string& dir, int users, bbsimage::Shape shape, uint8_t waitMethod) {
  const char* kSome[] = {"AUSTIN, TX", "TORONTO, ON", "Denver,CO", "Springfield, IL", "Chicago"};
  std::vector<std::string> locations;
  for (int i = 0; i < users; ++i) locations.push_back(kSome[i % 5]);
  bbsimage::Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 2, .dataPath = "", .waitMethod = waitMethod};
  bbs.nodes = bbsimage::NodesBytes(3);
  bbs.users = bbsimage::MakeUserFile(locations, shape);
  bbsimage::WriteBbs(bbs, dir, dir);
  return bbs;
}

}  // namespace kit
