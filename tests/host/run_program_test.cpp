#include "tests/kit/run_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/kit/temp_dir.h"

namespace {

TEST(RunProgram, RunsInANewSessionWithTheGivenDirectoryAndEnvironment) {
  kit::TempDir dir;
  setenv("RARAR", "C:\\LEAKED", 1);
  kit::ProgramRun run = kit::RunProgram(
      "/bin/sh",
      {"-c", "pwd; echo \"$GREETING:${RARAR-unset}:$1\"; echo oops >&2; (exec 3</dev/tty) 2>/dev/null || exit 7",
       "sh", "argument"},
      dir.path(), {{"GREETING", "hello"}});
  unsetenv("RARAR");
  EXPECT_EQ(run.exitCode, 7);  // no controlling terminal
  EXPECT_EQ(run.out, dir.path() + "\nhello:unset:argument\n");
  EXPECT_EQ(run.err, "oops\n");
}

}  // namespace
