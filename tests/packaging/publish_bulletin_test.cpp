// libexec/quorvex/publish-bulletin on its own: it publishes at any path that
// Linux takes, and never at a directory or through a link to one; quorvex
// writes into a directory of the run's own, reached through a spare drive,
// so that a link planted beside the bulletin, or put in the place of that
// directory while quorvex runs, leads nowhere; nothing of a run is left
// behind; and a published bulletin is one line in the journal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/io_shim.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // as TempDir::Snapshot shows them

// A BBS on drive X: at dir/c: CONFIG.SL2 in X:\SL2, its data in X:\SL2\DATA\,
// bulletins in X:\SL2\BLT; three users.
void WriteBbs(const kit::TempDir& dir, char drive) {
  bbsimage::Bbs bbs;
  bbs.config.dataPath = std::string(1, drive) + ":\\SL2\\DATA\\";
  bbs.users = bbsimage::MakeUserFile({"Denver,CO", "Springfield, IL", "Toronto, ON"}, bbsimage::Shape::Random);
  bbsimage::WriteBbs(bbs, dir.path() + "/c/SL2", dir.path() + "/c/SL2/DATA");
  dir.MakeDir("c/SL2/BLT");
}

std::string DriveVariable(char drive) { return std::string("QUORVEX_DRIVE_") + drive; }

// The bulletin quorvex writes for the BBS, without its pause.
std::string FreshBulletin(const kit::TempDir& dir, char drive) {
  kit::IoShim shim;
  shim.Sleepless();
  kit::Environment environment = shim.environment();
  environment.push_back({DriveVariable(drive), dir.path() + "/c"});
  environment.push_back({"RARAR", std::string(1, drive) + ":\\SL2"});
  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {dir.path() + "/fresh.txt"}, dir.path(), environment);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string bulletin = kit::ReadFile(dir.path() + "/fresh.txt");
  fs::remove(dir.path() + "/fresh.txt");
  return bulletin;
}

// Runs the script for the bulletin at path, as the unit would: quorvex is
// found on PATH as a script that runs the shell command before (the test's
// hand during the run) and then this build's quorvex without its pause.
// What more sets replaces what is set here.
kit::ProgramRun Publish(const kit::TempDir& dir, char drive, const std::string& bulletin,
                        const std::string& before = "", const kit::Environment& more = {},
                        const std::vector<std::string>& arguments = {}) {
  kit::IoShim shim;
  shim.Sleepless();
  std::string wrapper = "#!/bin/sh\n" + before + "\n";
  for (const auto& [name, value] : shim.environment()) wrapper += "export " + name + "='" + value + "'\n";
  wrapper += "exec '" QUORVEX_BINARY "' \"$@\"\n";
  kit::TempDir bin;
  fs::permissions(bin.Write("quorvex", wrapper), fs::perms::owner_all);
  kit::Environment environment = {{"PATH", bin.path() + ":/usr/bin:/bin"},
                                  {"QUORVEX_BBS_DIR", dir.path() + "/c/SL2"},
                                  {"QUORVEX_BULLETIN", bulletin},
                                  {DriveVariable(drive), dir.path() + "/c"}};
  for (const auto& setting : more) {
    std::erase_if(environment, [&](const auto& set) { return set.first == setting.first; });
    environment.push_back(setting);
  }
  return kit::RunProgram(QUORVEX_PUBLISH_SCRIPT, arguments, "/", environment);
}

std::string Published(const std::string& bulletin) {
  return "publish-bulletin: published " + bulletin + " (3 users)\n";
}

// A path below dir/c/SL2/BLT exactly length bytes long, its directories made.
std::string PathOfLength(const kit::TempDir& dir, size_t length) {
  std::string path = dir.path() + "/c/SL2/BLT";
  while (length - path.size() > 200) path = dir.MakeDir(fs::relative(path + "/" + std::string(150, 'd'), dir.path()));
  return path + "/" + std::string(length - path.size() - 5, 'S') + ".TXT";
}

