// Headless DOSBox sessions for the DOS suite: two host directories as drives
// C: (the files under test) and D: (the programs, the batch file and what it
// records), a batch file run to its end (a sentinel file proves it; DOSBox's
// own exit status never says), exit codes through an errorlevel ladder, and
// the text screen through SCRDUMP.COM.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace dosbox {

struct Session {
  std::string driveC;                 // host directory mounted as C:, the current drive
  std::string driveD;                 // host directory mounted as D:, for the harness
  std::vector<std::string> commands;  // the batch file's lines, run with echo off
  bool unprivileged = false;          // as uid 65534, so that read-only files hold when run by root
  std::string machine = "svga_s3";    // DOSBox's machine: its video card
};

// Runs the batch under DOSBox (cycles=max), killed after a timeout; true when
// it ran to its last line.
bool Run(const Session& session);

// Batch lines that run commandLine, then record its exit code in D:\<name>.RC
// and, when withScreen is set, the text screen in D:\<name>.SCR (SCRDUMP.COM
// must be on D:). Labels carry name, so several programs can share one batch.
std::vector<std::string> RunAndRecord(const std::string& commandLine, const std::string& name, bool withScreen = false);

// The exit code that RunAndRecord recorded, -1 when there is none.
int ExitCode(const std::string& driveD, const std::string& name);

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
Screen ReadScreen(const std::string& driveD, const std::string& name);

// The name=value lines that the suite's own DOS programs write (BCHECK.COM, MEMHOLE.COM).
std::map<std::string, std::string> ReadValues(const std::string& path);

}  // namespace dosbox
