#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/services/find.h"
#include "platform/program.h"
#include "platform/console.h"
#include "report/region_table.h"
#include "tests/kit/case_name.h"
#include "tests/kit/report_sample.h"
#include "tests/kit/sim_fixture.h"

namespace {

using sim::Call;

const char kPath[] = "C:\\Bulletin\\Location.txt";
const char kWorkingLine[] = "QUORVEX v3.1 is now working on your \"User.SL2\" file";

bool hookRan;
void NoteHook() { hookRan = true; }

class ReportWriterTest : public kit::SimTest {
 protected:
  void SetUp() override {
    kit::SimTest::SetUp();
    Prepare();
  }

  void Prepare() {
    hookRan = false;
    machine().AddDirectory("C:\\BULLETIN");
    machine().SetCommandTail(std::string(" ") + kPath);
  }

  // The end of a run as the driver makes it: the screen kit is up, the
  // counting done, then the report file's name is looked at and the writer runs.
  sim::Outcome RunWriter(void (*count)() = kit::CountSampleLocations) {
    return machine().Run([count] {
      ConsoleStartup();
      AddExitHook(NoteHook);
      count();
      Text path;
      FirstArgument(path);
      if (path.length == 0) ShowUsage();
      WriteReport(path);
    });
  }

  std::vector<std::string> ReportLines() {
    std::optional<sim::Bytes> bytes = machine().FileBytes(kPath);
    EXPECT_TRUE(bytes.has_value());
    std::vector<std::string> lines;
    if (!bytes) return lines;
    std::string text(bytes->begin(), bytes->end());
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "bytes after the last CR LF";
    return lines;
  }

  void ExpectRuntimeError(int code) {
    char prefix[32];
    snprintf(prefix, sizeof prefix, "Runtime error %03d at ", code);
    EXPECT_TRUE(std::regex_match(machine().StandardOutput(),
                                 std::regex(std::string(prefix) + "[0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << machine().StandardOutput();
  }

  // Whatever a failure leaves of the report is its beginning, never other bytes.
  void ExpectNoMoreThanABeginning() {
    std::optional<sim::Bytes> left = machine().FileBytes(kPath);
    if (!left) return;
    sim::Bytes golden = kit::SampleReport();
    ASSERT_LE(left->size(), golden.size());
    EXPECT_TRUE(std::equal(left->begin(), left->end(), golden.begin()));
  }
};

// Columns a line fills on a caller's screen: colour codes take none.
size_t Width(const std::string& line) { return std::regex_replace(line, std::regex(R"(\\[A-Za-z]{2})"), "").size(); }

void CountNothing() { ResetRegionCounters(); }

void CountAk12345Times() {
  ResetRegionCounters();
  const TextView token{reinterpret_cast<const uint8_t*>("AK"), 2};
  for (int i = 0; i < 12345; ++i) ClassifyToken(token);
}

TEST_F(ReportWriterTest, WritesTheBulletinAndTheScreenLines) {
  sim::Outcome outcome = RunWriter();

  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(machine().FileBytes(kPath), kit::SampleReport());
  // The argument appears exactly as typed, not as DOS spells the path.
  EXPECT_EQ(machine().Console(), (sim::Transcript{"CLEAR", kWorkingLine, "DELAY 1000", "CLEAR",
                                                  "QUORVEX v3.1 by Morvathelling is finished!!!",
                                                  "The results are in C:\\Bulletin\\Location.txt", "",
                                                  "User and node files read with the SL2 Access Kit,",
                                                  "which shares them politely with every running node.", "CURSOR"}));
  std::vector<std::string> fileCalls;
  for (const sim::Event& event : machine().Log()) {
    if (event.call == Call::Create || event.call == Call::Open || event.call == Call::Close) {
      fileCalls.push_back(ToString(event.call) + (event.call == Call::Open ? " " + std::to_string(event.mode) : ""));
    }
  }
  // Created, then reopened in compatibility mode for appending.
  EXPECT_EQ(fileCalls, (std::vector<std::string>{"create", "close", "open 2", "close"}));
  EXPECT_EQ(machine().OpenHandles(), 0);
}

TEST_F(ReportWriterTest, ZeroCountsFillTheFrameExactly) {
  RunWriter(CountNothing);

  std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), kReportLines);
  for (int i = 0; i < kFramedLines; ++i) EXPECT_EQ(Width(lines[i]), kFrameWidth) << "line " << i + 1;
  EXPECT_EQ(lines[4].substr(0, 15), "  \xBA\\cy AK=    0");
  int zeroFields = 0;
  for (const std::string& line : lines) {
    for (size_t at = line.find("=    0"); at != std::string::npos; at = line.find("=    0", at + 1)) {
      ++zeroFields;
    }
  }
  EXPECT_EQ(zeroFields, kRegionCount + 2);  // every region, UNKNOWN and UNLISTED
  EXPECT_EQ(lines[21].substr(lines[21].size() - 3), "\\no");
  EXPECT_EQ(lines[22], "");
  EXPECT_EQ(lines[23], "");
}

TEST_F(ReportWriterTest, AFiveDigitCountWidensOnlyItsLine) {
  RunWriter(CountAk12345Times);

  std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), kReportLines);
  EXPECT_EQ(lines[4].substr(0, 17), "  \xBA\\cy AK= 12345\\");
  EXPECT_EQ(lines[4].size(), 85u);
  EXPECT_EQ(Width(lines[4]), kFrameWidth + 1u);
  EXPECT_EQ(lines[4].back(), '\xBA');
  for (int i = 0; i < kFramedLines; ++i) {
    if (i != 4) {
      EXPECT_EQ(Width(lines[i]), kFrameWidth) << "line " << i + 1;
    }
  }
}

