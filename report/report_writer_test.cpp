#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/sim/sim.h"
#include "report/location_token.h"
#include "report/region_table.h"
#include "tests/kit/report_sample.h"

namespace {

const char kPath[] = "C:\\Bulletin\\Location.txt";
const char kWorkingLine[] = "QUORVEX v3.1 is now working on your \"User.SL2\" file";

bool hookRan;
void NoteHook() { hookRan = true; }

class ReportWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hookRan = false;
    machine.AddDirectory("C:\\BULLETIN");
    machine.SetCommandTail(std::string(" ") + kPath);
  }

  // The program as far as the report: start-up, counting, then the writer.
  sim::Outcome Run(void (*count)() = ResetRegionCounters) {
    return machine.Run([count] {
      PlatformStartup();
      ScreenStartup();
      AddExitHook(NoteHook);
      count();
      WriteReport();
    });
  }

  std::vector<std::string> Report() const {
    auto bytes = machine.FileBytes(kPath);
    EXPECT_TRUE(bytes.has_value());
    std::vector<std::string> lines;
    if (!bytes) return lines;
    std::string text(bytes->begin(), bytes->end());
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "text after the last CR LF";
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  sim::Machine& machine = sim::Reset();
};

// Columns a line fills on the caller's screen: colour codes take none.
size_t Width(const std::string& line) {
  return std::regex_replace(line, std::regex(R"(\\[A-Za-z]{2})"), "").size();
}

void CountAkTimes(int times) {
  ResetRegionCounters();
  TextClear(LocationToken);
  TextAppend(LocationToken, "AK");
  for (int i = 0; i < times; ++i) ClassifyToken();
}

TEST_F(ReportWriterTest, WritesTheBulletinAndTheScreenLines) {
  sim::Outcome outcome = Run(kit::CountSampleLocations);

  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(machine.FileBytes(kPath), kit::SampleReport());
  EXPECT_EQ(machine.Console(),
            (sim::Transcript{"CLEAR", kWorkingLine, "DELAY 1000", "CLEAR",
                             "QUORVEX v3.1 by Morvathelling is finished!!!",
                             std::string("The results are in ") + kPath, "",
                             "User and node files read with the SL2 Access Kit,",
                             "which shares them politely with every running node.", "CURSOR"}));
  EXPECT_EQ(std::string(kWorkingLine).size(), 51u);
  EXPECT_EQ(machine.Calls("create").size(), 1u);
  EXPECT_EQ(machine.Calls("open").size(), 1u);
  EXPECT_EQ(machine.OpenHandles(), 0);
}

TEST_F(ReportWriterTest, ZeroCountsFillTheFrameExactly) {
  Run();

  std::vector<std::string> lines = Report();
  ASSERT_EQ(lines.size(), 24u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Width(lines[i]), 54u) << "line " << i + 1;
  EXPECT_EQ(lines[4].substr(0, 15), "  \xBA\\cy AK=    0");
  EXPECT_EQ(lines[21].substr(lines[21].size() - 3), "\\no");
  EXPECT_EQ(lines[22], "");
  EXPECT_EQ(lines[23], "");
}

TEST_F(ReportWriterTest, AFiveDigitCountWidensOnlyItsLine) {
  Run([] { CountAkTimes(12345); });

  std::vector<std::string> lines = Report();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[4].substr(0, 16), "  \xBA\\cy AK=12345\\");
  EXPECT_EQ(lines[4].size(), 85u);
  EXPECT_EQ(Width(lines[4]), 55u);
  EXPECT_EQ(lines[4].back(), '\xBA');
  for (int i = 0; i < 20; ++i) {
    if (i != 4) {
      EXPECT_EQ(Width(lines[i]), 54u) << "line " << i + 1;
    }
  }
}

TEST_F(ReportWriterTest, AnExistingFileIsReplacedNotAppendedTo) {
  machine.AddFile(kPath, sim::Bytes(5000, 'x'));

  EXPECT_FALSE(Run(kit::CountSampleLocations).ended);
  EXPECT_EQ(machine.FileBytes(kPath), kit::SampleReport());
}

