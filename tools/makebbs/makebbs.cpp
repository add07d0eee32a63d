// Writes a BBS directory (CONFIG.SL2, NODES.SL2 and USER.SL2) with one user
// for each line of a text file of locations.
//
//   makebbs [options] LOCATIONS DIR
//
// LOCATIONS is UTF-8 text, one user's location a line, used exactly as it
// stands (spaces kept, an empty line is a user without a location); "-" reads
// standard input. CONFIG.SL2 goes into DIR. NODES.SL2 and USER.SL2 go where
// quorvex, started in DIR, will look for them: DataPath followed by the file
// name, found as the Linux build finds DOS paths (a relative DataPath taken
// from DIR, a drive letter X: through QUORVEX_DRIVE_X, names in any case).
// A directory that already holds any of the three is refused unless --force
// is given: it may be a live BBS. The files are written whole under
// temporary names and only then renamed into place, so that a failure leaves
// no part of a BBS, and a quorvex that has the old files open keeps them.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/dos_paths.h"
#include "platform/services/errors.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/user_file_stream.h"
#include "tools/cp437/cp437.h"
#include "tools/tool_io/removed_on_signal.h"
#include "tools/tool_io/tool_io.h"

namespace {

namespace fs = std::filesystem;

constexpr char kProgram[] = "makebbs";

// As many users as a 32-bit user file of 256-byte records holds, about.
constexpr long kMostUsers = 8000000;
// A line of UTF-8 takes at most three bytes for each code page 437
// character, and may end in CR.
constexpr size_t kLongestLine = 3 * bbsimage::kLocationCharacters + 1;

constexpr char kUsage[] =
    "usage: makebbs [options] LOCATIONS DIR\n"
    "  --shape S        user tree: balanced (default), random, left-list, right-list\n"
    "  --seed N         seed of the random tree (default 1)\n"
    "  --users N        N users, taking the locations in turn (default: one per line)\n"
    "  --nodes N        NodeCount (default 1); NODES.SL2 gets records 0 to N\n"
    "  --node N         NodeNumber, the node whose record is read (default 1)\n"
    "  --wait-method N  WaitMethod byte (default 0)\n"
    "  --data-path P    DataPath as CONFIG.SL2 stores it (default empty: DIR itself)\n"
    "  --force          replace the BBS files that are there already\n"
    "  -h, --help       this text\n"
    "  --version        the version\n";

struct Options {
  bbsimage::Shape shape = bbsimage::Shape::Balanced;
  uint32_t seed = 1;
  long users = -1;
  bool force = false;
  bbsimage::Config config{.nodeNumber = 1, .nodeCount = 1, .dataPath = ""};
  std::string locations;
  std::string dir;
};

[[noreturn]] void WrongUsage(const std::string& message) { tool_io::WrongUsage(kProgram, message); }

long Number(const std::string& option, const char* text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (*text == 0 || *end != 0 || errno != 0 || value < low || value > high) {
    WrongUsage(option + " wants a number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

bbsimage::Shape ShapeNamed(const std::string& name) {
  if (name == "balanced") return bbsimage::Shape::Balanced;
  if (name == "random") return bbsimage::Shape::Random;
  if (name == "left-list") return bbsimage::Shape::LeftList;
  if (name == "right-list") return bbsimage::Shape::RightList;
  WrongUsage("unknown shape " + name);
}

Options Parse(int argc, char** argv) {
  enum { kShape = 256, kSeed, kUsers, kNodes, kNode, kWaitMethod, kDataPath, kForce, kVersion };
  static const option kOptions[] = {
      {"shape", required_argument, nullptr, kShape},
      {"seed", required_argument, nullptr, kSeed},
      {"users", required_argument, nullptr, kUsers},
      {"nodes", required_argument, nullptr, kNodes},
      {"node", required_argument, nullptr, kNode},
      {"wait-method", required_argument, nullptr, kWaitMethod},
      {"data-path", required_argument, nullptr, kDataPath},
      {"force", no_argument, nullptr, kForce},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  for (int c, index = 0; (c = getopt_long(argc, argv, "h", kOptions, &index)) != -1;) {
    std::string name = c >= kShape ? std::string("--") + kOptions[index].name : "";  // for messages
    switch (c) {
      case kShape: options.shape = ShapeNamed(optarg); break;
      case kSeed: options.seed = uint32_t(Number(name, optarg, 0, 0xFFFFFFFF)); break;
      case kUsers: options.users = Number(name, optarg, 0, kMostUsers); break;
      case kNodes: options.config.nodeCount = int16_t(Number(name, optarg, -32768, 32767)); break;
      case kNode: options.config.nodeNumber = int16_t(Number(name, optarg, -32768, 32767)); break;
      case kWaitMethod: options.config.waitMethod = uint8_t(Number(name, optarg, 0, 255)); break;
      case kDataPath: try { options.config.dataPath = cp437::FromUtf8(optarg);
        } catch (const std::exception& e) {
          WrongUsage(name + ": " + e.what());
        }
        if (options.config.dataPath.size() > 255) WrongUsage("a DataPath holds at most 255 characters");
        break;
      case kForce: options.force = true; break;
      case 'h': tool_io::Answer(kUsage);
      case kVersion: tool_io::Answer("makebbs (QUORVEX) " QUORVEX_VERSION "\n");
      default: std::exit(2);  // getopt_long has said what is wrong, in one line
    }
  }
  if (argc - optind != 2) WrongUsage("wants LOCATIONS and DIR (makebbs --help tells more)");
  options.locations = argv[optind];
  options.dir = argv[optind + 1];
  return options;
}

// One location a line, in code page 437; a line end may be CR LF. The input
// is read a piece at a time: a line longer than a location's field, or more
// lines than a user file holds users, is refused as soon as it is seen.
std::vector<std::string> ReadLocations(const std::string& path) {
  const std::string name = tool_io::InputName(path);
  std::vector<std::string> locations;
  std::string line;
  auto tooLong = [&] {
    return tool_io::Failure(name, "line " + std::to_string(locations.size() + 1) + ": longer than the " +
                                      std::to_string(bbsimage::kLocationCharacters) + " characters of a location");
  };
  auto take = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (locations.size() == size_t(kMostUsers)) {
      throw tool_io::Failure(name, "more than " + std::to_string(kMostUsers) + " locations");
    }
    std::string location;
    try {
      location = cp437::FromUtf8(line);
    } catch (const std::exception& e) {
      throw tool_io::Failure(name, "line " + std::to_string(locations.size() + 1) + ": " + e.what());
    }
    if (location.size() > bbsimage::kLocationCharacters) throw tooLong();
    locations.push_back(std::move(location));
    line.clear();
  };
  tool_io::ReadPieces(path, [&](std::string_view piece) {
    for (size_t at = 0; at < piece.size();) {
      size_t end = std::min(piece.find('\n', at), piece.size());
      if (line.size() + (end - at) > kLongestLine) throw tooLong();
      line.append(piece.substr(at, end - at));
      if (end < piece.size()) take();
      at = end + 1;
    }
  });
  if (!line.empty()) take();
  return locations;
}

std::vector<std::string> TakeUsers(std::vector<std::string> locations, long users) {
  if (users < 0) return locations;
  if (locations.empty() && users > 0) throw std::runtime_error("no locations to take users from");
  std::vector<std::string> taken;
  taken.reserve(size_t(users));
  for (long i = 0; i < users; ++i) taken.push_back(locations[size_t(i) % locations.size()]);
  return taken;
}

// Makes DIR and the directories above it that are missing; returns those it
// made, first the outermost, as absolute paths. Each is removed, when empty,
// should a signal end makebbs.
std::vector<fs::path> MakeDirectory(const std::string& dir) {
  std::vector<fs::path> missing;
  for (fs::path at = fs::absolute(dir); !fs::exists(at) && at != at.parent_path(); at = at.parent_path()) {
    if (at.has_filename()) missing.push_back(at);
  }
  std::reverse(missing.begin(), missing.end());
  for (const fs::path& made : missing) {
    fs::create_directory(made);
    tool_io::RemoveOnSignal(made.string());
  }
  return missing;
}

// A file as quorvex, started in the current directory, opens it: its name
// on disk, in the case found there, and whether it is there.
struct Place {
  std::string host;
  bool exists;
};

// With made, the directories missing on the way are made (each removed, when
// empty, should a signal end makebbs), and added to it as absolute paths.
Place Locate(const std::string& dosPath, std::vector<fs::path>* made) {
  for (;;) {
    HostEntry found;
    uint16_t code = ResolveDosPath(dosPath.c_str(), found);
    const std::string host = found.path;
    // quorvex would open the device, never a file there: nothing to write a BBS into.
    if (code == 0 && found.device != DosDevice::None) throw tool_io::Failure(dosPath, "names a DOS device");
    if (code == 0 || code == DosFileNotFound) return {host, code == 0};
    if (code != DosPathNotFound) throw tool_io::SystemFailure(dosPath, errno);
    // No answer at all is a drive that names no host directory.
    if (host.empty()) {
      std::string variable = std::string("QUORVEX_DRIVE_") + char(std::toupper(static_cast<unsigned char>(dosPath[0])));
      throw tool_io::Failure(dosPath,
                             "drive " + dosPath.substr(0, 2) + " has no host directory (" + variable + " is not set)");
    }
    // Otherwise host is the first directory on the way that is missing.
    if (made == nullptr) return {host, false};
    if (mkdir(host.c_str(), 0777) != 0) throw tool_io::SystemFailure(dosPath, errno == EEXIST ? ENOTDIR : errno);
    made->push_back(fs::absolute(host));
    tool_io::RemoveOnSignal(made->back().string());
  }
}

// A name found from DIR as it is reached from where makebbs started.
std::string Under(const std::string& dir, std::string host) {
  if (!host.empty() && host[0] == '/') return host;
  if (host.rfind("./", 0) == 0) host.erase(0, 2);
  return dir.back() == '/' ? dir + host : dir + "/" + host;
}

// The three files, CONFIG.SL2, NODES.SL2 and USER.SL2, where makebbs puts
// them, and what it made on the way.
struct Placed {
  std::string names[3];  // as reached from where makebbs started
  bool existed[3];
  std::vector<fs::path> made;  // directories, first the outermost
};

// Takes back what makebbs made: the files it put where none was, and the
// directories it made. A file it replaced stays replaced.
void Unmake(const Placed& placed, const bool (&put)[3]) {
  for (int i = 0; i < 3; ++i) {
    if (put[i] && !placed.existed[i]) unlink(placed.names[i].c_str());
  }
  for (auto it = placed.made.rbegin(); it != placed.made.rend(); ++it) rmdir(it->c_str());
}

// The three files found from DIR (made as needed), as quorvex started there
// finds them. A refusal, or any failure here, leaves no directory behind
// that it made.
Placed PlaceFiles(const Options& options) {
  const std::string& dataPath = options.config.dataPath;
  const std::string files[] = {"CONFIG.SL2", dataPath + "NODES.SL2", dataPath + "USER.SL2"};
  Placed placed{.names = {}, .existed = {}, .made = MakeDirectory(options.dir)};
  int home = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (home < 0) throw tool_io::SystemFailure(".", errno);
  try {
    if (chdir(options.dir.c_str()) != 0) throw tool_io::SystemFailure(options.dir, errno);
    for (const std::string& file : files) {
      Place place = Locate(file, nullptr);
      if (place.exists && !options.force) {
        throw tool_io::Failure(Under(options.dir, place.host), "a BBS file is there already (--force replaces it)");
      }
    }
    for (int i = 0; i < 3; ++i) {
      Place place = Locate(files[i], &placed.made);
      placed.names[i] = Under(options.dir, place.host);
      placed.existed[i] = place.exists;
    }
    if (fchdir(home) != 0) throw tool_io::SystemFailure(".", errno);
  } catch (...) {
    Unmake(placed, {});
    close(home);
    throw;
  }
  close(home);
  return placed;
}

// Writes the three files whole, then puts them in place, CONFIG.SL2 last.
void WriteFiles(const Options& options, const std::vector<std::string>& users, const Placed& placed, bool (&put)[3]) {
  const bbsimage::Config& config = options.config;
  std::unique_ptr<tool_io::NewFile> files[3];
  for (int i = 0; i < 3; ++i) {
    files[i] = std::make_unique<tool_io::NewFile>(tool_io::Resolved(placed.names[i]), placed.names[i]);
  }
  int nodeRecords = std::max({int(config.nodeCount), int(config.nodeNumber), 0}) + 1;
  const bbsimage::Bytes bytes[] = {bbsimage::ConfigBytes(config), bbsimage::NodesBytes(nodeRecords)};
  files[0]->Put(bytes[0].data(), bytes[0].size());
  files[1]->Put(bytes[1].data(), bytes[1].size());
  bbsimage::StreamUserFile(bbsimage::MakeUserFile(users, options.shape, options.seed),
                           [&](const uint8_t* data, size_t size) { files[2]->Put(data, size); });
  for (auto& file : files) file->Finish();
  for (int i : {1, 2, 0}) {
    files[i]->PutInPlace(options.force);
    put[i] = true;
  }
}

int Make(const Options& options) {
  std::vector<std::string> users = TakeUsers(ReadLocations(options.locations), options.users);
  Placed placed = PlaceFiles(options);
  bool put[3] = {};
  try {
    WriteFiles(options, users, placed, put);
  } catch (...) {
    Unmake(placed, put);
    throw;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tool_io::Run(kProgram, argv, [&] { return Make(Parse(argc, argv)); });
}
