// Whole runs in which the program's read of a new user record comes up short
// while USER.SL2 changes: on Linux every handle sees the live size, so the
// program never writes a user file back. A node that appends and links has
// its link kept and followed; a longer file that comes to stand behind the
// name (renamed over it, a symbolic link switched, another spelling beside
// it) is no growth of the file the program holds, and the run ends as for a
// link past the end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/io_shim.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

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

// The first records of the finished file, the last of them already linking to one not yet written.
Bytes Unfinished() {
  Bytes whole = UserFileBytes(Finished());
  return Bytes(whole.begin(), whole.begin() + long(Finished().dataOffset + kOldRecords * kUserRecordSize));
}

Bbs SomeBbs() {
  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"};
  bbs.users = Finished();
  return bbs;
}

// The report of a run over the finished file.
Bytes ReferenceReport() {
  kit::TempDir reference;
  WriteBbs(SomeBbs(), reference.path(), reference.path() + "/DATA");
  EXPECT_EQ(kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, reference.path()).exitCode, 0);
  return reference.Read("REPORT.TXT");
}

TEST(RefreshRace, TheNodesAppendAndLinkAreKeptAndNothingIsWrittenBack) {
  Bytes whole = UserFileBytes(Finished());
  size_t oldEnd = Finished().dataOffset + kOldRecords * kUserRecordSize;
  UserFile unlinked = Finished();
  unlinked.Record(4).left = 0;
  Bytes unlinkedBytes = UserFileBytes(unlinked);
  Bytes tail(unlinkedBytes.begin() + long(oldEnd), unlinkedBytes.end());
  uint64_t linkAt = oldEnd + 1;  // the left link of record 4
  Bytes link(whole.begin() + long(linkAt), whole.begin() + long(linkAt) + 4);

  kit::TempDir dir;
  WriteBbs(SomeBbs(), dir.path(), dir.path() + "/DATA");
  std::string userFile = dir.Write("DATA/USER.SL2", Unfinished());
  kit::IoShim shim;
  shim.Node(userFile, tail, link, linkAt);
  shim.Sleepless();

  kit::ProgramRun run =
      kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, {.directory = dir.path(), .environment = shim.environment()});

  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_EQ(shim.Report().WritesTo(userFile), 0);
  EXPECT_EQ(dir.Read("DATA/USER.SL2"), whole) << "the node's link was lost";
  EXPECT_EQ(dir.Read("CONFIG.SL2"), ConfigBytes(SomeBbs().config));
  // Record 5 is counted: the walk followed the node's new link.
  EXPECT_EQ(dir.Read("REPORT.TXT"), ReferenceReport());
}

std::string At(const kit::TempDir& dir, const std::string& relative) { return dir.path() + "/" + relative; }

void Symlink(const std::string& target, const std::string& link) {
  if (symlink(target.c_str(), link.c_str()) != 0) throw std::runtime_error("symlink failed: " + link);
}

void Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) throw std::runtime_error("rename failed: " + to);
}