struct PathCase {
  const char* name;
  std::string bulletin = "";  // below the test's directory; empty: lengthInBytes
  size_t lengthInBytes = 0;   // the whole path's
  Files files = {};           // laid out below the test's directory: "/" a directory, "-> target" a link, "|" a pipe
  std::string refusal = "";   // after "publish-bulletin: ", {bulletin} and {directory} its paths; empty: published
  char drive = 'C';           // the BBS's drive
  kit::Environment environment = {};
};

std::vector<std::pair<std::string, std::string>> EveryDriveMapped() {
  kit::Environment all;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    if (drive != 'C') all.push_back({DriveVariable(drive), "/nonexistent"});
  }
  return all;
}

const char kNoDirectory[] = "{bulletin}: a directory, or a link to one: the bulletin's path names a file";
const char kNoFile[] = "{bulletin}: a device, a pipe or a socket: the bulletin's path names a file";
const char kBbsFile[] = "{bulletin}: names a BBS file, which is never replaced by a bulletin";
const char kTooLong[] = "{bulletin}: longer than Linux takes (a name of 255 bytes, a path of 4,095)";

const PathCase kPaths[] = {
    {.name = "Plain", .bulletin = "c/SL2/BLT/STATES.TXT"},
    // quorvex is given a short name on the spare drive, whatever the path.
    {.name = "SpacesAndWildcards",
     .bulletin = "c/SL2/BLT/My Bulletins/[*] by state?.new",
     .files = {{"c/SL2/BLT/My Bulletins", "/"}}},
    {.name = "LongerThanADosCommandLine", .lengthInBytes = 700},
    {.name = "AsLongAsLinuxTakes", .lengthInBytes = 4095},
    {.name = "LongerThanLinuxTakes", .lengthInBytes = 4096, .refusal = kTooLong},
    {.name = "NameLongerThanLinuxTakes",
     .bulletin = "c/SL2/BLT/" + std::string(252, 'S') + ".TXT",
     .refusal = kTooLong},
    // The BBS is on Z:, so the bulletin's drive is Y:.
    {.name = "BbsOnTheLastDrive", .bulletin = "c/SL2/BLT/STATES.TXT", .drive = 'Z'},
    {.name = "EveryDriveMapped",
     .bulletin = "c/SL2/BLT/STATES.TXT",
     .refusal = "QUORVEX_DRIVE_A to QUORVEX_DRIVE_Z are all set: no drive is left for the new bulletin",
     .environment = EveryDriveMapped()},
    // A link at the bulletin's path is replaced; what it led to stays.
    {.name = "LinkToAFile",
     .bulletin = "c/SL2/BLT/STATES.TXT",
     .files = {{"c/SL2/operator.txt", "the operator's"}, {"c/SL2/BLT/STATES.TXT", "-> ../operator.txt"}}},
    {.name = "ADirectory", .bulletin = "c/SL2/BLT", .refusal = kNoDirectory},
    {.name = "EndsInASlash", .bulletin = "c/SL2/BLT/", .refusal = kNoDirectory},
    {.name = "LinkToADirectory",
     .bulletin = "c/SL2/BLT/STATES.TXT",
     .files = {{"c/SL2/OTHER", "/"}, {"c/SL2/BLT/STATES.TXT", "-> ../OTHER"}},
     .refusal = kNoDirectory},
    {.name = "NoSuchDirectory", .bulletin = "c/SL2/NONE/STATES.TXT", .refusal = "{directory}/: no such directory"},
    // Only a file is replaced: a device (/dev/null, for root) or a pipe stays;
    // a link to one is replaced as a link to a file is.
    {.name = "APipe", .bulletin = "c/SL2/BLT/STATES.TXT", .files = {{"c/SL2/BLT/STATES.TXT", "|"}}, .refusal = kNoFile},
    {.name = "LinkToADevice", .bulletin = "c/SL2/BLT/STATES.TXT", .files = {{"c/SL2/BLT/STATES.TXT", "-> /dev/null"}}},
    // A BBS file, in any case, is the nodes' and never a bulletin.
    {.name = "TheUserFile", .bulletin = "c/SL2/DATA/USER.SL2", .refusal = kBbsFile},
    {.name = "AConfigInAnotherCase", .bulletin = "c/SL2/BLT/Config.Sl2", .refusal = kBbsFile},
};

