#include "tests/kit/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kit {

namespace {

bool IsProgramsOwn(const std::string& entry) {
  return entry.rfind("RARAR=", 0) == 0 || entry.rfind("QUORVEX_DRIVE_", 0) == 0;
}

std::vector<std::string> ChildEnvironment(const Start& start, bool withoutProgramsOwn) {
  std::vector<std::string> entries;
  for (char** entry = environ; !start.onlyThisEnvironment && *entry != nullptr; ++entry) {
    std::string text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : start.environment) replaced |= text.rfind(name + "=", 0) == 0;
    if (!replaced && !(withoutProgramsOwn && IsProgramsOwn(text))) entries.push_back(text);
  }
  for (const auto& [name, value] : start.environment) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

long long NowMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void CloseOnce(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Appends what fd has to sink, and closes it at its end.
void Take(int& fd, std::string& sink) {
  char buffer[4096];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    sink.append(buffer, size_t(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    CloseOnce(fd);
  }
}

}  // namespace

Child::Child(const std::string& program, const std::vector<std::string>& arguments, const Start& start) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = Pointers(argStrings);
  Launch(
      [&] {
        execve(program.c_str(), argv.data(), environ);
        return 127;
      },
      start, ChildEnvironment(start, true));
}

Child::Child(const std::function<int()>& body, const Start& start) {
  Launch(body, start, ChildEnvironment(start, false));
}

void Child::Launch(const std::function<int()>& body, const Start& start, std::vector<std::string> environment) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::string terminalName;
  if (start.terminal) {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) throw std::runtime_error("no pty");
    terminalName = ptsname(terminal_);
    terminalChild_ = open(terminalName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios raw;
    if (terminalChild_ < 0 || tcgetattr(terminalChild_, &raw) != 0) throw std::runtime_error("no pty");
    cfmakeraw(&raw);
    tcsetattr(terminalChild_, TCSANOW, &raw);
  }
  std::vector<char*> envp = Pointers(environment);
  // A child that ends through exit() must not flush this process's buffered output as its own.
  fflush(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (setsid() < 0 || dup2(in[0], STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 ||
        dup2(err[1], STDERR_FILENO) < 0) {
      _exit(126);
    }
    // A body that does not exec must not hold our ends: its input would never end.
    close(in[1]);
    close(out[0]);
    close(err[0]);
    // The new session's first terminal becomes its controlling terminal.
    if (start.terminal && open(terminalName.c_str(), O_RDWR) < 0) _exit(126);
    for (int fd : start.closed) close(fd);
    if (!start.directory.empty() && chdir(start.directory.c_str()) != 0) _exit(126);
    if (start.user >= 0 &&
        (setgroups(0, nullptr) != 0 || setgid(gid_t(start.user)) != 0 || setuid(uid_t(start.user)) != 0)) {
      _exit(126);
    }
    environ = envp.data();
    int code = 125;
    try {
      code = body();
    } catch (...) {}
    fflush(nullptr);
    _exit(code);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  input_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (start.timeoutSeconds > 0) deadline_ = NowMilliseconds() + start.timeoutSeconds * 1000LL;
}

Child::~Child() {
  CloseInput();
  if (!waited_ && pid_ > 0) {
    try {
      Wait();
    } catch (...) {}
  }
  CloseOnce(out_);
  CloseOnce(err_);
  CloseOnce(terminal_);
  CloseOnce(terminalChild_);
}

void Child::CloseInput() { CloseOnce(input_); }

int Child::MillisecondsLeft() const {
  if (deadline_ == 0 || killed_) return -1;
  long long left = deadline_ - NowMilliseconds();
  return left > 0 ? int(left) : 0;
}

// Reads whatever has come, without letting any pipe fill up; past the
// deadline, ends the child and all it started.
void Child::Pump(int timeoutMilliseconds) {
  struct pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {terminal_, POLLIN, 0}};
  std::string* sinks[3] = {&run_.out, &run_.err, &run_.terminal};
  int ready = poll(fds, 3, timeoutMilliseconds);
  if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
  if (ready == 0 && MillisecondsLeft() == 0) {
    KillAll();
  }
  int* owners[3] = {&out_, &err_, &terminal_};
  for (int i = 0; ready > 0 && i < 3; ++i) {
    if (fds[i].fd >= 0 && fds[i].revents != 0) Take(*owners[i], *sinks[i]);
  }
}

std::string Child::ReadLine() {
  size_t end;
  while ((end = run_.out.find('\n', lineStart_)) == std::string::npos && out_ >= 0) Pump(MillisecondsLeft());
  if (end == std::string::npos) end = run_.out.size();
  std::string line = run_.out.substr(lineStart_, end - lineStart_);
  lineStart_ = end < run_.out.size() ? end + 1 : end;
  return line;
}

bool Child::AwaitStop() {
  siginfo_t info = {};
  // WNOWAIT leaves an end to Wait.
  while (waitid(P_PID, id_t(pid_), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) throw std::runtime_error("waitid failed");
  }
  return info.si_code == CLD_STOPPED;
}

ProgramRun Child::Wait() {
  if (waited_) return run_;
  while (out_ >= 0 || err_ >= 0) Pump(MillisecondsLeft());
  int status = 0;
  for (;;) {
    pid_t ended = waitpid(pid_, &status, deadline_ != 0 && !killed_ ? WNOHANG : 0);
    if (ended == pid_) break;
    if (ended < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (ended == 0 && MillisecondsLeft() == 0) {
      KillAll();
    } else if (ended == 0) {
      usleep(10000);
    }
  }
  char buffer[4096];
  for (ssize_t got; terminal_ >= 0 && (got = read(terminal_, buffer, sizeof buffer)) > 0;) {
    run_.terminal.append(buffer, size_t(got));
  }
  CloseOnce(terminal_);
  CloseOnce(terminalChild_);
  run_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  waited_ = true;
  return run_;
}

void Child::KillAll() {
  kill(-pid_, SIGKILL);
  killed_ = true;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, const Start& start) {
  Child child(program, arguments, start);
  child.CloseInput();
  return child.Wait();
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, const Environment& environment) {
  return RunProgram(program, arguments, Start{.directory = directory, .environment = environment});
}

ProgramRun RunInNewSession(const std::function<int()>& body, const Start& start) {
  Child child(body, start);
  child.CloseInput();
  return child.Wait();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsRuntimeErrorLine(const std::string& out, int code) {
  char pattern[64];
  snprintf(pattern, sizeof pattern, "Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n", code);
  return std::regex_match(out, std::regex(pattern));
}

bool SleepsInSystemCall(pid_t pid) { return InSystemCall(pid, {SYS_clock_nanosleep, SYS_nanosleep}); }

bool InSystemCall(pid_t pid, std::initializer_list<long> calls) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  return in >> call && std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace kit
