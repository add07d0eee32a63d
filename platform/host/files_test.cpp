// What the Linux backend's files do beyond the service contract
// (contract_test.cpp): read-only for root, case rules, a full disk, a
// read-only file system, files that change under a mapped view, sizes past
// 32 bits, a name that comes to reach another file.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/binary_file.h"
#include "platform/services/files.h"
#include "tests/kit/case_name.h"
#include "tests/kit/host_drive.h"
#include "tests/kit/node_lock.h"
#include "tests/kit/run_program.h"

namespace {

constexpr uint8_t kReadWrite = 0x42;  // deny none

class DosFiles : public testing::Test {
 protected:
  kit::HostDrive drive;

  // The bytes a read of count (at most 256) at position at gives.
  static std::string ReadAt(uint16_t handle, int32_t at, uint16_t count) {
    int32_t position = 0;
    uint16_t done = 0;
    char bytes[256];
    DosSeek(handle, at, SeekFromStart, position);
    EXPECT_EQ(DosRead(handle, bytes, count, done), 0);
    return std::string(bytes, done);
  }
};

struct Refusal {
  const char* name;
  const char* path;
  bool create;  // else an open for reading and writing
};

class ReadOnlyForRoot : public DosFiles, public testing::WithParamInterface<Refusal> {};

// The read-only attribute is the missing owner-write bit, which root would
// pass by; it holds whatever case the name is given in.
TEST_P(ReadOnlyForRoot, RefusesWritingAsDosDoes) {
  ASSERT_EQ(geteuid(), 0u) << "the point is that root is refused too";
  drive.Write("BBS/CONFIG.SL2", "kept");
  chmod((drive.path() + "/BBS/CONFIG.SL2").c_str(), 0444);
  uint16_t handle = 0;
  const Refusal& r = GetParam();
  EXPECT_EQ(r.create ? DosCreate(r.path, handle) : DosOpen(r.path, kReadWrite, handle), DosAccessDenied);
  EXPECT_EQ(drive.Read("BBS/CONFIG.SL2"), std::vector<uint8_t>({'k', 'e', 'p', 't'}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyForRoot,
    testing::Values(Refusal{.name = "OpenInAnotherCase", .path = "C:\\BBS\\config.sl2", .create = false},
                    Refusal{.name = "CreateInAnotherCase", .path = "C:\\BBS\\Config.Sl2", .create = true},
                    Refusal{.name = "DirectoryWithASeparatorAfterIt", .path = "C:\\bbs\\", .create = false},
                    Refusal{.name = "CreateOverADirectoryInAnotherCase", .path = "C:\\Bbs", .create = true}),
    kit::CaseName());

TEST_F(DosFiles, CreateReplacesTheFileOfAnyCaseAndOtherwiseKeepsTheNameAsGiven) {
  drive.Write("OUT/Report.Txt", "old contents");
  uint16_t handle = 0;
  ASSERT_EQ(DosCreate("C:\\out\\REPORT.TXT", handle), 0);
  uint16_t done = 0;
  EXPECT_EQ(DosWrite(handle, "new", 3, done), 0);
  EXPECT_EQ(DosClose(handle), 0);
  ASSERT_EQ(DosCreate("OUT\\New.Txt", handle), 0);
  EXPECT_EQ(DosClose(handle), 0);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(drive.path() + "/OUT")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"New.Txt", "Report.Txt"}));
  EXPECT_EQ(drive.Read("OUT/Report.Txt"), std::vector<uint8_t>({'n', 'e', 'w'}));
}

