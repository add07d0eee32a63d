// The Debian package, made the Debian way. dpkg-buildpackage, run as a
// buildd runs it over a clean copy of the sources at another path, with
// Debian's flags (their file-prefix map among them) and its test step,
// makes quorvex_VERSION-1_ARCH.deb and its -dbgsym: the install tree with Debian's hardening on every Linux
// program, QUORVEX.COM as the plain build makes it, and a debug file for each
// program; installed into a temporary root, its programs run on a BBS there.
// The source package is made from the orig tarball of scripts/orig-tarball.sh,
// which holds every file of the sources that cmake --install copies.
// lintian -I finds only the tags DEVELOPMENT.md lists, with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"
#include "tests/packaging/install_tree.h"
#include "tests/packaging/needed_libraries.h"

namespace {

namespace fs = std::filesystem;
using packaging::Listing;

const std::string kDebianVersion = QUORVEX_VERSION "-1";
const std::string kTop = "quorvex-" QUORVEX_VERSION;  // the unpacked source's directory

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string Tail(const kit::ProgramRun& run) {
  std::string all = run.out + run.err;
  return all.size() > 12000 ? all.substr(all.size() - 12000) : all;
}

std::string Architecture() {
  return Trimmed(kit::RunProgram(kit::ProgramOnPath("dpkg", "dpkg"), {"--print-architecture"}, "/").out);
}

// The sources as they stand, without what builds make beside them.
void CopySources(const std::string& to) {
  for (const auto& entry : fs::directory_iterator(kit::SourcePath(""))) {
    std::string name = entry.path().filename().string();
    if (name == ".git" || name == "Testing" || name.rfind("build", 0) == 0 || name.rfind("obj-", 0) == 0) continue;
    fs::copy(entry.path(), to + "/" + name, fs::copy_options::recursive);
  }
}

// dpkg-buildpackage in top, with Debian's own compilers (whatever this
// build's are) and this build's parallel jobs; options are DEB_BUILD_OPTIONS'
// others ("nocheck").
kit::ProgramRun BuildPackage(const std::string& top, const std::vector<std::string>& arguments,
                             const std::string& options = "") {
  const char* jobs = std::getenv("CMAKE_BUILD_PARALLEL_LEVEL");
  kit::Start start = {
      .directory = top,
      .environment = {{"DEB_BUILD_OPTIONS", options + (options.empty() ? "" : " ") + "parallel=" + (jobs ? jobs : "2")},
                      {"CC", "cc"},
                      {"CXX", "c++"}},
      .timeoutSeconds = 580};
  return kit::RunProgram(kit::ProgramOnPath("dpkg-buildpackage", "dpkg-dev"), arguments, start);
}

// lintian's tags ("W: quorvex: initial-upload-closes-no-bugs"), without where it found them.
std::set<std::string> LintianTags(const std::string& file) {
  kit::ProgramRun lintian =
      kit::RunProgram(kit::ProgramOnPath("lintian", "lintian"), {"-I", "--tag-display-limit", "0", file}, "/");
  std::set<std::string> tags;
  for (const std::string& line : kit::Lines(lintian.out)) {
    // "I: quorvex source: debian-watch-file-is-missing": the tag follows the second ": ".
    size_t at = line.find(": ", line.find(": ") + 2);
    if (at == std::string::npos) continue;
    tags.insert(line.substr(0, at + 2) + line.substr(at + 2, line.find(' ', at + 2) - at - 2));
  }
  return tags;
}

// dpkg-deb --field, continuation lines joined with "\n".
std::map<std::string, std::string> ControlFields(const std::string& deb) {
  std::map<std::string, std::string> fields;
  std::string last;
  for (const std::string& line :
       kit::Lines(kit::RunProgram(kit::ProgramOnPath("dpkg-deb", "dpkg"), {"--field", deb}, "/").out)) {
    if (!line.empty() && line[0] == ' ') {
      fields[last] += "\n" + line;
    } else if (size_t colon = line.find(": "); colon != std::string::npos) {
      last = line.substr(0, colon);
      fields[last] = line.substr(colon + 2);
    }
  }
  return fields;
}

std::string BuildId(const std::string& program) {
  std::string notes = kit::RunProgram(kit::ProgramOnPath("readelf", "binutils"), {"--notes", program}, "/").out;
  size_t at = notes.find("Build ID: ");
  return at == std::string::npos ? "" : Trimmed(notes.substr(at + 10, notes.find('\n', at) - at - 10));
}

// The compile commands in dpkg-buildpackage's log (the cmake build system
// makes them verbose), as those of the Linux programs and those of the DOS
// image (-m16).
struct CompileCommands {
  std::vector<std::string> linux;
  std::vector<std::string> dos;
};

CompileCommands Compiles(const std::string& log) {
  CompileCommands commands;
  for (const std::string& line : kit::Lines(log)) {
    if (line.find(" -c ") == std::string::npos || line.find(".cpp") == std::string::npos) continue;
    (line.find(" -m16 ") != std::string::npos ? commands.dos : commands.linux).push_back(line);
  }
  return commands;
}

// hardening-check's findings on a program: empty when it passes, the
// fortify check included. Control flow integrity is left out: Debian 12's C
// library is built without it, and no program linked there has it
// (hardening-check /usr/bin/ls says so too).
std::string HardeningFindings(const std::string& program) {
  kit::ProgramRun check =
      kit::RunProgram(kit::ProgramOnPath("hardening-check", "devscripts"), {"--nocfprotection", program}, "/");
  if (check.out.find(" Immediate binding: ") == std::string::npos) return "no report: " + check.out + check.err;
  std::string findings;
  for (const std::string& line : kit::Lines(check.out)) {
    if (line.find(": no") != std::string::npos && line.find("(ignored)") == std::string::npos) findings += line + "\n";
  }
  return findings;
}

// The files of the sources that this build's cmake --install copies, by
// their path from the top of the tree, as its install script names them
// (the build's own files, which may lie inside the tree, left out).
std::vector<std::string> InstalledSourceFiles() {
  const std::string sources = kit::SourcePath("");
  const std::string script = kit::ReadFile(QUORVEX_BUILD_DIR "/cmake_install.cmake");
  std::vector<std::string> files;
  for (size_t at = script.find('"' + sources); at != std::string::npos; at = script.find('"' + sources, at + 1)) {
    std::string path = script.substr(at + 1, script.find('"', at + 1) - at - 1);
    if (path.rfind(QUORVEX_BUILD_DIR "/", 0) != 0) files.push_back(path.substr(sources.size()));
  }
  return files;
}

TEST(DebianPackage, BuiltFromTheSourcesInstallsAndRuns) {
  kit::TempDir dir;
  CopySources(dir.MakeDir(kTop));
  kit::ProgramRun build = BuildPackage(dir.path() + "/" + kTop, {"-us", "-uc", "-b"});
  ASSERT_EQ(build.exitCode, 0) << Tail(build);
  // Its test step ran the tests on the simulated machine, which read files
  // of the sources though the compiler maps their path to ".".
  EXPECT_NE(build.out.find("tests passed, 0 tests failed out of"), std::string::npos) << Tail(build);
  EXPECT_NE(build.out.find(" -ffile-prefix-map="), std::string::npos);
  // The layout check is not among them: it needs clang-format, which the
  // package does not build-depend on.
  EXPECT_EQ(build.out.find(": formatting "), std::string::npos) << Tail(build);
  const std::string suffix = "_" + kDebianVersion + "_" + Architecture() + ".deb";
  const std::string deb = dir.path() + "/quorvex" + suffix;
  const std::string dbgsym = dir.path() + "/quorvex-dbgsym" + suffix;
  ASSERT_TRUE(fs::exists(deb)) << Tail(build);
  ASSERT_TRUE(fs::exists(dbgsym)) << Tail(build);

  std::map<std::string, std::string> fields = ControlFields(deb);
  EXPECT_EQ(fields["Package"], "quorvex");
  EXPECT_EQ(fields["Version"], kDebianVersion);
  EXPECT_EQ(fields["Section"], "utils");
  EXPECT_EQ(fields["Priority"], "optional");
  EXPECT_EQ(fields["Recommends"], "console-data");
  EXPECT_EQ(fields["Suggests"], "dosbox");
  for (const char* library : {"libc6 (>= ", "libstdc++6 (>= ", "libpng16-16 (>= ", "zlib1g (>= "}) {
    EXPECT_NE(fields["Depends"].find(library), std::string::npos) << "Depends: " << fields["Depends"];
  }
  std::string description = fields["Description"];
  EXPECT_EQ(description.substr(0, description.find('\n')),
            "count a DOS BBS's callers by US state and Canadian province");
  EXPECT_NE(description.find("\n .\n"), std::string::npos) << description;  // paragraphs

  // The install tree, with the documentation as Debian keeps it: the README
  // compressed, Debian's changelog beside it.
  const std::string root = dir.MakeDir("root");
  ASSERT_EQ(kit::RunProgram(kit::ProgramOnPath("dpkg-deb", "dpkg"), {"-x", deb, root}, "/").exitCode, 0);
  ASSERT_EQ(packaging::InstallInto(dir.MakeDir("tree")).exitCode, 0);
  Listing expected = packaging::ListTree(dir.path() + "/tree" + QUORVEX_INSTALL_PREFIX);
  const std::string docs = "share/doc/quorvex/";
  expected[docs + "README.md.gz"] = expected[docs + "changelog.Debian.gz"] = expected[docs + "README.md"];
  expected.erase(docs + "README.md");
  EXPECT_EQ(packaging::ListTree(root + "/usr"), expected);
  EXPECT_EQ(kit::ReadFile(root + "/usr/" + docs + "copyright"), kit::ReadSourceFile("debian/copyright"));
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(root)) top.insert(entry.path().filename().string());
  EXPECT_EQ(top, std::set<std::string>{"usr"});

