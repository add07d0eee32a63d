// The report through the Linux backend: the same bytes as on DOS, in a real directory.
#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/console.h"
#include "platform/program.h"
#include "tests/kit/host_drive.h"
#include "tests/kit/report_sample.h"
#include "tests/kit/run_program.h"

namespace {

// The writer as the program runs it: in a process of its own with no terminal.
kit::ProgramRun RunWriter(const char* reportArgument) {
  return kit::RunInNewSession([reportArgument] {
    PlatformStartup();
    ConsoleStartup();
    kit::CountSampleLocations();
    Text path;
    TextClear(path);
    TextAppend(path, reportArgument);
    WriteReport(path);
    return 0;
  });
}

TEST(ReportWriterOnLinux, ReplacesTheBulletinWithTheSameBytesAsOnDos) {
  kit::HostDrive drive;
  // An older bulletin under the same name in other letter case is the same file to DOS.
  drive.Write("BULLETIN/LOCATION.TXT", std::string(3000, 'x'));

  kit::ProgramRun run = RunWriter("C:\\Bulletin\\Location.txt");

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "QUORVEX v3.1 is now working on your \"User.SL2\" file\n"
            "QUORVEX v3.1 by Morvathelling is finished!!!\n"
            "The results are in C:\\Bulletin\\Location.txt\n"
            "\n"
            "User and node files read with the SL2 Access Kit,\n"
            "which shares them politely with every running node.\n");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(drive.path() + "/BULLETIN")) {
    ++files;
    EXPECT_EQ(drive.Read("BULLETIN/" + entry.path().filename().string()), kit::SampleReport());
  }
  EXPECT_EQ(files, 1);
}

TEST(ReportWriterOnLinux, AReadOnlyBulletinIsKeptAndEndsTheRunWithError5) {
  kit::HostDrive drive;
  std::string path = drive.Write("LOCATION.TXT", "old");
  std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);

  kit::ProgramRun run = RunWriter("location.txt");

  EXPECT_EQ(run.exitCode, 5);
  EXPECT_TRUE(kit::IsRuntimeErrorLine(run.out, 5)) << run.out;
  EXPECT_EQ(run.err, "QUORVEX v3.1 is now working on your \"User.SL2\" file\n");
  EXPECT_EQ(drive.Read("LOCATION.TXT"), std::vector<uint8_t>({'o', 'l', 'd'}));
}

}  // namespace
