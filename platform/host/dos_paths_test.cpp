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

const Found kMissing{.code = DosFileNotFound, .contents = ""};
const Found kNoPath{.code = DosPathNotFound, .contents = ""};
const Found kUser{.code = 0, .contents = "BBS/USER.SL2"};
const Found kNodes{.code = 0, .contents = "BBS/Data/Nodes.sl2"};

INSTANTIATE_TEST_SUITE_P(
    Cases, DosPathCases,
    testing::Values(
        PathCase{.name = "Drive", .path = "C:\\BBS\\USER.SL2", .expected = kUser},
        PathCase{.name = "ForwardSlashes", .path = "C:/BBS/USER.SL2", .expected = kUser},
        PathCase{.name = "AnyCaseAndSeparator", .path = "c:\\bbs/user.sl2", .expected = kUser},
        // A drive without a directory starts at its root.
        PathCase{.name = "DriveWithoutSeparator", .path = "C:BBS\\USER.SL2", .expected = kUser},
        PathCase{.name = "RelativeToTheCurrentDirectory", .path = "BBS\\USER.SL2", .expected = kUser},
        PathCase{.name = "DoubleSeparatorAndDotDot", .path = "C:\\BBS\\\\DATA\\..\\USER.SL2", .expected = kUser},
        PathCase{
            .name = "AbsoluteHostPath", .path = "\\BBS\\USER.SL2", .expected = kUser, .start = Start::HostDirectory},
        PathCase{.name = "AbsoluteHostPathInCapitals",
                 .path = "\\BBS\\USER.SL2",
                 .expected = kUser,
                 .start = Start::HostDirectoryInCapitals},
        PathCase{.name = "DirectoryInAnotherCase", .path = "C:\\bbs\\DATA\\nodes.SL2", .expected = kNodes},
        // An exact spelling wins, else the first in byte order.
        PathCase{
            .name = "ExactLower", .path = "C:\\VAR\\name.txt", .expected = {.code = 0, .contents = "VAR/name.txt"}},
        PathCase{
            .name = "ExactUpper", .path = "C:\\VAR\\NAME.TXT", .expected = {.code = 0, .contents = "VAR/NAME.TXT"}},
        PathCase{
            .name = "ExactMixed", .path = "C:\\VAR\\Name.txt", .expected = {.code = 0, .contents = "VAR/Name.txt"}},
        PathCase{.name = "FirstInByteOrder",
                 .path = "C:\\VAR\\nAME.txt",
                 .expected = {.code = 0, .contents = "VAR/NAME.TXT"}},
        // DOS drops trailing dots and spaces.
        PathCase{.name = "TrailingDot", .path = "C:\\BBS\\USER.SL2.", .expected = kUser},
        PathCase{.name = "TrailingDotsAndSpacesOnTheWay", .path = "C:\\BBS. \\Data..\\NODES.SL2 ", .expected = kNodes},
        // The null device, not the file of its name.
        PathCase{.name = "DeviceBeforeAFile", .path = "C:\\BBS\\NUL", .expected = {.code = 0, .contents = ""}},
        PathCase{.name = "MissingFile", .path = "C:\\BBS\\MISSING.SL2", .expected = kMissing},
        PathCase{.name = "MissingDirectory", .path = "C:\\MISSING\\USER.SL2", .expected = kNoPath},
        PathCase{.name = "FileAsDirectory", .path = "C:\\BBS\\USER.SL2\\USER.SL2", .expected = kNoPath},
        // No mapping: no such drive.
        PathCase{.name = "UnmappedDrive", .path = "D:\\BBS\\USER.SL2", .expected = kNoPath},
        PathCase{.name = "UnmappedDriveWithoutSeparator", .path = "D:USER.SL2", .expected = kNoPath}),
    kit::CaseName());

TEST_F(DosPaths, AnEmptyMappingIsNoDrive) {
  setenv("QUORVEX_DRIVE_E", "", 1);
  EXPECT_EQ(OpenAndRead("E:\\BBS\\USER.SL2").code, DosPathNotFound);
  setenv("QUORVEX_DRIVE_E", drive.path().c_str(), 1);
  EXPECT_EQ(OpenAndRead("e:\\BBS\\USER.SL2").code, 0);
  unsetenv("QUORVEX_DRIVE_E");
}

TEST_F(DosPaths, AMissingNameComesBackAsGivenForACreate) {
  HostEntry found;
  EXPECT_EQ(ResolveDosPath("C:\\bbs\\data\\New.Txt", found), DosFileNotFound);
  EXPECT_EQ(std::string(found.path), drive.path() + "/BBS/Data/New.Txt");
}

}  // namespace
