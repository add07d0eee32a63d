// The backend's start-up, handlers and vectors under DOSBox, through BCHECK.COM.
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "tests/dos/dosbox.h"
#include "tests/kit/case_name.h"
#include "tests/kit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Values(const kit::TempDir& dir, const std::string& file) {
  return dosbox::ReadValues((fs::path(dir.path()) / file).string());
}

TEST(DosBackend, StartsCleanHandlesBreaksAndPutsVectorsBack) {
  kit::TempDir driveC;
  kit::TempDir dir;
  fs::copy_file(QUORVEX_BCHECK, fs::path(dir.path()) / "BCHECK.COM");
  fs::copy_file(QUORVEX_SCRDUMP, fs::path(dir.path()) / "SCRDUMP.COM");
  dosbox::Session session{driveC.path(),
                          dir.path(),
                          {"D:", "BCHECK BREAKON", "BCHECK VECTORS > BEFORE.TXT",
                           // The next program's BSS then lies in dirty memory.
                           "BCHECK DIRTY", "BCHECK CHECK > CHECK.TXT", "BCHECK VECTORS > AFTER.TXT",
                           "BCHECK CRITICAL > CRITICAL.TXT", "cls"}};
  auto font = dosbox::RunAndRecord("BCHECK FONT8", "FONT8", true);
  session.commands.insert(session.commands.end(), font.begin(), font.end());
  ASSERT_TRUE(dosbox::Run(session));

  auto check = Values(dir, "CHECK.TXT");
  EXPECT_EQ(check["bss"], "0");
  EXPECT_EQ(check["constructed"], "1234");
  EXPECT_EQ(check["break"], "0") << "DOS's own Ctrl-Break checking stays on";
  EXPECT_EQ(check["int24"], "3") << "the critical-error handler must answer Fail";
  EXPECT_EQ(check["critical"], "2");
  EXPECT_EQ(check["pending"], "0");
  EXPECT_EQ(check["after1b"], "1");
  EXPECT_EQ(check["again"], "0") << "a break is taken once";
  EXPECT_EQ(check["after23"], "1");

  // A critical error is 150 plus its code, except the sharing and lock
  // conflicts that SHARE raises: those stay the access denials that are retried.
  auto critical = Values(dir, "CRITICAL.TXT");
  std::map<std::string, std::string> expected = {{"critical0", "150"}, {"critical2", "152"}, {"critical12", "162"},
                                                 {"critical13", "5"},  {"critical14", "5"},  {"critical-1", "3"}};
  EXPECT_EQ(critical, expected);

  auto before = Values(dir, "BEFORE.TXT");
  EXPECT_EQ(before["break"], "1");
  EXPECT_EQ(Values(dir, "AFTER.TXT"), before) << "vectors or break checking not restored";

  dosbox::Screen screen = dosbox::ReadScreen(dir.path(), "FONT8");
  EXPECT_EQ(screen.rows, 50);
  EXPECT_EQ(screen.shapeStart, 5);
  EXPECT_EQ(screen.shapeEnd, 7);
}

struct CardCase {
  const char* name;
  const char* machine;  // DOSBox's name for the video card
  int shapeStart;
  int shapeEnd;
};

// A colour card in 25 lines, and a monochrome one (video mode 7).
const CardCase kCards[] = {{.name = "Colour", .machine = "svga_s3", .shapeStart = 6, .shapeEnd = 7},
                           {.name = "Monochrome", .machine = "hercules", .shapeStart = 11, .shapeEnd = 12}};

class NormalCursor : public testing::TestWithParam<CardCase> {};

TEST_P(NormalCursor, FollowsTheVideoMode) {
  const CardCase& c = GetParam();
  kit::TempDir driveC;
  kit::TempDir dir;
  fs::copy_file(QUORVEX_BCHECK, fs::path(dir.path()) / "BCHECK.COM");
  fs::copy_file(QUORVEX_SCRDUMP, fs::path(dir.path()) / "SCRDUMP.COM");
  dosbox::Session session{driveC.path(), dir.path(), dosbox::RunAndRecord("D:\\BCHECK CURSOR", "CURSOR", true)};
  session.machine = c.machine;
  ASSERT_TRUE(dosbox::Run(session));
  dosbox::Screen screen = dosbox::ReadScreen(dir.path(), "CURSOR");
  EXPECT_EQ(screen.shapeStart, c.shapeStart);
  EXPECT_EQ(screen.shapeEnd, c.shapeEnd);
}

INSTANTIATE_TEST_SUITE_P(Cards, NormalCursor, testing::ValuesIn(kCards), kit::CaseName());

// The BIOS tick follows real time whatever speed DOSBox runs at, and at
// cycles=max it speeds up after start: a pause timed by the processor's
// speed comes out short there.
TEST(DosBackend, OneSecondPauseLastsEighteenOrNineteenTicks) {
  kit::TempDir driveC;
  kit::TempDir dir;
  fs::copy_file(QUORVEX_BCHECK, fs::path(dir.path()) / "BCHECK.COM");
  dosbox::Session session{driveC.path(), dir.path(), {"D:\\BCHECK PAUSE > D:\\PAUSE.TXT"}};
  ASSERT_TRUE(dosbox::Run(session));
  auto pauses = Values(dir, "PAUSE.TXT");
  ASSERT_EQ(pauses.size(), 3u);
  for (const auto& [name, ticks] : pauses) {
    EXPECT_GE(std::stoi(ticks), 18) << name;
    EXPECT_LE(std::stoi(ticks), 19) << name;
  }
}

}  // namespace
