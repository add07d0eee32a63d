#include "platform/host/dos_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "platform/services/files.h"
#include "tests/kit/host_drive.h"

namespace {

struct Found {
  uint16_t code;
  std::string contents;  // every file holds its own on-disk name
};

Found OpenAndRead(const std::string& dosPath) {
  uint16_t handle = 0;
  uint16_t code = DosOpen(dosPath.c_str(), OpenReadWriteDenyNone, handle);
  if (code != 0) return {code, ""};
  char buffer[64];
  uint16_t done = 0;
  code = DosRead(handle, buffer, sizeof buffer, done);
  DosClose(handle);
  return {code, std::string(buffer, done)};
}

class DosPaths : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"BBS/USER.SL2", "BBS/Data/Nodes.sl2", "VAR/name.txt", "VAR/NAME.TXT", "VAR/Name.txt"}) {
      drive.Write(name, std::string(name));
    }
  }
  kit::HostDrive drive;
};

TEST_F(DosPaths, FindTheFileAsDosWould) {
  std::string host = drive.path();
  std::replace(host.begin(), host.end(), '/', '\\');
  std::string upperHost = host;
  std::transform(upperHost.begin(), upperHost.end(), upperHost.begin(), ::toupper);

  const Found kMissing{DosFileNotFound, ""};
  const Found kNoPath{DosPathNotFound, ""};
  const Found kUser{0, "BBS/USER.SL2"};
  const Found kNodes{0, "BBS/Data/Nodes.sl2"};
  const struct {
    std::string path;
    Found expected;
  } kCases[] = {
      {"C:\\BBS\\USER.SL2", kUser},
      {"C:/BBS/USER.SL2", kUser},
      {"c:\\bbs/user.sl2", kUser},
      {"C:BBS\\USER.SL2", kUser},  // a drive without a directory starts at its root
      {"BBS\\USER.SL2", kUser},    // relative to the current directory
      {"C:\\BBS\\\\DATA\\..\\USER.SL2", kUser},
      {host + "\\BBS\\USER.SL2", kUser},  // an absolute host path
      {upperHost + "\\BBS\\USER.SL2", kUser},
      {"C:\\bbs\\DATA\\nodes.SL2", kNodes},
      {"C:\\VAR\\name.txt", {0, "VAR/name.txt"}},  // an exact spelling wins
      {"C:\\VAR\\NAME.TXT", {0, "VAR/NAME.TXT"}},
      {"C:\\VAR\\Name.txt", {0, "VAR/Name.txt"}},
      {"C:\\VAR\\nAME.txt", {0, "VAR/NAME.TXT"}},  // else the first in byte order
      {"C:\\BBS\\MISSING.SL2", kMissing},
      {"C:\\MISSING\\USER.SL2", kNoPath},
      {"C:\\BBS\\USER.SL2\\USER.SL2", kNoPath},
      {"D:\\BBS\\USER.SL2", kNoPath},  // no mapping: no such drive
      {"D:USER.SL2", kNoPath},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    Found found = OpenAndRead(c.path);
    EXPECT_EQ(found.code, c.expected.code);
    EXPECT_EQ(found.contents, c.expected.contents);
  }
}

TEST_F(DosPaths, AnEmptyMappingIsNoDrive) {
  setenv("QUORVEX_DRIVE_E", "", 1);
  EXPECT_EQ(OpenAndRead("E:\\BBS\\USER.SL2").code, DosPathNotFound);
  setenv("QUORVEX_DRIVE_E", drive.path().c_str(), 1);
  EXPECT_EQ(OpenAndRead("e:\\BBS\\USER.SL2").code, 0);
  unsetenv("QUORVEX_DRIVE_E");
}

TEST_F(DosPaths, AMissingNameComesBackAsGivenForACreate) {
  std::string host;
  EXPECT_EQ(ResolveDosPath("C:\\bbs\\data\\New.Txt", host), DosFileNotFound);
  EXPECT_EQ(host, drive.path() + "/BBS/Data/New.Txt");
}

}  // namespace
