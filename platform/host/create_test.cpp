// A create over a file the program has open, as DOS with file sharing refuses
// it: the BBS files are open deny-none while the report is created. The file
// is known by its device and inode, whatever name reaches it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/services/files.h"
#include "tests/kit/host_drive.h"

namespace {

class HostCreate : public testing::Test {
 protected:
  kit::HostDrive drive;  // C: and the current directory
};

TEST_F(HostCreate, AFileOpenThroughAnyHandleIsRefusedByEveryNameAndKept) {
  std::string config = drive.Write("BBS/CONFIG.SL2", "conf");
  drive.MakeDir("BLT");
  ASSERT_EQ(symlink(config.c_str(), (drive.path() + "/BLT/LINKED.TXT").c_str()), 0);
  ASSERT_EQ(link(config.c_str(), (drive.path() + "/BLT/HARD.TXT").c_str()), 0);
  setenv("QUORVEX_DRIVE_D", (drive.path() + "/BBS").c_str(), 1);

  for (uint8_t mode : {uint8_t(OpenReadWriteDenyNone), uint8_t(0x40)}) {  // read/write and read only
    uint16_t held = 0;
    ASSERT_EQ(DosOpen("C:\\BBS\\CONFIG.SL2", mode, held), 0);
    for (const char* name : {"C:\\BBS\\CONFIG.SL2", "c:\\bbs\\config.sl2", "BBS\\Config.Sl2", "BLT\\..\\BBS\\CONFIG.SL2",
                             "D:CONFIG.SL2", "D:\\config.sl2", "BLT\\LINKED.TXT", "BLT\\hard.txt"}) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
      uint16_t handle = 0;
      EXPECT_EQ(DosCreate(name, handle), DosAccessDenied);
    }
    EXPECT_EQ(drive.Read("BBS/CONFIG.SL2"), std::vector<uint8_t>({'c', 'o', 'n', 'f'}));
    EXPECT_EQ(DosClose(held), 0);
  }
  unsetenv("QUORVEX_DRIVE_D");

  // Once closed it is an ordinary file to replace; a new name is created.
  uint16_t handle = 0;
  ASSERT_EQ(DosCreate("BLT\\HARD.TXT", handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(drive.Read("BBS/CONFIG.SL2"), std::vector<uint8_t>{});
  ASSERT_EQ(DosCreate("BLT\\NEW.TXT", handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_TRUE(drive.Exists("BLT/NEW.TXT"));
}

}  // namespace
