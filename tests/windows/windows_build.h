// The Windows build under Wine, for the tests that set it beside the Linux
// build: where quorvex.exe, the publish step and the zip are, as the windows
// preset's tests are told (QUORVEX_WINDOWS_BUILD and QUORVEX_WINE), and a
// run of a Windows program the way the kit runs the Linux one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"

namespace windows {

// A file of the Windows build directory ("quorvex.exe"); fails the test
// when the windows preset did not say where that is.
std::string BuildFile(const std::string& name);

// A Windows program (its Linux path) and its arguments, run through Wine in
// the prefix of the test run. Wine gives it no console without a terminal:
// its console lines come on standard output.
kit::ProgramRun Run(const std::string& program, const std::vector<std::string>& arguments,
                    const kit::Start& start = {});
std::unique_ptr<kit::Child> Start(const std::string& program, const std::vector<std::string>& arguments,
                                  const kit::Start& start = {});
// Wine, the program and its arguments, for a test that runs Wine through
// another program.
std::vector<std::string> WineCommand(const std::string& program, const std::vector<std::string>& arguments);

// The lines of a Windows program's output, without their CR LF.
std::vector<std::string> Lines(const std::string& text);

}  // namespace windows
