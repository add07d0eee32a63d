#include "tests/dos/terminal_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace dos_suite {
namespace {

constexpr const char* kClear = "\x1b[H\x1b[2J";
constexpr const char* kShowCursor = "\x1b[?25h";

void EraseAll(std::string& text, const std::string& piece) {
  for (size_t at; (at = text.find(piece)) != std::string::npos;) text.erase(at, piece.size());
}

}  // namespace

TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingDirectory, const kit::Environment& extra) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
  std::string slaveName = ptsname(master);
  // Held open here as well, so that what the child wrote waits here after it has ended.
  int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  struct termios raw;
  if (slave < 0 || tcgetattr(slave, &raw) != 0) throw std::runtime_error("no pty");
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);

  kit::ProgramRun child = kit::RunInNewSession([&] {
    // The new session's first terminal becomes its controlling terminal.
    if (open(slaveName.c_str(), O_RDWR) < 0 || chdir(workingDirectory.c_str()) != 0) return 127;
    for (const char* own : {"RARAR", "QUORVEX_DRIVE_C", "QUORVEX_DRIVE_D"}) unsetenv(own);
    for (const auto& [name, value] : extra) setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execve(program.c_str(), argv.data(), environ);
    return 127;
  });

  TerminalRun run{child.exitCode, child.out, child.err, ""};
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) run.terminal.append(buffer, size_t(got));
  close(slave);
  close(master);
  return run;
}

std::vector<std::string> LinesAfterLastClear(const std::string& terminal) {
  std::string shown = terminal;
  size_t clear = shown.rfind(kClear);
  if (clear != std::string::npos) shown.erase(0, clear + std::string(kClear).size());
  EraseAll(shown, kShowCursor);
  std::vector<std::string> lines;
  for (size_t start = 0; start < shown.size();) {
    size_t end = shown.find("\r\n", start);
    if (end == std::string::npos) end = shown.size();
    lines.push_back(shown.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace dos_suite
