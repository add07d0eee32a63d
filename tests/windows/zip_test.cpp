// The Windows zip as an operator unpacks it: what it holds, its texts with
// CR LF line ends, programs that load only Windows's own DLLs, and its
// publish step under Wine, which puts only a whole new bulletin in place,
// and only in place of a bulletin: never of a BBS file, a device or a pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "tests/kit/case_name.h"
#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/windows/windows_build.h"

namespace {

namespace fs = std::filesystem;

const std::string kZipName = "quorvex-" QUORVEX_VERSION "-win64";

// The zip unpacked into a directory of its own, with the sample BBS made
// the BBS directory of the tests' runs.
class WindowsZip : public testing::Test {
 protected:
  void SetUp() override {
    kit::ProgramRun unpacked =
        kit::RunProgram(QUORVEX_CMAKE, {"-E", "tar", "xf", windows::BuildFile(kZipName + ".zip")}, dir.path());
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    top = dir.path() + "/" + kZipName;
    bbs = top + "/sample";
  }
  std::string WindowsPath(const std::string& path) const {
    std::string windows = "Z:" + path;
    for (char& c : windows) c = c == '/' ? '\\' : c;
    return windows;
  }
  kit::ProgramRun Publish(const std::string& bulletin) {
    return windows::Run(top + "/publish-bulletin.exe", {WindowsPath(bulletin)}, {.directory = bbs});
  }
  // The bulletin the Linux build writes for the same BBS.
  std::string LinuxBulletin() {
    kit::TempDir copy;
    fs::copy(bbs, copy.path(), fs::copy_options::recursive);
    kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {"BULLETIN.TXT"}, copy.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return kit::ReadFile(copy.path() + "/BULLETIN.TXT");
  }

