#include "tests/dos/dosbox.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "tests/kit/run_program.h"

namespace fs = std::filesystem;

namespace dosbox {
namespace {

constexpr int kTimeoutSeconds = 240;
constexpr const char* kSentinel = "DONE.TXT";
constexpr int kNobody = 65534;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteConf(const fs::path& conf, const Session& session) {
  std::ofstream out(conf);
  out << "[sdl]\noutput=surface\n"
      << "[dosbox]\nmachine=" << session.machine << "\nmemsize=16\n"
      << "[cpu]\ncycles=max\n"
      << "[mixer]\nnosound=true\n"
      << "[speaker]\npcspeaker=false\n"
      << "[autoexec]\nmount c " << session.driveC << "\nmount d " << session.driveD << "\nc:\ncall D:\\RUN.BAT\nexit\n";
}

// The whole tree goes to uid 65534, which then owns every file but can still
// not write those without write permission.
void GiveToNobody(const fs::path& root) {
  fs::permissions(root.parent_path(), fs::perms::others_exec, fs::perm_options::add);
  (void)!chown(root.c_str(), kNobody, kNobody);
  for (auto& entry : fs::recursive_directory_iterator(root)) {
    (void)!chown(entry.path().c_str(), kNobody, kNobody);
  }
}

}  // namespace

bool Run(const Session& session) {
  fs::path driveD = session.driveD;
  fs::path conf = driveD / "DOSBOX.CNF";
  WriteConf(conf, session);
  {
    std::ofstream batch(driveD / "RUN.BAT", std::ios::binary);
    batch << "@echo off\r\n";
    for (const auto& line : session.commands) batch << line << "\r\n";
    batch << "echo done> D:\\" << kSentinel << "\r\n";
  }

  bool asNobody = session.unprivileged && geteuid() == 0;
  if (asNobody) {
    GiveToNobody(session.driveC);
    GiveToNobody(driveD);
  }
  kit::ProgramRun run = kit::RunProgram(QUORVEX_DOSBOX, {"-conf", conf.string(), "-exit"},
                                        {.environment = {{"SDL_VIDEODRIVER", "dummy"},
                                                         {"SDL_AUDIODRIVER", "dummy"},
                                                         {"HOME", driveD.string()},
                                                         {"PATH", "/usr/bin:/bin"}},
                                         .onlyThisEnvironment = true,
                                         .user = asNobody ? kNobody : -1,
                                         .timeoutSeconds = kTimeoutSeconds});
  std::ofstream(driveD / "DOSBOX.LOG", std::ios::binary) << run.out << run.err;
  return ReadAll(driveD / kSentinel).rfind("done", 0) == 0;
}

std::vector<std::string> RunAndRecord(const std::string& commandLine, const std::string& name, bool withScreen) {
  std::vector<std::string> lines = {commandLine};
  // errorlevel N is true for every code of N and above, so ask from the top down.
  for (int code = 255; code >= 0; --code) {
    lines.push_back("if errorlevel " + std::to_string(code) + " goto " + name + std::to_string(code));
  }
  for (int code = 255; code >= 0; --code) {
    lines.push_back(":" + name + std::to_string(code));
    lines.push_back("echo " + std::to_string(code) + "> D:\\" + name + ".RC");
    lines.push_back("goto " + name + "end");
  }
  lines.push_back(":" + name + "end");
  if (withScreen) lines.push_back("D:\\SCRDUMP.COM > D:\\" + name + ".SCR");
  return lines;
}

int ExitCode(const std::string& driveD, const std::string& name) {
  std::string text = ReadAll(fs::path(driveD) / (name + ".RC"));
  std::istringstream in(text);
  int code = -1;
  in >> code;
  return code;
}

Screen ReadScreen(const std::string& driveD, const std::string& name) {
  std::string dump = ReadAll(fs::path(driveD) / (name + ".SCR"));
  Screen screen;
  size_t end = dump.find("\r\n");
  if (end == std::string::npos) return screen;
  std::istringstream header(dump.substr(0, end));
  std::string word;
  header >> word >> screen.rows >> screen.columns >> screen.cursorRow >> screen.cursorColumn >> screen.shapeStart >>
      screen.shapeEnd;
  if (word != "SCREEN") return Screen{};
  // Rows are exactly columns bytes each, so bytes like CR on the screen do not split them.
  size_t at = end + 2;
  for (int row = 0; row < screen.rows && at + size_t(screen.columns) <= dump.size(); ++row) {
    std::string text = dump.substr(at, size_t(screen.columns));
    text.erase(text.find_last_not_of(' ') + 1);
    screen.text.push_back(text);
    at += size_t(screen.columns) + 2;
  }
  return screen;
}

std::map<std::string, std::string> ReadValues(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream in(ReadAll(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

}  // namespace dosbox
