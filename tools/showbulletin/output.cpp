#include "tools/showbulletin/output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace bulletin {

namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

// CONFIG.SL2, NODES.SL2 or USER.SL2 in any case, as quorvex and the BBS's
// nodes would open it.
bool NamesABbsFile(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  for (const char* bbsFile : {"CONFIG.SL2", "NODES.SL2", "USER.SL2"}) {
    if (EqualIgnoringAsciiCase(name, bbsFile)) return true;
  }
  return false;
}

}  // namespace

Output::Output(const std::string& path) {
  if (path == tool_io::kStandardStream) {
    name_ = "standard output";
    fd_ = STDOUT_FILENO;
    return;
  }
  name_ = path;
  const std::string target = tool_io::Resolved(path);
  if (NamesABbsFile(path) || NamesABbsFile(target)) {
    throw tool_io::Failure(path, "names a BBS file, which showbulletin never writes");
  }
  // One of its own descriptors (-o /dev/stdout) is written as standard
  // output is, never replaced: a >> behind it appends.
  if (int descriptor = tool_io::DescriptorNamed(target); descriptor >= 0) {
    fd_ = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (fd_ < 0) throw tool_io::SystemFailure(path, errno);
    return;
  }
  struct stat info;
  if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    fd_ = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw tool_io::SystemFailure(path, errno);
    return;
  }
  file_ = std::make_unique<tool_io::NewFile>(target, path);
}

void Output::Write(std::string_view bytes) {
  if (file_ != nullptr) {
    file_->Put(bytes);
    file_->Finish();
    file_->PutInPlace(true);
    return;
  }
  tool_io::WriteWhole(fd_, name_, bytes);
  if (fd_ > STDERR_FILENO) {
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw tool_io::SystemFailure(name_, errno);
  }
}

}  // namespace bulletin