  // Debian's hardening in every compile of the Linux programs, and none of it
  // in the DOS image's.
  CompileCommands compiles = Compiles(build.out);
  EXPECT_GE(compiles.linux.size(), 20u);
  EXPECT_GE(compiles.dos.size(), 10u);
  for (const std::string& command : compiles.linux) {
    EXPECT_NE(command.find(" -D_FORTIFY_SOURCE=2 "), std::string::npos) << command;
    EXPECT_NE(command.find(" -fstack-protector-strong "), std::string::npos) << command;
  }
  for (const std::string& command : compiles.dos) {
    EXPECT_EQ(command.find("FORTIFY"), std::string::npos) << command;
    EXPECT_EQ(command.find("-fstack-protector"), std::string::npos) << command;
  }

  // Built with Debian's flags, quorvex still needs the C library alone.
  EXPECT_EQ(packaging::NeededLibraries(root + "/usr/bin/quorvex"), std::set<std::string>{"libc.so.6"});

  // Hardened, and each with its debug file in the -dbgsym package.
  std::set<std::string> buildIds;
  for (const char* program : {"quorvex", "makebbs", "showbulletin"}) {
    const std::string path = root + "/usr/bin/" + program;
    EXPECT_EQ(HardeningFindings(path), "") << program;
    buildIds.insert(BuildId(path));
  }
  std::istringstream debugIds(ControlFields(dbgsym)["Build-Ids"]);
  EXPECT_EQ(std::set<std::string>(std::istream_iterator<std::string>(debugIds), {}), buildIds);
  // No build flag of Debian's and no debhelper step touches the DOS image:
  // it is the one this build made, where g++ made both.
  if (QUORVEX_DOS_IMAGE && std::string(QUORVEX_CXX_ID) == "GNU") {
    EXPECT_EQ(kit::ReadFile(root + "/usr/share/quorvex/QUORVEX.COM"), kit::ReadFile(QUORVEX_BUILD_DIR "/QUORVEX.COM"));
  }

