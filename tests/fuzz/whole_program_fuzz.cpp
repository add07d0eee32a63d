// libFuzzer target: the whole program on the simulated machine, over a
// USER.SL2 made of the input's bytes and a BBS set up by its control bytes
// (fuzz_input.h). Whatever the input, the program must end with a documented
// exit code, leave CONFIG.SL2 and USER.SL2 as they were, write a report only
// when it ends with 0 (and then all the bulletin's lines), and give back every
// handle, lock and block of memory.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/program.h"
#include "platform/services/errors.h"
#include "platform/sim/sim.h"
#include "report/driver.h"
#include "report/report_writer.h"
#include "tests/fuzz/fuzz_input.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

constexpr char kBbsDir[] = "C:\\BBS\\";
constexpr char kReportPath[] = "C:\\BBS\\REPORT.TXT";

// DataPath as CONFIG.SL2 holds it, and where NODES.SL2 and USER.SL2 then are.
struct DataPathForm {
  const char* dataPath;
  const char* filesDir;
};
const DataPathForm kDataPathForms[] = {
    {.dataPath = "C:\\BBS\\DATA\\", .filesDir = "C:\\BBS\\DATA\\"},
    {.dataPath = "", .filesDir = kBbsDir},
    {.dataPath = "DATA\\", .filesDir = "C:\\BBS\\DATA\\"},
    {.dataPath = "C:DATA\\", .filesDir = "C:\\BBS\\DATA\\"},
    {.dataPath = "\\BBS\\DATA\\", .filesDir = "C:\\BBS\\DATA\\"},
    {.dataPath = "C:\\BBS\\DATA", .filesDir = kBbsDir},  // no closing backslash: the names run on
    {.dataPath = "X:\\DATA\\", .filesDir = kBbsDir},     // a drive that does not exist
    {.dataPath = "C:\\BBS\\DATA\\A-DIRECTORY-NAME-FAR-TOO-LONG-FOR-DOS-TO-TAKE\\AND-ONE-MORE-AFTER-IT\\",
     .filesDir = kBbsDir},
};

const uint8_t kDosVersions[][2] = {{5, 0}, {3, 30}, {3, 20}, {2, 11}, {4, 1}, {6, 22}, {7, 10}, {20, 30}};

// Exit codes the README documents for what can go wrong here: the report,
// a version mismatch, a shared-file failure or a refused user file, out of memory.
bool Documented(int code) {
  return code == int(ExitCode::Done) || code == int(ExitCode::VersionMismatch) ||
         code == int(ExitCode::SharedFileFailure) || code == ErrOutOfMemory;
}

[[noreturn]] void Fail(const std::string& what, const sim::Machine& machine) {
  std::fprintf(stderr, "%s\n", what.c_str());
  for (const sim::Event& event : machine.Log()) std::fprintf(stderr, "  %s\n", event.ToString().c_str());
  std::abort();
}

int Lines(const sim::Bytes& bytes) {
  int lines = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) lines += bytes[i] == '\r' && bytes[i + 1] == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t control[fuzz::kControlBytes] = {};
  size_t controls = size < fuzz::kControlBytes ? size : fuzz::kControlBytes;
  for (size_t i = 0; i < controls; ++i) control[i] = data[i];
  sim::Bytes users(data + controls, data + size);

  const DataPathForm& form = kDataPathForms[control[fuzz::kDataPathForm] % std::size(kDataPathForms)];
  sim::Bytes configBytes = fuzz::ConfigFrom(control, form.dataPath);
  uint8_t nodesSize = control[fuzz::kNodesSize];
  const uint8_t* version = kDosVersions[control[fuzz::kDosVersion] % std::size(kDosVersions)];

  sim::Machine& machine = sim::Reset();
  machine.SetCurrentDirectory(kBbsDir);
  machine.AddFile(std::string(kBbsDir) + "CONFIG.SL2", configBytes);
  machine.AddFile(std::string(form.filesDir) + "NODES.SL2", bbsimage::NodesBytes(nodesSize >> 4, (nodesSize & 15) * 8));
  machine.AddFile(std::string(form.filesDir) + "USER.SL2", users);
  machine.SetShareLoaded((control[fuzz::kShareOff] & 1) == 0);
  machine.SetDosVersion(version[0], version[1]);
  machine.SetCommandTail(" REPORT.TXT");

  sim::Outcome out = machine.Run([] { ProgramMain(); });
  if (!out.ended) Fail("the program did not end", machine);
  if (!Documented(out.exitCode)) Fail("undocumented exit code " + std::to_string(out.exitCode), machine);
  if (machine.FileBytes(std::string(kBbsDir) + "CONFIG.SL2") != configBytes) Fail("CONFIG.SL2 changed", machine);
  if (machine.FileBytes(std::string(form.filesDir) + "USER.SL2") != users) Fail("USER.SL2 changed", machine);
  auto report = machine.FileBytes(kReportPath);
  if (report && out.exitCode != 0) Fail("a report after exit code " + std::to_string(out.exitCode), machine);
  if (report && Lines(*report) != kReportLines)
    Fail("a report of " + std::to_string(Lines(*report)) + " lines", machine);
  if (machine.OpenHandles() != 0) Fail("handles left open", machine);
  if (machine.LocksHeld() != 0) Fail("locks left held", machine);
  if (machine.HeapBlocks() != 0) Fail("memory not given back", machine);
  return 0;
}