TEST_F(ReportWriterTest, WithoutAnArgumentShowsUsageAndTouchesNoFile) {
  machine.SetCommandTail("   ");

  sim::Outcome outcome = Run(kit::CountSampleLocations);

  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(hookRan);
  EXPECT_EQ(machine.Console(),
            (sim::Transcript{"CLEAR", "You must add a path and name for the output file.",
                             "Please try again."}));
  for (const char* call : {"create", "open", "write", "close"}) {
    EXPECT_TRUE(machine.Calls(call).empty()) << call;
  }
  EXPECT_EQ(machine.StandardOutput(), "");
}

TEST_F(ReportWriterTest, CtrlBreakDuringTheCountStopsAtTheWorkingLine) {
  sim::Outcome outcome = machine.Run([] {
    PlatformStartup();
    ScreenStartup();
    AddExitHook(NoteHook);
    kit::CountSampleLocations();
    sim::Current().PressBreak();
    WriteReport();
  });

  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 255);
  EXPECT_TRUE(hookRan);
  EXPECT_EQ(machine.Console(), (sim::Transcript{"CLEAR", kWorkingLine, "^C"}));
  EXPECT_TRUE(machine.Calls("create").empty());
  EXPECT_FALSE(machine.FileBytes(kPath).has_value());
}

struct Failure {
  const char* name;
  void (*stage)(sim::Machine&);
  int exitCode;
};

TEST_F(ReportWriterTest, AFailedFileStepIsAFatalRunTimeError) {
  const sim::Bytes kOld = {'o', 'l', 'd'};
  const Failure kFailures[] = {
      {"missing directory",
       [](sim::Machine& m) { m.SetCommandTail(" C:\\NOWHERE\\LOCATION.TXT"); }, 3},
      {"read-only file", [](sim::Machine& m) { m.AddFile(kPath, {'o', 'l', 'd'}, AttrReadOnly); }, 5},
      {"full disk", [](sim::Machine& m) { m.SetDiskFree('C', 100); }, 101},
      {"write-protected disk", [](sim::Machine& m) { m.SetWriteProtected('C', true); }, 150},
      {"drive not ready on reopen",
       [](sim::Machine& m) { m.Inject({"open", "", 1, false, 152, 0}); }, 152},
      {"general failure closing the new file before the reopen",
       [](sim::Machine& m) { m.Inject({"close", "", 1, false, 162, 0}); }, 162},
      {"general failure on the last close",
       [](sim::Machine& m) { m.Inject({"close", "", 2, false, 162, 0}); }, 162},
  };
  const sim::Bytes golden = kit::SampleReport();
  for (const Failure& failure : kFailures) {
    SCOPED_TRACE(failure.name);
    sim::Machine& m = sim::Reset();
    hookRan = false;
    m.AddDirectory("C:\\BULLETIN");
    m.SetCommandTail(std::string(" ") + kPath);
    failure.stage(m);

    sim::Outcome outcome = m.Run([] {
      PlatformStartup();
      ScreenStartup();
      AddExitHook(NoteHook);
      kit::CountSampleLocations();
      WriteReport();
    });

    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, failure.exitCode);
    EXPECT_TRUE(hookRan);
    char expected[32];
    snprintf(expected, sizeof expected, "Runtime error %03d at ", failure.exitCode);
    EXPECT_TRUE(std::regex_match(m.StandardOutput(),
                                 std::regex(std::string(expected) + "[0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << m.StandardOutput();
    // The working line and its pause come before any file is touched; nothing after.
    sim::Transcript console = m.Console();
    ASSERT_GE(console.size(), 3u);
    EXPECT_EQ(console[1], kWorkingLine);
    EXPECT_EQ(console[2], "DELAY 1000");
    EXPECT_EQ(console.size(), 3u);

    std::optional<sim::Bytes> left = m.FileBytes(kPath);
    if (failure.exitCode == 5) {
      EXPECT_EQ(left, kOld);
    } else if (left) {
      // Whatever was written before the failure stays, and only that.
      EXPECT_LE(left->size(), golden.size());
      EXPECT_TRUE(std::equal(left->begin(), left->end(), golden.begin()));
    }
  }
}

}  // namespace
