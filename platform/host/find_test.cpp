#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/services/find.h"
#include "tests/kit/host_drive.h"

namespace {

TEST(DosFindFirst, FindsRegularFilesOnly) {
  kit::HostDrive drive;
  drive.Write("BBS/CONFIG.SL2", std::string(6858, 'c'));
  drive.Write("BBS/locked.sl2", std::string(7, 'r'));
  chmod((drive.path() + "/BBS/locked.sl2").c_str(), 0444);
  drive.MakeDir("BBS/NODES.SL2");

  const struct {
    const char* mask;
    uint16_t expected;
    int32_t size;
  } kCases[] = {
      {"CONFIG.SL2", DosNoMoreFiles, 0},  // not in the current directory
      {"BBS\\CONFIG.SL2", 0, 6858},
      {"c:\\bbs\\config.sl2", 0, 6858},
      {"C:\\BBS\\LOCKED.SL2", 0, 7},  // read-only files match
      {"C:\\BBS\\NODES.SL2", DosNoMoreFiles, 0},  // directories never do
      {"C:\\BBS\\USER.SL2", DosNoMoreFiles, 0},
      {"C:\\RARAR\\CONFIG.SL2", DosPathNotFound, 0},
      {"D:\\CONFIG.SL2", DosPathNotFound, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mask);
    int32_t size = 0;
    EXPECT_EQ(DosFindFirst(c.mask, AttrReadOnly | AttrArchive, size), c.expected);
    EXPECT_EQ(size, c.size);
  }
}

}  // namespace
