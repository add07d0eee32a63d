#include "tools/tool_io/tool_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>

namespace tool_io {

namespace {

std::string Shown(const std::string& path, const char* standardName) {
  return path == kStandardStream ? standardName : path;
}

}  // namespace

std::runtime_error Failure(const std::string& file, const std::string& reason) {
  return std::runtime_error(file + ": " + reason);
}

std::runtime_error SystemFailure(const std::string& file, int error) { return Failure(file, std::strerror(error)); }

std::string ReadWhole(const std::string& path) {
  const std::string name = Shown(path, "standard input");
  int fd = path == kStandardStream ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw SystemFailure(name, errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      int error = got < 0 ? errno : 0;
      if (fd != STDIN_FILENO) close(fd);
      if (error != 0) throw SystemFailure(name, error);
      return bytes;
    }
    bytes.append(buffer, size_t(got));
  }
}

void WriteWhole(int fd, const std::string& name, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throw SystemFailure(name, errno);
    bytes.remove_prefix(size_t(put));
  }
}

int Run(const char* program, const std::function<int()>& body) {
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

}  // namespace tool_io
