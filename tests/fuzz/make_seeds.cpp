// Writes the fuzz target's seed corpus, tests/fuzz/corpus/: one small input for
// each way through the program, from the image builder's user files.
//   quorvex_fuzz_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using bbsimage::Bytes;
using bbsimage::Shape;
using bbsimage::UserFile;

struct Seed {
  const char* name;
  std::vector<uint8_t> controls;  // as fuzz_input.h lays them out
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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvex_fuzz_seeds DIR\n");
    return 2;
  }
  // NodeCount, NodeNumber, WaitMethod, DataPath form, NODES.SL2 size, share off, DOS version.
  const Seed seeds[] = {
      {"single-node", {1, 1, 0, 0, 0x20, 0, 0}, Users(Shape::Random)},
      {"beside-config", {1, 1, 0, 1, 0x20, 0, 0}, Users(Shape::Balanced)},
      {"relative-data-path", {1, 1, 2, 2, 0x10, 0, 1}, Users(Shape::LeftList)},
      {"drive-relative-data-path", {1, 1, 0, 3, 0x23, 0, 5}, Users(Shape::RightList)},
      {"multinode", {3, 2, 2, 4, 0x44, 0, 0}, Users(Shape::Random)},
      {"multinode-without-share", {3, 1, 0, 0, 0x40, 1, 0}, Users(Shape::Random)},
      {"multinode-on-dos-2", {2, 1, 1, 0, 0x30, 0, 3}, Users(Shape::Random)},
      {"no-wait", {4, 4, 3, 0, 0x00, 0, 6}, Users(Shape::Balanced)},
      {"node-past-the-nodes", {1, 9, 0, 0, 0x11, 0, 0}, Users(Shape::Balanced)},
      {"names-run-on", {1, 1, 0, 5, 0x20, 0, 0}, Users(Shape::Balanced)},
      {"missing-drive", {1, 1, 0, 6, 0x20, 0, 0}, Users(Shape::Balanced)},
      {"long-data-path", {1, 1, 0, 7, 0x20, 0, 0}, Users(Shape::Balanced)},
      {"no-users", {1, 1, 0, 0, 0x20, 0, 0}, Users(Shape::Balanced, 0)},
      {"cycle", {1, 1, 0, 0, 0x20, 0, 0}, Linked(Shape::RightList, [](UserFile& u) { u.Record(7).right = 3; })},
      {"negative-link", {1, 1, 0, 0, 0x20, 0, 0}, Linked(Shape::LeftList, [](UserFile& u) { u.Record(4).left = -2; })},
      {"link-past-the-end",
       {1, 1, 0, 0, 0x20, 0, 0},
       Linked(Shape::Random, [](UserFile& u) { u.Record(1).right = 99; })},
      {"record-size-128", {1, 1, 0, 0, 0x20, 0, 0}, Linked(Shape::Balanced, [](UserFile& u) { u.recordSize = 128; })},
  };
  for (const Seed& seed : seeds) {
    Bytes input = seed.controls;
    input.resize(fuzz::kControlBytes);
    Bytes users = bbsimage::UserFileBytes(seed.users);
    input.insert(input.end(), users.begin(), users.end());
    bbsimage::WriteFile(std::string(argv[1]) + "/" + seed.name, input);
  }
  return 0;
}