// What stands behind DATA/USER.SL2 and how it changes while the program is
// held at one of its calls, just after its read of record 4 came up short.
struct NameCase {
  const char* name;
  std::function<void(kit::TempDir&)> before;  // the user files as the run finds them
  const char* holdCall;                       // the program is held at its second such call on DATA/USER.SL2
  std::function<void(kit::TempDir&)> change;
  std::map<std::string, Bytes> after;  // each user file's bytes after the run, by its path
  bool finished;                       // the file the program holds is finished: it counts every user
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

const std::string kUsers = "DATA/USER.SL2";

// clang-format off
const NameCase kNameCases[] = {
    // The file the program holds is kept as USER.OLD; a finished one is renamed over the name.
    {"AFileRenamedOverTheName",
     [](kit::TempDir& d) {
       d.Write(kUsers, Unfinished());
       if (link(At(d, kUsers).c_str(), At(d, "DATA/USER.OLD").c_str()) != 0) throw std::runtime_error("link");
     },
     "open",
     [](kit::TempDir& d) { Rename(d.Write("DATA/USER.NEW", UserFileBytes(Finished())), At(d, kUsers)); },
     {{"DATA/USER.OLD", Unfinished()}, {kUsers, UserFileBytes(Finished())}}, false},
    // USER.SL2 is a symbolic link to the version in use; it is switched to a finished one.
    {"ASymbolicLinkSwitched",
     [](kit::TempDir& d) {
       d.Write("DATA/USER.V1", Unfinished());
       Symlink("USER.V1", At(d, kUsers));
     },
     "open",
     [](kit::TempDir& d) {
       d.Write("DATA/USER.V2", UserFileBytes(Finished()));
       Symlink("USER.V2", At(d, "DATA/USER.TMP"));
       Rename(At(d, "DATA/USER.TMP"), At(d, kUsers));
     },
     {{"DATA/USER.V1", Unfinished()}, {"DATA/USER.V2", UserFileBytes(Finished())}}, false},
    // The file in use is spelt user.sl2; a finished USER.SL2 appears beside it, which the
    // exact spelling reaches first. The second look for the exact spelling is the fresh open's.
    {"AnotherSpellingBeside",
     [](kit::TempDir& d) { d.Write("DATA/user.sl2", Unfinished()); },
     "stat",
     [](kit::TempDir& d) { d.Write(kUsers, UserFileBytes(Finished())); },
     {{"DATA/user.sl2", Unfinished()}, {kUsers, UserFileBytes(Finished())}}, false},
    // The same file, cut short and written again, finished, by a node while the program looks.
    {"TheFileCutAndGrownAgain",
     [](kit::TempDir& d) { d.Write(kUsers, Unfinished()); },
     "open",
     [](kit::TempDir& d) {
       if (truncate(At(d, kUsers).c_str(), long(kTreeHeaderEnd)) != 0) throw std::runtime_error("truncate");
       Bytes whole = UserFileBytes(Finished());
       FILE* file = std::fopen(At(d, kUsers).c_str(), "r+b");
       std::fwrite(whole.data(), 1, whole.size(), file);
       std::fclose(file);
     },
     {{kUsers, UserFileBytes(Finished())}}, true},
};
// clang-format on

class NameTakenOver : public testing::TestWithParam<NameCase> {};

TEST_P(NameTakenOver, NoUserFileIsWritten) {
  const NameCase& c = GetParam();
  kit::TempDir dir;
  Bbs bbs = SomeBbs();
  WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
  std::remove(At(dir, kUsers).c_str());
  c.before(dir);
  kit::IoShim shim;
  shim.Sleepless();
  shim.HoldAt(c.holdCall, 2, kUsers);

  kit::Child child(QUORVEX_BINARY, {"REPORT.TXT"},
                   {.directory = dir.path(), .environment = shim.environment(), .timeoutSeconds = 60});
  ASSERT_TRUE(shim.WaitHeld()) << "the program never made its fresh open";
  c.change(dir);
  shim.LetGo();
  kit::ProgramRun run = child.Wait();

  if (c.finished) {
    EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(dir.Read("REPORT.TXT"), ReferenceReport());
  } else {
    EXPECT_EQ(run.exitCode, 2) << run.err << run.out;
    EXPECT_EQ(run.err, "READ Error 100 on file DATA\\USER.SL2\n");
    EXPECT_FALSE(dir.Exists("REPORT.TXT"));
  }
  kit::ShimReport report = shim.Report();
  for (const auto& [path, bytes] : c.after) {
    EXPECT_EQ(dir.Read(path), bytes) << path;
    EXPECT_EQ(report.WritesTo(At(dir, path)), 0) << path;
  }
  EXPECT_EQ(dir.Read("CONFIG.SL2"), ConfigBytes(bbs.config));
}

INSTANTIATE_TEST_SUITE_P(Ways, NameTakenOver, testing::ValuesIn(kNameCases), kit::CaseName());

}  // namespace
