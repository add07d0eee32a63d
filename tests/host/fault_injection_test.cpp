// Whole runs of quorvex over a host that fails calls: for each call the
// program makes to the host and each failure, the Nth call fails, for
// N = 1, 2, ... until a run no longer reaches the Nth call; and a file is
// cut shorter just after the program's Nth mapping of one, so that its next
// read meets SIGBUS. Every family of faults must be met at least once. Every
// run must end as DEVELOPMENT.md's table of host failures says for that call and
// failure, and lose nothing: CONFIG.SL2 and USER.SL2 keep their bytes (but
// for a file the shim cut), NODES.SL2 and the report hold no more than the
// clean run's, and no write of the program reaches a user file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/io_shim.h"
#include "tests/kit/node_lock.h"
#include "tests/kit/run_program.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using namespace bbsimage;

// One row of the table of host failures in DEVELOPMENT.md.
struct Documented {
  std::set<std::string> calls;
  std::set<std::string> failures;  // errno names, "short" for fewer bytes moved, "SIGBUS"
  int answer;                      // the DOS error number; 0: nothing, the run is the clean run
};

std::set<std::string> Quoted(const std::string& cell) {
  std::set<std::string> names;
  std::regex quoted("`([A-Za-z_0-9]+)`");
  for (std::sregex_iterator at(cell.begin(), cell.end(), quoted), end; at != end; ++at) names.insert((*at)[1]);
  return names;
}

std::vector<Documented> TableOfHostFailures() {
  std::istringstream document(kit::ReadSourceFile("DEVELOPMENT.md"));
  std::vector<Documented> rows;
  std::string line;
  while (std::getline(document, line) && line != "| host call | failure | the program sees |") {}
  std::getline(document, line);  // |---|---|---|
  std::regex row(R"(\| (.*) \| (.*) \| (.*) \|)");
  std::smatch cells;
  while (std::getline(document, line) && std::regex_match(line, cells, row)) {
    Documented documented{.calls = Quoted(cells[1]), .failures = Quoted(cells[2]), .answer = 0};
    if (cells[2].str().find("fewer bytes") != std::string::npos) documented.failures.insert("short");
    std::string answer = cells[3];
    if (answer.rfind("nothing", 0) != 0) documented.answer = std::stoi(answer);
    rows.push_back(documented);
  }
  if (rows.empty()) throw std::runtime_error("DEVELOPMENT.md has no table of host failures");
  return rows;
}

struct FaultFamily {
  std::string call;  // as the io shim names it
  std::string what;  // an errno name, "short", or "SIGBUS": the file cut under the mapping
  bool unmapped;     // every mmap fails, so that reads are made with pread
  bool nodeAppends;  // a node appends the last user while the program reads, so that a mapping grows
};

void PrintTo(const FaultFamily& family, std::ostream* out) { *out << family.call << " " << family.what; }

std::vector<FaultFamily> Families() {
  std::vector<FaultFamily> families;
  auto add = [&](const std::string& call, std::vector<std::string> failures, bool unmapped, bool node) {
    for (const std::string& what : failures)
      families.push_back({.call = call, .what = what, .unmapped = unmapped, .nodeAppends = node});
  };
  const std::vector<std::string> kErrors = {"EIO", "ENOSPC", "EACCES", "EINTR", "ENOMEM"};
  for (const std::string call : {"open", "stat", "fstat", "opendir", "ftruncate", "fcntl", "close"}) {
    add(call, kErrors, false, false);
  }
  std::vector<std::string> transfers = kErrors;
  transfers.push_back("short");
  add("pread", transfers, true, false);
  add("pwrite", transfers, false, false);
  add("write", transfers, false, false);
  add("mmap", {"ENODEV", "ENOMEM", "EACCES", "EINTR"}, false, false);
  add("mremap", {"ENOMEM", "EINTR"}, false, true);
  add("mmap", {"SIGBUS"}, false, false);
  return families;
}

// What the table says the family's failure gives; fails the test where it says nothing.
int DocumentedAnswer(const FaultFamily& family) {
  for (const Documented& row : TableOfHostFailures()) {
    if (row.calls.count(family.call) != 0 && row.failures.count(family.what) != 0) return row.answer;
  }
  ADD_FAILURE() << "the table of host failures has no row for " << family.call << " " << family.what;
  return -1;
}

