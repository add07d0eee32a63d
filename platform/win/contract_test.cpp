// The service contract on the Windows backend, under Wine as on Windows:
// every case over the fixture files on C:\, the current directory, with a
// real second process (node_lock_holder.exe) for another holder's locks.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/program.h"
#include "platform/services/contract/contract.h"
#include "platform/services/files.h"
#include "platform/win/command_line.h"
#include "platform/win/open_files.h"
#include "tests/kit/contract_kit.h"

namespace {

namespace fs = std::filesystem;

constexpr char kRoot[] = "C:";

// A node in another process: its handle, and the pipe that holds it there.
struct HeldElsewhere {
  std::string path;
  uint32_t offset;
  uint32_t length;
  HANDLE process;
  HANDLE input;
};

std::vector<HeldElsewhere> nodes;

void LetGo(HeldElsewhere& node) {
  CloseHandle(node.input);
  WaitForSingleObject(node.process, INFINITE);
  CloseHandle(node.process);
}

// "locked" or "refused", as the node says it.
std::string FirstLine(HANDLE output) {
  std::string line;
  char c = 0;
  DWORD got = 0;
  while (ReadFile(output, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
    if (c != '\r') line += c;
  }
  return line;
}

bool LockElsewhere(const char* path, uint32_t offset, uint32_t length) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE inputRead, inputWrite, outputRead, outputWrite;
  CreatePipe(&inputRead, &inputWrite, &inherited, 0);
  CreatePipe(&outputRead, &outputWrite, &inherited, 0);
  SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = inputRead;
  start.hStdOutput = outputWrite;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::string command = std::string("\"") + QUORVEX_WIN_NODE_LOCK_HOLDER + "\" \"" + path + "\" " +
                        std::to_string(offset) + " " + std::to_string(length);
  PROCESS_INFORMATION started = {};
  bool made = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &started);
  CloseHandle(inputRead);
  CloseHandle(outputWrite);
  if (!made) {
    CloseHandle(inputWrite);
    CloseHandle(outputRead);
    ADD_FAILURE() << "cannot start " << command;
    return false;
  }
  CloseHandle(started.hThread);
  std::string said = FirstLine(outputRead);
  CloseHandle(outputRead);
  HeldElsewhere node{path, offset, length, started.hProcess, inputWrite};
  if (said != "locked") {
    EXPECT_EQ(said, "refused") << command;
    LetGo(node);
    return false;
  }
  nodes.push_back(node);
  return true;
}

void UnlockElsewhere(const char* path, uint32_t offset, uint32_t length) {
  std::erase_if(nodes, [&](HeldElsewhere& node) {
    if (node.path != path || node.offset != offset || node.length != length) return false;
    LetGo(node);
    return true;
  });
}

void SetTail(const char* tail) { SetCommandLine((L"quorvex.exe" + fs::path(tail).wstring()).c_str()); }

// Windows hands a Ctrl-C to the handler on a thread of its own.
void PressBreak() {
  if (GetConsoleWindow() == nullptr) AllocConsole();
  EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
  Sleep(200);
}

const contract::Environment kMachine{
    .abilities = contract::FileSharing | contract::ForeignLocks | contract::TrueDos,
    .zeroByteWriteDoesNothing = false,
    .refusesOtherDevices = true,
    .lockElsewhere = LockElsewhere,
    .unlockElsewhere = UnlockElsewhere,
    .setCommandTail = SetTail,
    .pressBreak = PressBreak,
};

// What the cases leave on C:\ goes before the next one starts: the fixture's
// entries and the files the cases create.
void ClearDrive() {
  std::error_code ignored;
  std::vector<std::string> paths{"C:\\NEW.BIN"};
  for (const contract::FixtureEntry& entry : contract::kDrive) paths.push_back(entry.path);
  for (const std::string& path : paths) {
    if (!fs::exists(path, ignored)) continue;
    for (const auto& inside : fs::recursive_directory_iterator(path, ignored)) {
      SetFileAttributesW(inside.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(path, ignored);
  }
}

class OnWindows : public testing::TestWithParam<contract::Case> {
 protected:
  void SetUp() override {
    ClearDrive();
    kit::InstallContractDrive(kRoot);
    SetCurrentDirectoryW(L"C:\\");
    SetEnvironmentVariableA(contract::kVariable, contract::kVariableValue);
    PlatformStartup();
  }

  void TearDown() override {
    for (HeldElsewhere& node : nodes) LetGo(node);
    nodes.clear();
    SetEnvironmentVariableA(contract::kVariable, nullptr);
    uint16_t handles[kMaxOpenFiles];
    size_t open = OpenHandles(handles, kMaxOpenFiles);
    EXPECT_EQ(open, 0u) << "handles left open";
    for (size_t i = 0; i < open; ++i) DosClose(handles[i]);
    ClearDrive();
  }
};

TEST_P(OnWindows, Case) {
  const contract::Case& c = GetParam();
  if ((c.needs & ~kMachine.abilities) != 0) GTEST_SKIP() << "not on Windows: a DOS without file sharing";
  contract::Findings found{};
  c.run(kMachine, found);
  kit::ExpectNoMismatch(found);
}

INSTANTIATE_TEST_SUITE_P(Contract, OnWindows, kit::AllContractCases(), kit::CaseName());

}  // namespace
