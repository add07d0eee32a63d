// `cmake --install` into a temporary DESTDIR: the programs, QUORVEX.COM, the
// documentation, the systemd examples and their script, and the manual
// pages, compressed as Debian keeps them.
#include "tests/packaging/install_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/kit/run_program.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"

namespace {

using packaging::Listing;

Listing ExpectedTree() {
  const std::string program = "-rwxr-xr-x";
  const std::string file = "-rw-r--r--";
  const std::string directory = "drwxr-xr-x";
  Listing tree = {
      {"usr/", directory},
      {"usr/bin/", directory},
      {"usr/bin/quorvex", program},
      {"usr/bin/makebbs", program},
      {"usr/bin/showbulletin", program},
      {"usr/share/", directory},
      {"usr/share/doc/", directory},
      {"usr/share/doc/quorvex/", directory},
      {"usr/share/doc/quorvex/README.md", file},
      {"usr/share/doc/quorvex/locations.txt", file},
      {"usr/share/doc/quorvex/copyright", file},
      {"usr/share/doc/quorvex/examples/", directory},
      {"usr/share/doc/quorvex/examples/quorvex.default", file},
      {"usr/share/doc/quorvex/examples/quorvex-bulletin.service", file},
      {"usr/share/doc/quorvex/examples/quorvex-bulletin.timer", file},
      {"usr/share/doc/quorvex/examples/quorvex-bulletin-changes.path", file},
      {"usr/share/doc/quorvex/examples/quorvex-bulletin-changes.service", file},
      {"usr/share/doc/quorvex/examples/quorvex-bulletin-changes.timer", file},
      {"usr/libexec/", directory},
      {"usr/libexec/quorvex/", directory},
      {"usr/libexec/quorvex/publish-bulletin", program},
      {"usr/share/man/", directory},
      {"usr/share/man/man1/", directory},
      {"usr/share/man/man1/quorvex.1.gz", file},
      {"usr/share/man/man1/makebbs.1.gz", file},
      {"usr/share/man/man1/showbulletin.1.gz", file},
  };
  if (QUORVEX_DOS_IMAGE) {
    tree["usr/share/quorvex/"] = directory;
    tree["usr/share/quorvex/QUORVEX.COM"] = file;
  }
  return tree;
}

TEST(InstallTree, ProgramsDosImageDocumentationAndManualPages) {
  kit::TempDir dir;
  kit::ProgramRun install = packaging::InstallInto(dir.path());
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  EXPECT_EQ(packaging::ListTree(dir.path()), ExpectedTree());

  EXPECT_EQ(kit::ReadFile(dir.path() + "/usr/share/doc/quorvex/README.md"), kit::ReadSourceFile("README.md"));
  for (const char* page : {"quorvex", "makebbs", "showbulletin"}) {
    std::vector<uint8_t> gz = dir.Read(std::string("usr/share/man/man1/") + page + ".1.gz");
    ASSERT_GE(gz.size(), 10u);
    EXPECT_EQ(gz[0], 0x1F);
    EXPECT_EQ(gz[1], 0x8B);
    EXPECT_EQ(gz[3] & 0x08, 0) << page << ": gzip keeps a file name";
    EXPECT_EQ(gz[4] | gz[5] | gz[6] | gz[7], 0) << page << ": gzip keeps a time";
  }

  // The installed programs run from where they are.
  for (const char* tool : {"makebbs", "showbulletin"}) {
    kit::ProgramRun run = kit::RunProgram(dir.path() + "/usr/bin/" + tool, {"--version"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << tool << ": " << run.err;
  }
  kit::ProgramRun quorvex = kit::RunProgram(dir.path() + "/usr/bin/quorvex", {"REPORT.TXT"}, dir.path());
  EXPECT_EQ(quorvex.exitCode, 0);
  EXPECT_EQ(quorvex.err, "Could not open CONFIG File\n");
}

}  // namespace
