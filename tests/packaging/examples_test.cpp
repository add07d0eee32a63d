// The README's drive mapping, and the systemd examples of
// share/doc/quorvex/examples with the script they run
// (libexec/quorvex/publish-bulletin), as this build makes them. systemd
// accepts the units and rates each service's sandbox at an exposure of 2.0
// or less. The paths of the environment file are those the units may write
// and watch. The services' commands, run as systemd runs them with the
// environment file's variables, publish only a whole new bulletin, and on
// changes of the user file at most once a hold-off.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/io_shim.h"
#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"
#include "tests/kit/seconds_since.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

namespace {

namespace fs = std::filesystem;

// The examples as this build installs them, made from their templates.
const std::string kExamples = QUORVEX_BUILD_DIR "/examples/";
const std::string kScript = QUORVEX_PUBLISH_SCRIPT;
const std::string kInstalledScript = QUORVEX_LIBEXEC_DIR "/quorvex/publish-bulletin";
const std::string kDriveC = "/srv/bbs/c";  // the examples' drive C:
const std::string kEnvironmentFile = "/etc/default/quorvex";
const char* const kServices[] = {"quorvex-bulletin.service", "quorvex-bulletin-changes.service"};
const char* const kUnits[] = {"quorvex-bulletin.service", "quorvex-bulletin.timer", "quorvex-bulletin-changes.service",
                              "quorvex-bulletin-changes.path", "quorvex-bulletin-changes.timer"};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// NAME=value lines, as systemd reads both unit files and environment files
// (comments and section headers left out); a name may come more than once.
std::multimap<std::string, std::string> Assignments(const std::string& text) {
  std::multimap<std::string, std::string> assignments;
  for (const std::string& line : kit::Lines(text)) {
    size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || line[0] == '[' || equals == std::string::npos) continue;
    assignments.insert({line.substr(0, equals), line.substr(equals + 1)});
  }
  return assignments;
}

std::string Setting(const std::string& unit, const std::string& name) {
  auto assignments = Assignments(kit::ReadFile(kExamples + unit));
  auto found = assignments.find(name);
  return found == assignments.end() ? "" : found->second;
}

std::map<std::string, std::string> ExampleEnvironment() {
  std::map<std::string, std::string> environment;
  for (const auto& [name, value] : Assignments(kit::ReadFile(kExamples + "quorvex.default"))) {
    environment[name] = value;
  }
  return environment;
}

// Writes the examples into dir/units, with drive C: moved to dir/c, the
// sources' script in place of the installed one, and each unit's
// EnvironmentFile= naming the example environment file there.
void WriteUnits(const kit::TempDir& dir) {
  for (const char* unit : kUnits) {
    std::string text = Replaced(kit::ReadFile(kExamples + unit), kDriveC, dir.path() + "/c");
    text = Replaced(text, kEnvironmentFile, dir.path() + "/units/quorvex.default");
    dir.Write(std::string("units/") + unit, Replaced(text, kInstalledScript, kScript));
  }
  dir.Write("units/quorvex.default",
            Replaced(kit::ReadFile(kExamples + "quorvex.default"), kDriveC, dir.path() + "/c"));
}

// The BBS of the examples at drive C: (dir/c): CONFIG.SL2 in C:\SL2, its data in C:\SL2\DATA\.
void WriteExampleBbs(const kit::TempDir& dir, const std::vector<std::string>& locations) {
  bbsimage::Bbs bbs;
  bbs.config.dataPath = "C:\\SL2\\DATA\\";
  bbs.users = bbsimage::MakeUserFile(locations, bbsimage::Shape::Random);
  bbsimage::WriteBbs(bbs, dir.path() + "/c/SL2", dir.path() + "/c/SL2/DATA");
  dir.MakeDir("c/SL2/BLT");
}

const std::vector<std::string> kLocations = {"Denver,CO", "Springfield, IL", "Toronto, ON"};

