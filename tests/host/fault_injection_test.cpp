// Whole runs of quorvex over a host that fails one call: for each call the
// program makes to the host (open, pread, pwrite, write, fcntl, close) and
// each failure, the Nth call fails, for N = 1, 2, ... until a run no longer
// reaches the Nth call. Every run must end in one of the documented ways,
// with the documented number, and lose nothing: CONFIG.SL2 and USER.SL2 keep
// their bytes, NODES.SL2 and the report hold no more than the clean run's.
// EINTR and short transfers are never seen: the run is the clean run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/kit/io_shim.h"
#include "tests/kit/node_lock.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using namespace bbsimage;

struct FaultCase {
  std::string call;
  std::string what;  // an errno name, or "short"
  int code;          // the DOS number the failure is documented to give; 0: never seen
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.call << " " << c.what; }

std::vector<FaultCase> Cases() {
  std::vector<FaultCase> cases;
  for (const std::string call : {"open", "pread", "pwrite", "write", "fcntl", "close"}) {
    bool writes = call == "pwrite" || call == "write";
    // A failed query of other holders' locks counts as a holder's lock: access denied.
    auto code = [&](int documented) { return call == "fcntl" ? 5 : documented; };
    cases.push_back({.call = call, .what = "EIO", .code = code(162)});
    // A full disk is a short write (101); anywhere else the host has no DOS word for it.
    cases.push_back({.call = call, .what = "ENOSPC", .code = code(writes ? 101 : 162)});
    cases.push_back({.call = call, .what = "EACCES", .code = 5});
    cases.push_back({.call = call, .what = "EINTR", .code = 0});
    cases.push_back({.call = call, .what = "ENOMEM", .code = code(162)});
    if (call == "pread" || writes) cases.push_back({.call = call, .what = "short", .code = 0});
  }
  return cases;
}

bool StartsWith(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& start) {
  return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

bool IsPrefix(const std::vector<std::string>& lines, const std::vector<std::string>& of) {
  return lines.size() <= of.size() && std::equal(lines.begin(), lines.end(), of.begin());
}

class FaultInjection : public testing::TestWithParam<FaultCase> {
 protected:
  kit::TempDir dir;
  Bbs bbs;

  void SetUp() override {
    // Wait method 3 retries at once; the shim makes the one-second pause instant.
    bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\", .waitMethod = 3};
    bbs.nodes = NodesBytes(1);  // one record short: the run writes one
    bbs.users = MakeUserFile({"Springfield, IL", "Denver,CO", "Toronto, ON", "", "Monterrey, Mexico"}, Shape::Random);
  }

  struct Result {
    kit::ProgramRun run;
    kit::ShimReport shim;
    bool hasReport;
    std::vector<uint8_t> report;
    std::vector<uint8_t> nodes;
  };

  Result Run(const std::string& call = "", long nth = 0, const std::string& what = "") {
    std::remove((dir.path() + "/REPORT.TXT").c_str());
    WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
    kit::IoShim shim;
    shim.Sleepless();
    if (!call.empty()) shim.Fault(call, nth, what);
    Result result;
    result.run = kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"},
                                 {.directory = dir.path(), .environment = shim.environment(), .timeoutSeconds = 60});
    result.shim = shim.Report();
    result.hasReport = dir.Exists("REPORT.TXT");
    if (result.hasReport) result.report = dir.Read("REPORT.TXT");
    result.nodes = dir.Read("DATA/NODES.SL2");
    return result;
  }
};

TEST_P(FaultInjection, EveryRunEndsAsDocumentedAndLosesNothing) {
  const FaultCase& c = GetParam();
  Result clean = Run();
  ASSERT_EQ(clean.run.exitCode, 0) << clean.run.err;
  ASSERT_TRUE(clean.hasReport);
  const std::vector<std::string> cleanLines = kit::Lines(clean.run.err);
  const std::regex fileError("(READ|WRITE) Error " + std::to_string(c.code) + " on file DATA\\\\(USER|NODES)\\.SL2");

  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE(c.call + " " + std::to_string(n) + " fails with " + c.what);
    Result r = Run(c.call, n, c.what);
    EXPECT_EQ(dir.Read("CONFIG.SL2"), ConfigBytes(bbs.config));
    EXPECT_EQ(dir.Read("DATA/USER.SL2"), UserFileBytes(bbs.users));
    EXPECT_TRUE(StartsWith(r.nodes, bbs.nodes) && StartsWith(clean.nodes, r.nodes));
    if (r.hasReport) {
      EXPECT_TRUE(StartsWith(clean.report, r.report)) << "the report holds other bytes";
    }
    std::vector<std::string> lines = kit::Lines(r.run.err);

    bool asClean = r.run.exitCode == 0 && r.run.out.empty() && r.run.err == clean.run.err && r.hasReport &&
                   r.report == clean.report && r.nodes == clean.nodes;
    if (!r.shim.met || c.code == 0) {
      EXPECT_TRUE(asClean) << "exit " << r.run.exitCode << "\n" << r.run.err << r.run.out;
      if (!r.shim.met) return;
      continue;
    }
    if (asClean) continue;
    switch (r.run.exitCode) {
      case 0:  // one of the BBS files would not open
        EXPECT_EQ(c.call, "open");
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
        EXPECT_EQ(r.run.exitCode, c.code) << r.run.err << r.run.out;
        EXPECT_TRUE(kit::IsRuntimeErrorLine(r.run.out, c.code)) << r.run.out;
        EXPECT_TRUE(IsPrefix(lines, cleanLines)) << r.run.err;
    }
  }
  FAIL() << "the run never got past its fault";
}

// A node holds a lock on the node record the run must write. Whichever of
// the program's fcntl calls fails, the write never goes through the lock.
TEST_F(FaultInjection, AFailedLockQueryNeverLetsAWriteThroughANodesLock) {
  WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
  kit::NodeLock node(dir.path() + "/DATA/NODES.SL2", kNodeRecordSize, kNodeRecordSize);
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE("fcntl " + std::to_string(n) + " fails");
    Result r = Run("fcntl", n, "EIO");
    EXPECT_EQ(r.nodes, bbs.nodes);
    // The write waits on the lock to the end; a failed query before the
    // configuration's plain read ends the run there with run-time error 005.
    if (r.run.exitCode != 5) {
      EXPECT_EQ(r.run.exitCode, 2);
      EXPECT_EQ(r.run.err, "WRITE Error 5 on file DATA\\NODES.SL2\n");
    }
    if (!r.shim.met) return;
  }
  FAIL() << "the run never got past its fault";
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultInjection, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.call + "_" + info.param.what; });

}  // namespace