TEST_F(DosFiles, AFullDiskStoresFewerBytesWithoutAnError) {
  uint16_t handle = 0;
  ASSERT_EQ(DosCreate("\\dev\\full", handle), 0);
  uint16_t done = 99;
  EXPECT_EQ(DosWrite(handle, "report", 6, done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(DosClose(handle), 0);

  BinaryFile file;
  Text name;
  TextClear(name);
  TextAppend(name, "/dev/full");
  FileAssign(file, name);
  ASSERT_EQ(FileOpenExisting(file), 0);
  EXPECT_EQ(FileWrite(file, "report", 6), ErrShortWrite);
  EXPECT_EQ(FileClose(file), 0);
}

TEST_F(DosFiles, AReadOnlyFileSystemIsAWriteProtectedDisk) {
  constexpr int kCannotMount = 77;
  std::string disk = drive.MakeDir("A");
  kit::ProgramRun run = kit::RunInNewSession([&] {
    // A private mount, seen by this child alone.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return kCannotMount;
    }
    drive.Write("A/NODES.SL2", "nodes");
    if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return kCannotMount;
    uint16_t handle = 0, created = 0, done = 0;
    char bytes[5];
    if (DosOpen("C:\\A\\NODES.SL2", kReadWrite, handle) != 0) return 1;  // DOS opens it
    if (DosRead(handle, bytes, 5, done) != 0 || done != 5) return 2;
    if (DosWrite(handle, bytes, 5, done) != 150) return 3;  // and refuses the write
    if (DosCreate("C:\\A\\REPORT.TXT", created) != 150) return 4;
    return 0;
  });
  if (run.exitCode == kCannotMount) GTEST_SKIP() << "no permission to mount a file system";
  EXPECT_EQ(run.exitCode, 0);
}

// Reads see a file that another process (a node) makes longer at once. A
// read into pages cut away is short and never ends the program with SIGBUS.
// Cut below bytes already read, the file may have shown zeros for them out
// of its last mapped page: once a look at the size (a read past the size
// known, or a seek from the end) finds that, every read on the handle ends
// at once, whatever the file becomes.
TEST_F(DosFiles, ReadsFollowAFileThatGrowsAndEndOnceItIsCutBelowThem) {
  std::string path = drive.Write("USER.SL2", std::string(65536, 'a'));
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("USER.SL2", kReadWrite, handle), 0);
  EXPECT_EQ(ReadAt(handle, 0, 4), "aaaa");
  ASSERT_EQ(truncate(path.c_str(), 65536 + 8192), 0);
  EXPECT_EQ(ReadAt(handle, 65536 + 8000, 256), std::string(192, '\0'));
  // Every page past the first is gone: short, before any look at the size.
  ASSERT_EQ(truncate(path.c_str(), 100), 0);
  EXPECT_EQ(ReadAt(handle, 32768, 4), "");
  // That read's look found the file cut below the bytes read.
  EXPECT_EQ(ReadAt(handle, 0, 4), "");
  ASSERT_EQ(truncate(path.c_str(), 65536 + 8192), 0);
  EXPECT_EQ(ReadAt(handle, 0, 4), "");
  EXPECT_EQ(DosClose(handle), 0);
}

// A copy that meets a page cut away reads zeros put in its place, and the
// read comes up short. Where the cut lies above every byte read so far, a
// file made long again reads its new bytes and never those zeros. Where it
// lies below bytes already read (zeros out of the last page, say), the copy
// has found the file shorter, as a look at the size would, and no read gives
// bytes after that, however soon the file is long again.
struct CutPageCase {
  const char* name;
  bool zerosReadFromTheLastPage;  // the file was first cut within its last page, and zeros read there
  const char* afterRegrowing;
};

class CutPage : public DosFiles, public testing::WithParamInterface<CutPageCase> {};

