#include "tests/kit/temp_dir.h"

#include "tools/bbsimage/bbs_image.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace kit {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "quorvex-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and directories must not keep the tree alive.
  for (auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
  std::string full = (fs::path(path_) / relative).string();
  bbsimage::WriteFile(full, bytes);
  return full;
}

std::string TempDir::Write(const std::string& relative, const std::string& text) const {
  return Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> TempDir::Read(const std::string& relative) const {
  std::string bytes = ReadFile((fs::path(path_) / relative).string());
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool TempDir::Exists(const std::string& relative) const { return fs::exists(fs::path(path_) / relative); }

std::string TempDir::MakeDir(const std::string& relative) const {
  fs::path full = fs::path(path_) / relative;
  fs::create_directories(full);
  return full.string();
}

std::map<std::string, std::string> TempDir::Snapshot(const std::string& relative) const {
  const fs::path root = fs::path(path_) / relative;
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Lexically: fs::relative would follow a link to name what it leads to.
    std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "/";
    } else if (entry.is_fifo()) {
      entries[name] = "|";  // never read: a pipe without a writer would hold the test
    } else {
      entries[name] = ReadFile(entry.path().string());
    }
  }
  return entries;
}

}  // namespace kit
