// The whole-run scenario table: a BBS directory on disk laid out for each
// run of the program, and what the run must do: where CONFIG.SL2, NODES.SL2
// and USER.SL2 are found, what a bad configuration or user file does, how
// NODES.SL2 grows, and that CONFIG.SL2 and USER.SL2 are never written.
// tests/host/ runs it through the Linux build; tests/windows/ sets the
// Windows build beside the Linux build on it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace kit {

// Where the files go, relative to the directory the program starts in.
struct RunLayout {
  bbsimage::Bbs bbs;
  std::string configAt = "";     // directory of CONFIG.SL2, with its trailing '/'
  std::string dataAt = "DATA/";  // prefix of NODES.SL2 and USER.SL2, as DataPath names it
  bool writeConfig = true;
  bool writeNodes = true;
  bool writeUsers = true;
  std::map<std::string, bbsimage::Bytes> extraFiles;
  std::vector<std::string> readOnly;
  uint64_t userFileLength = 0;  // when set, USER.SL2 is made this long, the rest a hole
  Environment environment;
  std::vector<std::string> arguments{"REPORT.TXT"};
};

struct RunExpected {
  int exitCode = 0;
  std::string line{};  // a console line that must be shown, if not empty
  bool report = true;
  std::map<std::string, bbsimage::Bytes> files{};  // contents after the run
};

struct RunScenario {
  std::string name;
  std::function<void(RunLayout&)> arrange;
  std::function<void(RunExpected&)> expect;
};

// Test names say which scenario failed; the bytes of a scenario say nothing.
void PrintTo(const RunScenario& scenario, std::ostream* out);

std::vector<RunScenario> WholeRunScenarios();

// A scenario's files, written under a directory: the layout the run starts
// from, what it must do, and the files it must leave as they were (by their
// paths from the directory).
struct LaidOut {
  RunLayout setup;
  RunExpected expected;
  std::map<std::string, bbsimage::Bytes> unchanged;
};
LaidOut LayOut(const RunScenario& scenario, const TempDir& dir);

}  // namespace kit
