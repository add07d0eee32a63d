// cpack -G DEB: quorvex_VERSION_ARCH.deb holds the install tree, names the
// shared libraries it needs, and lintian finds no error in it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/packaging/install_tree.h"

namespace {

using packaging::Listing;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// dpkg-deb --contents: "drwxr-xr-x root/root 0 2026-12-23 12:00 ./usr/bin/" a line.
Listing PackageContents(const std::string& contents) {
  Listing listing;
  std::istringstream lines(contents);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string mode, owner, size, date, time, path;
    fields >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    if (path == "./") continue;
    listing[path.substr(2)] = mode;
  }
  return listing;
}

// The control fields, continuation lines joined with "\n".
std::map<std::string, std::string> ControlFields(const std::string& control) {
  std::map<std::string, std::string> fields;
  std::string last;
  std::istringstream lines(control);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == ' ') {
      fields[last] += "\n" + line;
    } else if (size_t colon = line.find(": "); colon != std::string::npos) {
      last = line.substr(0, colon);
      fields[last] = line.substr(colon + 2);
    }
  }
  return fields;
}

TEST(DebianPackage, HoldsTheInstallTreeAndPassesLintian) {
  kit::TempDir dir;
  kit::ProgramRun architecture =
      kit::RunProgram(kit::ProgramOnPath("dpkg", "dpkg"), {"--print-architecture"}, dir.path());
  const std::string deb = dir.path() + "/out/quorvex_" QUORVEX_VERSION "_" + Trimmed(architecture.out) + ".deb";

  kit::ProgramRun cpack = kit::RunProgram(
      QUORVEX_CPACK, {"-G", "DEB", "--config", QUORVEX_BUILD_DIR "/CPackConfig.cmake", "-B", dir.path() + "/out"},
      dir.path());
  ASSERT_EQ(cpack.exitCode, 0) << cpack.out << cpack.err;
  ASSERT_TRUE(dir.Exists("out/" + deb.substr(deb.rfind('/') + 1))) << cpack.out;

  std::string dpkgDeb = kit::ProgramOnPath("dpkg-deb", "dpkg");
  kit::ProgramRun contents = kit::RunProgram(dpkgDeb, {"--contents", deb}, dir.path());
  ASSERT_EQ(contents.exitCode, 0) << contents.err;
  ASSERT_EQ(packaging::InstallInto(dir.MakeDir("tree")).exitCode, 0);
  EXPECT_EQ(PackageContents(contents.out), packaging::ListTree(dir.path() + "/tree"));

  kit::ProgramRun info = kit::RunProgram(dpkgDeb, {"--field", deb}, dir.path());
  ASSERT_EQ(info.exitCode, 0) << info.err;
  std::map<std::string, std::string> fields = ControlFields(info.out);
  EXPECT_EQ(fields["Package"], "quorvex");
  EXPECT_EQ(fields["Version"], QUORVEX_VERSION);
  EXPECT_EQ(fields["Section"], "utils");
  EXPECT_EQ(fields["Priority"], "optional");
  EXPECT_EQ(fields["Recommends"], "console-data");
  for (const char* library : {"libc6 (>= ", "libstdc++6 (>= ", "libpng16-16 (>= ", "zlib1g (>= "}) {
    EXPECT_NE(fields["Depends"].find(library), std::string::npos) << "Depends: " << fields["Depends"];
  }
  std::string description = fields["Description"];
  EXPECT_EQ(description.substr(0, description.find('\n')),
            "count a DOS BBS's callers by US state and Canadian province");
  EXPECT_NE(description.find("\n .\n"), std::string::npos) << description;  // paragraphs
  EXPECT_NE(description.find("showbulletin"), std::string::npos) << description;

  // Neither errors nor warnings; what lintian only notes (I:) is listed in the README.
  kit::ProgramRun lintian =
      kit::RunProgram(kit::ProgramOnPath("lintian", "lintian"),
                      {"--fail-on", "error,warning", "--tag-display-limit", "0", deb}, dir.path());
  EXPECT_EQ(lintian.exitCode, 0) << lintian.out << lintian.err;
  std::istringstream tags(lintian.out);
  for (std::string line; std::getline(tags, line);) {
    EXPECT_TRUE(line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) << line;
  }
}

}  // namespace