bool StartsWith(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& start) {
  return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

bool IsPrefix(const std::vector<std::string>& lines, const std::vector<std::string>& of) {
  return lines.size() <= of.size() && std::equal(lines.begin(), lines.end(), of.begin());
}

// The calls by which a BBS file is found and opened.
bool OpensFiles(const std::string& call) {
  return call == "open" || call == "stat" || call == "fstat" || call == "opendir";
}

class FaultInjection : public testing::TestWithParam<FaultFamily> {
 protected:
  kit::TempDir dir;
  Bbs bbs;
  Bytes users;  // USER.SL2 as the run finds it
  Bytes tail;   // what the node appends, when one does

  void SetUp() override {
    // Wait method 3 retries at once; the shim makes the one-second pause instant.
    bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\", .waitMethod = 3};
    bbs.nodes = NodesBytes(1);  // one record short: the run writes one
    bbs.users = MakeUserFile({"Springfield, IL", "Denver,CO", "Toronto, ON", "", "Monterrey, Mexico"}, Shape::Random);
    users = UserFileBytes(bbs.users);
    if (GetParam().nodeAppends) {
      tail.assign(users.end() - kUserRecordSize, users.end());
      users.resize(users.size() - kUserRecordSize);
    }
  }

  struct Result {
    kit::ProgramRun run;
    kit::ShimReport shim;
    bool hasReport;
    std::vector<uint8_t> report;
    std::vector<uint8_t> nodes;
  };

  // The run with the nth call failing, or the clean run for n = 0.
  Result Run(long nth = 0) {
    const FaultFamily& family = GetParam();
    std::remove((dir.path() + "/REPORT.TXT").c_str());
    WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
    std::string userFile = dir.Write("DATA/USER.SL2", users);
    kit::IoShim shim;
    shim.Sleepless();
    if (family.unmapped) shim.Fault("mmap", 1, "ENODEV", true);
    if (family.nodeAppends) shim.Node(userFile, tail, Bytes(users.begin() + 12, users.begin() + 16), 12);
    if (nth != 0 && family.what == "SIGBUS") shim.CutAfter("mapping", nth);
    if (nth != 0 && family.what != "SIGBUS") shim.Fault(family.call, nth, family.what);
    Result result;
    result.run = kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"},
                                 {.directory = dir.path(), .environment = shim.environment(), .timeoutSeconds = 60});
    result.shim = shim.Report();
    result.hasReport = dir.Exists("REPORT.TXT");
    if (result.hasReport) result.report = dir.Read("REPORT.TXT");
    result.nodes = dir.Read("DATA/NODES.SL2");
    EXPECT_EQ(result.shim.WritesTo(userFile), 0) << "a write reached USER.SL2";
    EXPECT_EQ(result.shim.WritesTo(dir.path() + "/CONFIG.SL2"), 0) << "a write reached CONFIG.SL2";
    return result;
  }
};

