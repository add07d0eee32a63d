// The walk over the user tree on the simulated machine: which records it
// reads, in which order, which it counts, and how a damaged tree ends.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "report/region_table.h"
#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using namespace bbsimage;
using sim::Call;

constexpr char kUserPath[] = "C:\\BBS\\DATA\\USER.SL2";
constexpr char kReportPath[] = "C:\\BBS\\REPORT.TXT";
// Record n lives in the state kCodes[n - 1], so a counter shows whether it was counted.
const std::vector<std::string> kCodes = {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DE"};

using Link = std::array<int32_t, 3>;  // record, left, right

UserFile Tree(int records, int32_t root, const std::vector<Link>& links) {
  std::vector<std::string> locations;
  for (int n = 0; n < records; ++n) locations.push_back("Town, " + kCodes.at(size_t(n)));
  UserFile users = MakeUserFile(locations, Shape::Unlinked);
  users.root = root;
  for (const Link& link : links) users.Link(link[0], link[1], link[2]);
  return users;
}

class TreeWalkTest : public kit::SimTest {
 protected:
  sim::Outcome Run(const UserFile& users) {
    Bbs bbs;
    bbs.users = users;
    dataOffset_ = users.dataOffset;
    InstallBbs(bbs);
    return RunProgram(" REPORT.TXT");
  }

  // The record numbers of the reads of user records, in order.
  std::vector<int32_t> RecordReads() {
    std::vector<int32_t> records;
    for (const sim::Event& read : machine().Calls(Call::Read, kUserPath)) {
      if (read.position >= dataOffset_) records.push_back(int32_t((read.position - dataOffset_) / 256 + 1));
    }
    return records;
  }

  // The records the walk said it would read soon, in order. Every hint must
  // tell the backend to follow the links as the walk does: the left link
  // (byte 1 of a record), else the right one (byte 5). The offsets are
  // written out here on purpose, apart from user_file.h.
  std::vector<int32_t> Hints() {
    std::vector<int32_t> records;
    for (const sim::Event& hint : machine().Calls(Call::Prefetch, kUserPath)) {
      EXPECT_EQ(hint.links.firstAt, dataOffset_) << hint.ToString();
      EXPECT_EQ(hint.links.size, 256) << hint.ToString();
      EXPECT_EQ(hint.links.linkAt[0], 1) << hint.ToString();
      EXPECT_EQ(hint.links.linkAt[1], 5) << hint.ToString();
      records.push_back(hint.record);
    }
    return records;
  }

  bool UserFileClosed() { return !machine().Calls(Call::Close, kUserPath).empty(); }

 private:
  int64_t dataOffset_ = 0;
};

struct ShapeCase {
  const char* name;
  int records;
  int32_t root;
  std::vector<Link> links;
  std::vector<int32_t> reads;
  // The right child of each record stacked for its left subtree, when it has one.
  std::vector<int32_t> hints = {};
};

const ShapeCase kShapes[] = {
    {.name = "NoUsers", .records = 3, .root = 0, .links = {}, .reads = {}},
    {.name = "OneRecord", .records = 1, .root = 1, .links = {}, .reads = {1}},
    {.name = "OnlyALeftChild", .records = 2, .root = 1, .links = {{1, 2, 0}}, .reads = {1, 2, 1}},
    {.name = "OnlyARightChild", .records = 2, .root = 1, .links = {{1, 0, 2}}, .reads = {1, 2}},
    {.name = "LeftList", .records = 3, .root = 1, .links = {{1, 2, 0}, {2, 3, 0}}, .reads = {1, 2, 3, 2, 1}},
    {.name = "RightList", .records = 3, .root = 1, .links = {{1, 0, 2}, {2, 0, 3}}, .reads = {1, 2, 3}},
    {.name = "Balanced",
     .records = 7,
     .root = 4,
     .links = {{4, 2, 6}, {2, 1, 3}, {6, 5, 7}},
     .reads = {4, 2, 1, 2, 3, 4, 6, 5, 6, 7},
     .hints = {6, 3, 7}},
    {.name = "Zigzag",
     .records = 4,
     .root = 1,
     .links = {{1, 2, 0}, {2, 0, 3}, {3, 4, 0}},
     .reads = {1, 2, 3, 4, 3, 1}},
    {.name = "ARecordNoLinkReaches", .records = 3, .root = 1, .links = {{1, 0, 3}}, .reads = {1, 3}},
};

class TreeShapeTest : public TreeWalkTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(TreeShapeTest, ReadsAndCountsInTheOrderOfTheRecursiveWalk) {
  const ShapeCase& c = GetParam();
  sim::Outcome out = Run(Tree(c.records, c.root, c.links));
  EXPECT_EQ(out.exitCode, 0) << LogText();
  EXPECT_EQ(RecordReads(), c.reads);
  EXPECT_EQ(Hints(), c.hints);
  for (int n = 1; n <= c.records; ++n) {
    bool reached = std::find(c.reads.begin(), c.reads.end(), n) != c.reads.end();
    EXPECT_EQ(RegionCount(kCodes[size_t(n) - 1].c_str()), reached ? 1 : 0) << "record " << n;
  }
  EXPECT_EQ(machine().HeapBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TreeShapeTest, testing::ValuesIn(kShapes), kit::CaseName());

struct DamagedCase {
  const char* name;
  int records;
  int32_t root;
  std::vector<Link> links;
  std::string line;
};

const DamagedCase kDamaged[] = {
    {.name = "CycleBackToTheRoot",
     .records = 3,
     .root = 1,
     .links = {{1, 2, 0}, {2, 0, 1}},
     .line = "record 1 reached twice"},
    {.name = "CycleBelowTheRoot",
     .records = 3,
     .root = 1,
     .links = {{1, 0, 2}, {2, 0, 3}, {3, 2, 0}},
     .line = "record 2 reached twice"},
    {.name = "RecordLinkedToItself", .records = 1, .root = 1, .links = {{1, 0, 1}}, .line = "record 1 reached twice"},
    {.name = "SharedSubtree",
     .records = 3,
     .root = 1,
     .links = {{1, 2, 3}, {3, 0, 2}},
     .line = "record 2 reached twice"},
    {.name = "NegativeLink", .records = 2, .root = 1, .links = {{1, -5, 2}}, .line = "record -5 out of range"},
    {.name = "NegativeRoot", .records = 1, .root = -1, .links = {}, .line = "record -1 out of range"},
    // (2^24) x 256 bytes wraps round 32 bits: the read lands on record 1 and succeeds.
    {.name = "LinkWhosePositionWrapsRound",
     .records = 2,
     .root = 1,
     .links = {{1, 0, 16777217}},
     .line = "record 16777217 out of range"},
    // 16777212 x 256 + 1024 is 4 GB: the position wraps round onto the header.
    {.name = "LinkWrappingOntoTheHeader",
     .records = 2,
     .root = 1,
     .links = {{1, 16777213, 0}},
     .line = "record 16777213 out of range"},
};

class DamagedTreeTest : public TreeWalkTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedTreeTest, EndsTheRunWithoutAReport) {
  const DamagedCase& c = GetParam();
  sim::Outcome out = Run(Tree(c.records, c.root, c.links));
  EXPECT_EQ(out.exitCode, 2) << LogText();
  ASSERT_FALSE(machine().ConsoleLines().empty());
  EXPECT_EQ(machine().ConsoleLines().back(), "Damaged tree: " + c.line + " on file " + kUserPath);
  for (const sim::Event& read : machine().Calls(sim::Call::Read, kUserPath)) {
    EXPECT_TRUE(read.bytes != 256 || read.position >= 1024) << "read as a record: " << read.ToString();
  }
  EXPECT_FALSE(machine().FileBytes(kReportPath).has_value());
  EXPECT_TRUE(UserFileClosed());
  EXPECT_EQ(machine().HeapBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Trees, DamagedTreeTest, testing::ValuesIn(kDamaged), kit::CaseName());

// A running node adds a user while the walk is on its way to it: the link to
// the new record is followed once the file has grown, and a link past the end
// that nothing fills stays a read error.
class GrowingFileTest : public TreeWalkTest {
 protected:
  // 32 records fill the first word of visited bits; the new one needs a second.
  void SetUp() override {
    TreeWalkTest::SetUp();
    users.Record(32).right = 33;
  }

  UserFile users = MakeUserFile(std::vector<std::string>(32, "Denver, CO"), Shape::RightList);
};

TEST_F(GrowingFileTest, RecordAddedDuringTheWalkIsCounted) {
  UserFile grown = users;
  grown.records.push_back({0, 0, "Fargo, ND"});
  Bytes bytes = UserFileBytes(grown);
  Bytes added(bytes.end() - 256, bytes.end());
  // Reads 1 and 2 are the file and tree headers; read 34 is record 32.
  machine().OnCall(Call::Read, kUserPath, 34, [&] { machine().GrowFileElsewhere(kUserPath, added); });
  sim::Outcome out = Run(users);
  EXPECT_EQ(out.exitCode, 0) << LogText();
  EXPECT_EQ(RegionCount("CO"), 32);
  EXPECT_EQ(RegionCount("ND"), 1);
  EXPECT_EQ(machine().Calls(Call::WordStore).size(), 2u);
  EXPECT_EQ(machine().HeapBlocks(), 0);
}

TEST_F(GrowingFileTest, LinkOnePastTheEndThatNothingFillsIsAReadError) {
  sim::Outcome out = Run(users);
  EXPECT_EQ(out.exitCode, 2) << LogText();
  EXPECT_EQ(machine().ConsoleLines().back(), std::string("READ Error 100 on file ") + kUserPath);
  EXPECT_FALSE(machine().FileBytes(kReportPath).has_value());
  EXPECT_EQ(machine().HeapBlocks(), 0);
}

// The reads of the recursive form: the record, its left subtree and the
// record again, then its right subtree.
void RecursiveReads(const UserFile& users, int32_t record, std::vector<int32_t>& reads) {
  if (record == 0) return;
  reads.push_back(record);
  const UserRecord& r = users.Record(record);
  if (r.left != 0) {
    RecursiveReads(users, r.left, reads);
    reads.push_back(record);
  }
  RecursiveReads(users, r.right, reads);
}

// A left list of spine records, each with a right child that has a left child
// of its own: on its way back up the walk's stack shrinks and grows by one at
// every level, across every edge between the stack's blocks.
UserFile Comb(int32_t spine) {
  UserFile users = MakeUserFile(std::vector<std::string>(size_t(3 * spine), "Denver, CO"), Shape::Unlinked);
  users.root = 1;
  for (int32_t n = 1; n <= spine; ++n) {
    int32_t tooth = spine + 2 * n - 1;
    users.Link(n, n < spine ? n + 1 : 0, tooth);
    users.Link(tooth, tooth + 1, 0);
  }
  return users;
}

struct DeepCase {
  std::string name;
  UserFile users;
};

class DeepTreeTest : public TreeWalkTest, public testing::WithParamInterface<DeepCase> {};

// Trees far deeper than the stack's first blocks: the stack grows and shrinks
// across their edges and the reads stay those of the recursive walk.
TEST_P(DeepTreeTest, ReadsAsTheRecursiveWalk) {
  const UserFile& users = GetParam().users;
  std::vector<int32_t> expected;
  RecursiveReads(users, users.root, expected);
  sim::Outcome out = Run(users);
  EXPECT_EQ(out.exitCode, 0) << machine().ConsoleLines().back();
  EXPECT_EQ(RecordReads(), expected);
  EXPECT_EQ(RegionCount("CO"), int(users.records.size()));
  EXPECT_EQ(machine().HeapBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DeepTreeTest,
    testing::Values(DeepCase{.name = "LeftList",
                             .users = MakeUserFile(std::vector<std::string>(3000, "Denver, CO"), Shape::LeftList)},
                    DeepCase{.name = "Random",
                             .users = MakeUserFile(std::vector<std::string>(5000, "Denver, CO"), Shape::Random)},
                    DeepCase{.name = "Comb", .users = Comb(700)}),
    kit::CaseName());

// Each block of the stack is allocated once, however often the walk crosses
// its edge: the comb takes no more word stores than a list as deep.
TEST_F(TreeWalkTest, StackBlocksAreNotAllocatedAgainAtEachCrossing) {
  Run(MakeUserFile(std::vector<std::string>(700, "Denver, CO"), Shape::LeftList));
  size_t forList = machine().Calls(Call::WordStore).size();
  SetUp();
  sim::Outcome out = Run(Comb(700));
  EXPECT_EQ(out.exitCode, 0) << LogText();
  EXPECT_EQ(machine().Calls(Call::WordStore).size(), forList);
}

// With 72 KB free in all, DOS leaves 8 KB beside the program's 64 KB segment,
// part of it for the program's environment: the walk over the sample's 304
// users (the same random tree) must fit in half of that.
TEST_F(TreeWalkTest, SmallTreeNeedsLittleMemory) {
  machine().SetWordStoreLimit(1024);
  sim::Outcome out = Run(MakeUserFile(std::vector<std::string>(304, "Denver, CO"), Shape::Random));
  EXPECT_EQ(out.exitCode, 0) << machine().StandardOutput();
  EXPECT_EQ(RegionCount("CO"), 304);
}

class DeepListTest : public TreeWalkTest, public testing::WithParamInterface<Shape> {};

// A list as deep as the file is long, in the memory DOS leaves beside the
// program (about 470 KB): the stack of a left list and none for a right list.
TEST_P(DeepListTest, HundredThousandDeepFitsInDosMemory) {
  constexpr int kUsers = 100000;
  machine().SetWordStoreLimit(120000);
  sim::Outcome out = Run(MakeUserFile(std::vector<std::string>(kUsers, "Denver, CO"), GetParam()));
  EXPECT_EQ(out.exitCode, 0) << machine().ConsoleLines().back();
  EXPECT_EQ(RegionCount("CO"), kUsers);
  size_t reads = GetParam() == Shape::LeftList ? 2 * kUsers - 1 : kUsers;
  EXPECT_EQ(RecordReads().size(), reads);
  EXPECT_EQ(machine().HeapBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, DeepListTest, testing::Values(Shape::LeftList, Shape::RightList),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return info.param == Shape::LeftList ? "LeftList" : "RightList";
                         });

struct MemoryCase {
  const char* name;
  uint32_t words;
  const char* line;
};

const MemoryCase kMemory[] = {
    {.name = "NotEvenTheVisitedBits", .words = 0, .line = "Runtime error 203 at 0140:0002.\r\n"},
    {.name = "TheBitsButNoStack", .words = 1, .line = "Runtime error 203 at 0140:0001.\r\n"},
};

class WalkMemoryTest : public TreeWalkTest, public testing::WithParamInterface<MemoryCase> {};

TEST_P(WalkMemoryTest, MemoryThatCannotBeHadIsRuntimeError203) {
  machine().SetWordStoreLimit(GetParam().words);
  sim::Outcome out = Run(Tree(2, 1, {{1, 2, 0}}));
  EXPECT_EQ(out.exitCode, 203);
  EXPECT_EQ(machine().StandardOutput(), GetParam().line);
  EXPECT_FALSE(machine().FileBytes(kReportPath).has_value());
}

INSTANTIATE_TEST_SUITE_P(Limits, WalkMemoryTest, testing::ValuesIn(kMemory), kit::CaseName());

}  // namespace
