// Users per second of the whole count (open the files, walk the tree, classify
// every location) over generated USER.SL2 files in the page cache, next to a
// floor measured the same way: the walk's positioned reads alone, through the
// same platform calls, without the walk, the visited bits or the classifier.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/config.h"
#include "bbsdata/multitasker.h"
#include "bbsdata/shared_file.h"
#include "bbsdata/user_file.h"
#include "platform/binary_file.h"
#include "platform/services/files.h"
#include "platform/program.h"
#include "report/region_table.h"
#include "report/tree_walk.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

namespace image = bbsimage;
using image::Shape;

const std::vector<std::string> kLocations = {
    "Springfield, IL", "New York, NY", "Denver,CO", "Las Vegas Nevada", "Kansas City, Missouri",
    "Chicago , IL",    "Québec",       "",          "Portland, OR, USA", "Toronto, ON",
};

// One generated BBS at a time: a million users take 256 MB on disk.
struct GeneratedBbs {
  int users;
  Shape shape;
  std::unique_ptr<kit::TempDir> dir;
  std::vector<int32_t> readPositions;  // the walk's reads of USER.SL2, in order
};
GeneratedBbs current{0, Shape::Balanced, nullptr, {}};

// The reads of the recursive walk: each record, and once more after its left subtree.
void AddReads(const image::UserFile& users, std::vector<int32_t>& positions) {
  auto read = [&](int32_t n) { positions.push_back(int32_t(users.dataOffset + uint32_t(n - 1) * image::kUserRecordSize)); };
  std::vector<int32_t> pending;
  int32_t n = users.root;
  while (true) {
    while (n != 0) {
      read(n);
      if (users.Record(n).left != 0) {
        pending.push_back(n);
        n = users.Record(n).left;
      } else {
        n = users.Record(n).right;
      }
    }
    if (pending.empty()) break;
    n = pending.back();
    pending.pop_back();
    read(n);
    n = users.Record(n).right;
  }
}

const GeneratedBbs& Generate(int users, Shape shape) {
  if (current.dir && current.users == users && current.shape == shape) return current;
  current.dir.reset();
  std::vector<std::string> locations(static_cast<size_t>(users));
  for (size_t i = 0; i < locations.size(); ++i) locations[i] = kLocations[i % kLocations.size()];
  image::Bbs bbs;
  bbs.config.dataPath = "";
  bbs.users = image::MakeUserFile(locations, shape, 1991);
  auto dir = std::make_unique<kit::TempDir>();
  image::WriteBbs(bbs, dir->path(), dir->path());
  current.readPositions.clear();
  current.readPositions.reserve(size_t(users) * 2);
  AddReads(bbs.users, current.readPositions);
  current = {users, shape, std::move(dir), std::move(current.readPositions)};
  return current;
}

void StartProgram() {
  static bool started = false;
  if (started) return;
  started = true;
  PlatformStartup();
  DetectMultitasker();
  InitSharedFiles();
}

int32_t CountedUsers() {
  int32_t total = UnknownCount() + UnlistedCount();
  for (const char* code : {"IL", "NY", "CO", "NV", "MO", "OR", "ON", "PQ"}) total += RegionCount(code);
  return total;
}

void Count(benchmark::State& state, int users, Shape shape) {
  const GeneratedBbs& bbs = Generate(users, shape);
  StartProgram();
  if (chdir(bbs.dir->path().c_str()) != 0) state.SkipWithError("cannot enter the BBS directory");
  for (auto _ : state) {
    ConfigStartup();
    UserFileStartup();
    if (!LoadConfiguration() || !OpenUserFile()) {
      state.SkipWithError("cannot open the BBS files");
      break;
    }
    ResetRegionCounters();
    WalkUserTree(RootRecordNumber());
    CloseUserFile();
    CloseConfiguration();
  }
  if (CountedUsers() != users) state.SkipWithError("the count is wrong");
  state.counters["users_per_second"] = benchmark::Counter(users, benchmark::Counter::kIsIterationInvariantRate);
}

void Floor(benchmark::State& state, int users, Shape shape) {
  const GeneratedBbs& bbs = Generate(users, shape);
  StartProgram();
  Text name;
  TextClear(name);
  TextAppend(name, (bbs.dir->path() + "/USER.SL2").c_str());
  SetFileOpenMode(OpenReadWriteDenyNone);
  uint8_t record[kUserRecordSize];
  for (auto _ : state) {
    BinaryFile file;
    FileAssign(file, name);
    if (FileOpenExisting(file) != 0) {
      state.SkipWithError("cannot open USER.SL2");
      break;
    }
    // The file header and the tree header, then the records.
    FileSeek(file, 0);
    FileRead(file, record, 12);
    FileSeek(file, 12);
    FileRead(file, record, 12);
    for (int32_t position : bbs.readPositions) {
      if (FileSeek(file, position) != 0 || FileRead(file, record, kUserRecordSize) != 0) {
        state.SkipWithError("read failed");
        break;
      }
    }
    benchmark::DoNotOptimize(record);
    FileClose(file);
  }
  state.counters["users_per_second"] = benchmark::Counter(users, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// The count and the floor of one file run one after the other, so that each
// file is made once.
int main(int argc, char** argv) {
  for (int users : {10000, 100000, 1000000}) {
    for (auto [shape, name] : {std::pair{Shape::Balanced, "balanced"}, {Shape::Random, "random"}}) {
      std::string suffix = std::string("/") + name + "/" + std::to_string(users);
      for (auto [kind, run] : {std::pair{"Count", &Count}, {"Floor", &Floor}}) {
        benchmark::RegisterBenchmark((kind + suffix).c_str(), run, users, shape)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
