#include "platform/host/dos_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "platform/services/files.h"
#include "tests/kit/case_name.h"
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
    for (const char* name :
         {"BBS/USER.SL2", "BBS/Data/Nodes.sl2", "BBS/nul", "VAR/name.txt", "VAR/NAME.TXT", "VAR/Name.txt"}) {
      drive.Write(name, std::string(name));
    }
  }
  kit::HostDrive drive;
};

// A path that starts with the drive's own host directory, as it is or in capitals.
enum class Start { AsGiven, HostDirectory, HostDirectoryInCapitals };

struct PathCase {
  const char* name;
  std::string path;
  Found expected;
  Start start = Start::AsGiven;
};

class DosPathCases : public DosPaths, public testing::WithParamInterface<PathCase> {};

TEST_P(DosPathCases, FindTheFileAsDosWould) {
  const PathCase& c = GetParam();
  std::string path = c.path;
  if (c.start != Start::AsGiven) {
    std::string host = drive.path();
    std::replace(host.begin(), host.end(), '/', '\\');
    if (c.start == Start::HostDirectoryInCapitals) std::transform(host.begin(), host.end(), host.begin(), ::toupper);
    path = host + path;
  }
  Found found = OpenAndRead(path);
  EXPECT_EQ(found.code, c.expected.code);
  EXPECT_EQ(found.contents, c.expected.contents);
}

const Found kMissing{DosFileNotFound, ""};
const Found kNoPath{DosPathNotFound, ""};
const Found kUser{0, "BBS/USER.SL2"};
const Found kNodes{0, "BBS/Data/Nodes.sl2"};

INSTANTIATE_TEST_SUITE_P(
    Cases, DosPathCases,
    testing::Values(PathCase{"Drive", "C:\\BBS\\USER.SL2", kUser}, PathCase{"ForwardSlashes", "C:/BBS/USER.SL2", kUser},
                    PathCase{"AnyCaseAndSeparator", "c:\\bbs/user.sl2", kUser},
                    // A drive without a directory starts at its root.
                    PathCase{"DriveWithoutSeparator", "C:BBS\\USER.SL2", kUser},
                    PathCase{"RelativeToTheCurrentDirectory", "BBS\\USER.SL2", kUser},
                    PathCase{"DoubleSeparatorAndDotDot", "C:\\BBS\\\\DATA\\..\\USER.SL2", kUser},
                    PathCase{"AbsoluteHostPath", "\\BBS\\USER.SL2", kUser, Start::HostDirectory},
                    PathCase{"AbsoluteHostPathInCapitals", "\\BBS\\USER.SL2", kUser, Start::HostDirectoryInCapitals},
                    PathCase{"DirectoryInAnotherCase", "C:\\bbs\\DATA\\nodes.SL2", kNodes},
                    // An exact spelling wins, else the first in byte order.
                    PathCase{"ExactLower", "C:\\VAR\\name.txt", {0, "VAR/name.txt"}},
                    PathCase{"ExactUpper", "C:\\VAR\\NAME.TXT", {0, "VAR/NAME.TXT"}},
                    PathCase{"ExactMixed", "C:\\VAR\\Name.txt", {0, "VAR/Name.txt"}},
                    PathCase{"FirstInByteOrder", "C:\\VAR\\nAME.txt", {0, "VAR/NAME.TXT"}},
                    // DOS drops trailing dots and spaces.
                    PathCase{"TrailingDot", "C:\\BBS\\USER.SL2.", kUser},
                    PathCase{"TrailingDotsAndSpacesOnTheWay", "C:\\BBS. \\Data..\\NODES.SL2 ", kNodes},
                    // The null device, not the file of its name.
                    PathCase{"DeviceBeforeAFile", "C:\\BBS\\NUL", {0, ""}},
                    PathCase{"MissingFile", "C:\\BBS\\MISSING.SL2", kMissing},
                    PathCase{"MissingDirectory", "C:\\MISSING\\USER.SL2", kNoPath},
                    PathCase{"FileAsDirectory", "C:\\BBS\\USER.SL2\\USER.SL2", kNoPath},
                    // No mapping: no such drive.
                    PathCase{"UnmappedDrive", "D:\\BBS\\USER.SL2", kNoPath},
                    PathCase{"UnmappedDriveWithoutSeparator", "D:USER.SL2", kNoPath}),
    kit::CaseName());

TEST_F(DosPaths, AnEmptyMappingIsNoDrive) {
  setenv("QUORVEX_DRIVE_E", "", 1);
  EXPECT_EQ(OpenAndRead("E:\\BBS\\USER.SL2").code, DosPathNotFound);
  setenv("QUORVEX_DRIVE_E", drive.path().c_str(), 1);
  EXPECT_EQ(OpenAndRead("e:\\BBS\\USER.SL2").code, 0);
  unsetenv("QUORVEX_DRIVE_E");
}

TEST_F(DosPaths, AMissingNameComesBackAsGivenForACreate) {
  std::string host;
  DosDevice device;
  EXPECT_EQ(ResolveDosPath("C:\\bbs\\data\\New.Txt", host, device), DosFileNotFound);
  EXPECT_EQ(host, drive.path() + "/BBS/Data/New.Txt");
}

}  // namespace
