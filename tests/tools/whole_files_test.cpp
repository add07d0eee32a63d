// The tools write whole files or none: makebbs writes its three under
// temporary names and renames them into place once all are whole, and
// showbulletin -o replaces its file the same way; a full disk at any write
// leaves every file as it was and nothing beside them. A file replaced is a
// new one, with the old one's mode, and whoever has the old one open keeps
// it. A signal that ends a tool, or a limit on the size of a file, leaves
// nothing of it behind either. Standard output is never emptied first: a >>
// appends; and a pipe left non-blocking is waited for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/io_shim.h"
#include "tests/kit/report_sample.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

using Arguments = std::vector<std::string>;

kit::ProgramRun RunWithShim(const std::string& program, const Arguments& arguments, const kit::TempDir& dir,
                            const kit::IoShim& shim) {
  return kit::RunProgram(program, arguments, dir.path(), shim.environment());
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

struct DiskFull {
  const char* name;
  long write;  // the write that finds the disk full, counted from the first
  bool force;  // a BBS is there already and --force replaces it
};

class MakebbsDiskFull : public testing::TestWithParam<DiskFull> {};

// Each of the three files in turn meets the full disk: CONFIG.SL2 takes the
// first write, NODES.SL2 the second, USER.SL2 the third and on. Whatever was
// there stays, and nothing that makebbs made is left, not even a directory.
TEST_P(MakebbsDiskFull, LeavesEveryFileAsItWas) {
  const DiskFull& c = GetParam();
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\nTexas\n");
  if (c.force) {
    kit::ProgramRun first = kit::RunProgram(MAKEBBS_BINARY, {"--data-path=DATA\\", "locations.txt", "BBS"}, dir.path());
    ASSERT_EQ(first.exitCode, 0) << first.err;
  }
  const std::map<std::string, std::string> before = dir.Snapshot();

  kit::IoShim shim;
  shim.Fault("write", c.write, "ENOSPC");
  Arguments arguments = {"--shape=random", "--data-path=DATA\\", "locations.txt", "BBS"};
  if (c.force) arguments.insert(arguments.begin(), "--force");
  kit::ProgramRun run = RunWithShim(MAKEBBS_BINARY, arguments, dir, shim);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(kit::Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find(": No space left on device"), std::string::npos) << run.err;
  EXPECT_TRUE(shim.Report().met);
  EXPECT_EQ(dir.Snapshot(), before);
}

const DiskFull kDiskFulls[] = {
    {.name = "AtTheConfig", .write = 1, .force = false},
    {.name = "AtTheNodeFile", .write = 2, .force = false},
    {.name = "AtTheUserFile", .write = 3, .force = false},
    {.name = "AtTheConfigWithForce", .write = 1, .force = true},
    {.name = "AtTheUserFileWithForce", .write = 3, .force = true},
};

INSTANTIATE_TEST_SUITE_P(Writes, MakebbsDiskFull, testing::ValuesIn(kDiskFulls), kit::CaseName());

// A quorvex that has the old files open goes on reading the old bytes; the
// names lead to the new files, which keep the old ones' modes.
TEST(MakebbsForce, ReplacesEachFileByARename) {
  kit::TempDir dir;
  dir.Write("one.txt", "Denver,CO\n");
  dir.Write("two.txt", "Denver,CO\nTexas\n");
  ASSERT_EQ(kit::RunProgram(MAKEBBS_BINARY, {"one.txt", "BBS"}, dir.path()).exitCode, 0);
  const std::string users = dir.path() + "/BBS/USER.SL2";
  const std::string config = dir.path() + "/BBS/CONFIG.SL2";
  ASSERT_EQ(chmod(config.c_str(), 0444), 0);  // the DOS read-only attribute
  const std::string oldUsers = kit::ReadFile(users);
  int reader = open(users.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  kit::ProgramRun run = kit::RunProgram(MAKEBBS_BINARY, {"--force", "two.txt", "BBS"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string stillRead(oldUsers.size() + 1, '\0');
  EXPECT_EQ(pread(reader, stillRead.data(), stillRead.size(), 0), ssize_t(oldUsers.size()));
  stillRead.resize(oldUsers.size());
  close(reader);
  EXPECT_EQ(stillRead, oldUsers);
  EXPECT_GT(kit::ReadFile(users).size(), oldUsers.size());  // a second user
  EXPECT_EQ(ModeOf(config), 0444u);
  EXPECT_EQ(dir.Snapshot("BBS").size(), 3u);  // nothing beside the three
}

// A BBS file that appears while makebbs writes, after it looked, is never
// replaced without --force: makebbs refuses, and takes back what it wrote.
TEST(MakebbsWithoutForce, NeverReplacesAFileThatAppearedMeanwhile) {
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\n");
  kit::IoShim shim;
  shim.HoldAt("write", 3);  // the user file's first write
  kit::Child child(MAKEBBS_BINARY, {"locations.txt", "BBS"},
                   {.directory = dir.path(), .environment = shim.environment()});
  ASSERT_TRUE(shim.WaitHeld());
  dir.Write("BBS/USER.SL2", "a node's");
  shim.LetGo();
  kit::ProgramRun run = child.Wait();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "makebbs: BBS/USER.SL2: File exists\n");
  EXPECT_EQ(dir.Snapshot("BBS"), (std::map<std::string, std::string>{{"USER.SL2", "a node's"}}));
}

// The page meets a full disk at its first write: the old page stays, its
// bytes and its file, and no temporary file is left beside it.
TEST(ShowbulletinOutput, DiskFullLeavesTheFileAsItWas) {
  kit::TempDir dir;
  dir.Write("STATES.TXT", kit::SampleReport());
  const std::string page = dir.Write("out.html", "an older page");
  struct stat before {};
  ASSERT_EQ(stat(page.c_str(), &before), 0);
  const std::map<std::string, std::string> files = dir.Snapshot();
  kit::IoShim shim;
  shim.Fault("write", 1, "ENOSPC");
  kit::ProgramRun run = RunWithShim(SHOWBULLETIN_BINARY, {"--html", "-o", "out.html", "STATES.TXT"}, dir, shim);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "showbulletin: out.html: No space left on device\n");
  EXPECT_TRUE(shim.Report().met);
  EXPECT_EQ(dir.Snapshot(), files);
  struct stat after {};
  ASSERT_EQ(stat(page.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// -o puts a new file in place of the old one: the old one's mode, and a hard
// link to the old one still holds the old bytes; a link to the file leads
// to the new one.
TEST(ShowbulletinOutput, ReplacesTheFileByARenameKeepingItsMode) {
  kit::TempDir dir;
  dir.Write("STATES.TXT", kit::SampleReport());
  const std::string page = dir.Write("pages/out.html", "an older page");
  ASSERT_EQ(chmod(page.c_str(), 0640), 0);
  ASSERT_EQ(link(page.c_str(), (dir.path() + "/kept.html").c_str()), 0);
  ASSERT_EQ(symlink("pages/out.html", (dir.path() + "/current.html").c_str()), 0);
  kit::ProgramRun run =
      kit::RunProgram(SHOWBULLETIN_BINARY, {"--html", "-o", "current.html", "STATES.TXT"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(kit::ReadFile(page).rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(ModeOf(page), 0640u);
  EXPECT_EQ(kit::ReadFile(dir.path() + "/kept.html"), "an older page");
  EXPECT_EQ(dir.Snapshot("pages").size(), 1u);
}

// A link that another user put in a directory that everyone may write and
// only owners may delete from (/tmp) leads nowhere: the tool follows it no
// more than the kernel would for an open, and the file it names stays as it
// was. A link of the tool's own user there is followed.
struct SharedLink {
  const char* name;
  const char* program;
  Arguments arguments;
  const char* link;  // in the shared directory
  bool others;       // the link is another user's
};

class LinkInASharedDirectory : public testing::TestWithParam<SharedLink> {};

TEST_P(LinkInASharedDirectory, IsFollowedOnlyWhenItIsTheToolsUsers) {
  const SharedLink& c = GetParam();
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\n");
  dir.Write("STATES.TXT", kit::SampleReport());
  const std::string victim = dir.Write("victim.txt", "the operator's");
  const std::string shared = dir.MakeDir("tmp");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string link = shared + "/" + c.link;
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  const uid_t other = geteuid() == 65534 ? 65533 : 65534;
  if (c.others && lchown(link.c_str(), other, other) != 0)
    GTEST_SKIP() << "only root can give the link to another user";
  kit::ProgramRun run = kit::RunProgram(c.program, c.arguments, dir.path());
  if (c.others) {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(kit::Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(": Permission denied"), std::string::npos) << run.err;
    EXPECT_EQ(kit::ReadFile(victim), "the operator's");
    EXPECT_EQ(dir.Snapshot("tmp").size(), 1u);  // the link alone
  } else {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(kit::ReadFile(victim), "the operator's");
  }
}

const SharedLink kSharedLinks[] = {
    {.name = "ShowbulletinOutputOfAnotherUser",
     .program = SHOWBULLETIN_BINARY,
     .arguments = {"--html", "-o", "tmp/page.html", "STATES.TXT"},
     .link = "page.html",
     .others = true},
    {.name = "MakebbsForceOverAConfigOfAnotherUser",
     .program = MAKEBBS_BINARY,
     .arguments = {"--force", "locations.txt", "tmp"},
     .link = "CONFIG.SL2",
     .others = true},
    {.name = "ShowbulletinOutputOfItsOwnUser",
     .program = SHOWBULLETIN_BINARY,
     .arguments = {"--html", "-o", "tmp/page.html", "STATES.TXT"},
     .link = "page.html",
     .others = false},
};

INSTANTIATE_TEST_SUITE_P(Links, LinkInASharedDirectory, testing::ValuesIn(kSharedLinks), kit::CaseName());

// A shell's >> keeps what the file held, and so does a 2>&1 beside it,
// whether standard output is the tool's default or -o names it by one of
// its names.
struct Appended {
  const char* name;
  const char* output;  // -o's; empty: none
};

class ShowbulletinAppending : public testing::TestWithParam<Appended> {};

TEST_P(ShowbulletinAppending, StandardOutputIsNeverEmptied) {
  kit::TempDir dir;
  dir.Write("STATES.TXT", kit::SampleReport());
  dir.Write("keep.log", "earlier lines\n");
  kit::ProgramRun plain = kit::RunProgram(SHOWBULLETIN_BINARY, {"--plain", "STATES.TXT"}, dir.path());
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const std::string output = *GetParam().output != 0 ? std::string("-o ") + GetParam().output + " " : "";
  kit::ProgramRun run = kit::RunProgram(
      "/bin/sh", {"-c", "exec \"$0\" --plain " + output + "STATES.TXT >>keep.log 2>&1", SHOWBULLETIN_BINARY},
      dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(kit::ReadFile(dir.path() + "/keep.log"), "earlier lines\n" + plain.out);
  EXPECT_EQ(dir.Snapshot().size(), 2u);  // nothing beside it
}

const Appended kAppended[] = {
    {.name = "ByDefault", .output = ""},
    {.name = "NamedAsADevice", .output = "/dev/stdout"},
    {.name = "NamedAsADescriptor", .output = "/dev/fd/1"},
    {.name = "NamedInProc", .output = "/proc/self/fd/1"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, ShowbulletinAppending, testing::ValuesIn(kAppended), kit::CaseName());

// A tool ended by a signal while it writes (the user's Ctrl-C, a hang-up,
// a service stopped) takes with it every temporary file and every directory
// it made: what was there stays, and nothing else is left.
struct Ending {
  const char* name;
  const char* program;
  Arguments arguments;
  long write;  // the write the signal comes before, counted from the first
  int signal;
  bool bbs = false;  // a BBS is there already (--force replaces it)
};

class EndedBySignal : public testing::TestWithParam<Ending> {};

TEST_P(EndedBySignal, LeavesNothingBehind) {
  const Ending& c = GetParam();
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\nTexas\n");
  dir.Write("STATES.TXT", kit::SampleReport());
  dir.Write("out.html", "an older page");
  if (c.bbs) {
    kit::ProgramRun first = kit::RunProgram(MAKEBBS_BINARY, {"--data-path=DATA\\", "locations.txt", "BBS"}, dir.path());
    ASSERT_EQ(first.exitCode, 0) << first.err;
  }
  const std::map<std::string, std::string> before = dir.Snapshot();
  kit::IoShim shim;
  shim.HoldAt("write", c.write);
  kit::Child child(c.program, c.arguments, {.directory = dir.path(), .environment = shim.environment()});
  ASSERT_TRUE(shim.WaitHeld());
  ASSERT_EQ(kill(child.pid(), c.signal), 0);
  kit::ProgramRun run = child.Wait();
  EXPECT_EQ(run.exitCode, -c.signal) << run.err;
  EXPECT_EQ(dir.Snapshot(), before);
}

const Ending kEndings[] = {
    {.name = "MakebbsTerminatedInDirectoriesItMade",
     .program = MAKEBBS_BINARY,
     .arguments = {"--data-path=DATA\\", "locations.txt", "NEW/BBS"},
     .write = 3,  // the user file's first
     .signal = SIGTERM},
    {.name = "MakebbsInterruptedReplacingABbs",
     .program = MAKEBBS_BINARY,
     .arguments = {"--force", "--data-path=DATA\\", "locations.txt", "BBS"},
     .write = 2,
     .signal = SIGINT,
     .bbs = true},
    {.name = "ShowbulletinHungUpWritingAPage",
     .program = SHOWBULLETIN_BINARY,
     .arguments = {"--html", "-o", "out.html", "STATES.TXT"},
     .write = 1,
     .signal = SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, testing::ValuesIn(kEndings), kit::CaseName());

// Under a limit on the size of a file (ulimit -f, 4 KiB here) a write past
// it fails as a full disk does, with its one line, instead of ending the tool.
struct SizeLimit {
  const char* name;
  const char* program;
  Arguments arguments;
  const char* says;
};

class UnderAFileSizeLimit : public testing::TestWithParam<SizeLimit> {};

TEST_P(UnderAFileSizeLimit, AWritePastItFailsAndLeavesNothing) {
  const SizeLimit& c = GetParam();
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\nTexas\n");
  dir.Write("STATES.TXT", kit::SampleReport());
  dir.Write("out.html", "an older page");
  const std::map<std::string, std::string> before = dir.Snapshot();
  Arguments arguments = {"-c", "ulimit -f 8 && exec \"$0\" \"$@\"", c.program};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  kit::ProgramRun run = kit::RunProgram("/bin/sh", arguments, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, c.says);
  EXPECT_EQ(dir.Snapshot(), before);
}

const SizeLimit kSizeLimits[] = {
    {.name = "Makebbs",
     .program = MAKEBBS_BINARY,
     .arguments = {"locations.txt", "BBS"},
     .says = "makebbs: BBS/CONFIG.SL2: File too large\n"},
    {.name = "ShowbulletinPage",
     .program = SHOWBULLETIN_BINARY,
     .arguments = {"--html", "-o", "out.html", "STATES.TXT"},
     .says = "showbulletin: out.html: File too large\n"},
};

INSTANTIATE_TEST_SUITE_P(Limits, UnderAFileSizeLimit, testing::ValuesIn(kSizeLimits), kit::CaseName());

// A pipe that whoever shares it has made non-blocking (as some programs leave
// a terminal's or a pipe's description): full when showbulletin writes the
// bulletin, or empty when it reads one, it is waited on until it is ready.
class NonBlockingPipe : public testing::TestWithParam<int> {};

TEST_P(NonBlockingPipe, IsWaitedFor) {
  const bool input = GetParam() == STDIN_FILENO;
  kit::TempDir dir;
  dir.Write("STATES.TXT", kit::SampleReport());
  kit::ProgramRun plain = kit::RunProgram(SHOWBULLETIN_BINARY, {"--plain", "STATES.TXT"}, dir.path());
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const int shared = input ? ends[0] : ends[1];
  fcntl(ends[1], F_SETPIPE_SZ, 4096);
  fcntl(shared, F_SETFL, fcntl(shared, F_GETFL) | O_NONBLOCK);
  std::string filler;
  for (char byte = 0; !input && write(ends[1], &byte, 1) == 1;) filler += byte;
  std::string program = SHOWBULLETIN_BINARY;
  std::vector<std::string> words = {program, "--plain", input ? "-" : "STATES.TXT"};
  kit::Child child(
      [&] {
        if (dup2(shared, GetParam()) < 0) return 126;
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        return 127;
      },
      {.directory = dir.path(), .timeoutSeconds = 60});
  close(shared);
  // It has met the pipe not ready once it waits in poll, unless it ended.
  bool ended = false;
  for (int tries = 0; tries < 1000 && !ended && !kit::InSystemCall(child.pid(), {SYS_poll, SYS_ppoll}); ++tries) {
    siginfo_t info = {};
    ended = waitid(P_PID, id_t(child.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child.pid();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string got;
  if (input && !ended) {
    const std::vector<uint8_t> bulletin = kit::SampleReport();
    EXPECT_EQ(write(ends[1], bulletin.data(), bulletin.size()), ssize_t(bulletin.size()));
  }
  if (input) {
    close(ends[1]);
  } else {
    char buffer[4096];
    for (ssize_t some; (some = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(some));
    close(ends[0]);
  }
  kit::ProgramRun run = child.Wait();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  if (input) {
    EXPECT_EQ(run.out, plain.out);
  } else {
    EXPECT_EQ(got, filler + plain.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, NonBlockingPipe, testing::Values(STDIN_FILENO, STDOUT_FILENO),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == STDIN_FILENO ? "ItsInput" : "ItsOutput";
                         });

}  // namespace