  kit::TempDir dir;
  std::string top;
  std::string bbs;
};

TEST_F(WindowsZip, HoldsTheProgramsTheSampleAndTheirTexts) {
  std::set<std::string> held;
  for (const auto& entry : fs::recursive_directory_iterator(top)) held.insert(fs::relative(entry.path(), top).string());
  EXPECT_EQ(held,
            (std::set<std::string>{"quorvex.exe", "publish-bulletin.exe", "README-Windows.txt", "quorvex-bulletin.xml",
                                   "sample", "sample/CONFIG.SL2", "sample/NODES.SL2", "sample/USER.SL2"}));
  for (const char* text : {"README-Windows.txt", "quorvex-bulletin.xml"}) {
    std::string bytes = kit::ReadFile(top + "/" + text);
    EXPECT_FALSE(std::regex_search(bytes, std::regex("[^\r]\n"))) << text << " has a line end without CR";
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << text;
  }
  std::string task = kit::ReadFile(top + "/quorvex-bulletin.xml");
  EXPECT_NE(task.find("<Command>C:\\QUORVEX\\publish-bulletin.exe</Command>"), std::string::npos);
  EXPECT_EQ(kit::ReadFile(top + "/quorvex.exe"), kit::ReadFile(windows::BuildFile("quorvex.exe")));
}

TEST_F(WindowsZip, ProgramsLoadOnlyWindowsOwnDlls) {
  std::string objdump = kit::ProgramOnPath("x86_64-w64-mingw32-objdump", "binutils-mingw-w64-x86-64");
  const std::set<std::string> kWindowsOwn = {"KERNEL32.dll", "msvcrt.dll"};
  for (const char* program : {"quorvex.exe", "publish-bulletin.exe"}) {
    kit::ProgramRun run = kit::RunProgram(objdump, {"-p", top + "/" + program}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::set<std::string> loaded;
    std::regex dll("DLL Name: (\\S+)");
    for (std::sregex_iterator at(run.out.begin(), run.out.end(), dll), end; at != end; ++at) loaded.insert((*at)[1]);
    EXPECT_FALSE(loaded.empty()) << program;
    for (const std::string& name : loaded) EXPECT_TRUE(kWindowsOwn.count(name) != 0) << program << " loads " << name;
  }
}

TEST_F(WindowsZip, PublishingPutsTheNewBulletinInPlace) {
  fs::create_directories(bbs + "/BLT");
  std::string bulletin = bbs + "/BLT/STATES.TXT";
  std::string before = "the bulletin before\r\n";
  std::ofstream(bulletin, std::ios::binary) << before;
  kit::ProgramRun run = Publish(bulletin);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(kit::ReadFile(bulletin), LinuxBulletin());
  EXPECT_FALSE(fs::exists(bbs + "/BLT/STATES.NEW"));
}

// A whole bulletin that an earlier run left as the new file, and a run that
// writes none: neither is published, and the old bulletin stays.
TEST_F(WindowsZip, PublishingNeverPutsAStaleNewFileInPlace) {
  fs::create_directories(bbs + "/BLT");
  std::string bulletin = bbs + "/BLT/STATES.TXT";
  std::string before = "the bulletin before\r\n";
  std::ofstream(bulletin, std::ios::binary) << before;
  std::string stale = LinuxBulletin();
  std::ofstream(bbs + "/BLT/States.New", std::ios::binary) << stale;
  fs::remove(bbs + "/CONFIG.SL2");
  kit::ProgramRun run = Publish(bulletin);
  EXPECT_NE(run.exitCode, 0);
  std::vector<std::string> lines = windows::Lines(run.out);
  EXPECT_EQ(lines, std::vector<std::string>{"Could not open CONFIG File"}) << run.out;
  EXPECT_NE(run.err.find("publish-bulletin: quorvex wrote no bulletin"), std::string::npos) << run.err;
  EXPECT_EQ(kit::ReadFile(bulletin), before);
  EXPECT_FALSE(fs::exists(bbs + "/BLT/States.New")) << "the stale new file is left";
}

// A quorvex that ends with exit code 0 after writing half a bulletin, as
// one killed under Wine ends: the half is never published.
TEST_F(WindowsZip, PublishingNeverPutsAHalfBulletinInPlace) {
  fs::copy_file(windows::BuildFile("platform/win/quorvex_half_bulletin.exe"), top + "/quorvex.exe",
                fs::copy_options::overwrite_existing);
  fs::create_directories(bbs + "/BLT");
  std::string bulletin = bbs + "/BLT/STATES.TXT";
  std::string before = "the bulletin before\r\n";
  std::ofstream(bulletin, std::ios::binary) << before;
  kit::ProgramRun run = Publish(bulletin);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("STATES.NEW is no whole bulletin"), std::string::npos) << run.err;
  EXPECT_EQ(kit::ReadFile(bulletin), before);
  EXPECT_FALSE(fs::exists(bbs + "/BLT/STATES.NEW"));
}

TEST_F(WindowsZip, PublishingRefusesADirectoryForTheBulletin) {
  fs::create_directories(bbs + "/BLT/STATES.TXT");
  kit::ProgramRun run = Publish(bbs + "/BLT/STATES.TXT");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("STATES.TXT: a directory, not a bulletin"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "") << "quorvex ran";
  EXPECT_FALSE(fs::exists(bbs + "/BLT/STATES.NEW"));
}

// Bulletin names that Windows takes for a BBS file, in any spelling, or for
// something that is no file: the publish step refuses them before quorvex
// runs, and leaves every file as it was.
struct RefusedName {
  const char* name;
  const char* argument;  // as given in the BBS directory; "{bbs}" stands for its Windows path
  const char* refusal;
  bool pipe = false;  // a Linux FIFO at BLT/STATES.TXT, which Wine shows as a pipe
};

const char kBbsFile[] = ": names a BBS file, which is never replaced by a bulletin";
const char kNoFile[] = ": a device or a pipe: the bulletin's path names a file";

const RefusedName kRefusedNames[] = {
    {.name = "TheUserFile", .argument = "USER.SL2", .refusal = kBbsFile},
    {.name = "TheConfigInLowerCase", .argument = "config.sl2", .refusal = kBbsFile},
    {.name = "TheNodesFileWithDotsAndSpacesAfterIt", .argument = "NODES.SL2. .", .refusal = kBbsFile},
    {.name = "TheUserFileThroughADirectoryAndBack", .argument = "BLT/../User.Sl2", .refusal = kBbsFile},
    {.name = "TheConfigAsItsDataStream", .argument = "CONFIG.SL2::$DATA", .refusal = kBbsFile},
    {.name = "TheUserFileByItsWholePath", .argument = "{bbs}\\USER.SL2", .refusal = kBbsFile},
    {.name = "TheNullDevice", .argument = "NUL", .refusal = kNoFile},
    {.name = "TheConsole", .argument = "CON", .refusal = kNoFile},
    {.name = "APortWithAnExtension", .argument = "BLT\\COM1.TXT", .refusal = kNoFile},
    {.name = "APipe", .argument = "BLT\\STATES.TXT", .refusal = kNoFile, .pipe = true},
};

void PrintTo(const RefusedName& c, std::ostream* out) { *out << c.name; }

class WindowsZipRefusal : public WindowsZip, public testing::WithParamInterface<RefusedName> {};

TEST_P(WindowsZipRefusal, PublishingRefusesTheNameAndLeavesEveryFile) {
  const RefusedName& c = GetParam();
  fs::create_directories(bbs + "/BLT");
  if (c.pipe) {
    ASSERT_EQ(mkfifo((bbs + "/BLT/STATES.TXT").c_str(), 0644), 0);
  }
  std::string argument = c.argument;
  if (size_t at = argument.find("{bbs}"); at != std::string::npos) argument.replace(at, 5, WindowsPath(bbs));
  std::map<std::string, std::string> before = dir.Snapshot(kZipName + "/sample");

  kit::ProgramRun run = windows::Run(top + "/publish-bulletin.exe", {argument}, {.directory = bbs});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "") << "quorvex ran";
  std::map<std::string, std::string> after = dir.Snapshot(kZipName + "/sample");
  for (const auto& [name, entry] : before) EXPECT_TRUE(after.count(name) && after[name] == entry) << name << " changed";
  for (const auto& [name, entry] : after) EXPECT_TRUE(before.count(name)) << name << " was made";
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsZipRefusal, testing::ValuesIn(kRefusedNames), kit::CaseName());