  // The installed programs on a BBS made from the installed sample locations:
  // the bulletin this build's quorvex writes, and published by the script.
  const std::string bbs = root + "/srv/bbs";
  kit::ProgramRun make =
      kit::RunProgram(root + "/usr/bin/makebbs", {root + "/usr/" + docs + "locations.txt", bbs}, "/");
  ASSERT_EQ(make.exitCode, 0) << make.err;
  fs::create_directories(bbs + "/BLT");
  kit::ProgramRun installed = kit::RunProgram(root + "/usr/bin/quorvex", {"INSTALLED.TXT"}, bbs);
  kit::ProgramRun built = kit::RunProgram(QUORVEX_BINARY, {"BUILT.TXT"}, bbs);
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_EQ(kit::ReadFile(bbs + "/INSTALLED.TXT"), kit::ReadFile(bbs + "/BUILT.TXT"));
  kit::ProgramRun publish = kit::RunProgram(root + "/usr/libexec/quorvex/publish-bulletin", {}, "/",
                                            {{"PATH", root + "/usr/bin:/usr/bin:/bin"},
                                             {"QUORVEX_BBS_DIR", bbs},
                                             {"QUORVEX_BULLETIN", bbs + "/BLT/STATES.TXT"}});
  EXPECT_EQ(publish.exitCode, 0) << publish.err;
  EXPECT_EQ(kit::ReadFile(bbs + "/BLT/STATES.TXT"), kit::ReadFile(bbs + "/BUILT.TXT"));