// The bulletin quorvex writes for the example BBS as it is now.
std::string BulletinOfTheBbs(const kit::TempDir& dir) {
  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {"C:\\SL2\\EXPECTED.TXT"}, dir.path(),
                                        {{"QUORVEX_DRIVE_C", dir.path() + "/c"}, {"RARAR", "C:\\SL2"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string bulletin = kit::ReadFile(dir.path() + "/c/SL2/EXPECTED.TXT");
  fs::remove(dir.path() + "/c/SL2/EXPECTED.TXT");
  return bulletin;
}

// Runs a service's command (of dir/units, WriteUnits) as systemd would: with
// the variables of its environment file and its state directory, from /.
// quorvex is found on PATH as dir/bin/quorvex, which runs this build's with
// the shim's settings, or else the shell command standIn.
kit::ProgramRun RunService(const kit::TempDir& dir, const std::string& service, const kit::IoShim& shim,
                           const std::string& standIn = "") {
  std::string wrapper = "#!/bin/sh\n";
  for (const auto& [name, value] : shim.environment()) wrapper += "export " + name + "='" + value + "'\n";
  wrapper += standIn.empty() ? "exec '" QUORVEX_BINARY "' \"$@\"\n" : standIn + "\n";
  fs::permissions(dir.Write("bin/quorvex", wrapper), fs::perms::owner_all);

  auto settings = Assignments(kit::ReadFile(dir.path() + "/units/" + service));
  kit::Environment environment = {{"PATH", dir.path() + "/bin:/usr/bin:/bin"}};
  for (const auto& [name, value] : Assignments(kit::ReadFile(settings.find("EnvironmentFile")->second))) {
    environment.push_back({name, value});
  }
  if (settings.count("StateDirectory") != 0) environment.push_back({"STATE_DIRECTORY", dir.MakeDir("state")});
  EXPECT_EQ(settings.count("ExecStart"), 1u);
  std::vector<std::string> command = Words(settings.find("ExecStart")->second);
  return kit::RunProgram(command[0], {command.begin() + 1, command.end()}, "/", environment);
}

TEST(Examples, DriveMappingOfTheReadme) {
  kit::TempDir dir;
  WriteExampleBbs(dir, kLocations);
  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {"C:\\SL2\\BLT\\STATES.TXT"}, dir.path(),
                                        {{"QUORVEX_DRIVE_C", dir.path() + "/c"}, {"RARAR", "C:\\SL2"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string bulletin = kit::ReadFile(dir.path() + "/c/SL2/BLT/STATES.TXT");
  EXPECT_NE(bulletin.find("CALLERS LISTED BY LOCATION"), std::string::npos);
  EXPECT_NE(bulletin.find("CO=    1"), std::string::npos);
  EXPECT_NE(bulletin.find("ON=    1"), std::string::npos);
}

TEST(Examples, SystemdAcceptsTheUnits) {
  kit::TempDir dir;
  WriteUnits(dir);
  std::vector<std::string> arguments = {"--man=no", "verify"};
  for (const char* unit : kUnits) arguments.push_back(dir.path() + "/units/" + unit);
  kit::ProgramRun verify = kit::RunProgram(kit::ProgramOnPath("systemd-analyze", "systemd"), arguments, dir.path());
  EXPECT_EQ(verify.exitCode, 0) << verify.err;
  EXPECT_EQ(verify.out + verify.err, "");
}

class ServiceSandbox : public testing::TestWithParam<const char*> {};

TEST_P(ServiceSandbox, ExposureIsAtMostTwo) {
  kit::TempDir dir;
  WriteUnits(dir);
  kit::ProgramRun security =
      kit::RunProgram(kit::ProgramOnPath("systemd-analyze", "systemd"),
                      {"security", "--offline=true", dir.path() + "/units/" + GetParam()}, dir.path());
  EXPECT_EQ(security.exitCode, 0) << security.err;
  const std::string overall = std::string("Overall exposure level for ") + GetParam() + ": ";
  size_t at = security.out.find(overall);
  ASSERT_NE(at, std::string::npos) << security.out << security.err;
  EXPECT_LE(std::stod(security.out.substr(at + overall.size())), 2.0) << security.out;
}

INSTANTIATE_TEST_SUITE_P(Services, ServiceSandbox, testing::ValuesIn(kServices), [](const auto& info) {
  return std::string(info.param).find("changes") != std::string::npos ? "OnChanges" : "Nightly";
});

// systemd takes no variables in ReadWritePaths= and PathModified=: the units
// name the environment file's paths themselves, and must name the same.
TEST(Examples, TheUnitsWriteAndWatchThePathsOfTheEnvironmentFile) {
  std::map<std::string, std::string> environment = ExampleEnvironment();
  for (const char* service : kServices) {
    EXPECT_EQ(Setting(service, "EnvironmentFile"), kEnvironmentFile) << service;
    std::string writable = Setting(service, "ReadWritePaths") + "/";
    EXPECT_EQ(writable, environment["QUORVEX_DRIVE_C"] + "/") << service;
    for (const char* path : {"QUORVEX_BBS_DIR", "QUORVEX_BULLETIN", "QUORVEX_USER_FILE"}) {
      EXPECT_EQ(environment[path].rfind(writable, 0), 0u) << service << ": " << path << " is not below " << writable;
    }
  }
  EXPECT_EQ(Setting("quorvex-bulletin-changes.path", "PathModified"), environment["QUORVEX_USER_FILE"]);
  // The service's hold-off and the timer's look after each run are the same 10 minutes.
  EXPECT_EQ(Setting("quorvex-bulletin-changes.service", "ExecStart"), kInstalledScript + " --when-changed=600");
  EXPECT_EQ(Setting("quorvex-bulletin-changes.timer", "OnUnitInactiveSec"), "10min");
}

TEST(Examples, TheScriptIsPosixShell) {
  kit::ProgramRun check = kit::RunProgram(kit::ProgramOnPath("checkbashisms", "devscripts"), {kScript}, "/");
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

struct NightlyCase {
  const char* name;
  bool config;          // CONFIG.SL2 is there
  std::string fault;    // the shim's call:nth:error for quorvex; empty: none
  std::string standIn;  // a shell command run instead of quorvex; empty: quorvex
  bool publishes;       // STATES.TXT is then the new bulletin, else it stays as it was
  int exitCode;
};

const NightlyCase kNightlyCases[] = {
    {"GoodRun", true, "", "", true, 0},
    // The disk fills at the bulletin's first write: quorvex ends with 101.
    {"DiskFull", true, "pwrite:1:ENOSPC", "", false, 101},
    // quorvex says "Could not open CONFIG File" and ends with 0, writing nothing.
    {"NoConfigAfterAStaleFile", false, "", "", false, 1},
    // A bulletin cut short that still reports success is no bulletin.
    {"ShortBulletinAndExitCodeZero", true, "",
     "eval \"dir=\\$QUORVEX_DRIVE_${1%%:*}\"; printf 'CALLERS LISTED BY LOCATION\\r\\n' >\"$dir/${1#*:}\"", false, 1},
};

class NightlyService : public testing::TestWithParam<NightlyCase> {};

// Each run starts beside a stale STATES.NEW, a whole bulletin of other
// counts, where the publish step once wrote its new bulletin: it is never
// published, and it is left as it is. A run leaves nothing else behind.
TEST_P(NightlyService, PublishesOnlyItsOwnWholeBulletin) {
  const NightlyCase& c = GetParam();
  kit::TempDir dir;
  WriteExampleBbs(dir, kLocations);
  WriteUnits(dir);
  const std::string fresh = BulletinOfTheBbs(dir);
  const std::string stale = Replaced(fresh, "CO=    1", "CO=    7");
  dir.Write("c/SL2/BLT/STATES.NEW", stale);
  dir.Write("c/SL2/BLT/STATES.TXT", "last night's bulletin");
  if (!c.config) fs::remove(dir.path() + "/c/SL2/CONFIG.SL2");

  kit::IoShim shim;
  shim.Sleepless();
  if (!c.fault.empty()) {
    size_t first = c.fault.find(':'), second = c.fault.rfind(':');
    shim.Fault(c.fault.substr(0, first), std::stol(c.fault.substr(first + 1, second - first - 1)),
               c.fault.substr(second + 1));
  }
  kit::ProgramRun run = RunService(dir, "quorvex-bulletin.service", shim, c.standIn);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  const std::map<std::string, std::string> bulletins = {{"STATES.NEW", stale},
                                                        {"STATES.TXT", c.publishes ? fresh : "last night's bulletin"}};
  EXPECT_EQ(dir.Snapshot("c/SL2/BLT"), bulletins);
  if (!c.fault.empty()) {
    EXPECT_TRUE(shim.Report().met);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NightlyService, testing::ValuesIn(kNightlyCases), kit::CaseName());

// The service of quorvex-bulletin-changes, its hold-off cut from 600 s to
// 3 s. After a quiet time a change is rebuilt at once; a change during the
// hold-off is rebuilt when the hold-off ends; a start that finds the user
// file as the last rebuild saw it does nothing.
TEST(ChangesService, RebuildsAtMostOncePerHoldOffAndLosesNoChange) {
  kit::TempDir dir;
  WriteExampleBbs(dir, kLocations);
  WriteUnits(dir);
  const std::string service = dir.path() + "/units/quorvex-bulletin-changes.service";
  dir.Write("units/quorvex-bulletin-changes.service",
            Replaced(kit::ReadFile(service), "--when-changed=600", "--when-changed=3"));
  const std::string bulletin = dir.path() + "/c/SL2/BLT/STATES.TXT";
  kit::IoShim shim;
  shim.Sleepless();

  kit::ProgramRun first = RunService(dir, "quorvex-bulletin-changes.service", shim);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err.find("the next in"), std::string::npos) << first.err;  // no wait
  EXPECT_EQ(kit::ReadFile(bulletin), BulletinOfTheBbs(dir));

  // A node adds a caller right after that rebuild.
  std::vector<std::string> more = kLocations;
  more.push_back("Austin, TX");
  WriteExampleBbs(dir, more);
  fs::last_write_time(dir.path() + "/state/last-run", fs::file_time_type::clock::now());
  auto start = std::chrono::steady_clock::now();
  kit::ProgramRun second = RunService(dir, "quorvex-bulletin-changes.service", shim);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_GE(kit::SecondsSince(start), 2.0) << second.err;  // the hold-off waited out (to the second)
  EXPECT_EQ(kit::ReadFile(bulletin), BulletinOfTheBbs(dir));

  // Long after, with no change: quorvex does not run, the bulletin stays the same file.
  fs::last_write_time(dir.path() + "/state/last-run", fs::file_time_type::clock::now() - std::chrono::hours(1));
  struct stat before {};
  ASSERT_EQ(stat(bulletin.c_str(), &before), 0);
  kit::ProgramRun third = RunService(dir, "quorvex-bulletin-changes.service", shim);
  EXPECT_EQ(third.exitCode, 0) << third.err;
  EXPECT_EQ(third.err, "");
  struct stat after {};
  ASSERT_EQ(stat(bulletin.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
