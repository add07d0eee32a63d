// Writes the fuzz targets' seeds: one small input for each way through the
// program, from the image builder's user files, into DIR (tests/fuzz/corpus/);
// and into LINUX_DIR those of the Linux backend's target, which merges them
// with the first target's into tests/fuzz/host_corpus/ (see DEVELOPMENT.md).
//   quorvex_fuzz_seeds DIR [LINUX_DIR]
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using bbsimage::Bytes;
using bbsimage::Shape;
using bbsimage::UserFile;

// The control bytes, named; a single-node BBS on DOS 5 with two node records by default.
struct Controls {
  uint8_t nodeCount = 1;
  uint8_t nodeNumber = 1;
  uint8_t waitMethod = 0;
  uint8_t dataPathForm = 0;
  uint8_t nodesSize = 0x20;
  uint8_t shareOff = 0;
  uint8_t dosVersion = 0;
};

// As fuzz_input.h lays them out.
Bytes ControlBytes(const Controls& c) {
  Bytes bytes(fuzz::kControlBytes);
  bytes[fuzz::kNodeCount] = c.nodeCount;
  bytes[fuzz::kNodeNumber] = c.nodeNumber;
  bytes[fuzz::kWaitMethod] = c.waitMethod;
  bytes[fuzz::kDataPathForm] = c.dataPathForm;
  bytes[fuzz::kNodesSize] = c.nodesSize;
  bytes[fuzz::kShareOff] = c.shareOff;
  bytes[fuzz::kDosVersion] = c.dosVersion;
  return bytes;
}

struct Seed {
  const char* name;
  Controls controls;
  UserFile users;
};

const std::vector<std::string> kLocations = {"Springfield, IL",  "Denver,CO",   "Las Vegas Nevada", "Toronto, ON",
                                             "Washington, D.C.", "Mexico City", "Paris, France"};

UserFile Users(Shape shape, size_t count = kLocations.size()) {
  UserFile users = bbsimage::MakeUserFile({kLocations.begin(), kLocations.begin() + long(count)}, shape);
  users.dataOffset = bbsimage::kTreeHeaderEnd;  // small seeds
  return users;
}

UserFile Linked(Shape shape, void (*change)(UserFile&)) {
  UserFile users = Users(shape);
  change(users);
  return users;
}

}  // namespace

void Write(const std::string& dir, const Seed& seed) {
  Bytes input = ControlBytes(seed.controls);
  Bytes users = bbsimage::UserFileBytes(seed.users);
  input.insert(input.end(), users.begin(), users.end());
  bbsimage::WriteFile(dir + "/" + seed.name, input);
}

// The Linux target reads the DOS version's byte as how many more times the
// records stand in the file, and has more forms of DataPath: devices among them.
void WriteLinuxSeeds(const std::string& dir) {
  UserFile spread = bbsimage::MakeUserFile(std::vector<std::string>(30, "Boise, ID"), Shape::Random);
  spread.dataOffset = bbsimage::kTreeHeaderEnd;
  // Links into the later copies of the records: the walk jumps far, where the look-ahead runs.
  for (int32_t n = 1; n <= 30; n += 3) spread.Record(n).right = n + 30 * (n % 15);
  const Seed seeds[] = {
      {.name = "linux-random-in-many-pages", .controls = {.dosVersion = 15}, .users = Users(Shape::Random)},
      {.name = "linux-far-links", .controls = {.dosVersion = 15}, .users = spread},
      {.name = "linux-console-as-data-path", .controls = {.dataPathForm = 7}, .users = Users(Shape::Balanced)},
      {.name = "linux-nul-as-data-path", .controls = {.dataPathForm = 8}, .users = Users(Shape::Balanced)},
      {.name = "linux-data-path-in-lower-case", .controls = {.dataPathForm = 9}, .users = Users(Shape::LeftList)},
      {.name = "linux-multinode-locks",
       .controls = {.nodeCount = 3, .nodeNumber = 2, .waitMethod = 3, .nodesSize = 0x44, .dosVersion = 3},
       .users = Users(Shape::Random)},
  };
  for (const Seed& seed : seeds) Write(dir, seed);
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: quorvex_fuzz_seeds DIR [LINUX_DIR]\n");
    return 2;
  }
  const Seed seeds[] = {
      {.name = "single-node", .controls = {}, .users = Users(Shape::Random)},
      {.name = "beside-config", .controls = {.dataPathForm = 1}, .users = Users(Shape::Balanced)},
      {.name = "relative-data-path",
       .controls = {.waitMethod = 2, .dataPathForm = 2, .nodesSize = 0x10, .dosVersion = 1},
       .users = Users(Shape::LeftList)},
      {.name = "drive-relative-data-path",
       .controls = {.dataPathForm = 3, .nodesSize = 0x23, .dosVersion = 5},
       .users = Users(Shape::RightList)},
      {.name = "multinode",
       .controls = {.nodeCount = 3, .nodeNumber = 2, .waitMethod = 2, .dataPathForm = 4, .nodesSize = 0x44},
       .users = Users(Shape::Random)},
      {.name = "multinode-without-share",
       .controls = {.nodeCount = 3, .nodesSize = 0x40, .shareOff = 1},
       .users = Users(Shape::Random)},
      {.name = "multinode-on-dos-2",
       .controls = {.nodeCount = 2, .waitMethod = 1, .nodesSize = 0x30, .dosVersion = 3},
       .users = Users(Shape::Random)},
      {.name = "no-wait",
       .controls = {.nodeCount = 4, .nodeNumber = 4, .waitMethod = 3, .nodesSize = 0x00, .dosVersion = 6},
       .users = Users(Shape::Balanced)},
      {.name = "node-past-the-nodes",
       .controls = {.nodeNumber = 9, .nodesSize = 0x11},
       .users = Users(Shape::Balanced)},
      {.name = "names-run-on", .controls = {.dataPathForm = 5}, .users = Users(Shape::Balanced)},
      {.name = "missing-drive", .controls = {.dataPathForm = 6}, .users = Users(Shape::Balanced)},
      {.name = "long-data-path", .controls = {.dataPathForm = 7}, .users = Users(Shape::Balanced)},
      {.name = "no-users", .controls = {}, .users = Users(Shape::Balanced, 0)},
      {.name = "cycle", .controls = {}, .users = Linked(Shape::RightList, [](UserFile& u) { u.Record(7).right = 3; })},
      {.name = "negative-link",
       .controls = {},
       .users = Linked(Shape::LeftList, [](UserFile& u) { u.Record(4).left = -2; })},
      {.name = "link-past-the-end",
       .controls = {},
       .users = Linked(Shape::Random, [](UserFile& u) { u.Record(1).right = 99; })},
      {.name = "record-size-128",
       .controls = {},
       .users = Linked(Shape::Balanced, [](UserFile& u) { u.recordSize = 128; })},
  };
  for (const Seed& seed : seeds) Write(argv[1], seed);
  if (argc == 3) WriteLinuxSeeds(argv[2]);
  return 0;
}
