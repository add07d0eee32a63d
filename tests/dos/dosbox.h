// Headless DOSBox sessions for the DOS suite: a host directory as drive C:, a
// batch file run to its end (a sentinel file proves it; DOSBox's own exit
// status never says), exit codes through an errorlevel ladder, and the text
// screen through SCRDUMP.COM.
#pragma once

#include <string>
#include <vector>

namespace dosbox {

struct Session {
  std::string driveC;                 // host directory mounted as C:
  std::vector<std::string> commands;  // the batch file's lines, run with echo off
  bool unprivileged = false;          // as uid 65534, so that read-only files hold when run by root
};

// Runs the batch under DOSBox (cycles=max), killed after a timeout; true when
// it ran to its last line.
bool Run(const Session& session);

// Batch lines that run commandLine, then record its exit code in C:\<name>.RC
// and, when dumper is given (the DOS path of SCRDUMP.COM), the text screen in
// C:\<name>.SCR. Labels carry name, so several programs can share one batch.
std::vector<std::string> RunAndRecord(const std::string& commandLine, const std::string& name,
                                      const std::string& dumper = "");

// The exit code that RunAndRecord recorded, -1 when there is none.
int ExitCode(const std::string& driveC, const std::string& name);

struct Screen {
  int rows = 0;
  int columns = 0;
  int cursorRow = -1;
  int cursorColumn = -1;
  int shapeStart = -1;  // the cursor's scan lines
  int shapeEnd = -1;
  std::vector<std::string> text;  // every row, trailing blanks removed
};

// The screen that RunAndRecord dumped; no rows when there is none.
Screen ReadScreen(const std::string& driveC, const std::string& name);

}  // namespace dosbox
