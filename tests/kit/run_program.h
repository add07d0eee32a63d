// The one way tests start another process: a program, or a piece of this test
// binary, in a child of its own, the way an operator's script would start it:
// in a new session (so it has no controlling terminal and its console lines
// land on standard error unless it is given a terminal), its standard output
// and standard error captured.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kit {

struct ProgramRun {
  int exitCode = -1;     // the exit status, or minus the signal number that ended it
  std::string out;       // all it wrote to standard output
  std::string err;       // all it wrote to standard error
  std::string terminal;  // all it wrote to its terminal, when it had one
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// How the child starts; the defaults suit most tests.
struct Start {
  std::string directory = "";        // where it starts; empty: this process's current directory
  Environment environment = {};      // set on top of the environment it inherits
  bool onlyThisEnvironment = false;  // environment is all it gets
  bool terminal = false;             // a terminal of its own, in raw mode, as its controlling terminal
  int user = -1;                     // the user and group id it runs as (needs root); -1: this process's
  int timeoutSeconds = 0;            // killed, with everything it started, after this long; 0: never
  std::vector<int> closed = {};      // standard descriptors (0, 1, 2) it starts without
};

// A child started and left running. Its standard input is a pipe from here
// (end of file once CloseInput is called); its output is gathered while it runs.
class Child {
 public:
  // A program inherits this process's environment without the variables
  // quorvex reads itself (RARAR and QUORVEX_DRIVE_*).
  Child(const std::string& program, const std::vector<std::string>& arguments, const Start& start = {});
  // body runs in a forked child, with this process's whole environment; its
  // result is the exit code (125 for an exception) unless it ends the process
  // itself; what it wrote through stdio is flushed.
  explicit Child(const std::function<int()>& body, const Start& start = {});
  // Lets go of its input and waits for it.
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of its standard output, without the line end; empty at the end.
  std::string ReadLine();
  void CloseInput();
  // Waits until a signal stops it (true) or it ends (false), without reading
  // its output meanwhile; it is left to be continued or waited for.
  bool AwaitStop();
  // Waits for it to end, and for its output to end.
  ProgramRun Wait();

  pid_t pid() const { return pid_; }
  // Our side of its terminal, to type on and to ask for its settings; -1 without one.
  int terminal() const { return terminal_; }

 private:
  void Launch(const std::function<int()>& body, const Start& start, std::vector<std::string> environment);
  void Pump(int timeoutMilliseconds);
  int MillisecondsLeft() const;
  // Kills it and everything it started, at the deadline.
  void KillAll();

  pid_t pid_ = -1;
  int input_ = -1;
  int out_ = -1;
  int err_ = -1;
  int terminal_ = -1;       // our side of its terminal
  int terminalChild_ = -1;  // its side, held here too so that nothing it wrote is lost when it ends
  long long deadline_ = 0;  // in CLOCK_MONOTONIC milliseconds; 0: none
  bool killed_ = false;
  bool waited_ = false;
  size_t lineStart_ = 0;
  ProgramRun run_;
};

// Runs the program to its end, with standard input at its end from the start.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, const Start& start);
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, const Environment& environment = {});

// Runs body to its end in a child set up the same way.
ProgramRun RunInNewSession(const std::function<int()>& body, const Start& start = {});

// The lines of a run's output, without their line feeds.
std::vector<std::string> Lines(const std::string& text);

// Whether the process is asleep in nanosleep or clock_nanosleep, as the
// program is in its pauses and between its attempts at a lock.
bool SleepsInSystemCall(pid_t pid);
// Whether the process is in one of these system calls (SYS_write, ...).
bool InSystemCall(pid_t pid, std::initializer_list<long> calls);

// Whether out is the one line of a run ended by run-time error code,
// "Runtime error 005 at 0000:01A2." with its line end.
bool IsRuntimeErrorLine(const std::string& out, int code);

}  // namespace kit
