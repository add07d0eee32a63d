// BBS directories on the host's disk.
#include "tools/bbsimage/bbs_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tools/tool_io/tool_io.h"

namespace bbsimage {

namespace {

namespace fs = std::filesystem;

// A file made afresh, its directories made as needed, written in large
// pieces (a user file comes a record at a time). Failures throw "PATH: reason",
// the reason in the system's words.
class FileWriter {
 public:
  explicit FileWriter(const std::string& path) : path_(path), fd_(Open(path)), writer_(fd_, path) {}
  ~FileWriter() {
    if (fd_ >= 0) close(fd_);
  }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void Put(const uint8_t* data, size_t size) { writer_.Put(data, size); }

  void Finish() {
    writer_.Flush();
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw tool_io::SystemFailure(path_, errno);
  }

 private:
  static int Open(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw tool_io::SystemFailure(path, errno);
    return fd;
  }

  std::string path_;
  int fd_;
  tool_io::Writer writer_;
};

}  // namespace

void WriteFile(const std::string& hostPath, const Bytes& bytes) {
  FileWriter out(hostPath);
  out.Put(bytes.data(), bytes.size());
  out.Finish();
}

void WriteUserFile(const std::string& hostPath, const UserFile& file) {
  FileWriter out(hostPath);
  StreamUserFile(file, [&](const uint8_t* data, size_t size) { out.Put(data, size); });
  out.Finish();
}

void WriteBbs(const Bbs& bbs, const std::string& configDir, const std::string& dataDir) {
  WriteFile((fs::path(configDir) / "CONFIG.SL2").string(), ConfigBytes(bbs.config));
  WriteFile((fs::path(dataDir) / "NODES.SL2").string(), bbs.nodes);
  WriteUserFile((fs::path(dataDir) / "USER.SL2").string(), bbs.users);
}

}  // namespace bbsimage
