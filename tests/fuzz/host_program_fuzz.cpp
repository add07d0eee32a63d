// libFuzzer target: the whole program through the Linux backend (its path
// mapping, mapped view, look-ahead and lock checks) over real files in a
// memory-backed directory: a USER.SL2 made of the input's bytes and a small
// BBS set up by its control bytes (fuzz_input.h). Whatever the input, the
// program must end with an exit code the README lists, leave CONFIG.SL2 and
// USER.SL2 as they were and NODES.SL2 only longer by zero records, write a
// report only when it ends with 0 (and then all the bulletin's lines), and
// give back every handle.
//
// Each run ends where the program ends: its exit, which this file stands in
// for, jumps back here. The one-second pause and every wait take no time.
// Run it with -close_fd_mask=3: the program's console lines and run-time
// error lines would otherwise fill libFuzzer's output.
#include <dlfcn.h>
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <setjmp.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host/command_tail.h"
#include "platform/host/open_files.h"
#include "platform/program.h"
#include "platform/services/errors.h"
#include "report/driver.h"
#include "report/report_writer.h"
#include "tests/fuzz/fuzz_input.h"
#include "tools/bbsimage/bbs_image.h"

namespace fs = std::filesystem;

namespace {

// DataPath as CONFIG.SL2 holds it, and where NODES.SL2 and USER.SL2 then are,
// from the BBS directory (drive C: is the directory above it).
struct DataPathForm {
  const char* dataPath;
  const char* filesAt;  // a directory with its '/', or a prefix of the names
};
const DataPathForm kDataPathForms[] = {
    {"C:\\BBS\\DATA\\", "DATA/"},
    {"", ""},
    {"DATA\\", "DATA/"},
    {"C:DATA\\", "DATA/"},
    {"\\BBS\\DATA\\", "DATA/"},
    {"C:\\BBS\\DATA", "DATA"},  // no closing backslash: the names run on
    {"X:\\DATA\\", ""},         // a drive without a mapping
    {"CON.", ""},               // a device: no user file
    {"nul.", ""},
    {"data\\", "DATA/"},  // another case than the directory's
};

// Exit codes the README lists for what can go wrong here.
constexpr size_t kNodeRecordSize = 128;

bool Documented(int code) {
  return code == int(ExitCode::Done) || code == int(ExitCode::VersionMismatch) ||
         code == int(ExitCode::SharedFileFailure) || code == ErrOutOfMemory;
}

fs::path root;        // drive C:
fs::path bbsDir;      // the run's current directory, holding CONFIG.SL2
int reportFd = -1;    // standard error as libFuzzer found it, for the findings
sigjmp_buf runEnded;  // where the program's exit comes back to
bool running = false;
int exitCode = 0;

[[noreturn]] void Fail(const std::string& what) {
  dprintf(reportFd, "%s\n", what.c_str());
  abort();
}

bbsimage::Bytes Read(const fs::path& path) {
  bbsimage::Bytes bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  for (int c; (c = fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
  fclose(file);
  return bytes;
}

int Lines(const bbsimage::Bytes& bytes) {
  int lines = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) lines += bytes[i] == '\r' && bytes[i + 1] == '\n';
  return lines;
}

void RemoveRoot() {
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace

// The program's end, while a run is on: back to the run's start with its code.
extern "C" void exit(int code) {
  if (running) {
    running = false;
    exitCode = code;
    siglongjmp(runEnded, 1);
  }
  static auto realExit = reinterpret_cast<void (*)(int)>(dlsym(RTLD_NEXT, "exit"));
  realExit(code);
  _exit(code);
}

// The pause and the waits: no time at all while a run is on.
extern "C" int clock_nanosleep(clockid_t clock, int flags, const struct timespec* pause, struct timespec* left) {
  if (running) return 0;
  static auto realSleep = reinterpret_cast<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>(
      dlsym(RTLD_NEXT, "clock_nanosleep"));
  return realSleep(clock, flags, pause, left);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  reportFd = dup(STDERR_FILENO);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(reportFd)));
  // No controlling terminal: console lines go to standard error, never to a terminal.
  int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (terminal >= 0) {
    ioctl(terminal, TIOCNOTTY);
    close(terminal);
  }
  fs::path shm = "/dev/shm";
  std::string base = (access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path()) / "quorvex-fuzz-XXXXXX";
  if (mkdtemp(base.data()) == nullptr) Fail("no directory to run in");
  root = base;
  atexit(RemoveRoot);
  bbsDir = root / "BBS";
  fs::create_directories(bbsDir / "DATA");
  if (chdir(bbsDir.c_str()) != 0) Fail("cannot enter " + bbsDir.string());
  setenv("QUORVEX_DRIVE_C", root.c_str(), 1);
  unsetenv("RARAR");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t control[fuzz::kControlBytes] = {};
  size_t controls = size < fuzz::kControlBytes ? size : fuzz::kControlBytes;
  for (size_t i = 0; i < controls; ++i) control[i] = data[i];
  // The records after the headers stand in the file as often as the
  // control says, so that a small input makes a file of many pages.
  bbsimage::Bytes users(data + controls, data + size);
  size_t headers = users.size() < bbsimage::kTreeHeaderEnd ? users.size() : bbsimage::kTreeHeaderEnd;
  bbsimage::Bytes records(users.begin() + long(headers), users.end());
  for (int copy = 0; copy < control[fuzz::kDosVersion] % 16; ++copy)
    users.insert(users.end(), records.begin(), records.end());

  const DataPathForm& form = kDataPathForms[control[fuzz::kDataPathForm] % std::size(kDataPathForms)];
  bbsimage::Bytes configBytes = fuzz::ConfigFrom(control, form.dataPath);
  uint8_t nodesSize = control[fuzz::kNodesSize];
  bbsimage::Bytes nodes = bbsimage::NodesBytes(nodesSize >> 4, (nodesSize & 15) * 8);

  std::error_code ignored;
  for (const fs::path& made :
       {bbsDir / "REPORT.TXT", bbsDir / "NODES.SL2", bbsDir / "USER.SL2", bbsDir / "DATANODES.SL2",
        bbsDir / "DATAUSER.SL2", bbsDir / "DATA/NODES.SL2", bbsDir / "DATA/USER.SL2"}) {
    fs::remove(made, ignored);
  }
  fs::path files = bbsDir / form.filesAt;
  std::string prefix = form.filesAt[0] != 0 && std::string(form.filesAt).back() != '/' ? form.filesAt : "";
  fs::path nodesPath = prefix.empty() ? files / "NODES.SL2" : bbsDir / (prefix + "NODES.SL2");
  fs::path usersPath = prefix.empty() ? files / "USER.SL2" : bbsDir / (prefix + "USER.SL2");
  bbsimage::WriteFile(bbsDir / "CONFIG.SL2", configBytes);
  bbsimage::WriteFile(nodesPath, nodes);
  bbsimage::WriteFile(usersPath, users);

  char program[] = "quorvex";
  char argument[] = "REPORT.TXT";
  char* argv[] = {program, argument, nullptr};
  SetCommandTail(2, argv);
  running = true;
  if (sigsetjmp(runEnded, 0) == 0) {
    ProgramMain();
    Fail("the program returned");
  }

  if (!Documented(exitCode)) Fail("undocumented exit code " + std::to_string(exitCode));
  if (Read(bbsDir / "CONFIG.SL2") != configBytes) Fail("CONFIG.SL2 changed");
  if (Read(usersPath) != users) Fail("USER.SL2 changed");
  // Zero records added over the bytes of a part of one, or the file as it was.
  bbsimage::Bytes nodesAfter = Read(nodesPath);
  size_t whole = nodes.size() / kNodeRecordSize * kNodeRecordSize;
  bool added = nodesAfter.size() >= whole &&
               std::equal(nodes.begin(), nodes.begin() + long(whole), nodesAfter.begin()) &&
               (nodesAfter.size() - whole) % kNodeRecordSize == 0 &&
               std::all_of(nodesAfter.begin() + long(whole), nodesAfter.end(), [](uint8_t b) { return b == 0; });
  if (nodesAfter != nodes && !added) Fail("NODES.SL2 changed other than by zero records");
  bool report = fs::exists(bbsDir / "REPORT.TXT");
  if (report && exitCode != 0) Fail("a report after exit code " + std::to_string(exitCode));
  if (report && Lines(Read(bbsDir / "REPORT.TXT")) != kReportLines) Fail("a report without all its lines");
  if (OpenHandles(nullptr, 0) != 0) Fail("handles left open");
  return 0;
}
