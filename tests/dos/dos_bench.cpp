// Users per second of QUORVEX.COM's count under DOSBox (cycles=max), timed
// by the BIOS tick inside the DOS session: a run over a 10,000-user random
// tree less a run over a one-user tree, so that loading and start-up drop
// out. Several builds can be set side by side: in each of the 5 rounds every
// program runs in turn, in one DOSBox session, so that all meet the same
// speed of DOSBox. The tick is 55 ms, a seventh of a run on a fast machine,
// so each round times 5 runs back to back and takes a fifth. Run by hand
// (bench/dos_speed.sh builds older revisions to set beside this one):
//   build/tests/dos/quorvex_dos_bench [OTHER.COM...]
// The build's own QUORVEX.COM comes first; the others follow in their order.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dos/dosbox.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/cp437/cp437.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kUsers = 10000;
constexpr int kRounds = 5;
constexpr int kRunsPerRound = 5;
constexpr double kTicksPerSecond = 1193180.0 / 65536.0;

void WriteBbs(const fs::path& driveC, const std::string& dir, size_t users) {
  std::ifstream in(kit::SourcePath("tools/sample/locations.txt"));
  std::vector<std::string> sample;
  for (std::string line; std::getline(in, line);) sample.push_back(cp437::FromUtf8(line));
  std::vector<std::string> locations;
  for (size_t i = 0; i < users; ++i) locations.push_back(sample[i % sample.size()]);
  bbsimage::Bbs bbs;
  bbs.config.dataPath = "C:\\" + dir + "\\";
  bbs.users = bbsimage::MakeUserFile(locations, bbsimage::Shape::Random);
  bbsimage::WriteBbs(bbs, (driveC / dir).string(), (driveC / dir).string());
}

long Ticks(const fs::path& driveD, const std::string& name) {
  std::ifstream in(driveD / name);
  std::string line;
  std::getline(in, line);
  return line.rfind("ticks=", 0) == 0 ? std::stol(line.substr(6)) : -1;
}

// The batch lines that time a round's runs, the ticks before and after in D:\<name>A.TXT and B.TXT.
void TimeRuns(dosbox::Session& session, const std::string& dir, const std::string& program, const std::string& name) {
  session.commands.push_back("cd \\" + dir);
  session.commands.push_back("D:\\BCHECK.COM TICKS > D:\\" + name + "A.TXT");
  for (int run = 0; run < kRunsPerRound; ++run) session.commands.push_back("D:\\" + program + " > NUL");
  session.commands.push_back("D:\\BCHECK.COM TICKS > D:\\" + name + "B.TXT");
}

long Elapsed(const fs::path& driveD, const std::string& name) {
  return Ticks(driveD, name + "B.TXT") - Ticks(driveD, name + "A.TXT");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> programs = {QUORVEX_COM};
  for (int i = 1; i < argc; ++i) programs.push_back(argv[i]);

  kit::TempDir driveC;
  kit::TempDir driveD;
  WriteBbs(driveC.path(), "ONE", 1);
  WriteBbs(driveC.path(), "FULL", kUsers);
  std::vector<std::string> names;  // on drive D:
  for (size_t p = 0; p < programs.size(); ++p) {
    names.push_back("Q" + std::to_string(p) + ".COM");
    fs::copy_file(programs[p], fs::path(driveD.path()) / names[p]);
  }
  fs::copy_file(QUORVEX_BCHECK, fs::path(driveD.path()) / "BCHECK.COM");

  // Without an argument the program counts, shows the usage lines and ends:
  // no report, no pause. A round not counted lets DOSBox reach its full speed.
  dosbox::Session session{driveC.path(), driveD.path(), {"cd \\FULL"}};
  for (size_t p = 0; p < programs.size(); ++p) session.commands.push_back("D:\\" + names[p] + " > NUL");
  for (int round = 0; round < kRounds; ++round) {
    for (size_t p = 0; p < programs.size(); ++p) {
      std::string name = std::to_string(p) + "R" + std::to_string(round);
      TimeRuns(session, "ONE", names[p], "O" + name);
      TimeRuns(session, "FULL", names[p], "F" + name);
    }
  }
  if (!dosbox::Run(session)) {
    std::fprintf(stderr, "the DOSBox session did not run to its end\n");
    return 1;
  }
  for (size_t p = 0; p < programs.size(); ++p) {
    std::printf("%s:", programs[p].c_str());
    double sum = 0;
    for (int round = 0; round < kRounds; ++round) {
      std::string name = std::to_string(p) + "R" + std::to_string(round);
      long one = Elapsed(driveD.path(), "O" + name);
      long full = Elapsed(driveD.path(), "F" + name);
      if (one < 0 || full < 0) {
        std::fprintf(stderr, "\nround %d of %s left no times\n", round + 1, programs[p].c_str());
        return 1;
      }
      double seconds = double(full - one) / kTicksPerSecond / kRunsPerRound;
      sum += seconds;
      std::printf(" %.2f", seconds);
    }
    double mean = sum / kRounds;
    std::printf(" s a run; mean %.3f s, %.0f users per second\n", mean, double(kUsers) / mean);
  }
  return 0;
}
