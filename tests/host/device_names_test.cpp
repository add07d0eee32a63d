// Whole runs whose report argument is a DOS device name, or a name with
// trailing dots: NUL in any spelling takes the bulletin and leaves every
// directory as it was, CON shows it on the console, the devices Linux has
// nothing for are refused with 5, and a trailing dot names the file without it.
// A DataPath that makes a device of USER.SL2 names no user file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/small_bbs.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using namespace bbsimage;
namespace fs = std::filesystem;

// The program starts in ROOT/BBS (drive C: is ROOT), which holds CONFIG.SL2, with DATA\ below it.
struct DeviceCase {
  const char* name;
  const char* argument;
  int exitCode;
  const char* file = nullptr;  // the one file the run makes, holding the bulletin
  bool shown = false;          // the bulletin is shown on the console
  bool terminal = false;       // the run has a terminal
};

const DeviceCase kCases[] = {
    {.name = "Nul", .argument = "NUL", .exitCode = 0},
    {.name = "NulInLowerCaseWithAColon", .argument = "nul:", .exitCode = 0},
    {.name = "NulWithAnExtension", .argument = "Nul.Txt", .exitCode = 0},
    {.name = "NulInADirectoryOnADrive", .argument = "C:\\BBS\\DATA\\NUL", .exitCode = 0},
    {.name = "NulInADirectoryThatIsNotThere", .argument = "NOWHERE\\NUL", .exitCode = 3},
    {.name = "ConWithoutATerminal", .argument = "CON", .exitCode = 0, .shown = true},
    {.name = "ConOnTheTerminal", .argument = "con.txt", .exitCode = 0, .shown = true, .terminal = true},
    {.name = "Printer", .argument = "PRN", .exitCode = 5},
    {.name = "SerialPortInADirectory", .argument = "DATA\\COM1", .exitCode = 5},
    {.name = "ParallelPortWithAnExtension", .argument = "lpt9.txt", .exitCode = 5},
    {.name = "Clock", .argument = "CLOCK$", .exitCode = 5},
    {.name = "AuxiliaryWithAColon", .argument = "AUX:", .exitCode = 5},
    {.name = "TrailingDots", .argument = "REPORT.TXT..", .exitCode = 0, .file = "BBS/REPORT.TXT"},
    {.name = "NullIsAFileName", .argument = "NULL", .exitCode = 0, .file = "BBS/NULL"},
};

void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }

// Every file below root, by its path from there.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

class DeviceNames : public testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceNames, TakeTheBulletinAsDosDevicesDo) {
  const DeviceCase& c = GetParam();
  kit::TempDir root;
  Bbs bbs = kit::WriteSmallBbs(root);
  std::string bbsDir = root.path() + "/BBS";
  kit::Environment drive = {{"QUORVEX_DRIVE_C", root.path()}};
  // The bulletin as a file holds it.
  kit::ProgramRun written = kit::RunProgram(QUORVEX_BINARY, {"BULLETIN.TXT"}, bbsDir, drive);
  ASSERT_EQ(written.exitCode, 0) << written.err;
  std::vector<uint8_t> bytes = root.Read("BBS/BULLETIN.TXT");
  std::string bulletin(bytes.begin(), bytes.end());
  fs::remove(bbsDir + "/BULLETIN.TXT");
  std::set<std::string> before = FilesBelow(root.path());

  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {c.argument},
                                        {.directory = bbsDir, .environment = drive, .terminal = c.terminal});

  EXPECT_EQ(run.exitCode, c.exitCode) << run.err << run.out;
  kit::ExpectSmallBbsKept(root, bbs);
  if (c.file != nullptr) {
    before.insert(c.file);
    EXPECT_EQ(root.Read(c.file), bytes);
  }
  EXPECT_EQ(FilesBelow(root.path()), before);
  if (c.exitCode != 0) {
    EXPECT_TRUE(kit::IsRuntimeErrorLine(run.out, c.exitCode)) << run.out;
  } else {
    std::string console = c.terminal ? run.terminal : run.err;
    EXPECT_EQ(console.find(bulletin) != std::string::npos, c.shown) << console;
    EXPECT_NE(console.find(std::string("The results are in ") + c.argument), std::string::npos) << console;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceNames, testing::ValuesIn(kCases), kit::CaseName());

// NODES.SL2 is found beside CONFIG.SL2 once the DataPath's is refused.
struct DataPathCase {
  const char* name;
  const char* dataPath;
};

void PrintTo(const DataPathCase& c, std::ostream* out) { *out << c.name; }

const DataPathCase kDataPaths[] = {
    {"Console", "CON."},
    {"NulInADirectory", "C:\\BBS\\nul."},
    {"NulWithAnExtension", "NUL.X"},
    {"Printer", "PRN."},
};

class DeviceAsDataPath : public testing::TestWithParam<DataPathCase> {};

TEST_P(DeviceAsDataPath, IsNoUserFile) {
  kit::TempDir root;
  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = GetParam().dataPath};
  std::string bbsDir = root.path() + "/BBS";
  WriteBbs(bbs, bbsDir, bbsDir);
  std::set<std::string> before = FilesBelow(root.path());

  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, bbsDir, {{"QUORVEX_DRIVE_C", root.path()}});

  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_EQ(run.err, "Could not open CONFIG File\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FilesBelow(root.path()), before);
  EXPECT_EQ(root.Read("BBS/NODES.SL2"), bbs.nodes);
}

INSTANTIATE_TEST_SUITE_P(DataPaths, DeviceAsDataPath, testing::ValuesIn(kDataPaths), kit::CaseName());

}  // namespace