// The golden bulletin, made again by quorvex_sample_report after a change,
// still shows the counts checked by hand, each once and under its own name.
TEST(GoldenBulletin, ShowsTheSampleCounts) {
  sim::Bytes golden = kit::SampleReport();
  std::string text = std::regex_replace(std::string(golden.begin(), golden.end()), std::regex(R"(\\[A-Za-z]{2})"), "");
  std::set<std::string> shown;
  std::regex field("([A-Z]+)= *(-?[0-9]+)");
  for (auto match = std::sregex_iterator(text.begin(), text.end(), field); match != std::sregex_iterator(); ++match) {
    std::string name = (*match)[1];
    EXPECT_TRUE(name == "UNKNOWN" || name == "UNLISTED" || (name.size() == 2 && FindRegion(name.c_str()) >= 0)) << name;
    EXPECT_TRUE(shown.insert(name).second) << name << " shown twice";
    auto counted = kit::SampleCounts().find(name);
    EXPECT_EQ(std::stoi((*match)[2]), counted == kit::SampleCounts().end() ? 0 : counted->second) << name;
  }
  EXPECT_EQ(shown.size(), size_t(kRegionCount + 2));
  for (const auto& [name, count] : kit::SampleCounts()) EXPECT_EQ(shown.count(name), 1u) << name;
}

TEST_F(ReportWriterTest, AnExistingFileIsEmptiedAndWrittenAnew) {
  machine().AddFile(kPath, sim::Bytes(5000, 'x'));

  EXPECT_FALSE(RunWriter().ended);
  EXPECT_EQ(machine().FileBytes(kPath), kit::SampleReport());
}

TEST_F(ReportWriterTest, WithoutAnArgumentShowsUsageAndTouchesNoFile) {
  machine().SetCommandTail("   ");

  sim::Outcome outcome = RunWriter();

  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(hookRan);
  EXPECT_EQ(machine().Console(),
            (sim::Transcript{"CLEAR", "You must add a path and name for the output file.", "Please try again."}));
  for (Call call : {Call::Create, Call::Open, Call::Write, Call::Close, Call::FindFirst}) {
    EXPECT_TRUE(machine().Calls(call).empty()) << call;
  }
  EXPECT_EQ(machine().StandardOutput(), "");
}

