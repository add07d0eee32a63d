#include "tools/tool_io/tool_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>

#include "platform/host/uninterrupted.h"
#include "tools/tool_io/removed_on_signal.h"

namespace tool_io {

namespace {

constexpr size_t kPiece = 1 << 16;

// The mode a new file gets: 0666 less the umask, as open would give it.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

// The kernel's rule for links in a directory that everyone may write and
// only owners may delete from (/tmp; fs.protected_symlinks): one is followed
// only when the follower or the directory's owner made it, so that nobody
// leads another user's writes elsewhere by a link put in their way. Kept
// here whatever the system's setting, since a path resolved here reaches a
// rename, which that setting does not guard.
bool MayFollow(const struct stat& link, const std::string& directory) {
  struct stat shared;
  if (stat(directory.c_str(), &shared) != 0) return false;
  bool everyones = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
  return !everyones || link.st_uid == geteuid() || link.st_uid == shared.st_uid;
}

// A descriptor left non-blocking by whoever shares it (a full pipe, an empty
// one) is waited on until it is ready, as a blocking one would be; true when
// the call is to be made again.
bool WaitedUntilReady(int fd, short ready) {
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  struct pollfd wanted = {fd, ready, 0};
  return Uninterrupted([&] { return poll(&wanted, 1, -1); }) >= 0;
}

}  // namespace

std::runtime_error Failure(const std::string& file, const std::string& reason) {
  return std::runtime_error(file + ": " + reason);
}

std::runtime_error SystemFailure(const std::string& file, int error) { return Failure(file, std::strerror(error)); }

std::string InputName(const std::string& path) { return path == kStandardStream ? "standard input" : path; }

// Where this process's descriptors are: /proc/PID/fd, and its thread's.
bool InOwnDescriptors(const std::string& directory) {
  const std::string process = "/proc/" + std::to_string(getpid());
  return directory == process + "/fd" || directory == process + "/task/" + std::to_string(getpid()) + "/fd";
}

std::string Resolved(const std::string& path) {
  // Followed one link at a time, as the kernel follows them for an open.
  std::string at = path.rfind('/', 0) == 0 ? "" : std::filesystem::current_path().string();
  if (at == "/") at.clear();  // "" is the root
  std::string rest = path;
  for (int links = 0;;) {
    size_t start = rest.find_first_not_of('/');
    if (start == std::string::npos) return at.empty() ? "/" : at;
    size_t end = rest.find('/', start);
    const std::string name = rest.substr(start, end - start);
    rest = end == std::string::npos ? "" : rest.substr(end);
    if (name == "." || name == "..") {
      if (name == ".." && !at.empty()) at.erase(at.rfind('/'));
      continue;
    }
    const std::string next = at + "/" + name;
    struct stat link;
    if (lstat(next.c_str(), &link) != 0) return path;
    if (!S_ISLNK(link.st_mode)) {
      at = next;
      continue;
    }
    if (InOwnDescriptors(at)) return next;
    if (++links > kMostLinks) throw SystemFailure(path, ELOOP);
    if (!MayFollow(link, at.empty() ? "/" : at)) throw SystemFailure(path, EACCES);
    char target[PATH_MAX];
    ssize_t length = readlink(next.c_str(), target, sizeof target);
    if (length <= 0 || size_t(length) == sizeof target) return path;
    if (target[0] == '/') at.clear();
    rest = std::string(target, size_t(length)) + rest;
  }
}

int DescriptorNamed(const std::string& resolved) {
  size_t slash = resolved.rfind('/');
  if (slash == std::string::npos || !InOwnDescriptors(resolved.substr(0, slash))) return -1;
  const std::string number = resolved.substr(slash + 1);
  if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(number);
}

void ReadPieces(const std::string& path, const std::function<void(std::string_view)>& piece) {
  const std::string name = InputName(path);
  int fd = path == kStandardStream ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw SystemFailure(name, errno);
  struct Closer {
    int fd;
    ~Closer() {
      if (fd != STDIN_FILENO) close(fd);
    }
  } closer{fd};
  char buffer[kPiece];
  for (;;) {
    ssize_t got = Uninterrupted([&] { return read(fd, buffer, sizeof buffer); });
    if (got < 0 && WaitedUntilReady(fd, POLLIN)) continue;
    if (got < 0) throw SystemFailure(name, errno);
    if (got == 0) return;
    piece(std::string_view(buffer, size_t(got)));
  }
}

std::string ReadWhole(const std::string& path, size_t limit, const std::string& tooLong) {
  std::string bytes;
  ReadPieces(path, [&](std::string_view piece) {
    if (piece.size() > limit - bytes.size()) throw Failure(InputName(path), tooLong);
    bytes.append(piece);
  });
  return bytes;
}

void WriteWhole(int fd, const std::string& name, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = Uninterrupted([&] { return write(fd, bytes.data(), bytes.size()); });
    if (put < 0 && WaitedUntilReady(fd, POLLOUT)) continue;
    if (put < 0) throw SystemFailure(name, errno);
    bytes.remove_prefix(size_t(put));
  }
}

