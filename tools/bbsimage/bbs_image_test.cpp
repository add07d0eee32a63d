// The image builder is the tests' only source of the file layouts, so its
// offsets are pinned here as figures, a deliberate third copy beside
// bbs_image.cpp and bbsdata/: a slip in bbs_image.cpp cannot agree with itself.
#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>

#include "tests/kit/case_name.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using namespace bbsimage;

uint32_t Le(const Bytes& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes.at(at + size_t(i));
  return value;
}

TEST(BbsImage, ConfigFieldsSitAtTheirOffsets) {
  Config config{.nodeNumber = 3, .nodeCount = -2, .configVersion = 199, .dataPath = "D:\\DATA\\", .waitMethod = 2};
  Bytes bytes = ConfigBytes(config);
  ASSERT_EQ(bytes.size(), 6858u);
  EXPECT_EQ(Le(bytes, 57, 2), 3u);
  EXPECT_EQ(Le(bytes, 59, 2), 0xFFFEu);
  EXPECT_EQ(Le(bytes, 61, 2), 199u);
  EXPECT_EQ(std::string(bytes.begin() + 155, bytes.begin() + 164),
            "\x08"
            "D:\\DATA\\");
  EXPECT_EQ(bytes[816], 2);
  // Bytes the program does not read are non-zero, so that stray writes show.
  for (auto [from, to] : {std::pair{0, 57}, {63, 155}, {164, 816}, {817, 6858}}) {
    EXPECT_EQ(std::count(bytes.begin() + from, bytes.begin() + to, 0), 0) << from;
  }
  EXPECT_EQ(ConfigBytes({.size = 6857}).size(), 6857u);
}

TEST(BbsImage, UserRecordsSitAtTheDataOffset) {
  UserFile file = MakeUserFile({"Springfield, IL", std::string(200, 'x'), "Texas"}, Shape::Unlinked);
  file.dataOffset = 100;
  file.root = -1;
  file.Link(2, 3, 1);
  Bytes bytes = UserFileBytes(file);
  ASSERT_EQ(bytes.size(), 100u + 3 * 256);
  EXPECT_EQ(Le(bytes, 2, 2), 256u);
  EXPECT_EQ(Le(bytes, 4, 4), 100u);
  EXPECT_EQ(Le(bytes, 12, 4), 0xFFFFFFFFu);
  size_t second = 100 + 256;
  EXPECT_EQ(Le(bytes, second + 1, 4), 3u);
  EXPECT_EQ(Le(bytes, second + 5, 4), 1u);
  EXPECT_EQ(bytes[second + 86], 200);  // the length as stored, the characters only up to the record's end
  EXPECT_EQ(std::count(bytes.begin() + long(second) + 87, bytes.begin() + long(second) + 256, 'x'), 169);
  EXPECT_EQ(std::string(bytes.begin() + 100 + 86, bytes.begin() + 100 + 102),
            "\x0F"
            "Springfield, IL");
  EXPECT_THROW(UserFileBytes({.dataOffset = 23}), std::invalid_argument);
}

std::vector<int32_t> OneTo(int32_t count) {
  std::vector<int32_t> numbers(size_t(count), 0);
  std::iota(numbers.begin(), numbers.end(), 1);
  return numbers;
}

struct ShapeCase {
  const char* name;
  Shape shape;
  bool reversed;  // whether the walk meets the records last first
};

const ShapeCase kShapes[] = {
    {.name = "Balanced", .shape = Shape::Balanced, .reversed = false},
    {.name = "RightList", .shape = Shape::RightList, .reversed = false},
    {.name = "LeftList", .shape = Shape::LeftList, .reversed = true},
};

class TreeShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(TreeShape, VisitsEveryRecordOnceInItsOrder) {
  std::vector<int32_t> order = OneTo(100);
  if (GetParam().reversed) std::reverse(order.begin(), order.end());
  EXPECT_EQ(InOrder(MakeUserFile(std::vector<std::string>(100, "Denver,CO"), GetParam().shape)), order);
  EXPECT_TRUE(InOrder(MakeUserFile({}, GetParam().shape)).empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, TreeShape, testing::ValuesIn(kShapes), kit::CaseName());

TEST(BbsImage, RandomTreesVisitEveryRecordOnceInAnOrderOfTheirSeed) {
  std::vector<std::string> locations(100, "Denver,CO");
  std::vector<int32_t> random = InOrder(MakeUserFile(locations, Shape::Random, 7));
  EXPECT_NE(random, OneTo(100));
  EXPECT_NE(random, InOrder(MakeUserFile(locations, Shape::Random, 8)));
  std::sort(random.begin(), random.end());
  EXPECT_EQ(random, OneTo(100));
}

TEST(BbsImage, ACycleIsNoTree) {
  UserFile cyclic = MakeUserFile({"a", "b"}, Shape::RightList);
  cyclic.Link(2, 1, 0);
  EXPECT_THROW(InOrder(cyclic), std::invalid_argument);
}

TEST(BbsImage, WrittenDirectoryHoldsTheSameBytes) {
  kit::TempDir dir;
  Bbs bbs;
  bbs.users = MakeUserFile({"Chicago, IL", "Québec"}, Shape::Random);
  WriteBbs(bbs, dir.path(), dir.path() + "/data");
  EXPECT_EQ(dir.Read("CONFIG.SL2"), ConfigBytes(bbs.config));
  EXPECT_EQ(dir.Read("data/NODES.SL2"), NodesBytes(2));
  EXPECT_EQ(dir.Read("data/USER.SL2"), UserFileBytes(bbs.users));
}

}  // namespace
