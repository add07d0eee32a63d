#include "tests/packaging/install_tree.h"

#include <filesystem>
#include <iterator>

namespace packaging {

namespace fs = std::filesystem;

namespace {

std::string ModeText(const fs::file_status& status) {
  std::string text = fs::is_directory(status) ? "d" : fs::is_symlink(status) ? "l" : "-";
  const fs::perms bits[] = {fs::perms::owner_read,  fs::perms::owner_write,  fs::perms::owner_exec,
                            fs::perms::group_read,  fs::perms::group_write,  fs::perms::group_exec,
                            fs::perms::others_read, fs::perms::others_write, fs::perms::others_exec};
  for (size_t i = 0; i < std::size(bits); ++i) {
    text += (status.permissions() & bits[i]) == fs::perms::none ? '-' : "rwx"[i % 3];
  }
  return text;
}

}  // namespace

Listing ListTree(const std::string& root) {
  Listing listing;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string path = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) path += "/";
    listing[path] = ModeText(entry.symlink_status());
  }
  return listing;
}

kit::ProgramRun InstallInto(const std::string& destdir) {
  return kit::RunProgram(QUORVEX_CMAKE, {"--install", QUORVEX_BUILD_DIR, "--prefix", "/usr"}, destdir,
                         {{"DESTDIR", destdir}});
}

}  // namespace packaging
