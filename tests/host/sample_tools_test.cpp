// The operator's tools end to end: makebbs writes a BBS that quorvex reads,
// and showbulletin draws the bulletin quorvex wrote.
#include <gtest/gtest.h>

#include <string>

#include "report/report_writer.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using namespace bbsimage;

size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST(SampleTools, MadeBbsIsCountedAndItsBulletinShown) {
  kit::TempDir dir;
  // UTF-8 in, code page 437 in the file; spaces and empty lines kept.
  dir.Write("locations.txt", "Québec, Québec\n\n  Chicago IL\r\nDenver,CO\nSpringfield, IL \n");
  kit::ProgramRun make = kit::RunProgram(
      MAKEBBS_BINARY,
      {"--shape", "left-list", "--nodes", "2", "--wait-method", "3", "--data-path", "DATA\\", "locations.txt", "BBS"},
      dir.path());
  ASSERT_EQ(make.exitCode, 0) << make.err;
  EXPECT_EQ(dir.Read("BBS/CONFIG.SL2"),
            ConfigBytes({.nodeNumber = 1, .nodeCount = 2, .dataPath = "DATA\\", .waitMethod = 3}));
  EXPECT_EQ(dir.Read("BBS/DATA/NODES.SL2"), NodesBytes(3));
  EXPECT_EQ(dir.Read("BBS/DATA/USER.SL2"),
            UserFileBytes(MakeUserFile({"Qu\x82"
                                        "bec, Qu\x82"
                                        "bec",
                                        "", "  Chicago IL", "Denver,CO", "Springfield, IL "},
                                       Shape::LeftList)));

  kit::ProgramRun count = kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, dir.path() + "/BBS");
  ASSERT_EQ(count.exitCode, 0) << count.err;

  kit::ProgramRun show = kit::RunProgram(SHOWBULLETIN_BINARY, {"--color=always", "BBS/REPORT.TXT"}, dir.path());
  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_EQ(Count(show.out, "\n"), kReportLines);
  EXPECT_EQ(Count(show.out, "\r"), 0u);
  EXPECT_EQ(Count(show.out, "╔"), 1u);
  EXPECT_NE(show.out.find("CALLERS LISTED BY LOCATION"), std::string::npos);
  EXPECT_NE(show.out.find("\x1b[0;93m"), std::string::npos);  // \ye
  EXPECT_EQ(Count(show.out, "\\"), 0u);                       // every colour code drawn, none left as text
  EXPECT_EQ(show.out.substr(show.out.size() - 4), "\x1b[0m");

  kit::ProgramRun plain = kit::RunProgram(SHOWBULLETIN_BINARY, {"--plain", "BBS/REPORT.TXT"}, dir.path());
  EXPECT_EQ(Count(plain.out, "\x1b"), 0u);
  EXPECT_EQ(Count(plain.out, "\\"), 0u);
}

TEST(SampleTools, LocationWithoutACodePage437CharacterIsRefused) {
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\nTōkyō, Japan\n");
  kit::ProgramRun make = kit::RunProgram(MAKEBBS_BINARY, {"locations.txt", "BBS"}, dir.path());
  EXPECT_EQ(make.exitCode, 1);
  EXPECT_EQ(make.err.rfind("makebbs: locations.txt: line 2: ", 0), 0u) << make.err;
  EXPECT_FALSE(dir.Exists("BBS/USER.SL2"));
}

}  // namespace
