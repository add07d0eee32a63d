// Users per second of QUORVEX.COM's count under DOSBox (cycles=max), timed
// by the BIOS tick inside the DOS session: a count of 10,000 users less a
// count of none, so that loading and start-up drop out. Run by hand:
//   build/tests/dos/quorvex_dos_bench
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/dos/dosbox.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/cp437/cp437.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kUsers = 10000;
constexpr int kRounds = 3;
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

}  // namespace

int main() {
  kit::TempDir driveC;
  kit::TempDir driveD;
  WriteBbs(driveC.path(), "EMPTY", 0);
  WriteBbs(driveC.path(), "FULL", kUsers);
  fs::copy_file(QUORVEX_COM, fs::path(driveD.path()) / "QUORVEX.COM");
  fs::copy_file(QUORVEX_BCHECK, fs::path(driveD.path()) / "BCHECK.COM");

  // Without an argument the program counts, shows the usage lines and ends: no report, no pause.
  // The first count lets DOSBox reach its full speed.
  dosbox::Session session{driveC.path(), driveD.path(), {"cd \\FULL", "D:\\QUORVEX.COM > NUL"}};
  for (int round = 0; round < kRounds; ++round) {
    for (const char* dir : {"EMPTY", "FULL"}) {
      std::string name = std::string(dir).substr(0, 1) + std::to_string(round);
      session.commands.push_back("cd \\" + std::string(dir));
      session.commands.push_back("D:\\BCHECK.COM TICKS > D:\\" + name + "A.TXT");
      session.commands.push_back("D:\\QUORVEX.COM > NUL");
      session.commands.push_back("D:\\BCHECK.COM TICKS > D:\\" + name + "B.TXT");
    }
  }
  if (!dosbox::Run(session)) {
    std::fprintf(stderr, "the DOSBox session did not run to its end\n");
    return 1;
  }
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::string r = std::to_string(round);
    long empty = Ticks(driveD.path(), "E" + r + "B.TXT") - Ticks(driveD.path(), "E" + r + "A.TXT");
    long full = Ticks(driveD.path(), "F" + r + "B.TXT") - Ticks(driveD.path(), "F" + r + "A.TXT");
    double seconds = double(full - empty) / kTicksPerSecond;
    std::printf("round %d: %zu users in %.2f s (%ld ticks, %ld for no users)\n", round + 1, kUsers, seconds, full,
                empty);
    if (seconds > 0 && double(kUsers) / seconds > best) best = double(kUsers) / seconds;
  }
  std::printf("QUORVEX.COM under DOSBox (cycles=max): %.0f users per second\n", best);
  return 0;
}
