// What the operator's tools share as Linux commands: whole files read and
// written with the system's own reason for a failure, and one way to end.
//
// Every failure is one line on standard error, "PROGRAM: FILE: reason", and
// exit code 1; a wrong option is one line and exit code 2.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tool_io {

// "-" as a file name: standard input, or standard output.
constexpr char kStandardStream[] = "-";

// A failure with a file, shown as "FILE: reason".
std::runtime_error Failure(const std::string& file, const std::string& reason);
// The same with strerror's reason for the error number.
std::runtime_error SystemFailure(const std::string& file, int error);

// All of a file's bytes; "-" reads standard input.
std::string ReadWhole(const std::string& path);

// All of bytes to fd, carried on after interruptions and partial writes.
void WriteWhole(int fd, const std::string& name, std::string_view bytes);

// Runs a tool's body and returns its exit code; whatever it throws becomes
// the one line "PROGRAM: what went wrong" and exit code 1.
int Run(const char* program, const std::function<int()>& body);

// A wrong option or operand: "PROGRAM: message" and exit code 2.
[[noreturn]] void WrongUsage(const char* program, const std::string& message);

}  // namespace tool_io
