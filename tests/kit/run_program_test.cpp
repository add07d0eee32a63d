#include "tests/kit/run_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>

#include "tests/kit/temp_dir.h"

namespace {

TEST(RunProgram, RunsInANewSessionWithTheGivenDirectoryAndEnvironment) {
  kit::TempDir dir;
  setenv("RARAR", "C:\\LEAKED", 1);
  kit::ProgramRun run = kit::RunProgram(
      "/bin/sh",
      {"-c", "pwd; echo \"$GREETING:${RARAR-unset}:$1\"; echo oops >&2; (exec 3</dev/tty) 2>/dev/null || exit 7", "sh",
       "argument"},
      dir.path(), {{"GREETING", "hello"}});
  unsetenv("RARAR");
  EXPECT_EQ(run.exitCode, 7);  // no controlling terminal
  EXPECT_EQ(run.out, dir.path() + "\nhello:unset:argument\n");
  EXPECT_EQ(run.err, "oops\n");
}

TEST(RunProgram, OnATerminalOfItsOwnTheTerminalsBytesAreKeptApart) {
  kit::ProgramRun run =
      kit::RunProgram("/bin/sh", {"-c", "printf 'to the screen\\n' >/dev/tty; echo out; echo $ONLY:${HOME-none}"},
                      {.environment = {{"ONLY", "this"}}, .onlyThisEnvironment = true, .terminal = true});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.terminal, "to the screen\n");  // raw mode: no CR added
  EXPECT_EQ(run.out, "out\nthis:none\n");
  EXPECT_EQ(run.err, "");
}

// The child's own children end with it, or their open pipes would hold the wait.
TEST(RunProgram, TimeoutEndsTheChildAndWhatItStarted) {
  auto start = std::chrono::steady_clock::now();
  kit::ProgramRun run = kit::RunProgram("/bin/sh", {"-c", "sleep 60 & wait"}, {.timeoutSeconds = 1});
  EXPECT_EQ(run.exitCode, -9);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(RunProgram, AChildLeftRunningReadsItsInputToTheEnd) {
  kit::Child child("/bin/sh", {"-c", "echo ready; echo waiting >&2; cat >/dev/null; echo done"});
  EXPECT_EQ(child.ReadLine(), "ready");
  child.CloseInput();
  EXPECT_EQ(child.ReadLine(), "done");
  EXPECT_EQ(child.ReadLine(), "");
  kit::ProgramRun run = child.Wait();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "ready\ndone\n");
  EXPECT_EQ(run.err, "waiting\n");
}

// A stop is seen and the end is still there to be waited for; a child that
// ends without stopping is seen to end.
TEST(RunProgram, AStopIsAwaitedAndTheChildGoesOnToItsEnd) {
  kit::Child stops("/bin/sh", {"-c", "kill -STOP $$; echo went on"});
  ASSERT_TRUE(stops.AwaitStop());
  ASSERT_EQ(kill(stops.pid(), SIGCONT), 0);
  kit::ProgramRun run = stops.Wait();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "went on\n");

  kit::Child ends("/bin/sh", {"-c", "exit 4"});
  EXPECT_FALSE(ends.AwaitStop());
  EXPECT_EQ(ends.Wait().exitCode, 4);
}

TEST(RunInNewSession, RunsAPieceOfThisBinaryWithItsEnvironment) {
  setenv("QUORVEX_DRIVE_C", "/somewhere", 1);
  kit::ProgramRun run = kit::RunInNewSession([] {
    printf("%s\n", getenv("QUORVEX_DRIVE_C"));
    return 3;
  });
  unsetenv("QUORVEX_DRIVE_C");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "/somewhere\n");
}

}  // namespace
