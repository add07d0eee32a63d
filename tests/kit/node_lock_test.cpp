#include "tests/kit/node_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

// Whether another process, probing as quorvex's Linux build does, finds the bytes locked.
bool LockedForOthers(const std::string& path, off_t start, off_t length) {
  kit::ProgramRun probe = kit::RunInNewSession([&] {
    int fd = open(path.c_str(), O_RDONLY);
    struct flock request = {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    if (fd < 0 || fcntl(fd, F_OFD_GETLK, &request) != 0) return 2;
    return request.l_type == F_UNLCK ? 0 : 1;
  });
  EXPECT_NE(probe.exitCode, 2);
  return probe.exitCode == 1;
}

TEST(NodeLock, HoldsExactlyItsBytesUntilItLetsGo) {
  kit::TempDir dir;
  std::string path = dir.Write("USER.SL2", std::string(64, 'u'));
  kit::NodeLock node(path, 4, 8);
  ASSERT_TRUE(node.locked());
  EXPECT_TRUE(LockedForOthers(path, 4, 1));
  EXPECT_TRUE(LockedForOthers(path, 11, 1));
  EXPECT_FALSE(LockedForOthers(path, 0, 4));
  EXPECT_FALSE(LockedForOthers(path, 12, 52));
  node.LetGo();
  EXPECT_FALSE(LockedForOthers(path, 0, 64));
}

TEST(NodeLock, ANodeIsRefusedAnotherNodesBytesAndDoesNotWait) {
  kit::TempDir dir;
  std::string path = dir.Write("USER.SL2", std::string(64, 'u'));
  kit::NodeLock first(path, 0, 12);
  kit::NodeLock second(path, 11, 4);
  kit::NodeLock third(path, 12, 4);
  EXPECT_TRUE(first.locked());
  EXPECT_FALSE(second.locked());
  EXPECT_TRUE(third.locked());
}

TEST(NodeLock, AFileThatCannotBeOpenedIsAnError) {
  kit::TempDir dir;
  EXPECT_THROW(kit::NodeLock(dir.path() + "/MISSING.SL2", 0, 12), std::runtime_error);
}

}  // namespace
