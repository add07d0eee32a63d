// The service contract on the Linux backend: every case over a temporary
// directory mapped as C:, with a real second process (node_lock_holder) for
// another holder's locks.
#include <signal.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/command_tail.h"
#include "platform/host/open_files.h"
#include "platform/program.h"
#include "platform/services/contract/contract.h"
#include "platform/services/files.h"
#include "tests/kit/contract_kit.h"
#include "tests/kit/host_drive.h"
#include "tests/kit/node_lock.h"

namespace {

struct HeldElsewhere {
  std::string path;
  uint32_t offset;
  uint32_t length;
  std::unique_ptr<kit::NodeLock> node;
};

const kit::HostDrive* drive = nullptr;
std::vector<HeldElsewhere> nodes;

bool LockElsewhere(const char* path, uint32_t offset, uint32_t length) {
  std::string host = kit::HostPathOnDrive(drive->path(), path);
  auto node = std::make_unique<kit::NodeLock>(host, offset, length);
  if (!node->locked()) return false;
  nodes.push_back({host, offset, length, std::move(node)});
  return true;
}

void UnlockElsewhere(const char* path, uint32_t offset, uint32_t length) {
  std::string host = kit::HostPathOnDrive(drive->path(), path);
  std::erase_if(nodes, [&](const HeldElsewhere& held) {
    return held.path == host && held.offset == offset && held.length == length;
  });
}

// The arguments that DOS would keep as this tail.
void SetTail(const char* tail) {
  std::vector<std::string> words{"quorvex"};
  for (const char* c = tail; *c != 0; ++c) {
    if (*c == ' ') words.emplace_back();
    else words.back() += *c;
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  SetCommandTail(int(words.size()), argv.data());
}

void PressBreak() { raise(SIGINT); }

const contract::Environment kMachine{
    .abilities = contract::FileSharing | contract::ForeignLocks | contract::TrueDos,
    .zeroByteWriteDoesNothing = true,
    .refusesOtherDevices = true,
    .lockElsewhere = LockElsewhere,
    .unlockElsewhere = UnlockElsewhere,
    .setCommandTail = SetTail,
    .pressBreak = PressBreak,
};

class OnHost : public testing::TestWithParam<contract::Case> {
 protected:
  void SetUp() override {
    kit::InstallContractDrive(hostDrive.path());
    drive = &hostDrive;
    setenv(contract::kVariable, contract::kVariableValue, 1);
    // Started in the background, Ctrl-C would stay ignored.
    signal(SIGINT, SIG_DFL);
    PlatformStartup();
  }

  void TearDown() override {
    nodes.clear();
    unsetenv(contract::kVariable);
    uint16_t handles[kMaxOpenFiles];
    size_t open = OpenHandles(handles, kMaxOpenFiles);
    EXPECT_EQ(open, 0u) << "handles left open";
    for (size_t i = 0; i < open; ++i) DosClose(handles[i]);
  }

  kit::HostDrive hostDrive;
};

TEST_P(OnHost, Case) {
  const contract::Case& c = GetParam();
  if ((c.needs & ~kMachine.abilities) != 0) GTEST_SKIP() << "not on Linux: a DOS without file sharing";
  contract::Findings found{};
  c.run(kMachine, found);
  kit::ExpectNoMismatch(found);
}

INSTANTIATE_TEST_SUITE_P(Contract, OnHost, kit::AllContractCases(), kit::CaseName());

}  // namespace
