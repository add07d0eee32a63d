// One version: project() carries it for the package and the tools, and the
// program's title in every bulletin must name the same major and minor version.
#include <gtest/gtest.h>

#include <string>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

namespace {

TEST(ProgramVersion, TheBulletinsTitleIsTheProjectsVersion) {
  const std::string version = QUORVEX_VERSION;
  const std::string majorMinor = version.substr(0, version.rfind('.'));

  kit::TempDir dir;
  bbsimage::Bbs bbs;
  bbs.config.dataPath = "";
  bbs.users = bbsimage::MakeUserFile({"Denver,CO"}, bbsimage::Shape::Balanced);
  bbsimage::WriteBbs(bbs, dir.path(), dir.path());
  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<uint8_t> bytes = dir.Read("REPORT.TXT");
  std::string report(bytes.begin(), bytes.end());
  EXPECT_NE(report.find("Created with QUORVEX v" + majorMinor + " from"), std::string::npos) << report;
  EXPECT_NE(run.err.find("QUORVEX v" + majorMinor + " is now working"), std::string::npos) << run.err;
}

}  // namespace
