// BBS directories on the host's disk.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/user_file_stream.h"

namespace bbsimage {

namespace {

namespace fs = std::filesystem;

std::ofstream OpenFor(const fs::path& path) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path.string());
  return out;
}

void Finish(std::ofstream& out, const fs::path& path) {
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void WriteFile(const std::string& hostPath, const Bytes& bytes) {
  std::ofstream out = OpenFor(hostPath);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Finish(out, hostPath);
}

void WriteUserFile(const std::string& hostPath, const UserFile& file) {
  std::ofstream out = OpenFor(hostPath);
  StreamUserFile(file, [&](const uint8_t* data, size_t size) {
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  });
  Finish(out, hostPath);
}

void WriteBbs(const Bbs& bbs, const std::string& configDir, const std::string& dataDir) {
  WriteFile((fs::path(configDir) / "CONFIG.SL2").string(), ConfigBytes(bbs.config));
  WriteFile((fs::path(dataDir) / "NODES.SL2").string(), bbs.nodes);
  WriteUserFile((fs::path(dataDir) / "USER.SL2").string(), bbs.users);
}

}  // namespace bbsimage
