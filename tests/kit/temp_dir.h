// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

// A whole file's bytes; throws std::runtime_error when it cannot be read.
std::string ReadFile(const std::string& path);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // relative names may contain '/', whose directories are made as needed
  std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  std::string Write(const std::string& relative, const std::string& text) const;
  std::vector<uint8_t> Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  std::string MakeDir(const std::string& relative) const;
  // Every entry below relative (the whole directory when empty), by its name
  // from there: a file's bytes, "/" for a directory, "-> target" for a link,
  // "|" for a named pipe.
  std::map<std::string, std::string> Snapshot(const std::string& relative = "") const;

 private:
  std::string path_;
};

}  // namespace kit
