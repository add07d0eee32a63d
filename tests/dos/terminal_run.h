// Runs the Linux build the way an operator starts it at a console: with a
// terminal of its own, so that its console lines, clear screens included, can
// be set beside what QUORVEX.COM leaves on the DOS screen.
#pragma once

#include <string>
#include <vector>

#include "tests/kit/run_program.h"

namespace dos_suite {

struct TerminalRun {
  int exitCode = -1;
  std::string out;       // standard output, which carries only the run-time error line
  std::string err;       // standard error, which the terminal leaves empty
  std::string terminal;  // every byte written to the terminal
};

// Starts program in workingDirectory, RARAR and the drive mappings taken only
// from extra, with its terminal in raw mode.
TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingDirectory, const kit::Environment& extra);

// The lines a screen shows at the end: those written after the last clear
// screen (ESC [H ESC [2J), without their CR LF and cursor controls.
std::vector<std::string> LinesAfterLastClear(const std::string& terminal);

}  // namespace dos_suite