  // The units name the package's paths: systemd accepts them there.
  kit::ProgramRun verify = packaging::VerifyInstalledUnits(root, "/usr");
  EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  EXPECT_EQ(verify.out + verify.err, "");

  const std::string changes = dir.path() + "/quorvex_" + kDebianVersion + "_" + Architecture() + ".changes";
  // No bug of Debian's asks for this package, so its first changelog entry
  // closes none; makebbs's one checked call, __memcpy_chk, is none on
  // lintian's list (DEVELOPMENT.md says why).
  EXPECT_EQ(LintianTags(changes), (std::set<std::string>{"I: quorvex: hardening-no-fortify-functions",
                                                         "W: quorvex: initial-upload-closes-no-bugs"}));
}

TEST(DebianPackage, SourcePackageFromTheOrigTarball) {
  kit::TempDir dir;
  const std::string orig = "quorvex_" QUORVEX_VERSION ".orig.tar.xz";
  const std::string script = kit::SourcePath("scripts/orig-tarball.sh");
  kit::ProgramRun first = kit::RunProgram(script, {"-o", dir.MakeDir("first")}, "/");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  kit::ProgramRun again = kit::RunProgram(script, {"-o", dir.MakeDir("again")}, "/");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(dir.Read("first/" + orig), dir.Read("again/" + orig));
  // A directory that is not there is named, in one line.
  const std::string missing = dir.path() + "/missing";
  kit::ProgramRun nowhere = kit::RunProgram(script, {"-o", missing}, "/");
  EXPECT_EQ(nowhere.exitCode, 2);
  EXPECT_EQ(nowhere.err, script + ": " + missing + ": no such directory\n");

  // The upstream sources under quorvex-VERSION/, with no debian/.
  kit::ProgramRun unpack = kit::RunProgram(kit::ProgramOnPath("tar", "tar"), {"-xJf", "first/" + orig}, dir.path());
  ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
  const std::string top = dir.path() + "/" + kTop;
  EXPECT_TRUE(fs::exists(top + "/CMakeLists.txt"));
  EXPECT_FALSE(fs::exists(top + "/debian"));
  // cmake --install of the upstream sources alone finds every file it takes
  // from them there.
  std::vector<std::string> installed = InstalledSourceFiles();
  EXPECT_EQ(std::count(installed.begin(), installed.end(), "README.md"), 1);
  for (const std::string& file : installed) EXPECT_TRUE(fs::exists(top + "/" + file)) << file;

  fs::copy(kit::SourcePath("debian"), top + "/debian", fs::copy_options::recursive);
  fs::copy(dir.path() + "/first/" + orig, dir.path() + "/" + orig);
  kit::ProgramRun build = BuildPackage(top, {"-us", "-uc", "-S"}, "nocheck");
  ASSERT_EQ(build.exitCode, 0) << Tail(build);
  const std::string dsc = dir.path() + "/quorvex_" + kDebianVersion + ".dsc";
  EXPECT_TRUE(fs::exists(dir.path() + "/quorvex_" + kDebianVersion + ".debian.tar.xz"));
  EXPECT_NE(kit::ReadFile(dsc).find("Format: 3.0 (quilt)\n"), std::string::npos);
  // The project has no download site for uscan to watch.
  EXPECT_EQ(LintianTags(dsc), (std::set<std::string>{"I: quorvex source: debian-watch-file-is-missing"}));
}

}  // namespace
