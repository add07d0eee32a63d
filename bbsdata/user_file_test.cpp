// USER.SL2 on the simulated machine: records of a size the program does not
// hold are refused before any of them is read; a record's Location field.
#include <algorithm>
#include <string>

#include "bbsdata/user_file.h"
#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using namespace bbsimage;
using sim::Call;

constexpr char kUserPath[] = "C:\\BBS\\DATA\\USER.SL2";

struct SizeCase {
  const char* name;
  uint16_t recordSize;
  bool headerLockedElsewhere = false;
  uint16_t shownSize;
};

const SizeCase kSizes[] = {
    {.name = "SmallerRecords", .recordSize = 128, .shownSize = 128},
    {.name = "LargerRecords", .recordSize = 512, .shownSize = 512},
    // The LOCK Error line, then no header to take a size from.
    {.name = "HeaderNeverUnlockedByAnotherNode", .recordSize = 256, .headerLockedElsewhere = true, .shownSize = 0},
};

class RecordSizeTest : public kit::SimTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(RecordSizeTest, OtherThan256IsRefused) {
  const SizeCase& c = GetParam();
  Bbs bbs;
  bbs.config.nodeCount = 2;  // region locks are used
  bbs.users = MakeUserFile({"Springfield, IL", "Texas"}, Shape::Balanced);
  bbs.users.recordSize = c.recordSize;
  InstallBbs(bbs);
  if (c.headerLockedElsewhere) machine().LockElsewhere(kUserPath, 0, 12);
  sim::Outcome out = RunProgram(" REPORT.TXT");
  EXPECT_EQ(out.exitCode, 2) << LogText();
  EXPECT_EQ(machine().ConsoleLines().back(),
            "Record size " + std::to_string(c.shownSize) + " is not 256 on file " + kUserPath);
  EXPECT_EQ(machine().Calls(Call::Read, kUserPath).size(), c.headerLockedElsewhere ? 0u : 1u);  // the header alone
  EXPECT_FALSE(machine().FileBytes("C:\\BBS\\REPORT.TXT").has_value());
  EXPECT_EQ(machine().LocksHeld(), 0);
  EXPECT_FALSE(machine().Calls(Call::Close, kUserPath).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordSizeTest, testing::ValuesIn(kSizes), kit::CaseName());

struct LocationCase {
  const char* name;
  size_t length;  // of the location written, and its length byte (at most 255)
  size_t inside;  // of its characters that the record holds
};

const LocationCase kLocations[] = {
    {.name = "Empty", .length = 0, .inside = 0},
    {.name = "Short", .length = 15, .inside = 15},
    {.name = "FillsTheRecord", .length = 169, .inside = 169},
    {.name = "OneMoreThanFits", .length = 170, .inside = 169},
    {.name = "LongestLengthByte", .length = 255, .inside = 169},
};

class UserLocationTest : public testing::TestWithParam<LocationCase> {};

// The Location field is its characters inside the record, read where they
// lie, whatever its length byte says.
TEST_P(UserLocationTest, IsTheCharactersInsideTheRecord) {
  const LocationCase& c = GetParam();
  std::string location;
  for (size_t i = 0; i < c.length; ++i) location += char('a' + i % 26);
  bbsimage::UserFile file = MakeUserFile({location}, Shape::Unlinked);
  bbsimage::Bytes bytes = UserFileBytes(file);
  ASSERT_EQ(bytes.size(), file.dataOffset + ::kUserRecordSize);
  ::UserRecord record;
  std::copy(bytes.begin() + file.dataOffset, bytes.end(), record.bytes);

  TextView field = UserLocation(record);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.bytes), field.length), location.substr(0, c.inside));
  EXPECT_GE(field.bytes, record.bytes);
  EXPECT_LE(field.bytes + field.length, record.bytes + ::kUserRecordSize);
}

INSTANTIATE_TEST_SUITE_P(Locations, UserLocationTest, testing::ValuesIn(kLocations), kit::CaseName());

}  // namespace
