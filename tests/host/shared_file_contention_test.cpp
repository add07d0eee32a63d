// Shared data files against a real second process holding DOS region locks,
// as a BBS node beside the program would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "bbsdata/multitasker.h"
#include "bbsdata/shared_file.h"
#include "platform/services/files.h"
#include "platform/program.h"
#include "platform/services/screen.h"
#include "tests/kit/host_drive.h"
#include "tests/kit/run_program.h"
#include "tools/bbsimage/bbs_image.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kDosName[] = "C:\\USER.SL2";
constexpr uint32_t kDataOffset = 1024;

// The node: node_lock_holder locking a range, for a time or until this object goes.
class NodeLockHolder {
 public:
  NodeLockHolder(const std::string& file, uint32_t offset, uint32_t length, int milliseconds = 0) {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> arguments = {QUORVEX_NODE_LOCK_HOLDER, file, std::to_string(offset),
                                          std::to_string(length), std::to_string(milliseconds)};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    release_ = input[1];
    if (failed != 0) throw std::runtime_error("cannot start node_lock_holder");
    std::string said;
    char c;
    while (said.find('\n') == std::string::npos && read(output[0], &c, 1) == 1) said += c;
    close(output[0]);
    if (said != "locked\n") throw std::runtime_error("node_lock_holder did not lock");
  }

  ~NodeLockHolder() {
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  NodeLockHolder(const NodeLockHolder&) = delete;
  NodeLockHolder& operator=(const NodeLockHolder&) = delete;

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

class SharedFileContention : public testing::Test {
 protected:
  kit::HostDrive drive;
  std::string hostFile;
  bbsimage::UserFile users = bbsimage::MakeUserFile({"AUSTIN, TX", "TORONTO, ON"}, bbsimage::Shape::Balanced);
  SharedFile file{};

  void SetUp() override {
    users.dataOffset = kDataOffset;
    hostFile = drive.Write("USER.SL2", bbsimage::UserFileBytes(users));
  }

  // The start-up of a multinode run, then the file assigned but not yet opened.
  void StartMultinode(WaitMethod method) {
    PlatformStartup();
    DetectMultitasker();
    InitSharedFiles();
    SetFileOpenMode(OpenReadWriteDenyNone);
    SetMultinode(true);
    SetWaitMethod(method);
    file = ClosedSharedFile();
    Text name;
    TextClear(name);
    TextAppend(name, kDosName);
    FileAssign(file.fileRec, name);
  }

  void TearDown() override { CloseSharedFile(file); }
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST_F(SharedFileContention, OpenRetriesUntilTheNodeLetsGoOfTheHeader) {
  NodeLockHolder node(hostFile, 0, 12, 1000);
  StartMultinode(WaitTickCounter);
  Clock::time_point start = Clock::now();
  ASSERT_TRUE(OpenSharedFile(file));
  // It waited for the node, and got the lock before running out of attempts.
  EXPECT_GE(SecondsSince(start), 0.5);
  EXPECT_LT(SecondsSince(start), 10.0);
  EXPECT_EQ(file.recordSize, bbsimage::kUserRecordSize);
  EXPECT_EQ(file.dataOffset, int32_t(kDataOffset));
  EXPECT_EQ(file.lockDepth, 0);
}

TEST_F(SharedFileContention, RecordReadWaitsUntilTheNodeLetsGo) {
  StartMultinode(WaitDosTime);
  ASSERT_TRUE(OpenSharedFile(file));
  bbsimage::Bytes bytes = bbsimage::UserFileBytes(users);
  NodeLockHolder node(hostFile, kDataOffset + 256, 256, 1000);
  std::vector<uint8_t> record(256);
  Clock::time_point start = Clock::now();
  ReadSharedRecord(file, 2, record.data());
  EXPECT_GE(SecondsSince(start), 0.5);
  EXPECT_EQ(record, bbsimage::Bytes(bytes.begin() + kDataOffset + 256, bytes.begin() + kDataOffset + 512));
}

// Without a wait method the 46 attempts follow one another at once.
TEST_F(SharedFileContention, HeaderLockNeverReleasedIsReportedAndTheOpenCarriesOn) {
  NodeLockHolder node(hostFile, 0, 12);
  Clock::time_point start = Clock::now();
  kit::ProgramRun run = kit::RunInNewSession([&] {
    StartMultinode(WaitMethod(3));
    ScreenStartup();
    bool opened = OpenSharedFile(file);
    printf("opened %d, record size %u, lock depth %d\n", opened, file.recordSize, file.lockDepth);
    fflush(stdout);
    return 0;
  });
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, std::string("LOCK Error 33 on file ") + kDosName + "\n");
  EXPECT_EQ(run.out, "opened 1, record size 0, lock depth 0\n");
}

}  // namespace
