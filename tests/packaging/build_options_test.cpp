// Builds with other options, each in a scratch build directory: a packager's
// build without the tests needs neither GoogleTest nor Google Benchmark and
// makes only the program, the tools and QUORVEX.COM; a build with the tests
// and no GoogleTest says which Debian package to install.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

kit::ProgramRun Configure(const kit::TempDir& dir, std::vector<std::string> options) {
  std::vector<std::string> arguments = {"-S",
                                        kit::SourcePath(""),
                                        "-B",
                                        dir.path() + "/build",
                                        "-DCMAKE_CXX_COMPILER=" QUORVEX_CXX,
                                        "-DQUORVEX_WERROR=ON"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return kit::RunProgram(QUORVEX_CMAKE, arguments, dir.path());
}

bool IsElf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in && std::string(magic, 4) ==
                   "\x7F"
                   "ELF";
}

// The programs a build made: executable ELF files, outside CMake's own probes
// and the DOS image's linker output (QUORVEX.COM is copied out of it).
std::set<std::string> Programs(const std::string& build) {
  std::set<std::string> programs;
  for (auto it = fs::recursive_directory_iterator(build); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == "CMakeFiles") {
      it.disable_recursion_pending();
      continue;
    }
    bool executable = (it->status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (it->is_regular_file() && executable && it->path().extension() != ".elf" && IsElf(it->path())) {
      programs.insert(fs::relative(it->path(), build).string());
    }
  }
  return programs;
}

TEST(BuildOptions, WithoutTestsOnlyTheProductAndNoGoogleLibraries) {
  kit::TempDir dir;
  kit::ProgramRun configure = Configure(dir, {"-DBUILD_TESTING=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                              "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"});
  ASSERT_EQ(configure.exitCode, 0) << configure.out << configure.err;
  kit::ProgramRun build = kit::RunProgram(QUORVEX_CMAKE, {"--build", dir.path() + "/build", "-j", "4"}, dir.path());
  ASSERT_EQ(build.exitCode, 0) << build.out << build.err;

  EXPECT_EQ(Programs(dir.path() + "/build"),
            (std::set<std::string>{"platform/host/quorvex", "tools/makebbs", "tools/showbulletin"}));
  EXPECT_EQ(dir.Exists("build/QUORVEX.COM"), bool(QUORVEX_DOS_IMAGE));
  EXPECT_FALSE(dir.Exists("build/sample"));
  EXPECT_FALSE(dir.Exists("build/CTestTestfile.cmake"));  // no tests to run
}

TEST(BuildOptions, MissingGoogleTestNamesTheDebianPackage) {
  kit::TempDir dir;
  kit::ProgramRun configure = Configure(dir, {"-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"});
  EXPECT_NE(configure.exitCode, 0);
  EXPECT_NE(configure.err.find("GoogleTest is missing: apt-get install -y libgtest-dev"), std::string::npos)
      << configure.err;
}

}  // namespace
