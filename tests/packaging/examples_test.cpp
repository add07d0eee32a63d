// The README's drive mapping and the systemd service and timer of
// share/doc/quorvex/examples: systemd accepts the units, and the service's
// commands, run as systemd runs them, rebuild the bulletin over a mapped drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/packaging/install_tree.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

const std::string kExamples = QUORVEX_SOURCE_DIR "/doc/examples/";
const std::string kDriveC = "/srv/bbs/c";  // the examples' drive C:

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The BBS of the examples at drive C: (dir/c): CONFIG.SL2 in C:\SL2, its data in C:\SL2\DATA\.
void WriteExampleBbs(const kit::TempDir& dir) {
  bbsimage::Bbs bbs;
  bbs.config.dataPath = "C:\\SL2\\DATA\\";
  bbs.users = bbsimage::MakeUserFile({"Denver,CO", "Springfield, IL", "Toronto, ON"}, bbsimage::Shape::Random);
  bbsimage::WriteBbs(bbs, dir.path() + "/c/SL2", dir.path() + "/c/SL2/DATA");
  dir.MakeDir("c/SL2/BLT");
}

bool IsBulletin(const std::vector<uint8_t>& bytes) {
  std::string text(bytes.begin(), bytes.end());
  return text.find("CALLERS LISTED BY LOCATION") != std::string::npos && text.find("CO=    1") != std::string::npos &&
         text.find("ON=    1") != std::string::npos;
}

TEST(Examples, DriveMappingOfTheReadme) {
  kit::TempDir dir;
  WriteExampleBbs(dir);
  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {"C:\\SL2\\BLT\\STATES.TXT"}, dir.path(),
                                        {{"QUORVEX_DRIVE_C", dir.path() + "/c"}, {"RARAR", "C:\\SL2"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(IsBulletin(dir.Read("c/SL2/BLT/STATES.TXT")));
}

TEST(Examples, SystemdAcceptsTheServiceAndTheTimer) {
  kit::TempDir dir;
  // systemd checks that the program exists; the test machine has it in the build.
  std::string service =
      Replaced(kit::ReadFile(kExamples + "quorvex-bulletin.service"), "/usr/bin/quorvex", QUORVEX_BINARY);
  std::vector<std::string> units = {
      dir.Write("quorvex-bulletin.service", service),
      dir.Write("quorvex-bulletin.timer", kit::ReadFile(kExamples + "quorvex-bulletin.timer"))};
  std::vector<std::string> arguments = {"--man=no", "verify"};
  arguments.insert(arguments.end(), units.begin(), units.end());
  kit::ProgramRun verify = kit::RunProgram(kit::ProgramOnPath("systemd-analyze", "systemd"), arguments, dir.path());
  EXPECT_EQ(verify.exitCode, 0) << verify.err;
  EXPECT_EQ(verify.out + verify.err, "");
}

// Runs the service's commands in turn, with its environment, as systemd
// would, drive C: moved to dir/c; the exit code of the first that fails.
int RunService(const kit::TempDir& dir) {
  std::string service = Replaced(kit::ReadFile(kExamples + "quorvex-bulletin.service"), kDriveC, dir.path() + "/c");
  service = Replaced(service, "/usr/bin/quorvex", QUORVEX_BINARY);
  kit::Environment environment;
  std::vector<std::vector<std::string>> commands;
  std::istringstream lines(service);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Environment=", 0) == 0) {
      for (const std::string& assignment : Words(line.substr(12))) {
        size_t equals = assignment.find('=');
        environment.push_back({assignment.substr(0, equals), assignment.substr(equals + 1)});
      }
    } else if (line.rfind("ExecStart=", 0) == 0) {
      commands.push_back(Words(line.substr(10)));
    }
  }
  EXPECT_EQ(commands.size(), 2u);
  for (const auto& command : commands) {
    kit::ProgramRun run = kit::RunProgram(command[0], {command.begin() + 1, command.end()}, "/", environment);
    if (run.exitCode != 0) return run.exitCode;
  }
  return 0;
}

TEST(Examples, TheServiceReplacesTheBulletinWholeOrNotAtAll) {
  kit::TempDir dir;
  WriteExampleBbs(dir);
  dir.Write("c/SL2/BLT/STATES.TXT", "last night's bulletin");
  EXPECT_EQ(RunService(dir), 0);
  EXPECT_TRUE(IsBulletin(dir.Read("c/SL2/BLT/STATES.TXT")));
  EXPECT_FALSE(dir.Exists("c/SL2/BLT/STATES.NEW"));

  // Without CONFIG.SL2 quorvex ends with exit code 0 and writes nothing: the
  // move fails the service, and the last bulletin stays.
  std::filesystem::remove(dir.path() + "/c/SL2/CONFIG.SL2");
  dir.Write("c/SL2/BLT/STATES.TXT", "last night's bulletin");
  EXPECT_NE(RunService(dir), 0);
  std::vector<uint8_t> kept = dir.Read("c/SL2/BLT/STATES.TXT");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "last night's bulletin");
}

}  // namespace
