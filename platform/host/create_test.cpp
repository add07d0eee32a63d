// A create over a file the program has open, as DOS with file sharing refuses
// it: the BBS files are open deny-none while the report is created. The file
// is known by its device and inode, whatever name reaches it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/services/files.h"
#include "tests/kit/host_drive.h"

namespace {

struct Held {
  const char* name;
  uint8_t mode;
};

struct Name {
  const char* name;
  const char* path;  // reaches C:\BBS\CONFIG.SL2
};

class HostCreate : public testing::TestWithParam<std::tuple<Held, Name>> {
 protected:
  void SetUp() override {
    config = drive.Write("BBS/CONFIG.SL2", "conf");
    drive.MakeDir("BLT");
    ASSERT_EQ(symlink(config.c_str(), (drive.path() + "/BLT/LINKED.TXT").c_str()), 0);
    ASSERT_EQ(link(config.c_str(), (drive.path() + "/BLT/HARD.TXT").c_str()), 0);
    setenv("QUORVEX_DRIVE_D", (drive.path() + "/BBS").c_str(), 1);
  }
  void TearDown() override { unsetenv("QUORVEX_DRIVE_D"); }

  kit::HostDrive drive;  // C: and the current directory
  std::string config;
};

TEST_P(HostCreate, AFileOpenThroughAnyHandleIsRefusedByEveryNameAndKept) {
  const auto& [held, name] = GetParam();
  uint16_t open = 0;
  ASSERT_EQ(DosOpen("C:\\BBS\\CONFIG.SL2", held.mode, open), 0);
  uint16_t handle = 0;
  EXPECT_EQ(DosCreate(name.path, handle), DosAccessDenied);
  EXPECT_EQ(drive.Read("BBS/CONFIG.SL2"), std::vector<uint8_t>({'c', 'o', 'n', 'f'}));
  EXPECT_EQ(DosClose(open), 0);

  // Once closed it is an ordinary file to replace.
  ASSERT_EQ(DosCreate(name.path, handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(drive.Read("BBS/CONFIG.SL2"), std::vector<uint8_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostCreate,
    testing::Combine(
        testing::Values(Held{"OpenForReadingAndWriting", OpenReadWriteDenyNone}, Held{"OpenForReading", 0x40}),
        testing::Values(Name{"SameName", "C:\\BBS\\CONFIG.SL2"}, Name{"OtherCase", "c:\\bbs\\config.sl2"},
                        Name{"Relative", "BBS\\Config.Sl2"}, Name{"ThroughDotDot", "BLT\\..\\BBS\\CONFIG.SL2"},
                        Name{"OtherDrive", "D:CONFIG.SL2"}, Name{"OtherDriveAbsolute", "D:\\config.sl2"},
                        Name{"SymbolicLink", "BLT\\LINKED.TXT"}, Name{"HardLink", "BLT\\hard.txt"})),
    [](const testing::TestParamInfo<std::tuple<Held, Name>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
