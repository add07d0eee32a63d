// QUORVEX.COM started in a block smaller than its 64 KB segment, under
// MEMHOLE.COM, which owns the memory right above the block as a resident
// program would: run-time error 203 before the program uses any memory
// beyond the block, and DOS in order afterwards.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/dos/dosbox.h"
#include "tests/kit/case_name.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

namespace fs = std::filesystem;

struct SmallBlockCase {
  std::string name;
  int freeKilobytes;  // the hole MEMHOLE leaves: the environment's copy and the program's block;
                      // 0: the image and its PSP, with two kilobytes for the environment
};

// A hole that holds the image, so that DOS loads it, but not its data after it.
int HoleKilobytes(const SmallBlockCase& c) {
  if (c.freeKilobytes != 0) return c.freeKilobytes;
  constexpr uintmax_t kPsp = 256;
  return int((fs::file_size(QUORVEX_COM) + kPsp + 1023) / 1024) + 2;
}

void PrintTo(const SmallBlockCase& c, std::ostream* out) { *out << c.name; }

class SmallBlock : public testing::TestWithParam<SmallBlockCase> {};

TEST_P(SmallBlock, EndsWithRuntimeError203AndLeavesOtherMemoryAlone) {
  kit::TempDir driveC;
  kit::TempDir driveD;
  fs::path bbs = fs::path(driveC.path()) / "BBS";
  bbsimage::Bbs files;
  files.config.dataPath = "C:\\BBS\\";
  files.users = bbsimage::MakeUserFile({"Springfield, IL", "Denver, CO", "Texas"}, bbsimage::Shape::Random);
  bbsimage::WriteBbs(files, bbs.string(), bbs.string());
  fs::copy_file(QUORVEX_COM, fs::path(driveD.path()) / "QUORVEX.COM");
  fs::copy_file(QUORVEX_MEMHOLE, fs::path(driveD.path()) / "MEMHOLE.COM");

  dosbox::Session session{driveC.path(), driveD.path(), {"cd \\BBS"}};
  auto small = dosbox::RunAndRecord("D:\\MEMHOLE.COM " + std::to_string(HoleKilobytes(GetParam())) +
                                        " D:\\HOLE.TXT D:\\QUORVEX.COM REPORT.TXT > D:\\Q.OUT",
                                    "Q");
  // Then with all of DOS's memory: DOS must still load and run it.
  auto again = dosbox::RunAndRecord("D:\\QUORVEX.COM AGAIN.TXT > D:\\AGAIN.OUT", "AGAIN");
  session.commands.insert(session.commands.end(), small.begin(), small.end());
  session.commands.insert(session.commands.end(), again.begin(), again.end());
  ASSERT_TRUE(dosbox::Run(session)) << "DOS did not get to the end of the batch";

  EXPECT_EQ(dosbox::ExitCode(driveD.path(), "Q"), 203);
  std::vector<uint8_t> out = driveD.Read("Q.OUT");
  EXPECT_EQ(std::string(out.begin(), out.end()), "Runtime error 203 at 0001:0004.\r\n");
  EXPECT_FALSE(fs::exists(bbs / "REPORT.TXT"));
  auto hole = dosbox::ReadValues((fs::path(driveD.path()) / "HOLE.TXT").string());
  EXPECT_EQ(hole["adjacent"], "1") << "MEMHOLE's block does not start right after the hole";
  EXPECT_EQ(hole["changed"], "0") << "paragraphs of the resident memory above the block changed";
  EXPECT_EQ(hole["chain"], "1") << "DOS's memory blocks are no longer chained";
  EXPECT_EQ(hole["after"], hole["free"]) << "memory not given back";

  EXPECT_EQ(dosbox::ExitCode(driveD.path(), "AGAIN"), 0);
  EXPECT_TRUE(fs::exists(bbs / "AGAIN.TXT"));
}

// 60 KB: the stack at the top of the segment would lie in the resident
// memory. Little more than the image: BSS too, over DOS's own header of the
// block above. The image's size differs between compilers and grows with the
// program, so that hole follows it.
INSTANTIATE_TEST_SUITE_P(Holes, SmallBlock,
                         testing::Values(SmallBlockCase{.name = "StackBeyondTheBlock", .freeKilobytes = 60},
                                         SmallBlockCase{.name = "DataBeyondTheBlock", .freeKilobytes = 0}),
                         kit::CaseName());

}  // namespace
