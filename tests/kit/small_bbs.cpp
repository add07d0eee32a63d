#include "tests/kit/small_bbs.h"

#include <gtest/gtest.h>

namespace kit {

bbsimage::Bbs WriteSmallBbs(const TempDir& root) {
  bbsimage::Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"};
  bbs.users = bbsimage::MakeUserFile({"Springfield, IL", "Denver,CO", "Toronto, ON"}, bbsimage::Shape::Random);
  bbsimage::WriteBbs(bbs, root.path() + "/BBS", root.path() + "/BBS/DATA");
  return bbs;
}

void ExpectSmallBbsKept(const TempDir& root, const bbsimage::Bbs& bbs) {
  EXPECT_EQ(root.Read("BBS/CONFIG.SL2"), bbsimage::ConfigBytes(bbs.config));
  EXPECT_EQ(root.Read("BBS/DATA/NODES.SL2"), bbs.nodes);
  EXPECT_EQ(root.Read("BBS/DATA/USER.SL2"), bbsimage::UserFileBytes(bbs.users));
}

}  // namespace kit
