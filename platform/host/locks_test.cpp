#include "platform/host/locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/services/files.h"
#include "platform/services/locks.h"
#include "tests/kit/host_drive.h"
#include "tests/kit/run_program.h"

namespace {

constexpr uint8_t kRead = 0x40;
constexpr uint8_t kReadWrite = 0x42;

uint16_t Lock(uint16_t handle, uint32_t offset, uint32_t length) { return DosLockRegion(handle, false, offset, length); }
uint16_t Unlock(uint16_t handle, uint32_t offset, uint32_t length) { return DosLockRegion(handle, true, offset, length); }

uint16_t ReadAt(uint16_t handle, int32_t position, uint16_t count, uint16_t& done) {
  int32_t reached = 0;
  DosSeek(handle, position, SeekFromStart, reached);
  char buffer[64];
  return DosRead(handle, buffer, count, done);
}

uint16_t WriteAt(uint16_t handle, int32_t position, uint16_t count) {
  int32_t reached = 0;
  DosSeek(handle, position, SeekFromStart, reached);
  static const char kBytes[64] = {};
  uint16_t done = 0;
  return DosWrite(handle, kBytes, count, done);
}

struct flock WriteLock(off_t start, off_t length) {
  struct flock request = {};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;
  request.l_start = start;
  request.l_len = length;
  return request;
}

// Whether another process, probing as a BBS node would, finds bytes of the file locked.
bool LockedForOthers(const std::string& path, off_t start, off_t length) {
  kit::ProgramRun probe = kit::RunInNewSession([&] {
    int fd = open(path.c_str(), O_RDONLY);
    struct flock request = WriteLock(start, length);
    if (fd < 0 || fcntl(fd, F_OFD_GETLK, &request) != 0) return 2;
    return request.l_type == F_UNLCK ? 0 : 1;
  });
  EXPECT_NE(probe.exitCode, 2);
  return probe.exitCode == 1;
}

// Another process, standing in for a BBS node, that holds an OFD write lock
// on bytes of the file until it is told to let go.
class LockHolder {
 public:
  LockHolder(const std::string& path, off_t start, off_t length) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe failed");
    fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
      int fd = open(path.c_str(), O_RDWR);
      struct flock request = WriteLock(start, length);
      char answer = fd >= 0 && fcntl(fd, F_OFD_SETLK, &request) == 0 ? 'L' : 'F';
      if (write(ready[1], &answer, 1) != 1 || read(release_[0], &answer, 1) < 0) _exit(1);
      _exit(0);
    }
    char answer = 0;
    if (read(ready[0], &answer, 1) != 1 || answer != 'L') throw std::runtime_error("the holder has no lock");
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() { LetGo(); }
  void LetGo() {
    if (child_ <= 0) return;
    char go = 'G';
    if (write(release_[1], &go, 1) != 1) ADD_FAILURE() << "cannot reach the holder";
    waitpid(child_, nullptr, 0);
    child_ = 0;
  }

 private:
  pid_t child_ = 0;
  int release_[2];
};

class RegionLocks : public testing::Test {
 protected:
  void SetUp() override { path = drive.Write("USER.SL2", std::string(64, 'u')); }
  kit::HostDrive drive;
  std::string path;
};

