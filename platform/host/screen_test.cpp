#include "platform/services/screen.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "platform/program.h"
#include "tests/kit/run_program.h"

namespace {

const uint8_t kLine[] = {'R', 'E', 'A', 'D', 'Y', 0xBA};

void DrawOneScreen() {
  ScreenStartup();
  ScreenClear();
  bool whole = false;
  ScreenWriteLine(kLine, sizeof kLine, whole);
  ScreenNormalCursor();
}

TEST(Screen, WithoutATerminalLinesGoToStandardErrorOnly) {
  kit::ProgramRun run = kit::RunInNewSession([] {
    DrawOneScreen();
    return 0;
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "READY\xBA\n");
  EXPECT_EQ(run.out, "");
}

TEST(Screen, OnATerminalLinesAreDrawnAsDosWould) {
  kit::ProgramRun run = kit::RunInNewSession(
      [] {
        DrawOneScreen();
        return 0;
      },
      {.terminal = true});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.terminal, "\x1b[H\x1b[2JREADY\xBA\r\n\x1b[?25h");
}

// Runs after the screen kit's own hook, which was registered later.
void CheckInterruptRestored() {
  struct sigaction current;
  sigaction(SIGINT, nullptr, &current);
  _exit(current.sa_handler == SIG_DFL ? 0 : 3);
}

// That Ctrl-C is a break taken once is the service contract's.
TEST(Screen, CtrlCEndsTheRunAtTheNextLineUnlessIgnoredAtStart) {
  kit::ProgramRun ignored = kit::RunInNewSession([] {
    signal(SIGINT, SIG_IGN);  // started in the background
    ScreenStartup();
    raise(SIGINT);
    return ScreenTakeBreak() ? 1 : 0;
  });
  EXPECT_EQ(ignored.exitCode, 0);

  kit::ProgramRun run = kit::RunInNewSession([] {
    signal(SIGINT, SIG_DFL);
    PlatformStartup();
    ConsoleStartup();
    raise(SIGINT);
    ConsoleLine("working");
    return 1;
  });
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "working\n^C\n");

  kit::ProgramRun restored = kit::RunInNewSession([]() -> int {
    signal(SIGINT, SIG_DFL);
    PlatformStartup();
    AddExitHook(CheckInterruptRestored);
    ConsoleStartup();
    Halt(ExitCode::Done);
  });
  EXPECT_EQ(restored.exitCode, 0);
}

}  // namespace
