// BBS directories on the host's disk.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/user_file_stream.h"

namespace bbsimage {

namespace {

namespace fs = std::filesystem;

// A file made afresh, its directories made as needed, written in large
// pieces (a user file comes a record at a time). Failures throw "PATH: reason",
// the reason in the system's words.
class FileWriter {
 public:
  explicit FileWriter(const std::string& path) : path_(path) {
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent);
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail();
  }
  ~FileWriter() {
    if (fd_ >= 0) close(fd_);
  }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void Put(const uint8_t* data, size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    if (pending_.size() >= kPiece) Flush();
  }

  void Finish() {
    Flush();
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail();
  }

 private:
  static constexpr size_t kPiece = 1 << 16;

  [[noreturn]] void Fail() const { throw std::runtime_error(path_ + ": " + std::strerror(errno)); }

  void Flush() {
    const uint8_t* data = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
      ssize_t put = write(fd_, data, left);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) Fail();
      data += put;
      left -= size_t(put);
    }
    pending_.clear();
  }

  std::string path_;
  int fd_ = -1;
  Bytes pending_;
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
