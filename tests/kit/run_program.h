// Runs a program, or a piece of this test binary, in a child process to its
// end, the way an operator's script would start it: in a new session (so it
// has no controlling terminal and its console lines land on standard error),
// with standard input from /dev/null, its standard output and standard error
// captured.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kit {

struct ProgramRun {
  int exitCode;     // the exit status, or minus the signal number that ended it
  std::string out;  // all it wrote to standard output
  std::string err;  // all it wrote to standard error
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// The program gets this process's environment without the variables it reads
// itself (RARAR and QUORVEX_DRIVE_*), plus extra, and starts in workingDirectory.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingDirectory, const Environment& extra = {});

// Runs body in a forked child set up the same way; its result is the exit code
// unless it ends the process itself.
ProgramRun RunInNewSession(const std::function<int()>& body);

}  // namespace kit