TEST_F(RegionLocks, HandlesOfOneProcessExcludeEachOtherAsOnDos) {
  uint16_t a = 0, b = 0;
  ASSERT_EQ(DosOpen("USER.SL2", kReadWrite, a), 0);
  ASSERT_EQ(DosOpen("user.sl2", kReadWrite, b), 0);
  ASSERT_EQ(Lock(a, 5, 3), 0);

  EXPECT_EQ(Lock(b, 5, 3), DosLockViolation);
  EXPECT_EQ(Lock(b, 7, 3), DosLockViolation);
  EXPECT_EQ(Lock(b, 0, 64), DosLockViolation);
  EXPECT_EQ(Lock(a, 6, 1), DosLockViolation);  // the same handle overlapping itself
  EXPECT_EQ(Lock(b, 8, 3), 0);                 // adjacent
  EXPECT_EQ(Lock(b, 9, 0), 0);                 // zero length: nothing to lock

  uint16_t done = 99;
  EXPECT_EQ(ReadAt(b, 4, 2, done), DosAccessDenied);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(WriteAt(b, 7, 1), DosAccessDenied);
  EXPECT_EQ(drive.Read("USER.SL2")[7], 'u');
  EXPECT_EQ(ReadAt(b, 0, 5, done), 0);
  EXPECT_EQ(ReadAt(a, 5, 3, done), 0);  // the owner reaches its own region
  EXPECT_EQ(WriteAt(a, 5, 3), 0);

  EXPECT_EQ(Unlock(a, 5, 2), DosLockViolation);  // only the exact region unlocks
  EXPECT_EQ(Unlock(a, 8, 3), DosLockViolation);  // nor another handle's
  EXPECT_EQ(Unlock(a, 5, 3), 0);
  EXPECT_EQ(Unlock(a, 5, 3), DosLockViolation);
  EXPECT_EQ(ReadAt(b, 4, 2, done), 0);

  EXPECT_EQ(DosClose(b), 0);  // closing releases b's region
  EXPECT_EQ(Lock(a, 8, 3), 0);
  EXPECT_EQ(DosClose(a), 0);
}

TEST_F(RegionLocks, TheLockTableHasAnEnd) {
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("USER.SL2", kReadWrite, handle), 0);
  uint16_t code = 0;
  uint32_t held = 0;
  while (held < 1000 && (code = Lock(handle, held, 1)) == 0) ++held;
  EXPECT_EQ(code, DosSharingBufferOverflow);
  EXPECT_GT(held, 0u);
  EXPECT_EQ(Unlock(handle, 0, 1), 0);
  EXPECT_EQ(Lock(handle, 0, 1), 0);
  EXPECT_EQ(DosClose(handle), 0);
}

TEST_F(RegionLocks, OtherProcessesSeeOurLocksUntilTheHandleCloses) {
  uint16_t writer = 0, reader = 0;
  ASSERT_EQ(DosOpen("USER.SL2", kReadWrite, writer), 0);
  ASSERT_EQ(DosOpen("USER.SL2", kRead, reader), 0);
  ASSERT_EQ(Lock(writer, 0, 12), 0);
  ASSERT_EQ(Lock(reader, 40, 8), 0);  // a read-only handle locks too
  EXPECT_TRUE(LockedForOthers(path, 4, 1));
  EXPECT_TRUE(LockedForOthers(path, 44, 1));
  EXPECT_FALSE(LockedForOthers(path, 12, 28));
  EXPECT_EQ(DosClose(writer), 0);
  EXPECT_EQ(DosClose(reader), 0);
  EXPECT_FALSE(LockedForOthers(path, 0, 64));
}

TEST_F(RegionLocks, AnotherProcesssLockRefusesOurLockAndTransfersUntilItLetsGo) {
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("USER.SL2", kReadWrite, handle), 0);
  LockHolder node(path, 0, 12);

  uint16_t done = 99;
  EXPECT_EQ(Lock(handle, 0, 12), DosLockViolation);
  EXPECT_EQ(Lock(handle, 11, 4), DosLockViolation);
  EXPECT_EQ(ReadAt(handle, 0, 12, done), DosAccessDenied);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(WriteAt(handle, 6, 2), DosAccessDenied);
  EXPECT_EQ(Lock(handle, 12, 4), 0);  // the bytes after it are free
  EXPECT_EQ(ReadAt(handle, 12, 8, done), 0);

  node.LetGo();
  EXPECT_EQ(Lock(handle, 0, 12), 0);
  EXPECT_EQ(ReadAt(handle, 0, 12, done), 0);
  EXPECT_EQ(done, 12);
  EXPECT_EQ(DosClose(handle), 0);
}

}  // namespace
