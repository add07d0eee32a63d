// The same scenarios through the Linux build and through QUORVEX.COM under
// DOSBox: the files they leave (report, NODES.SL2, everything else unchanged),
// their exit codes and standard output must be identical, and the DOS screen
// must show the lines that the Linux build's terminal shows at the end.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "tests/dos/dosbox.h"
#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/cp437/cp437.h"

namespace {

namespace fs = std::filesystem;
using bbsimage::Bbs;
using bbsimage::Shape;

// bbsimage's default configuration names C:\BBS\DATA\ as DataPath.
constexpr char kBbsDir[] = "BBS";
constexpr char kDataDir[] = "BBS/DATA";
constexpr char kShareLine[] = "Share not detected.  Load SHARE.EXE or equivalent.";

std::vector<std::string> SampleLocations() {
  std::ifstream in(kit::SourcePath("tools/sample/locations.txt"));
  std::vector<std::string> locations;
  for (std::string line; std::getline(in, line);) locations.push_back(cp437::FromUtf8(line));
  return locations;
}

Bbs Sample(Shape shape = Shape::Random, size_t users = 0) {
  std::vector<std::string> sample = SampleLocations();
  std::vector<std::string> locations = sample;
  for (size_t i = sample.size(); i < users; ++i) locations.push_back(sample[i % sample.size()]);
  Bbs bbs;
  bbs.users = bbsimage::MakeUserFile(locations, shape);
  return bbs;
}

void Write(const Bbs& bbs, const fs::path& driveC) {
  bbsimage::WriteBbs(bbs, (driveC / kBbsDir).string(), (driveC / kDataDir).string());
}

struct Scenario {
  std::string name;
  std::function<void(const fs::path& driveC)> make;  // the files of drive C:
  std::string argument;                              // the command line; empty for none
  int exitCode = 0;                                  // what both builds end with
  std::string directory = "\\BBS";                   // where the program starts
  std::string rarar = "";                            // unset when empty
  std::string readOnly = "";                         // a file of drive C: without write permission
  // DOSBox has no SHARE: where a run needs it, the DOS build must stop with
  // these screen lines and this exit code, and NODES.SL2 must still match.
  std::vector<std::string> dosScreenWithoutShare = {};
  int dosExitCodeWithoutShare = -1;
  // Above 0: QUORVEX.COM runs under MEMHOLE.COM with only this much memory free.
  int dosFreeKilobytes = 0;
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

const Scenario kScenarios[] = {
    {.name = "NormalRun", .make = [](const fs::path& c) { Write(Sample(), c); }, .argument = "REPORT.TXT"},
    {.name = "ConfigThroughRarar",
     .make = [](const fs::path& c) { Write(Sample(Shape::Balanced), c); },
     .argument = "C:\\STATES.TXT",
     .directory = "\\",
     .rarar = "C:\\BBS"},
    {.name = "MissingArgument", .make = [](const fs::path& c) { Write(Sample(), c); }, .argument = ""},
    {.name = "MissingConfig",
     .make = [](const fs::path& c) { fs::create_directories(c / kBbsDir); },
     .argument = "REPORT.TXT"},
    {.name = "WrongSizeConfig",
     .make =
         [](const fs::path& c) {
           Bbs bbs = Sample();
           bbs.config.size = bbsimage::kConfigSize + 1;
           Write(bbs, c);
         },
     .argument = "REPORT.TXT",
     .exitCode = 1},
    {.name = "LinkPastTheEnd",
     .make =
         [](const fs::path& c) {
           Bbs bbs = Sample(Shape::RightList);
           bbs.users.records.back().right = int32_t(bbs.users.records.size()) + 1;
           Write(bbs, c);
         },
     .argument = "REPORT.TXT",
     .exitCode = 2},
    {.name = "Multinode",
     .make =
         [](const fs::path& c) {
           Bbs bbs = Sample();
           bbs.config.nodeCount = 3;
           bbs.nodes = bbsimage::NodesBytes(2, 44);
           Write(bbs, c);
         },
     .argument = "REPORT.TXT",
     .dosScreenWithoutShare = {"", kShareLine},
     .dosExitCodeWithoutShare = 2},
    // A dry run, as on DOS: the bulletin goes to the null device and no file is made.
    {.name = "ReportIntoNul", .make = [](const fs::path& c) { Write(Sample(), c); }, .argument = "C:\\BBS\\Nul.Txt"},
    {.name = "ReportInMissingDirectory",
     .make = [](const fs::path& c) { Write(Sample(), c); },
     .argument = "C:\\NODIR\\REPORT.TXT",
     .exitCode = 3},
    {.name = "ReadOnlyReport",
     .make =
         [](const fs::path& c) {
           Write(Sample(), c);
           std::ofstream(c / kBbsDir / "REPORT.TXT") << "the bulletin before\r\n";
         },
     .argument = "REPORT.TXT",
     .exitCode = 5,
     .readOnly = "BBS/REPORT.TXT"},
    {.name = "ReadOnlyUserFile",
     .make = [](const fs::path& c) { Write(Sample(), c); },
     .argument = "REPORT.TXT",
     .readOnly = "BBS/DATA/USER.SL2"},
    // Its walk keeps 100,000 record numbers at once: 400 KB beyond the program's segment.
    {.name = "HundredThousandDeepList",
     .make = [](const fs::path& c) { Write(Sample(Shape::LeftList, 100000), c); },
     .argument = "REPORT.TXT"},
    // 8 KB beyond the segment, for the environment's copy and the walk.
    {.name = "SampleIn72KilobytesFree",
     .make = [](const fs::path& c) { Write(Sample(), c); },
     .argument = "REPORT.TXT",
     .dosFreeKilobytes = 72},
};

using Files = std::map<std::string, std::vector<uint8_t>>;

Files FilesUnder(const fs::path& root) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), root).string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The lines a screen shows at the end: those written after the last clear
// screen (ESC [H ESC [2J), without their CR LF and cursor controls.
std::vector<std::string> LinesAfterLastClear(const std::string& terminal) {
  const std::string clear = "\x1b[H\x1b[2J";
  const std::string showCursor = "\x1b[?25h";
  std::string shown = terminal;
  size_t last = shown.rfind(clear);
  if (last != std::string::npos) shown.erase(0, last + clear.size());
  for (size_t at; (at = shown.find(showCursor)) != std::string::npos;) shown.erase(at, showCursor.size());
  std::vector<std::string> lines;
  for (size_t start = 0; start < shown.size();) {
    size_t end = shown.find("\r\n", start);
    if (end == std::string::npos) end = shown.size();
    lines.push_back(shown.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The rows that lines take on a screen of this width from its top row: a long
// line goes on in the next row, and one that fills its last row leaves the
// cursor at the start of an empty one.
std::vector<std::string> ScreenRows(const std::vector<std::string>& lines, size_t columns) {
  std::vector<std::string> rows;
  for (std::string line : lines) {
    line.erase(line.find_last_not_of(' ') + 1);
    do {
      rows.push_back(line.substr(0, columns));
      line.erase(0, columns);
    } while (!line.empty() || rows.back().size() == columns);
  }
  return rows;
}

// What the DOS screen shows above the cursor; every row from the cursor on must be empty.
std::vector<std::string> RowsAboveCursor(const dosbox::Screen& screen) {
  std::vector<std::string> above;
  for (int row = 0; row < int(screen.text.size()); ++row) {
    if (row < screen.cursorRow) {
      above.push_back(screen.text[size_t(row)]);
    } else {
      EXPECT_EQ(screen.text[size_t(row)], "") << "row " << row << " below the cursor";
    }
  }
  return above;
}

class DosSuite : public testing::TestWithParam<Scenario> {};

TEST_P(DosSuite, DosRunMatchesLinuxRun) {
  const Scenario& s = GetParam();
  kit::TempDir root;
  fs::path linuxC = root.MakeDir("LINUX");
  fs::path dosC = root.MakeDir("DOS");
  fs::path harness = root.MakeDir("HARNESS");
  s.make(linuxC);
  s.make(dosC);
  if (!s.readOnly.empty()) {
    for (const fs::path& c : {linuxC, dosC})
      fs::permissions(c / s.readOnly, fs::perms::owner_write, fs::perm_options::remove);
  }

  std::string directory = s.directory.substr(1);
  std::replace(directory.begin(), directory.end(), '\\', '/');
  kit::Environment environment = {{"QUORVEX_DRIVE_C", linuxC.string()}};
  if (!s.rarar.empty()) environment.push_back({"RARAR", s.rarar});
  std::vector<std::string> arguments;
  if (!s.argument.empty()) arguments.push_back(s.argument);
  // The Linux build as an operator starts it at a console, so that its lines,
  // clear screens included, can be set beside what the DOS screen shows.
  kit::ProgramRun linux =
      kit::RunProgram(QUORVEX_BINARY, arguments,
                      {.directory = (linuxC / directory).string(), .environment = environment, .terminal = true});

  fs::copy_file(QUORVEX_COM, harness / "QUORVEX.COM");
  fs::copy_file(QUORVEX_SCRDUMP, harness / "SCRDUMP.COM");
  fs::copy_file(QUORVEX_MEMHOLE, harness / "MEMHOLE.COM");
  dosbox::Session session{dosC.string(), harness.string(), {"cls"}, !s.readOnly.empty()};
  if (!s.rarar.empty()) session.commands.push_back("set RARAR=" + s.rarar);
  session.commands.push_back("cd " + s.directory);
  std::string command = "D:\\QUORVEX.COM" + (s.argument.empty() ? "" : " " + s.argument) + " > D:\\Q.OUT";
  if (s.dosFreeKilobytes > 0)
    command = "D:\\MEMHOLE.COM " + std::to_string(s.dosFreeKilobytes) + " D:\\HOLE.TXT " + command;
  auto run = dosbox::RunAndRecord(command, "Q", true);
  session.commands.insert(session.commands.end(), run.begin(), run.end());
  ASSERT_TRUE(dosbox::Run(session)) << "the DOSBox batch did not run to its end";
  if (s.dosFreeKilobytes > 0) {
    auto hole = dosbox::ReadValues((harness / "HOLE.TXT").string());
    EXPECT_EQ(hole["free"], std::to_string(s.dosFreeKilobytes * 64)) << "paragraphs free for QUORVEX.COM";
    EXPECT_EQ(hole["changed"], "0");
    EXPECT_EQ(hole["chain"], "1");
    EXPECT_EQ(hole["after"], hole["free"]);
  }
  dosbox::Screen screen = dosbox::ReadScreen(harness.string(), "Q");
  ASSERT_GT(screen.columns, 0) << "no screen dump";
  std::vector<std::string> dosLines = RowsAboveCursor(screen);

  EXPECT_EQ(linux.exitCode, s.exitCode) << linux.terminal;
  EXPECT_EQ(linux.err, "");
  if (s.dosExitCodeWithoutShare >= 0) {
    EXPECT_EQ(dosbox::ExitCode(harness.string(), "Q"), s.dosExitCodeWithoutShare);
    EXPECT_EQ(dosLines, s.dosScreenWithoutShare);
    fs::path nodes = fs::path(kDataDir) / "NODES.SL2";
    EXPECT_EQ(ReadFile(dosC / nodes), ReadFile(linuxC / nodes)) << "NODES.SL2 differs";
    return;
  }
  EXPECT_EQ(dosbox::ExitCode(harness.string(), "Q"), s.exitCode);
  EXPECT_EQ(ReadFile(harness / "Q.OUT"), linux.out) << "standard output differs";
  EXPECT_EQ(dosLines, ScreenRows(LinesAfterLastClear(linux.terminal), size_t(screen.columns)));
  Files dosFiles = FilesUnder(dosC);
  Files linuxFiles = FilesUnder(linuxC);
  for (const auto& [name, bytes] : linuxFiles) {
    EXPECT_TRUE(dosFiles.count(name) != 0 && dosFiles[name] == bytes) << name << " differs";
  }
  for (const auto& [name, bytes] : dosFiles) EXPECT_TRUE(linuxFiles.count(name) != 0) << name << " only on DOS";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DosSuite, testing::ValuesIn(kScenarios), kit::CaseName());

}  // namespace
