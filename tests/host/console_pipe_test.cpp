// Whole runs whose console (standard error, with no terminal) or standard
// output is a pipe that the test reads at its own pace: a pipe that is full
// when the run starts is waited for until it takes the line, whatever signals
// arrive meanwhile, and the one-second pause after the working line lasts one
// second however many signals interrupt it. The signal is Ctrl-C's, which the
// program handles (it ends the run at the next console line), so that each one
// interrupts the call it waits in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

extern char** environ;

namespace {

using namespace bbsimage;

long long Nanoseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

double Seconds() { return double(Nanoseconds()) / 1e9; }

// Polls until done says so; false after 10 seconds.
template <typename Done>
bool Await(Done done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Whether the child has ended; it is left for Wait.
bool Ended(pid_t pid) {
  siginfo_t info = {};
  return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// A pipe whose write end the program gets as one of its standard descriptors.
class Pipe {
 public:
  Pipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    CloseWriteEnd();
    close(ends_[0]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // Fills it to the brim; its write end stays non-blocking, or blocks again.
  size_t Fill(bool nonBlocking) {
    fcntl(ends_[1], F_SETPIPE_SZ, 4096);
    int flags = fcntl(ends_[1], F_GETFL);
    fcntl(ends_[1], F_SETFL, flags | O_NONBLOCK);
    static const char kFiller[512] = {};
    size_t filled = 0;
    for (ssize_t put; (put = write(ends_[1], kFiller, sizeof kFiller)) > 0;) filled += size_t(put);
    for (ssize_t put; (put = write(ends_[1], kFiller, 1)) > 0;) filled += size_t(put);
    if (!nonBlocking) fcntl(ends_[1], F_SETFL, flags);
    return filled;
  }

  // quorvex with the write end as descriptor fd; this process keeps only the read end.
  std::unique_ptr<kit::Child> Run(int fd, const std::string& argument, const std::string& directory) {
    std::string program = QUORVEX_BINARY;
    std::string word = argument;
    auto child = std::make_unique<kit::Child>(
        [&] {
          if (dup2(ends_[1], fd) < 0) return 126;
          char* argv[] = {program.data(), word.data(), nullptr};
          execve(program.c_str(), argv, environ);
          return 127;
        },
        kit::Start{.directory = directory, .timeoutSeconds = 60});
    CloseWriteEnd();
    return child;
  }

  // What comes next, waiting at most a minute; empty at the end.
  std::string ReadSome() {
    struct pollfd wanted = {ends_[0], POLLIN, 0};
    if (poll(&wanted, 1, 60000) != 1) return "";
    char buffer[4096];
    ssize_t got = read(ends_[0], buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, size_t(got)) : "";
  }

  std::string ReadToTheEnd() {
    std::string all;
    for (std::string some; !(some = ReadSome()).empty();) all += some;
    return all;
  }

 private:
  void CloseWriteEnd() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }

  int ends_[2];
};

// Ctrl-C's signal, sent to pid from a thread of this process at a steady
// rate until Stop. A thread that falls behind does not catch up in a burst:
// signals that arrive together interrupt a sleep only once.
class Flood {
 public:
  Flood(pid_t pid, long perSecond) : thread_([this, pid, perSecond] { Send(pid, 1000000000 / perSecond); }) {}
  ~Flood() { Stop(); }

  // The signals sent.
  long Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return sent_;
  }

 private:
  void Send(pid_t pid, long period) {
    prctl(PR_SET_TIMERSLACK, 1UL);
    long long next = Nanoseconds();
    while (!stop_.load()) {
      next = std::max(next + period, Nanoseconds());
      struct timespec at = {time_t(next / 1000000000), long(next % 1000000000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
      if (kill(pid, SIGINT) == 0) ++sent_;
    }
  }

  std::atomic<bool> stop_{false};
  long sent_ = 0;
  std::thread thread_;
};

const std::string kWorkingLine = "QUORVEX v3.1 is now working on your \"User.SL2\" file\n";
const std::string kFinishedLine = "QUORVEX v3.1 by Morvathelling is finished!!!\n";

struct FullCase {
  const char* name;
  int fd;            // the descriptor that is the full pipe
  bool nonBlocking;  // a write to it answers EAGAIN, instead of waiting in the kernel
  int signals;       // Ctrl-C's signal, sent this often while the program waits
  bool bbs;          // with the BBS files; without, the run ends at "Could not open CONFIG File"
  const char* report;
  int exitCode;
};

const FullCase kFullCases[] = {
    {.name = "ConsoleThatWouldBlock",
     .fd = STDERR_FILENO,
     .nonBlocking = true,
     .signals = 0,
     .bbs = false,
     .report = "REPORT.TXT",
     .exitCode = 0},
    {.name = "OutputThatWouldBlock",
     .fd = STDOUT_FILENO,
     .nonBlocking = true,
     .signals = 0,
     .bbs = true,
     .report = "NOWHERE\\REPORT.TXT",
     .exitCode = 3},
    // The line is written whole, and Ctrl-C then ends the run.
    {.name = "CtrlCWhileTheLineWaits",
     .fd = STDERR_FILENO,
     .nonBlocking = false,
     .signals = 100,
     .bbs = false,
     .report = "REPORT.TXT",
     .exitCode = 255},
};

void PrintTo(const FullCase& c, std::ostream* out) { *out << c.name; }

class FullPipe : public testing::TestWithParam<FullCase> {};

TEST_P(FullPipe, IsWaitedForAndTheRunEndsAsItWouldHave) {
  const FullCase& c = GetParam();
  kit::TempDir dir;
  if (c.bbs) {
    Bbs bbs;
    bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"};
    bbs.users = MakeUserFile({"Springfield, IL", "Denver,CO"}, Shape::Balanced);
    WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
  }
  Pipe pipe;
  size_t filled = pipe.Fill(c.nonBlocking);
  std::unique_ptr<kit::Child> child = pipe.Run(c.fd, c.report, dir.path());
  bool waited = Await([&] {
    return Ended(child->pid()) || kit::InSystemCall(child->pid(), {SYS_write, SYS_poll, SYS_ppoll});
  });
  EXPECT_TRUE(waited && !Ended(child->pid())) << "it never waited for the pipe";
  for (int i = 0; i < c.signals; ++i) kill(child->pid(), SIGINT);
  std::string text = pipe.ReadToTheEnd();
  kit::ProgramRun run = child->Wait();

  EXPECT_EQ(run.exitCode, c.exitCode) << run.err << run.out;
  ASSERT_GE(text.size(), filled);
  text.erase(0, filled);
  if (c.fd == STDOUT_FILENO) {
    EXPECT_TRUE(kit::IsRuntimeErrorLine(text, c.exitCode)) << text;
  } else {
    EXPECT_EQ(text, c.signals == 0 ? "Could not open CONFIG File\n" : "Could not open CONFIG File\n^C\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FullPipe, testing::ValuesIn(kFullCases), kit::CaseName());

// 10,000 signals a second: a sleep made again with the time left each time
// grew to about two seconds at that rate, and never ended at twice the rate.
// The first finishing line ends the run, as Ctrl-C does.
TEST(Pause, LastsOneSecondUnderAFloodOfSignals) {
  constexpr long kPerSecond = 10000;
  kit::TempDir dir;
  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"};
  bbs.users = MakeUserFile({"Springfield, IL", "Denver,CO"}, Shape::Balanced);
  WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
  Pipe pipe;
  std::unique_ptr<kit::Child> child = pipe.Run(STDERR_FILENO, "REPORT.TXT", dir.path());

  // The pause runs from the working line to the finishing lines.
  std::string text;
  while (text.find(kWorkingLine) == std::string::npos) {
    std::string some = pipe.ReadSome();
    ASSERT_FALSE(some.empty()) << "no working line: " << text;
    text += some;
  }
  double start = Seconds();
  Flood flood(child->pid(), kPerSecond);
  while (text.find(kFinishedLine) == std::string::npos) {
    std::string some = pipe.ReadSome();
    ASSERT_FALSE(some.empty()) << "no finishing lines: " << text;
    text += some;
  }
  double pause = Seconds() - start;
  long sent = flood.Stop();
  text += pipe.ReadToTheEnd();
  kit::ProgramRun run = child->Wait();

  // Ctrl-C ends the run at that line; one that comes once the program has
  // given its handler back, on its way out, ends it as the signal does.
  EXPECT_TRUE(run.exitCode == 255 || run.exitCode == -SIGINT) << run.exitCode << text << run.out;
  // Fewer would not show a stretched pause.
  EXPECT_GE(double(sent) / pause, kPerSecond / 5.0) << sent << " signals in " << pause << " s";
  // A signal that cut the sleep short would end it far sooner; the reader here
  // may wake late at the working line on a busy machine, by tens of milliseconds.
  EXPECT_GE(pause, 0.9) << sent << " signals";
  EXPECT_LT(pause, 1.055) << sent << " signals";
}

}  // namespace
