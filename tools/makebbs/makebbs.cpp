// Writes a BBS directory (CONFIG.SL2, NODES.SL2 and USER.SL2) with one user
// for each line of a text file of locations.
//
//   makebbs [options] LOCATIONS DIR
//
// LOCATIONS is UTF-8 text, one user's location a line, used exactly as it
// stands (spaces kept, an empty line is a user without a location); "-" reads
// standard input. CONFIG.SL2 goes into DIR. NODES.SL2 and USER.SL2 go where
// quorvex, started in DIR, will look for them: DataPath followed by the file
// name, a relative DataPath taken from DIR, a drive letter X: through
// QUORVEX_DRIVE_X as the Linux build maps it.
#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/bbsimage/bbs_image.h"
#include "tools/cp437/cp437.h"

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: makebbs [options] LOCATIONS DIR\n"
    "  --shape S        user tree: balanced (default), random, left-list, right-list\n"
    "  --seed N         seed of the random tree (default 1)\n"
    "  --users N        N users, taking the locations in turn (default: one per line)\n"
    "  --nodes N        NodeCount (default 1); NODES.SL2 gets records 0 to N\n"
    "  --node N         NodeNumber, the node whose record is read (default 1)\n"
    "  --wait-method N  WaitMethod byte (default 0)\n"
    "  --data-path P    DataPath as CONFIG.SL2 stores it (default empty: DIR itself)\n"
    "  --help           this text\n"
    "  --version        the version\n";

struct Options {
  bbsimage::Shape shape = bbsimage::Shape::Balanced;
  uint32_t seed = 1;
  long users = -1;
  bbsimage::Config config{.nodeNumber = 1, .nodeCount = 1, .dataPath = ""};
  std::string locations;
  std::string dir;
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "makebbs: " << message << "\n";
  std::exit(2);
}

long Number(const std::string& option, const char* text, long low, long high) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*text == 0 || *end != 0 || value < low || value > high) {
    Fail(option + " wants a number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

bbsimage::Shape ShapeNamed(const std::string& name) {
  if (name == "balanced") return bbsimage::Shape::Balanced;
  if (name == "random") return bbsimage::Shape::Random;
  if (name == "left-list") return bbsimage::Shape::LeftList;
  if (name == "right-list") return bbsimage::Shape::RightList;
  Fail("unknown shape " + name);
}

Options Parse(int argc, char** argv) {
  enum { kShape = 256, kSeed, kUsers, kNodes, kNode, kWaitMethod, kDataPath, kVersion };
  static const option kOptions[] = {
      {"shape", required_argument, nullptr, kShape},        {"seed", required_argument, nullptr, kSeed},
      {"users", required_argument, nullptr, kUsers},        {"nodes", required_argument, nullptr, kNodes},
      {"node", required_argument, nullptr, kNode},          {"wait-method", required_argument, nullptr, kWaitMethod},
      {"data-path", required_argument, nullptr, kDataPath}, {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},          {nullptr, 0, nullptr, 0},
  };
  Options options;
  for (int c, index = 0; (c = getopt_long(argc, argv, "h", kOptions, &index)) != -1;) {
    std::string name = c >= kShape ? std::string("--") + kOptions[index].name : "";  // for messages
    switch (c) {
      case kShape: options.shape = ShapeNamed(optarg); break;
      case kSeed: options.seed = uint32_t(Number(name, optarg, 0, 0xFFFFFFFF)); break;
      case kUsers: options.users = Number(name, optarg, 0, 8000000); break;
      case kNodes: options.config.nodeCount = int16_t(Number(name, optarg, -32768, 32767)); break;
      case kNode: options.config.nodeNumber = int16_t(Number(name, optarg, -32768, 32767)); break;
      case kWaitMethod: options.config.waitMethod = uint8_t(Number(name, optarg, 0, 255)); break;
      case kDataPath: try { options.config.dataPath = cp437::FromUtf8(optarg);
        } catch (const std::exception& e) {
          Fail(name + ": " + e.what());
        }
        if (options.config.dataPath.size() > 255) Fail("a DataPath holds at most 255 characters");
        break;
      case 'h': std::cout << kUsage; std::exit(0);
      case kVersion: std::cout << "makebbs (QUORVEX) " QUORVEX_VERSION "\n"; std::exit(0);
      default: std::cerr << kUsage; std::exit(2);  // getopt_long has said what is wrong
    }
  }
  if (argc - optind != 2) Fail(std::string("wants LOCATIONS and DIR\n") + kUsage);
  options.locations = argv[optind];
  options.dir = argv[optind + 1];
  return options;
}

std::vector<std::string> ReadLocations(const std::string& path) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) Fail("cannot read " + path);
  }
  std::istream& in = path == "-" ? std::cin : file;
  std::vector<std::string> locations;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      locations.push_back(cp437::FromUtf8(line));
    } catch (const std::exception& e) {
      Fail(path + " line " + std::to_string(number) + ": " + e.what());
    }
  }
  return locations;
}

// The host file that quorvex, started in dir, opens as DataPath followed by name.
fs::path HostPath(const std::string& dir, const std::string& dataPath, const std::string& name) {
  std::string dos = dataPath + name;
  fs::path base = dir;
  if (dos.size() >= 2 && dos[1] == ':') {
    std::string variable = std::string("QUORVEX_DRIVE_") + char(std::toupper(static_cast<unsigned char>(dos[0])));
    const char* root = std::getenv(variable.c_str());
    if (root == nullptr) Fail("DataPath names drive " + dos.substr(0, 2) + " but " + variable + " is not set");
    base = root;
    dos.erase(0, 2);
  } else if (!dos.empty() && (dos[0] == '\\' || dos[0] == '/')) {
    base = "/";  // a path from the root without a drive is a host path, as quorvex takes it
  }
  for (char& c : dos) {
    if (c == '\\') c = '/';
  }
  while (!dos.empty() && dos[0] == '/') dos.erase(0, 1);
  return base / dos;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  std::vector<std::string> locations = ReadLocations(options.locations);
  if (options.users >= 0) {
    if (locations.empty() && options.users > 0) Fail("no locations to take users from");
    std::vector<std::string> users;
    users.reserve(size_t(options.users));
    for (long i = 0; i < options.users; ++i) users.push_back(locations[size_t(i) % locations.size()]);
    locations.swap(users);
  }

  try {
    const bbsimage::Config& config = options.config;
    int nodeRecords = std::max({int(config.nodeCount), int(config.nodeNumber), 0}) + 1;
    bbsimage::WriteFile((fs::path(options.dir) / "CONFIG.SL2").string(), bbsimage::ConfigBytes(config));
    bbsimage::WriteFile(HostPath(options.dir, config.dataPath, "NODES.SL2").string(),
                        bbsimage::NodesBytes(nodeRecords));
    bbsimage::WriteUserFile(HostPath(options.dir, config.dataPath, "USER.SL2").string(),
                            bbsimage::MakeUserFile(locations, options.shape, options.seed));
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  return 0;
}