class BulletinPath : public testing::TestWithParam<PathCase> {};

// Refused: one line, and every file as it was. Published: the bulletin is
// quorvex's whole new one, a file of its own, nothing else changed, and one
// line says so.
TEST_P(BulletinPath, PublishedThereOrRefusedWithEveryFileAsItWas) {
  const PathCase& c = GetParam();
  kit::TempDir dir;
  WriteBbs(dir, c.drive);
  const std::string fresh = FreshBulletin(dir, c.drive);
  for (const auto& [name, contents] : c.files) {
    if (contents == "/") {
      dir.MakeDir(name);
    } else if (contents == "|") {
      ASSERT_EQ(mkfifo((dir.path() + "/" + name).c_str(), 0644), 0) << name;
    } else if (contents.rfind("-> ", 0) == 0) {
      fs::create_symlink(contents.substr(3), dir.path() + "/" + name);
    } else {
      dir.Write(name, contents);
    }
  }
  const std::string bulletin = c.bulletin.empty() ? PathOfLength(dir, c.lengthInBytes) : dir.path() + "/" + c.bulletin;
  Files expected = dir.Snapshot();

  kit::ProgramRun run = Publish(dir, c.drive, bulletin, "", c.environment);
  if (c.refusal.empty()) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Published(bulletin));
    expected[fs::relative(bulletin, dir.path()).string()] = fresh;
  } else {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    std::string says = c.refusal;
    if (size_t at = says.find("{bulletin}"); at != std::string::npos) says.replace(at, 10, bulletin);
    if (size_t at = says.find("{directory}"); at != std::string::npos) {
      says.replace(at, 11, bulletin.substr(0, bulletin.rfind('/')));
    }
    EXPECT_EQ(run.err, "publish-bulletin: " + says + "\n");
  }
  EXPECT_EQ(dir.Snapshot(), expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, BulletinPath, testing::ValuesIn(kPaths), kit::CaseName());

// Links planted beside the bulletin while quorvex runs, at the name of the
// new file that an earlier publish step wrote there and at the name that
// quorvex writes, lead nowhere: the operator's file they name stays as it was.
TEST(PublishRace, LinksPlantedBesideTheBulletinAreNeverFollowed) {
  kit::TempDir dir;
  WriteBbs(dir, 'C');
  const std::string fresh = FreshBulletin(dir, 'C');
  const std::string victim = dir.Write("operator.txt", "the operator's");
  const std::string blt = dir.path() + "/c/SL2/BLT";
  const std::string plant = "ln -s '" + victim + "' '" + blt + "/STATES.NEW'; ln -s '" + victim + "' '" + blt +
                            "/BULLETIN.NEW'; ln -s '" + victim + "' '" + blt + "/bulletin.new'";
  kit::ProgramRun run = Publish(dir, 'C', blt + "/STATES.TXT", plant);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, Published(blt + "/STATES.TXT"));
  EXPECT_EQ(kit::ReadFile(victim), "the operator's");
  const std::string link = "-> " + victim;
  const Files expected = {{"BULLETIN.NEW", link}, {"STATES.NEW", link}, {"STATES.TXT", fresh}, {"bulletin.new", link}};
  EXPECT_EQ(dir.Snapshot("c/SL2/BLT"), expected);
}

// The run's own directory moved away while quorvex runs, and a link to the
// operator's directory put in its place: quorvex still writes into the
// directory itself, and the operator's file of the same name stays as it was.
TEST(PublishRace, APrivateDirectoryReplacedByALinkLeadsNowhere) {
  kit::TempDir dir;
  WriteBbs(dir, 'C');
  const std::string fresh = FreshBulletin(dir, 'C');
  dir.Write("operator/BULLETIN.NEW", "the operator's");
  dir.MakeDir("elsewhere");
  const std::string blt = dir.path() + "/c/SL2/BLT";
  const std::string swap = "for private in '" + blt + "'/.publish-bulletin.*; do mv \"$private\" '" + dir.path() +
                           "/elsewhere/moved' && ln -s '" + dir.path() + "/operator' \"$private\"; done";
  kit::ProgramRun run = Publish(dir, 'C', blt + "/STATES.TXT", swap);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(kit::ReadFile(dir.path() + "/operator/BULLETIN.NEW"), "the operator's");
  EXPECT_EQ(kit::ReadFile(blt + "/STATES.TXT"), fresh);
  EXPECT_EQ(dir.Snapshot("elsewhere"), (Files{{"moved", "/"}}));
}