TEST_P(CutPage, ReadsShortAndThenAsTheCutLies) {
  const CutPageCase& c = GetParam();
  std::string path = drive.Write("USER.SL2", std::string(65536, 'a'));
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("USER.SL2", kReadWrite, handle), 0);
  if (c.zerosReadFromTheLastPage) {
    EXPECT_EQ(ReadAt(handle, 65280, 256), std::string(256, 'a'));
    ASSERT_EQ(truncate(path.c_str(), 65336), 0);
    EXPECT_EQ(ReadAt(handle, 65336, 100), std::string(100, '\0')) << "the page still shows bytes past the end";
  } else {
    EXPECT_EQ(ReadAt(handle, 0, 4), "aaaa");
  }
  ASSERT_EQ(truncate(path.c_str(), 100), 0);
  EXPECT_EQ(ReadAt(handle, 32768, 4), "");
  drive.Write("USER.SL2", std::string(65536, 'b'));
  EXPECT_EQ(ReadAt(handle, 32768, 4), c.afterRegrowing);
  EXPECT_EQ(ReadAt(handle, 0, 4), c.afterRegrowing);
  EXPECT_EQ(DosClose(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutPage,
                         testing::Values(CutPageCase{.name = "AboveTheBytesReadThenLongAgainReadsTheNewBytes",
                                                     .zerosReadFromTheLastPage = false,
                                                     .afterRegrowing = "bbbb"},
                                         CutPageCase{.name = "BelowTheBytesReadEndsEveryRead",
                                                     .zerosReadFromTheLastPage = true,
                                                     .afterRegrowing = ""}),
                         kit::CaseName());

// The zeros that a cut page gets need no room for another mapping: zeros
// put over one page within the file's mapping would split it in three, and
// any new mapping at all is refused to a process at its limit of mappings
// (vm.max_map_count); the fault would then end the program.
TEST_F(DosFiles, ACutPageReadsShortEvenWithNoRoomForAnotherMapping) {
  std::string path = drive.Write("USER.SL2", std::string(65536, 'a'));
  kit::ProgramRun run = kit::RunInNewSession([&] {
    uint16_t handle = 0;
    if (DosOpen("USER.SL2", kReadWrite, handle) != 0 || ReadAt(handle, 0, 4) != "aaaa") return 1;
    if (truncate(path.c_str(), 100) != 0) return 2;
    // Pages of alternating access, which no mapping merges with its
    // neighbour, until the kernel refuses one more.
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    for (int taken = 0; mmap(nullptr, page, taken % 2 == 0 ? PROT_READ : PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                             0) != MAP_FAILED;) {
      ++taken;
    }
    return ReadAt(handle, 32768, 4).empty() ? 0 : 3;
  });
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

// A SIGBUS that another process sends carries whatever address its sender
// wrote into it. One that arrives in the middle of a copy, naming the very
// bytes being copied, is still no fault of the copy: nothing is mapped over
// them, and the signal ends the process as the same signal sent outside a
// copy does (by the default action, or the sanitizer's where it has one).
// In the copy it is sent from a SIGSEGV handler, which the copy's first
// store into a page the test keeps closed runs; the handler then opens the
// page and the copy goes on.
namespace sent {
siginfo_t signal;
uint8_t* closedPage;
size_t pageSize;

void Send() { syscall(SYS_rt_sigqueueinfo, getpid(), SIGBUS, &signal); }

void SendWhileCopying(int, siginfo_t*, void*) {
  Send();
  mprotect(closedPage, pageSize, PROT_READ | PROT_WRITE);
}

// Where the file with this inode is mapped, by /proc/self/maps.
uint8_t* MappedAt(ino_t inode) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  unsigned long start = 0, end = 0, node = 0;
  char line[4096];
  uint8_t* found = nullptr;
  while (found == nullptr && std::fgets(line, sizeof line, maps) != nullptr) {
    if (std::sscanf(line, "%lx-%lx %*s %*s %*s %lu", &start, &end, &node) == 3 && node == inode)
      found = reinterpret_cast<uint8_t*>(start);
  }
  std::fclose(maps);
  return found;
}
}  // namespace sent

TEST_F(DosFiles, ASigbusSentDuringACopyIsNotTakenForItsFault) {
  std::string path = drive.Write("USER.SL2", std::string(8192, 'a'));
  constexpr int kSwallowed = 3;
  auto sendTo = [&](bool inACopy) {
    return kit::RunInNewSession([&] {
      uint16_t handle = 0;
      if (DosOpen("USER.SL2", kReadWrite, handle) != 0 || ReadAt(handle, 0, 4) != "aaaa") return 1;
      struct stat info;
      stat(path.c_str(), &info);
      sent::signal.si_signo = SIGBUS;
      sent::signal.si_code = SI_QUEUE;
      sent::signal.si_addr = sent::MappedAt(info.st_ino);
      if (sent::signal.si_addr == nullptr) return 2;
      if (!inACopy) {
        sent::Send();
        return kSwallowed;
      }
      sent::pageSize = size_t(sysconf(_SC_PAGESIZE));
      void* pages = mmap(nullptr, 2 * sent::pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      sent::closedPage = static_cast<uint8_t*>(pages) + sent::pageSize;
      mprotect(sent::closedPage, sent::pageSize, PROT_NONE);
      struct sigaction action = {};
      action.sa_sigaction = sent::SendWhileCopying;
      action.sa_flags = SA_SIGINFO;
      sigaction(SIGSEGV, &action, nullptr);
      int32_t position = 0;
      uint16_t done = 0;
      DosSeek(handle, 0, SeekFromStart, position);
      DosRead(handle, sent::closedPage - 16, 64, done);
      return kSwallowed;
    });
  };
  kit::ProgramRun outside = sendTo(false);
  kit::ProgramRun inACopy = sendTo(true);
  EXPECT_NE(outside.exitCode, kSwallowed) << outside.err;
  EXPECT_EQ(inACopy.exitCode, outside.exitCode) << inACopy.err;
}

// A cut inside the last page of the mapping: the bytes past the new end read
// as zeros until the size is looked at, and no read gives bytes after that.
struct CutCase {
  const char* name;
  bool seekFromTheEnd;  // the look: a seek from the end, else a read past the size known
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class CutInsideTheLastPage : public DosFiles, public testing::WithParamInterface<CutCase> {};

TEST_P(CutInsideTheLastPage, EndsEveryReadOnceALookFindsIt) {
  std::string path = drive.Write("USER.SL2", std::string(26624, 'a'));
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("USER.SL2", kReadWrite, handle), 0);
  EXPECT_EQ(ReadAt(handle, 26368, 256), std::string(256, 'a'));
  ASSERT_EQ(truncate(path.c_str(), 26368), 0);
  EXPECT_EQ(ReadAt(handle, 26368, 256), std::string(256, '\0')) << "the page still shows bytes past the end";
  if (GetParam().seekFromTheEnd) {
    int32_t position = 0;
    EXPECT_EQ(DosSeek(handle, 0, SeekFromEnd, position), 0);
    EXPECT_EQ(position, 26368);
  } else {
    EXPECT_EQ(ReadAt(handle, 26624, 4), "");
  }
  EXPECT_EQ(ReadAt(handle, 26368, 256), "");
  EXPECT_EQ(ReadAt(handle, 0, 4), "");
  EXPECT_EQ(DosClose(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(Looks, CutInsideTheLastPage,
                         testing::Values(CutCase{"ReadPastTheSizeKnown", false}, CutCase{"SeekFromTheEnd", true}),
                         kit::CaseName());

// DOS positions and sizes are 32 bits: a longer file is as long as they reach.
TEST_F(DosFiles, AFileOf4GiBOrMoreIsTakenAs4GiBLessAByte) {
  std::string path = drive.Write("BIG.SL2", "head");
  ASSERT_EQ(truncate(path.c_str(), (off_t(5) << 30) + 7), 0);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(DosOpen("BIG.SL2", kReadWrite, handle), 0);
  int32_t position = 0;
  EXPECT_EQ(DosSeek(handle, 0, SeekFromEnd, position), 0);
  EXPECT_EQ(uint32_t(position), 0xFFFFFFFFu);
  char bytes[512];
  EXPECT_EQ(DosSeek(handle, -256, SeekFromStart, position), 0);
  EXPECT_EQ(DosRead(handle, bytes, sizeof bytes, done), 0);
  EXPECT_EQ(done, 255);
  EXPECT_EQ(DosSeek(handle, 0, SeekFromStart, position), 0);
  EXPECT_EQ(DosRead(handle, bytes, 4, done), 0);
  EXPECT_EQ(std::string(bytes, done), "head");
  EXPECT_EQ(DosClose(handle), 0);
}

// A name that comes to reach another file while a handle opened on it stays
// open: the next handle opened on the name is on another file.
struct NameChange {
  const char* name;
  const char* file;  // the file the first handle is opened on, as C:\USER.SL2
  bool linked;       // USER.SL2 is a symbolic link to it
  void (*change)(const kit::TempDir& drive);
  bool same;
};

const NameChange kNameChanges[] = {
    {"RenamedOver", "USER.SL2", false,
     [](const kit::TempDir& d) {
       ASSERT_EQ(rename(d.Write("USER.NEW", "new").c_str(), (d.path() + "/USER.SL2").c_str()), 0);
     },
     false},
    {"SymbolicLinkSwitched", "USER.V1", true,
     [](const kit::TempDir& d) {
       d.Write("USER.V2", "v2");
       ASSERT_EQ(symlink("USER.V2", (d.path() + "/USER.TMP").c_str()), 0);
       ASSERT_EQ(rename((d.path() + "/USER.TMP").c_str(), (d.path() + "/USER.SL2").c_str()), 0);
     },
     false},
    {"ExactSpellingMadeBeside", "user.sl2", false, [](const kit::TempDir& d) { d.Write("USER.SL2", "exact"); }, false},
    {"WrittenAgainInPlace", "USER.SL2", false, [](const kit::TempDir& d) { d.Write("USER.SL2", "rewritten"); }, true},
};

class NameMovedToAnotherFile : public DosFiles, public testing::WithParamInterface<NameChange> {};

TEST_P(NameMovedToAnotherFile, TheNextHandleOnTheNameIsOnAnotherFile) {
  const NameChange& c = GetParam();
  drive.Write(c.file, "old");
  if (c.linked) {
    ASSERT_EQ(symlink(c.file, (drive.path() + "/USER.SL2").c_str()), 0);
  }
  uint16_t first = 0, second = 0;
  ASSERT_EQ(DosOpen("C:\\USER.SL2", kReadWrite, first), 0);
  c.change(drive);
  ASSERT_EQ(DosOpen("C:\\USER.SL2", kReadWrite, second), 0);
  bool same = !c.same;
  EXPECT_EQ(DosSameFile(first, second, same), 0);
  EXPECT_EQ(same, c.same);
  EXPECT_EQ(DosClose(second), 0);
  EXPECT_EQ(DosClose(first), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, NameMovedToAnotherFile, testing::ValuesIn(kNameChanges), kit::CaseName());

// A create over a file the program has open, as DOS with file sharing refuses
// it: the BBS files are open deny-none while the report is created. The file
// is known by its device and inode, so the names that only Linux has reach it
// too: a drive mapping, links. (The spellings of one name are the contract's.)
struct Held {
  const char* name;
  uint8_t mode;
};

struct Name {
  const char* name;
  const char* path;  // reaches C:\BBS\CONFIG.SL2
};

class HostCreate : public testing::TestWithParam<std::tuple<Held, Name>> {
 protected:
  void SetUp() override {
    config = drive.Write("BBS/CONFIG.SL2", "conf");
    drive.MakeDir("BLT");
    ASSERT_EQ(symlink(config.c_str(), (drive.path() + "/BLT/LINKED.TXT").c_str()), 0);
    ASSERT_EQ(link(config.c_str(), (drive.path() + "/BLT/HARD.TXT").c_str()), 0);
    setenv("QUORVEX_DRIVE_D", (drive.path() + "/BBS").c_str(), 1);
  }
  void TearDown() override { unsetenv("QUORVEX_DRIVE_D"); }

  kit::HostDrive drive;  // C: and the current directory
  std::string config;
};

TEST_P(HostCreate, AFileOpenThroughAnyHandleIsRefusedByEveryNameAndKept) {
  const auto& [held, name] = GetParam();
  uint16_t open = 0;
  ASSERT_EQ(DosOpen("C:\\BBS\\CONFIG.SL2", held.mode, open), 0);
  uint16_t handle = 0;
  EXPECT_EQ(DosCreate(name.path, handle), DosAccessDenied);
  EXPECT_EQ(drive.Read("BBS/CONFIG.SL2"), std::vector<uint8_t>({'c', 'o', 'n', 'f'}));
  EXPECT_EQ(DosClose(open), 0);

  // Once closed it is an ordinary file to replace.
  ASSERT_EQ(DosCreate(name.path, handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(drive.Read("BBS/CONFIG.SL2"), std::vector<uint8_t>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, HostCreate,
                         testing::Combine(testing::Values(Held{.name = "OpenForReadingAndWriting",
                                                               .mode = OpenReadWriteDenyNone},
                                                          Held{.name = "OpenForReading", .mode = 0x40}),
                                          testing::Values(Name{.name = "OtherDrive", .path = "D:CONFIG.SL2"},
                                                          Name{.name = "OtherDriveAbsolute", .path = "D:\\config.sl2"},
                                                          Name{.name = "SymbolicLink", .path = "BLT\\LINKED.TXT"},
                                                          Name{.name = "HardLink", .path = "BLT\\hard.txt"})),
                         [](const testing::TestParamInfo<std::tuple<Held, Name>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A node that holds a lock on a bulletin has it open, and a create then
// refuses to cut it, as DOS's file sharing would: the old bulletin stays.
TEST(HostCreateOverANodesLock, IsRefusedAndTheFileKeepsItsBytes) {
  kit::HostDrive drive;
  std::string bulletin = drive.Write("STATES.TXT", "old bulletin");
  uint16_t handle = 0;
  {
    kit::NodeLock node(bulletin, 4, 1);
    ASSERT_TRUE(node.locked());
    EXPECT_EQ(DosCreate("C:\\STATES.TXT", handle), DosAccessDenied);
    EXPECT_EQ(kit::ReadFile(bulletin), "old bulletin");
  }
  ASSERT_EQ(DosCreate("C:\\STATES.TXT", handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(kit::ReadFile(bulletin), "");
}

}  // namespace