// A BBS directory whose path holds a space, as on many a Windows machine,
// and a node that shows the old bulletin to a caller while the new one is
// made: the rename waits until the node lets go of it.
TEST_F(WindowsZip, PublishingInADirectoryWithASpaceWaitsForANodeShowingTheBulletin) {
  std::string spaced = top + "/My BBS";
  fs::copy(bbs, spaced, fs::copy_options::recursive);
  fs::create_directories(spaced + "/BLT");
  std::string bulletin = spaced + "/BLT/STATES.TXT";
  std::string before = "the bulletin before\r\n";
  std::ofstream(bulletin, std::ios::binary) << before;
  auto node = windows::Start(windows::BuildFile("platform/win/quorvex_node_lock_holder.exe"),
                             {"BLT\\STATES.TXT", "0", "1"}, {.directory = spaced});
  ASSERT_EQ(node->ReadLine(), "locked\r");  // a Windows line
  auto publish = windows::Start(top + "/publish-bulletin.exe", {WindowsPath(bulletin)}, {.directory = spaced});

  // The new bulletin is whole, and a moment later still waits.
  std::string expected = LinuxBulletin();
  std::string fresh = spaced + "/BLT/STATES.NEW";
  for (int waited = 0; waited < 200 && !(fs::exists(fresh) && fs::file_size(fresh) == expected.size()); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(kit::ReadFile(bulletin), before);
  node->CloseInput();
  EXPECT_EQ(node->Wait().exitCode, 0);
  kit::ProgramRun run = publish->Wait();
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(kit::ReadFile(bulletin), expected);
  EXPECT_FALSE(fs::exists(fresh));
}

}  // namespace