// A run that was killed outright left its directory behind; the next run
// removes it, and leaves nothing of its own.
TEST(PublishLeftovers, ADirectoryAKilledRunLeftIsRemoved) {
  kit::TempDir dir;
  WriteBbs(dir, 'C');
  const std::string fresh = FreshBulletin(dir, 'C');
  dir.Write("c/SL2/BLT/.publish-bulletin.AbCdEfGh/BULLETIN.NEW", "half a bulletin");
  dir.Write("c/SL2/BLT/.publish-bulletin.notmine", "another's");
  kit::ProgramRun run = Publish(dir, 'C', dir.path() + "/c/SL2/BLT/STATES.TXT");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.Snapshot("c/SL2/BLT"), (Files{{".publish-bulletin.notmine", "another's"}, {"STATES.TXT", fresh}}));
}

// The hold-off is a number of seconds in decimal, whatever zeros lead it
// (the shell's own arithmetic takes 010 for 8 and 08 for no number), of at
// most 9 digits; anything else is a wrong argument: the usage line and exit
// code 2. The last rebuild was an hour ago.
struct ArgumentCase {
  const char* name;
  const char* argument;
  bool publishes;  // at once; else the usage line
};

class PublishArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(PublishArguments, AHoldOffInDecimalOrTheUsage) {
  const ArgumentCase& c = GetParam();
  kit::TempDir dir;
  WriteBbs(dir, 'C');
  const std::string bulletin = dir.path() + "/c/SL2/BLT/STATES.TXT";
  const kit::Environment state = {{"STATE_DIRECTORY", dir.MakeDir("state")},
                                  {"QUORVEX_USER_FILE", dir.path() + "/c/SL2/DATA/USER.SL2"}};
  const std::string lastRun = dir.Write("state/last-run", "");
  const struct timeval anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimes(lastRun.c_str(), anHourAgo), 0);
  kit::ProgramRun run = Publish(dir, 'C', bulletin, "", state, {c.argument});
  if (c.publishes) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Published(bulletin));
  } else {
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "usage: publish-bulletin [--when-changed=SECONDS]\n");
    EXPECT_FALSE(dir.Exists("c/SL2/BLT/STATES.TXT"));
  }
}

const ArgumentCase kArguments[] = {
    {.name = "Seconds", .argument = "--when-changed=600", .publishes = true},
    {.name = "NoOctalNumber", .argument = "--when-changed=08", .publishes = true},
    {.name = "ManyLeadingZeros", .argument = "--when-changed=0000000000000000000900", .publishes = true},
    {.name = "MoreThanThirtyYears", .argument = "--when-changed=99999999999999999999", .publishes = false},
    {.name = "NoNumber", .argument = "--when-changed=", .publishes = false},
    {.name = "NotANumber", .argument = "--when-changed=10m", .publishes = false},
    {.name = "AnotherOption", .argument = "--now", .publishes = false},
};

INSTANTIATE_TEST_SUITE_P(Arguments, PublishArguments, testing::ValuesIn(kArguments), kit::CaseName());

// A relative BBS directory is taken from where the script starts, whatever
// CDPATH an operator's shell exported: cd would otherwise go to the first
// directory of that name it lists, and say so on standard output.
TEST(PublishEnvironment, CdpathLeadsNowhere) {
  kit::TempDir dir;
  WriteBbs(dir, 'C');
  const std::string relative = fs::relative(dir.path() + "/c/SL2", "/").string();
  kit::TempDir decoy;
  decoy.MakeDir(relative);
  const std::string bulletin = dir.path() + "/c/SL2/BLT/STATES.TXT";
  kit::ProgramRun run = Publish(dir, 'C', bulletin, "", {{"QUORVEX_BBS_DIR", relative}, {"CDPATH", decoy.path()}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, Published(bulletin));
}

}  // namespace
