#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/binary_file.h"
#include "platform/services/files.h"
#include "tests/kit/host_drive.h"
#include "tests/kit/run_program.h"

namespace {

constexpr uint8_t kRead = 0x40;  // deny none, like every access below
constexpr uint8_t kWrite = 0x41;
constexpr uint8_t kReadWrite = 0x42;

class DosFiles : public testing::Test {
 protected:
  kit::HostDrive drive;
};

std::string ReadAll(uint16_t handle) {
  char buffer[256];
  uint16_t done = 0;
  EXPECT_EQ(DosRead(handle, buffer, sizeof buffer, done), 0);
  return std::string(buffer, done);
}

TEST_F(DosFiles, ReadOnlyFilesAndDirectoriesRefuseWhatDosRefuses) {
  drive.Write("BBS/CONFIG.SL2", "kept");
  chmod((drive.path() + "/BBS/CONFIG.SL2").c_str(), 0444);
  ASSERT_EQ(geteuid(), 0u) << "the point is that root is refused too";

  const struct {
    const char* path;
    uint8_t mode;
    uint16_t expected;
  } kOpens[] = {
      {"C:\\BBS\\CONFIG.SL2", kRead, 0},
      {"C:\\BBS\\CONFIG.SL2", OpenReadWriteCompat, DosAccessDenied},
      {"C:\\BBS\\CONFIG.SL2", kWrite, DosAccessDenied},
      {"C:\\BBS\\CONFIG.SL2", kReadWrite, DosAccessDenied},
      {"C:\\BBS\\config.sl2", kReadWrite, DosAccessDenied},
      {"C:\\BBS\\CONFIG.SL2", 0x43, 12},  // no such access code
      {"C:\\BBS", kRead, DosAccessDenied},
      {"C:\\bbs\\", kReadWrite, DosAccessDenied},
  };
  for (const auto& open : kOpens) {
    SCOPED_TRACE(std::string(open.path) + " mode " + std::to_string(open.mode));
    uint16_t handle = 0;
    EXPECT_EQ(DosOpen(open.path, open.mode, handle), open.expected);
    if (open.expected == 0) {
      EXPECT_EQ(DosClose(handle), 0);
    }
  }

  uint16_t handle = 0;
  EXPECT_EQ(DosCreate("C:\\BBS\\Config.Sl2", handle), DosAccessDenied);
  EXPECT_EQ(DosCreate("C:\\Bbs", handle), DosAccessDenied);
  EXPECT_EQ(drive.Read("BBS/CONFIG.SL2"), std::vector<uint8_t>({'k', 'e', 'p', 't'}));
}

TEST_F(DosFiles, CreateReplacesTheFileOfAnyCaseAndOtherwiseKeepsTheNameAsGiven) {
  drive.Write("OUT/Report.Txt", "old contents");
  uint16_t handle = 0;
  ASSERT_EQ(DosCreate("C:\\out\\REPORT.TXT", handle), 0);
  uint16_t done = 0;
  EXPECT_EQ(DosWrite(handle, "new", 3, done), 0);
  EXPECT_EQ(DosClose(handle), 0);
  ASSERT_EQ(DosCreate("OUT\\New.Txt", handle), 0);
  EXPECT_EQ(DosClose(handle), 0);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(drive.path() + "/OUT")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"New.Txt", "Report.Txt"}));
  EXPECT_EQ(drive.Read("OUT/Report.Txt"), std::vector<uint8_t>({'n', 'e', 'w'}));

  EXPECT_EQ(DosCreate("C:\\NOWHERE\\R.TXT", handle), DosPathNotFound);
  EXPECT_EQ(DosCreate("Q:\\R.TXT", handle), DosPathNotFound);
}

TEST_F(DosFiles, AFullDiskStoresFewerBytesWithoutAnError) {
  uint16_t handle = 0;
  ASSERT_EQ(DosCreate("\\dev\\full", handle), 0);
  uint16_t done = 99;
  EXPECT_EQ(DosWrite(handle, "report", 6, done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(DosClose(handle), 0);

  BinaryFile file;
  Text name;
  TextClear(name);
  TextAppend(name, "/dev/full");
  FileAssign(file, name);
  ASSERT_EQ(FileOpenExisting(file), 0);
  EXPECT_EQ(FileWrite(file, "report", 6), ErrShortWrite);
  EXPECT_EQ(FileClose(file), 0);
}

TEST_F(DosFiles, AReadOnlyFileSystemIsAWriteProtectedDisk) {
  constexpr int kCannotMount = 77;
  std::string disk = drive.MakeDir("A");
  kit::ProgramRun run = kit::RunInNewSession([&] {
    // A private mount, seen by this child alone.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return kCannotMount;
    }
    drive.Write("A/NODES.SL2", "nodes");
    if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return kCannotMount;
    uint16_t handle = 0, created = 0, done = 0;
    char bytes[5];
    if (DosOpen("C:\\A\\NODES.SL2", kReadWrite, handle) != 0) return 1;  // DOS opens it
    if (DosRead(handle, bytes, 5, done) != 0 || done != 5) return 2;
    if (DosWrite(handle, bytes, 5, done) != 150) return 3;  // and refuses the write
    if (DosCreate("C:\\A\\REPORT.TXT", created) != 150) return 4;
    return 0;
  });
  if (run.exitCode == kCannotMount) GTEST_SKIP() << "no permission to mount a file system";
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(DosFiles, TheFilePointerIsThirtyTwoBitsAsInDos) {
  drive.Write("DATA.BIN", "0123456789");
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("DATA.BIN", kReadWrite, handle), 0);
  int32_t position = 0;
  EXPECT_EQ(DosSeek(handle, 0, SeekFromEnd, position), 0);
  EXPECT_EQ(position, 10);
  EXPECT_EQ(DosSeek(handle, -4, SeekFromCurrent, position), 0);
  EXPECT_EQ(position, 6);
  EXPECT_EQ(ReadAll(handle), "6789");

  // From the start the offset is unsigned: -256 is 4 GB less 256, past the end.
  EXPECT_EQ(DosSeek(handle, -256, SeekFromStart, position), 0);
  EXPECT_EQ(uint32_t(position), 0xFFFFFF00u);
  EXPECT_EQ(ReadAll(handle), "");
  uint16_t done = 0;
  char block[512] = {};
  EXPECT_EQ(DosWrite(handle, block, sizeof block, done), DosAccessDenied);  // beyond any DOS file
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(drive.Read("DATA.BIN").size(), 10u);
}

TEST_F(DosFiles, HandlesKeepTheirAccess) {
  drive.Write("DATA.BIN", "abc");
  uint16_t reader = 0, writer = 0;
  ASSERT_EQ(DosOpen("DATA.BIN", kRead, reader), 0);
  ASSERT_EQ(DosOpen("DATA.BIN", kWrite, writer), 0);
  uint16_t done = 0;
  char byte = 'x';
  EXPECT_EQ(DosWrite(reader, &byte, 1, done), DosAccessDenied);
  EXPECT_EQ(DosRead(writer, &byte, 1, done), DosAccessDenied);
  EXPECT_EQ(DosWrite(writer, "Z", 1, done), 0);
  EXPECT_EQ(ReadAll(reader), "Zbc");
  EXPECT_EQ(DosClose(reader), 0);
  EXPECT_EQ(DosClose(writer), 0);
  EXPECT_EQ(DosClose(writer), DosInvalidHandle);
  EXPECT_EQ(DosRead(writer, &byte, 1, done), DosInvalidHandle);
}

}  // namespace
