// A whole run beside a node that appends and links user records while the
// program's read of a new record comes up short: on Linux every handle sees
// the live size, so the program never writes USER.SL2 back, and the node's
// new link is kept and followed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/io_shim.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using namespace bbsimage;

constexpr int32_t kOldRecords = 3;

// The file as the node leaves it: a right list 1-2-3-4, and record 5 the left child of 4.
UserFile Finished() {
  UserFile users =
      MakeUserFile({"Austin, TX", "Denver,CO", "Chicago, IL", "Toronto, ON", "Boise, ID"}, Shape::Unlinked);
  users.root = 1;
  users.Link(1, 0, 2);
  users.Link(2, 0, 3);
  users.Link(3, 0, 4);
  users.Link(4, 5, 0);
  return users;
}

TEST(RefreshRace, TheNodesAppendAndLinkAreKeptAndNothingIsWrittenBack) {
  UserFile finished = Finished();
  Bytes whole = UserFileBytes(finished);
  size_t oldEnd = finished.dataOffset + kOldRecords * kUserRecordSize;
  // Record 3 already links to record 4, whose bytes the node has not written yet.
  Bytes before(whole.begin(), whole.begin() + long(oldEnd));
  UserFile unlinked = finished;
  unlinked.Record(4).left = 0;
  Bytes unlinkedBytes = UserFileBytes(unlinked);
  Bytes tail(unlinkedBytes.begin() + long(oldEnd), unlinkedBytes.end());
  uint64_t linkAt = oldEnd + 1;  // the left link of record 4
  Bytes link(whole.begin() + long(linkAt), whole.begin() + long(linkAt) + 4);

  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"};
  bbs.users = finished;
  kit::TempDir reference;
  WriteBbs(bbs, reference.path(), reference.path() + "/DATA");
  ASSERT_EQ(kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, reference.path()).exitCode, 0);

  kit::TempDir dir;
  WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
  std::string userFile = dir.Write("DATA/USER.SL2", before);
  kit::IoShim shim;
  shim.Node(userFile, tail, link, linkAt);
  shim.Sleepless();

  kit::ProgramRun run =
      kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, {.directory = dir.path(), .environment = shim.environment()});

  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_EQ(shim.Report().nodeFileWrites, 0);
  EXPECT_EQ(dir.Read("DATA/USER.SL2"), whole) << "the node's link was lost";
  EXPECT_EQ(dir.Read("CONFIG.SL2"), ConfigBytes(bbs.config));
  // Record 5 is counted: the walk followed the node's new link.
  EXPECT_EQ(dir.Read("REPORT.TXT"), reference.Read("REPORT.TXT"));
}

}  // namespace
