#include "tests/kit/whole_run_scenarios.h"

#include <filesystem>

#include "tools/bbsimage/user_tree.h"

namespace kit {

namespace {

using namespace bbsimage;
namespace fs = std::filesystem;

Bytes Zeros(size_t records) { return Bytes(records * kNodeRecordSize, 0); }

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

UserFile SomeUsers() {
  return MakeUserFile({"Springfield, IL", "Denver,CO", "Las Vegas Nevada", "", "Chicago"}, Shape::Random);
}

const std::string kUsage = "You must add a path and name for the output file.";
const std::string kNotOpened = "Could not open CONFIG File";
const std::string kMismatch = "Version mismatch -- Please run CONFIG program";

void ExpectTheDefaults(RunExpected&) {}

RunScenario Ok(std::string name, std::function<void(RunLayout&)> arrange,
               std::function<void(RunExpected&)> expect = ExpectTheDefaults) {
  return {std::move(name), std::move(arrange), std::move(expect)};
}

// A run that ends with failure's exit code and console line, and writes no report.
RunScenario Fails(std::string name, RunExpected failure, std::function<void(RunLayout&)> arrange) {
  failure.report = false;
  return {std::move(name), std::move(arrange), [failure](RunExpected& e) { e = failure; }};
}

std::function<void(RunExpected&)> NodesBecome(Bytes bytes, const std::string& at = "DATA/NODES.SL2") {
  return [bytes, at](RunExpected& e) { e.files[at] = bytes; };
}

// A link one past the last record, reached late in the walk.
void LinkPastTheEnd(RunLayout& s) {
  s.bbs.users = MakeUserFile({"Springfield, IL", "Denver,CO", "Texas"}, Shape::RightList);
  s.bbs.users.Record(3).right = 4;
}

const std::string kRarar70 = std::string(60, 'B');
const std::string kRarar59 = std::string(59, 'C');

}  // namespace

void PrintTo(const RunScenario& scenario, std::ostream* out) { *out << scenario.name; }

// clang-format off
std::vector<RunScenario> WholeRunScenarios() {
  return {
      Ok("ConfigInCurrentDirectoryAndRararNotConsulted",
         [](RunLayout& s) {
           s.extraFiles["ELSEWHERE/CONFIG.SL2"] = ConfigBytes({.configVersion = 199});
           s.environment = {{"RARAR", "ELSEWHERE"}};
         }),
      Ok("RararRelativeWithoutBackslash",
         [](RunLayout& s) {
           s.configAt = "BBS/";
           s.environment = {{"RARAR", "BBS"}};
         }),
      Ok("RararRelativeWithBackslash",
         [](RunLayout& s) {
           s.configAt = "BBS/";
           s.environment = {{"RARAR", "BBS\\"}};
         }),
      Ok("RararOf70CharactersCutTo60",
         [](RunLayout& s) {
           s.configAt = kRarar70 + "/";
           s.environment = {{"RARAR", kRarar70 + "\\IGNORED12"}};
         }),
      Ok("RararCutJustAfterABackslash",
         [](RunLayout& s) {
           s.configAt = kRarar59 + "/";
           s.environment = {{"RARAR", kRarar59 + "\\XXXXXXXXXX"}};
         }),
      Fails("NoConfigAnywhere", {.exitCode = 0, .line = kNotOpened}, [](RunLayout& s) { s.writeConfig = false; }),
      Fails("ConfigInRararDirectoryOnlyWhenSet", {.exitCode = 0, .line = kNotOpened},
            [](RunLayout& s) { s.configAt = "BBS/"; }),
      Fails("Config6857Bytes", {.exitCode = 1, .line = kMismatch}, [](RunLayout& s) { s.bbs.config.size = 6857; }),
      Fails("Config6859Bytes", {.exitCode = 1, .line = kMismatch}, [](RunLayout& s) { s.bbs.config.size = 6859; }),
      Fails("Version199", {.exitCode = 1, .line = kMismatch}, [](RunLayout& s) { s.bbs.config.configVersion = 199; }),
      Ok("Version200", [](RunLayout& s) { s.bbs.config.configVersion = 200; }),
      Fails("Version8000hIsNegative", {.exitCode = 1, .line = kMismatch},
            [](RunLayout& s) { s.bbs.config.configVersion = int16_t(0x8000); }),
      Ok("NodeCount0GivesRecord0",
         [](RunLayout& s) {
           s.bbs.config.nodeCount = 0;
           s.bbs.config.nodeNumber = 0;
           s.bbs.nodes = {};
         },
         NodesBecome(Zeros(1))),
      Ok("NodeCount1GivesRecords0And1", [](RunLayout& s) { s.bbs.nodes = {}; }, NodesBecome(Zeros(2))),
      Ok("NodeCount2GivesRecords0To2",
         [](RunLayout& s) {
           s.bbs.config.nodeCount = 2;
           s.bbs.nodes = {};
         },
         NodesBecome(Zeros(3))),
      Ok("NegativeNodeCountWritesNothing",
         [](RunLayout& s) {
           s.bbs.config.nodeCount = -3;
           s.bbs.config.nodeNumber = 0;
           s.bbs.nodes = NodesBytes(1);
         },
         NodesBecome(NodesBytes(1))),
      Ok("StrayTailOverwrittenByTheFirstZeroRecord",
         [](RunLayout& s) {
           s.bbs.config.nodeCount = 2;
           s.bbs.nodes = NodesBytes(2, 44);
         },
         NodesBecome(Concat(NodesBytes(2), Zeros(1)))),
      Ok("EnoughNodeRecordsLeftAlone",
         [](RunLayout& s) {
           s.bbs.config.nodeCount = 2;
           s.bbs.nodes = NodesBytes(3);
         },
         NodesBecome(NodesBytes(3))),
      // Positions past 32,767 bytes are formed wide: the first 300 records stay as they were.
      Ok("NodeCountBeyond255ExtendsWithoutWrapping",
         [](RunLayout& s) {
           s.bbs.config.nodeCount = 600;
           s.bbs.config.nodeNumber = 550;
           s.bbs.nodes = NodesBytes(300);
         },
         NodesBecome(Concat(NodesBytes(300), Zeros(301)))),
      Ok("NodesInDataPathBeforeConfigDir",
         [](RunLayout& s) {
           s.bbs.nodes = {};
           s.extraFiles["NODES.SL2"] = {};
         },
         [](RunExpected& e) {
           e.files["DATA/NODES.SL2"] = Zeros(2);
           e.files["NODES.SL2"] = {};
         }),
      Ok("NodesOnlyInConfigDir",
         [](RunLayout& s) {
           s.writeNodes = false;
           s.configAt = "BBS/";
           s.environment = {{"RARAR", "BBS"}};
           s.extraFiles["BBS/NODES.SL2"] = {};
         },
         NodesBecome(Zeros(2), "BBS/NODES.SL2")),
      Fails("NodesNowhere", {.exitCode = 0, .line = kNotOpened}, [](RunLayout& s) { s.writeNodes = false; }),
      Fails("NodeNumberBeyondTheNodeRecords", {.exitCode = 2, .line = "READ Error 100 on file DATA\\NODES.SL2"},
            [](RunLayout& s) {
              s.bbs.config.nodeCount = 2;
              s.bbs.config.nodeNumber = 5;
              s.bbs.nodes = NodesBytes(3);
            }),
      Fails("NegativeNodeNumber", {.exitCode = 2, .line = "READ Error 100 on file DATA\\NODES.SL2"},
            [](RunLayout& s) { s.bbs.config.nodeNumber = -1; }),
      Ok("DataPathWithoutBackslashIsAPrefix",
         [](RunLayout& s) {
           s.bbs.config.dataPath = "DATA";
           s.dataAt = "DATA";
         }),
      Ok("EmptyDataPathIsTheCurrentDirectory",
         [](RunLayout& s) {
           s.bbs.config.dataPath = "";
           s.dataAt = "";
         }),
      Fails("ReadOnlyConfig", {.exitCode = 0, .line = kNotOpened}, [](RunLayout& s) { s.readOnly = {"CONFIG.SL2"}; }),
      Fails("ReadOnlyUserFile", {.exitCode = 0, .line = kNotOpened}, [](RunLayout& s) { s.readOnly = {"DATA/USER.SL2"}; }),
      Fails("MissingUserFile", {.exitCode = 0, .line = kNotOpened}, [](RunLayout& s) { s.writeUsers = false; }),
      Fails("MissingArgument", {.exitCode = 0, .line = kUsage}, [](RunLayout& s) { s.arguments = {}; }),
      // The argument is tested only after the whole walk: the bad link is met first.
      Fails("MissingArgumentAfterTheWalk", {.exitCode = 2, .line = "READ Error 100 on file DATA\\USER.SL2"},
            [](RunLayout& s) {
              LinkPastTheEnd(s);
              s.arguments = {};
            }),
      Fails("LinkOnePastTheLastRecord", {.exitCode = 2, .line = "READ Error 100 on file DATA\\USER.SL2"},
            LinkPastTheEnd),
      // Sizes of 2 GB and more are unsigned, and sizes past 32 bits are taken as 4 GB less a byte.
      Ok("UserFileOf3GiB", [](RunLayout& s) { s.userFileLength = uint64_t(3) << 30; }),
      Ok("UserFileJustPast4GiB", [](RunLayout& s) { s.userFileLength = (uint64_t(1) << 32) + 100; }),
      // Two records past the last one that 32-bit positions reach, whose position wraps round onto the header.
      Fails("LinkWrappingRoundOntoTheHeader",
            {.exitCode = 2, .line = "Damaged tree: record 16777213 out of range on file DATA\\USER.SL2"},
            [](RunLayout& s) {
              LinkPastTheEnd(s);
              s.bbs.users.Record(3).right = 16777213;
              s.userFileLength = (uint64_t(1) << 32) + 100;
            }),
      Fails("CycleInTheTree", {.exitCode = 2, .line = "Damaged tree: record 1 reached twice on file DATA\\USER.SL2"},
            [](RunLayout& s) { s.bbs.users.Record(s.bbs.users.root).left = s.bbs.users.root; }),
  };
}
// clang-format on

LaidOut LayOut(const RunScenario& scenario, const TempDir& dir) {
  LaidOut laid;
  RunLayout& setup = laid.setup;
  setup.bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"};
  setup.bbs.users = SomeUsers();
  scenario.arrange(setup);
  scenario.expect(laid.expected);

  std::map<std::string, Bytes>& unchanged = laid.unchanged;
  unchanged = setup.extraFiles;
  if (setup.writeConfig) unchanged[setup.configAt + "CONFIG.SL2"] = ConfigBytes(setup.bbs.config);
  if (setup.writeUsers) unchanged[setup.dataAt + "USER.SL2"] = UserFileBytes(setup.bbs.users);
  std::map<std::string, Bytes> written = unchanged;
  if (setup.writeNodes) written[setup.dataAt + "NODES.SL2"] = setup.bbs.nodes;
  for (const auto& [path, bytes] : written) dir.Write(path, bytes);
  std::string users = setup.dataAt + "USER.SL2";
  if (setup.userFileLength != 0) {
    fs::resize_file(fs::path(dir.path()) / users, setup.userFileLength);
    unchanged.erase(users);  // too long to read back whole
  }
  for (const std::string& path : setup.readOnly) {
    fs::permissions(fs::path(dir.path()) / path,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  return laid;
}

}  // namespace kit
