// The README's `cmake --install --strip` into a temporary DESTDIR: the
// programs, stripped, QUORVEX.COM, the documentation, the systemd examples
// and their script, which systemd accepts where they are installed, and the
// manual pages, compressed as Debian keeps them.
#include "tests/packaging/install_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using packaging::Listing;

// Below the prefix.
Listing ExpectedTree() {
  const std::string program = "-rwxr-xr-x";
  const std::string file = "-rw-r--r--";
  const std::string directory = "drwxr-xr-x";
  Listing tree = {
      {"bin/", directory},
      {"bin/quorvex", program},
      {"bin/makebbs", program},
      {"bin/showbulletin", program},
      {"share/", directory},
      {"share/doc/", directory},
      {"share/doc/quorvex/", directory},
      {"share/doc/quorvex/README.md", file},
      {"share/doc/quorvex/locations.txt", file},
      {"share/doc/quorvex/copyright", file},
      {"share/doc/quorvex/examples/", directory},
      {"share/doc/quorvex/examples/quorvex.default", file},
      {"share/doc/quorvex/examples/quorvex-bulletin.service", file},
      {"share/doc/quorvex/examples/quorvex-bulletin.timer", file},
      {"share/doc/quorvex/examples/quorvex-bulletin-changes.path", file},
      {"share/doc/quorvex/examples/quorvex-bulletin-changes.service", file},
      {"share/doc/quorvex/examples/quorvex-bulletin-changes.timer", file},
      {"libexec/", directory},
      {"libexec/quorvex/", directory},
      {"libexec/quorvex/publish-bulletin", program},
      {"share/man/", directory},
      {"share/man/man1/", directory},
      {"share/man/man1/quorvex.1.gz", file},
      {"share/man/man1/makebbs.1.gz", file},
      {"share/man/man1/showbulletin.1.gz", file},
  };
  if (QUORVEX_DOS_IMAGE) {
    tree["share/quorvex/"] = directory;
    tree["share/quorvex/QUORVEX.COM"] = file;
  }
  return tree;
}

TEST(InstallTree, ProgramsDosImageDocumentationAndManualPages) {
  kit::TempDir dir;
  kit::ProgramRun install = packaging::InstallInto(dir.path());
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  const std::string prefix = dir.path() + QUORVEX_INSTALL_PREFIX + "/";
  EXPECT_EQ(packaging::ListTree(prefix), ExpectedTree());

  EXPECT_EQ(kit::ReadFile(prefix + "share/doc/quorvex/README.md"), kit::ReadSourceFile("README.md"));
  for (const char* page : {"quorvex", "makebbs", "showbulletin"}) {
    std::string gz = kit::ReadFile(prefix + "share/man/man1/" + page + ".1.gz");
    ASSERT_GE(gz.size(), 10u);
    EXPECT_EQ(uint8_t(gz[0]), 0x1F);
    EXPECT_EQ(uint8_t(gz[1]), 0x8B);
    EXPECT_EQ(gz[3] & 0x08, 0) << page << ": gzip keeps a file name";
    EXPECT_EQ(gz[4] | gz[5] | gz[6] | gz[7], 0) << page << ": gzip keeps a time";
  }

  // Stripped, and running from where they are.
  for (const char* program : {"quorvex", "makebbs", "showbulletin"}) {
    kit::ProgramRun sections =
        kit::RunProgram(kit::ProgramOnPath("readelf", "binutils"), {"-S", "-W", prefix + "bin/" + program}, "/");
    EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << program;
    EXPECT_EQ(sections.out.find(".debug_"), std::string::npos) << program;
  }
  for (const char* tool : {"makebbs", "showbulletin"}) {
    kit::ProgramRun run = kit::RunProgram(prefix + "bin/" + tool, {"--version"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << tool << ": " << run.err;
  }
  kit::ProgramRun quorvex = kit::RunProgram(prefix + "bin/quorvex", {"REPORT.TXT"}, dir.path());
  EXPECT_EQ(quorvex.exitCode, 0);
  EXPECT_EQ(quorvex.err, "Could not open CONFIG File\n");
}

// The units name the script where this installation put it, and the
// manual page names the installed files there too.
TEST(InstallTree, UnitsAndManualPageNameTheInstalledPaths) {
  kit::TempDir dir;
  ASSERT_EQ(packaging::InstallInto(dir.path()).exitCode, 0);
  kit::ProgramRun verify = packaging::VerifyInstalledUnits(dir.path(), QUORVEX_INSTALL_PREFIX);
  EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  EXPECT_EQ(verify.out + verify.err, "");
  std::string page = kit::ReadFile(QUORVEX_BUILD_DIR "/man/quorvex.1");
  for (const char* installed : {".I " QUORVEX_LIBEXEC_DIR "/quorvex/publish\\-bulletin\n",
                                ".I " QUORVEX_INSTALL_PREFIX "/share/doc/quorvex/examples/\n",
                                ".I " QUORVEX_INSTALL_PREFIX "/share/quorvex/QUORVEX.COM\n"}) {
    EXPECT_NE(page.find(installed), std::string::npos) << installed;
  }

  // No installed file but the README (which names the package's paths)
  // names a file of this installation under another prefix; the manual
  // pages are read as the build made them, before gzip.
  const std::string prefix = dir.path() + QUORVEX_INSTALL_PREFIX;
  std::vector<std::string> files = {prefix + "/libexec/quorvex/publish-bulletin"};
  for (const auto& entry : fs::directory_iterator(prefix + "/share/doc/quorvex/examples")) {
    files.push_back(entry.path().string());
  }
  for (const char* name : {"quorvex", "makebbs", "showbulletin"}) {
    files.push_back(QUORVEX_BUILD_DIR "/man/" + std::string(name) + ".1");
  }
  for (const std::string& file : files) {
    std::string bytes = kit::ReadFile(file);
    for (const char* place : {"/share/doc/quorvex", "/share/quorvex/", "/libexec/quorvex/", "/bin/quorvex"}) {
      for (size_t at = bytes.find(place); at != std::string::npos; at = bytes.find(place, at + 1)) {
        size_t line = bytes.rfind('\n', at) + 1;
        EXPECT_TRUE(bytes.substr(line, at - line).ends_with(QUORVEX_INSTALL_PREFIX))
            << file << ": " << bytes.substr(line, bytes.find('\n', at) - line);
      }
    }
  }
}

}  // namespace
