// Whole runs on a terminal of their own, in the terminal's ordinary mode
// (echo, Ctrl-C as an interrupt): a Ctrl-C typed while the program waits for
// a node's lock shows only the program's own lines, the next one and then
// "^C" on a line of its own, and the terminal's settings are back as they
// were however the run ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/node_lock.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

extern char** environ;

namespace {

using namespace bbsimage;

const std::string kClear = "\x1b[H\x1b[2J";
const std::string kWorking = "QUORVEX v3.1 is now working on your \"User.SL2\" file\r\n";

struct EndCase {
  const char* name;
  bool nodeHoldsTheHeader = false;  // the run starts with a wait for the user file's header lock
  bool stoppedFirst = false;        // stopped and continued in the wait, as by Ctrl-Z and fg
  std::string keys{};               // typed during the wait
  int signal = 0;                   // or sent then
  const char* report = "REPORT.TXT";
  int exitCode;
  std::string shownFirst;  // what the terminal shows from the start; the whole of it unless shownIsStart
  bool shownIsStart = false;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

const EndCase kCases[] = {
    {.name = "CtrlCDuringALockWait",
     .nodeHoldsTheHeader = true,
     .keys = "\x03",
     .exitCode = 255,
     .shownFirst = kClear + kWorking + "^C\r\n"},
    {.name = "CtrlCAfterAStopAndContinue",
     .nodeHoldsTheHeader = true,
     .stoppedFirst = true,
     .keys = "\x03",
     .exitCode = 255,
     .shownFirst = kClear + kWorking + "^C\r\n"},
    {.name = "TerminatedDuringALockWait",
     .nodeHoldsTheHeader = true,
     .signal = SIGTERM,
     .exitCode = -SIGTERM,
     .shownFirst = ""},
    {.name = "HungUpDuringALockWait",
     .nodeHoldsTheHeader = true,
     .signal = SIGHUP,
     .exitCode = -SIGHUP,
     .shownFirst = ""},
    {.name = "NormalEnd", .exitCode = 0, .shownFirst = kClear + kWorking + kClear, .shownIsStart = true},
    {.name = "RuntimeError", .report = "NOWHERE\\REPORT.TXT", .exitCode = 3, .shownFirst = kClear + kWorking},
};

bool SameSettings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Polls until done says so; false after 10 seconds.
bool Await(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Waits until the terminal's echo is as wanted.
bool AwaitEcho(int terminal, bool on, struct termios& settings) {
  return Await([&] { return tcgetattr(terminal, &settings) == 0 && ((settings.c_lflag & ECHO) != 0) == on; });
}

// Waits until the process is in the state ('T' stopped, ...).
bool AwaitState(pid_t pid, char state) {
  return Await([&] {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == state;
  });
}

class TerminalEnd : public testing::TestWithParam<EndCase> {};

TEST_P(TerminalEnd, ShowsOnlyTheProgramsLinesAndPutsTheTerminalBack) {
  const EndCase& c = GetParam();
  kit::TempDir dir;
  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = c.nodeHoldsTheHeader ? int16_t(2) : int16_t(1), .dataPath = "DATA\\"};
  bbs.nodes = NodesBytes(3);
  bbs.users = MakeUserFile({"Springfield, IL", "Denver,CO"}, Shape::Balanced);
  WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
  std::unique_ptr<kit::NodeLock> node;
  // The node holds the header until it lets go, well within the program's 25 seconds of attempts.
  if (c.nodeHoldsTheHeader) node = std::make_unique<kit::NodeLock>(dir.path() + "/DATA/USER.SL2", 0, 12);

  std::string program = QUORVEX_BINARY;
  std::string argument = c.report;
  kit::Child child(
      [&] {
        // The terminal as a shell leaves it for a command: echo on, Ctrl-C an interrupt.
        int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
        struct termios ordinary;
        if (tty < 0 || tcgetattr(tty, &ordinary) != 0) return 126;
        ordinary.c_lflag |= ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL;
        if (tcsetattr(tty, TCSANOW, &ordinary) != 0) return 126;
        char go;
        while (read(STDIN_FILENO, &go, 1) > 0) {}
        char* argv[] = {program.data(), argument.data(), nullptr};
        execve(program.c_str(), argv, environ);
        return 127;
      },
      {.directory = dir.path(), .terminal = true, .timeoutSeconds = 60});
  // Our own hold on the terminal, to ask for its settings once the run is over.
  int terminal = dup(child.terminal());
  struct termios before;
  ASSERT_TRUE(AwaitEcho(terminal, true, before));
  child.CloseInput();
  if (c.nodeHoldsTheHeader) {
    // Asleep in a system call, it is between its attempts at the lock.
    ASSERT_TRUE(Await([&] { return kit::SleepsInSystemCall(child.pid()); })) << "it never waited for the node";
    if (c.stoppedFirst) {
      // Stopped, a job-control shell puts its own settings back; continued, the program takes the terminal again.
      kill(child.pid(), SIGSTOP);
      ASSERT_TRUE(AwaitState(child.pid(), 'T'));
      ASSERT_EQ(tcsetattr(terminal, TCSANOW, &before), 0);
      kill(child.pid(), SIGCONT);
      struct termios quiet;
      ASSERT_TRUE(AwaitEcho(terminal, false, quiet)) << "the terminal echoes again";
    }
    if (!c.keys.empty()) {
      ASSERT_EQ(write(terminal, c.keys.data(), c.keys.size()), ssize_t(c.keys.size()));
    }
    if (c.signal != 0) kill(child.pid(), c.signal);
    node->LetGo();
  }
  kit::ProgramRun run = child.Wait();

  EXPECT_EQ(run.exitCode, c.exitCode) << run.err << run.out;
  if (c.shownIsStart) {
    EXPECT_EQ(run.terminal.substr(0, c.shownFirst.size()), c.shownFirst);
  } else {
    EXPECT_EQ(run.terminal, c.shownFirst);
  }
  struct termios after;
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_TRUE(SameSettings(after, before)) << "lflag " << std::hex << after.c_lflag << " was " << before.c_lflag;
  close(terminal);
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalEnd, testing::ValuesIn(kCases), kit::CaseName());

}  // namespace