void Writer::Put(const void* data, size_t size) {
  auto* bytes = static_cast<const char*>(data);
  pending_.insert(pending_.end(), bytes, bytes + size);
  if (pending_.size() >= kPiece) Flush();
}

void Writer::Flush() {
  WriteWhole(fd_, name_, std::string_view(pending_.data(), pending_.size()));
  pending_.clear();
}

NewFile::NewFile(const std::string& path, const std::string& shown) : path_(path), shown_(shown), writer_(-1, shown) {
  struct stat old;
  bool replacing = stat(path.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) throw SystemFailure(shown_, EISDIR);
  if (replacing && !S_ISREG(old.st_mode)) throw Failure(shown_, "not a regular file");
  std::filesystem::path where(path);
  // At most 255 bytes a name: the temporary one keeps only the start of a long one.
  std::string name = "." + where.filename().string().substr(0, 200) + ".XXXXXX";
  temporary_ = (where.parent_path() / name).string();
  fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) throw SystemFailure(shown_, errno);
  RemoveOnSignal(temporary_);
  writer_ = Writer(fd_, shown_);
  mode_t mode = NewFileMode();
  if (replacing) {
    mode = old.st_mode & 07777;
    // Root may give it the old owner; anyone the old group, when it is one of
    // theirs. Otherwise it stays this user's, as any file it makes.
    bool owned = fchown(fd_, old.st_uid, old.st_gid) == 0 || fchown(fd_, uid_t(-1), old.st_gid) == 0;
    static_cast<void>(owned);
  }
  if (fchmod(fd_, mode) != 0) {
    int error = errno;
    unlink(temporary_.c_str());
    KeepOnSignal(temporary_);
    close(fd_);
    throw SystemFailure(shown_, error);
  }
}

NewFile::~NewFile() {
  if (fd_ >= 0) close(fd_);
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  KeepOnSignal(temporary_);
}

void NewFile::Finish() {
  writer_.Flush();
  if (fsync(fd_) != 0) throw SystemFailure(shown_, errno);
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) throw SystemFailure(shown_, errno);
}

void NewFile::PutInPlace(bool replace) {
  int done = replace ? rename(temporary_.c_str(), path_.c_str())
                     : renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
  // A file system that cannot refuse to replace: the caller has looked, just before.
  if (done != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
    struct stat there;
    if (lstat(path_.c_str(), &there) == 0) throw SystemFailure(shown_, EEXIST);
    done = rename(temporary_.c_str(), path_.c_str());
  }
  if (done != 0) throw SystemFailure(shown_, errno);
  KeepOnSignal(temporary_);
  temporary_.clear();
}

int Run(const char* program, char** argv, const std::function<int()>& body) {
  argv[0] = const_cast<char*>(program);
  RemoveOnEndingSignals();
  try {
    return body();
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << program << ": " << e.path1().string() << ": " << e.code().message() << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << program << ": out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << program << ": " << e.what() << "\n";
  }
  return 1;
}

void WrongUsage(const char* program, const std::string& message) {
  std::cerr << program << ": " << message << "\n";
  std::exit(2);
}

void Answer(std::string_view text) {
  WriteWhole(STDOUT_FILENO, "standard output", text);
  std::exit(0);
}

}  // namespace tool_io