TEST_F(ReportWriterTest, CtrlBreakDuringTheCountStopsAtTheWorkingLine) {
  machine().PressBreak();

  sim::Outcome outcome = RunWriter();

  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 255);
  EXPECT_TRUE(hookRan);
  EXPECT_EQ(machine().Console(), (sim::Transcript{"CLEAR", kWorkingLine, "^C"}));
  EXPECT_TRUE(machine().Calls(Call::Create).empty());
  EXPECT_FALSE(machine().FileBytes(kPath).has_value());
}

struct Failure {
  const char* name;
  std::function<void(sim::Machine&)> stage;
  int exitCode;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class ReportWriterFailureTest : public ReportWriterTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ReportWriterFailureTest, EndsWithTheRuntimeErrorAfterTheWorkingLine) {
  GetParam().stage(machine());

  sim::Outcome outcome = RunWriter();

  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
  EXPECT_TRUE(hookRan);
  ExpectRuntimeError(GetParam().exitCode);
  // The working line and its pause come first; no finishing lines follow.
  EXPECT_EQ(machine().Console(), (sim::Transcript{"CLEAR", kWorkingLine, "DELAY 1000"}));
  if (GetParam().exitCode == DosAccessDenied) {
    EXPECT_EQ(machine().FileBytes(kPath), (sim::Bytes{'o', 'l', 'd'}));
  } else {
    ExpectNoMoreThanABeginning();
  }
}

INSTANTIATE_TEST_SUITE_P(
    FileSteps, ReportWriterFailureTest,
    ::testing::Values(
        Failure{.name = "MissingDirectory",
                .stage = [](sim::Machine& m) { m.SetCommandTail(" C:\\NOWHERE\\LOCATION.TXT"); },
                .exitCode = 3},
        Failure{.name = "ReadOnlyFile",
                .stage =
                    [](sim::Machine& m) {
                      m.AddFile(kPath, {'o', 'l', 'd'}, AttrReadOnly);
                    },
                .exitCode = 5},
        Failure{.name = "FullDisk", .stage = [](sim::Machine& m) { m.SetDiskFree('C', 100); }, .exitCode = 101},
        Failure{.name = "WriteProtectedDisk",
                .stage = [](sim::Machine& m) { m.SetWriteProtected('C', true); },
                .exitCode = 150},
        Failure{.name = "DriveNotReadyOnReopen",
                .stage = [](sim::Machine& m) { m.Inject({.call = Call::Open, .code = 152}); },
                .exitCode = 152},
        // The handle of the newly created file is closed before the reopen.
        Failure{.name = "CloseBeforeReopenFails",
                .stage = [](sim::Machine& m) { m.Inject({.call = Call::Close, .nth = 1, .code = 162}); },
                .exitCode = 162},
        Failure{.name = "LastCloseFails",
                .stage = [](sim::Machine& m) { m.Inject({.call = Call::Close, .nth = 2, .code = 162}); },
                .exitCode = 162}),
    kit::CaseName());

TEST_F(ReportWriterTest, EveryFailedCallEndsTheRunWithItsErrorNumber) {
  for (int n = 1; n < 500; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    sim::Reset();
    PlatformStartup();
    Prepare();
    machine().FailNthCall(n, DosGeneralFailure);

    sim::Outcome outcome = RunWriter();

    if (machine().FailableCallsSoFar() < n) {
      EXPECT_FALSE(outcome.ended);
      EXPECT_EQ(machine().FileBytes(kPath), kit::SampleReport());
      return;
    }
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, DosGeneralFailure);
    EXPECT_TRUE(hookRan);
    ExpectRuntimeError(DosGeneralFailure);
    ExpectNoMoreThanABeginning();
  }
  FAIL() << "the run never got past its faults";
}

}  // namespace