TEST_P(FaultInjection, EveryRunEndsAsDocumentedAndLosesNothing) {
  const FaultFamily& family = GetParam();
  const int code = DocumentedAnswer(family);
  ASSERT_GE(code, 0);
  Result clean = Run();
  ASSERT_EQ(clean.run.exitCode, 0) << clean.run.err;
  ASSERT_TRUE(clean.hasReport);
  const std::vector<std::string> cleanLines = kit::Lines(clean.run.err);
  const std::regex fileError("(READ|WRITE) Error " + std::to_string(code) + " on file DATA\\\\(USER|NODES)\\.SL2");
  const bool cuts = family.what == "SIGBUS";

  long met = 0;
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE(family.call + " " + std::to_string(n) + " fails with " + family.what);
    Result r = Run(n);
    bool reached = cuts ? r.shim.cut : r.shim.met;
    if (cuts ? r.shim.busErrors > 0 : r.shim.met) ++met;
    // A file the shim cut is empty; every other keeps its bytes or holds a prefix of the clean run's.
    Bytes config = dir.Read("CONFIG.SL2");
    Bytes userBytes = dir.Read("DATA/USER.SL2");
    EXPECT_TRUE(config == ConfigBytes(bbs.config) || (cuts && config.empty()));
    EXPECT_TRUE(userBytes == users || userBytes == UserFileBytes(bbs.users) || (cuts && userBytes.empty()));
    EXPECT_TRUE((StartsWith(r.nodes, bbs.nodes) && StartsWith(clean.nodes, r.nodes)) || (cuts && r.nodes.empty()));
    if (r.hasReport) {
      EXPECT_TRUE(StartsWith(clean.report, r.report)) << "the report holds other bytes";
    }
    std::vector<std::string> lines = kit::Lines(r.run.err);

    bool asClean = r.run.exitCode == 0 && r.run.out.empty() && r.run.err == clean.run.err && r.hasReport &&
                   r.report == clean.report && r.nodes == clean.nodes;
    if (!reached || code == 0) {
      EXPECT_TRUE(asClean) << "exit " << r.run.exitCode << "\n" << r.run.err << r.run.out;
      if (!reached) break;
      continue;
    }
    if (asClean) continue;
    switch (r.run.exitCode) {
      case 0:  // one of the BBS files would not open
        EXPECT_TRUE(OpensFiles(family.call));
        EXPECT_EQ(r.run.err, "Could not open CONFIG File\n");
        EXPECT_EQ(r.run.out, "");
        EXPECT_FALSE(r.hasReport);
        break;
      case 2:  // a shared file's read or write failed for good
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(std::regex_match(lines.back(), fileError)) << lines.back();
        EXPECT_TRUE(IsPrefix({lines.begin(), lines.end() - 1}, cleanLines)) << r.run.err;
        EXPECT_EQ(r.run.out, "");
        break;
      default:  // a fatal I/O error: its line on standard output and nothing else there
        EXPECT_EQ(r.run.exitCode, code) << r.run.err << r.run.out;
        EXPECT_TRUE(kit::IsRuntimeErrorLine(r.run.out, code)) << r.run.out;
        EXPECT_TRUE(IsPrefix(lines, cleanLines)) << r.run.err;
    }
  }
  RecordProperty("met", int(met));
  EXPECT_GT(met, 0) << "no run met the fault";
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultInjection, testing::ValuesIn(Families()),
                         [](const auto& info) { return info.param.call + "_" + info.param.what; });

// A node holds a lock on the node record the run must write. Whichever of
// the program's fcntl calls fails, the write never goes through the lock.
class LockQueryFault : public testing::Test {};

TEST_F(LockQueryFault, AFailedLockQueryNeverLetsAWriteThroughANodesLock) {
  kit::TempDir dir;
  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\", .waitMethod = 3};
  bbs.nodes = NodesBytes(1);
  WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
  kit::NodeLock node(dir.path() + "/DATA/NODES.SL2", kNodeRecordSize, kNodeRecordSize);
  long met = 0;
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE("fcntl " + std::to_string(n) + " fails");
    std::remove((dir.path() + "/REPORT.TXT").c_str());
    kit::IoShim shim;
    shim.Sleepless();
    shim.Fault("fcntl", n, "EIO");
    kit::ProgramRun run =
        kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"},
                        {.directory = dir.path(), .environment = shim.environment(), .timeoutSeconds = 60});
    EXPECT_EQ(dir.Read("DATA/NODES.SL2"), bbs.nodes);
    // The write waits on the lock to the end; a failed query before the
    // configuration's plain read ends the run there with run-time error 005.
    if (run.exitCode != 5) {
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(run.err, "WRITE Error 5 on file DATA\\NODES.SL2\n");
    }
    if (!shim.Report().met) break;
    ++met;
  }
  EXPECT_GT(met, 0) << "no run met the fault";
}

// On a multinode BBS the header's lock of USER.SL2 cannot be given back: as
// on DOS, the UNLOCK Error line follows the 46 tries, the run goes on, and the
// lock goes with the file's close.
TEST(UnlockFault, IsReportedAndTheRunGoesOn) {
  kit::TempDir dir;
  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 2, .dataPath = "DATA\\", .waitMethod = 3};
  bbs.users = MakeUserFile({"Springfield, IL", "Denver,CO"}, Shape::Balanced);
  WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
  kit::IoShim shim;
  shim.Sleepless();
  shim.Fault("unlock", 1, "EIO", true);
  kit::ProgramRun run =
      kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, {.directory = dir.path(), .environment = shim.environment()});
  EXPECT_TRUE(shim.Report().met);
  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  std::vector<std::string> lines = kit::Lines(run.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "UNLOCK Error 162 on file DATA\\USER.SL2");
  EXPECT_TRUE(dir.Exists("REPORT.TXT"));
}

}  // namespace
