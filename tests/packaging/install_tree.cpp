#include "tests/packaging/install_tree.h"

#include <filesystem>
#include <iterator>
#include <vector>

#include "tests/kit/program_on_path.h"

#include <sys/stat.h>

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
  // Under the strict umask of a hardened root, which must not narrow what it installs.
  mode_t before = umask(077);
  kit::ProgramRun install =
      kit::RunProgram(QUORVEX_CMAKE, {"--install", QUORVEX_BUILD_DIR, "--strip"}, destdir, {{"DESTDIR", destdir}});
  umask(before);
  return install;
}

kit::ProgramRun VerifyInstalledUnits(const std::string& root, const std::string& prefix) {
  const std::string units = root + "/etc/systemd/system";
  fs::create_directories(units);
  std::vector<std::string> arguments = {"--man=no", "verify", "--root=" + root};
  for (const auto& entry : fs::directory_iterator(root + prefix + "/share/doc/quorvex/examples")) {
    std::string name = entry.path().filename().string();
    if (name.rfind("quorvex-bulletin", 0) != 0) continue;
    fs::copy_file(entry.path(), units + "/" + name);
    arguments.push_back(name);
  }
  // The targets the units start from (timers.target, sysinit.target, ...) as the system has them.
  fs::create_directories(root + "/usr/lib/systemd");
  fs::copy("/usr/lib/systemd/system", root + "/usr/lib/systemd/system",
           fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::skip_existing);
  return kit::RunProgram(kit::ProgramOnPath("systemd-analyze", "systemd"), arguments, root);
}

}  // namespace packaging
