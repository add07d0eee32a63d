// The service contract on the simulated machine: every case, the foreign
// locks set by the machine, file sharing switched off for the cases that
// need a DOS without it. Afterwards nothing may be left held.
#include "platform/services/contract/contract.h"
#include "platform/services/find.h"
#include "tests/kit/contract_kit.h"
#include "tests/kit/sim_fixture.h"

namespace {

bool LockElsewhere(const char* path, uint32_t offset, uint32_t length) {
  return sim::Current().LockElsewhere(path, offset, length);
}
void UnlockElsewhere(const char* path, uint32_t offset, uint32_t length) {
  sim::Current().UnlockElsewhere(path, offset, length);
}
void SetCommandTail(const char* tail) { sim::Current().SetCommandTail(tail); }
void PressBreak() { sim::Current().PressBreak(); }

const contract::Environment kMachine{
    .abilities = contract::FileSharing | contract::NoFileSharing | contract::ForeignLocks | contract::TrueDos,
    .zeroByteWriteDoesNothing = false,
    .refusesOtherDevices = false,
    .lockElsewhere = LockElsewhere,
    .unlockElsewhere = UnlockElsewhere,
    .setCommandTail = SetCommandTail,
    .pressBreak = PressBreak,
};

class OnSim : public kit::SimTest, public testing::WithParamInterface<contract::Case> {
 protected:
  void InstallDrive() {
    for (const contract::FixtureEntry& entry : contract::kDrive) {
      if (entry.size < 0) {
        machine().AddDirectory(entry.path);
        continue;
      }
      sim::Bytes bytes(size_t(entry.size));
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = contract::Pattern(uint32_t(i));
      machine().AddFile(entry.path, bytes, entry.readOnly ? AttrReadOnly : 0);
    }
    machine().SetEnvironment(contract::kVariable, contract::kVariableValue);
  }
};

TEST_P(OnSim, Case) {
  const contract::Case& c = GetParam();
  InstallDrive();
  machine().SetShareLoaded((c.needs & contract::NoFileSharing) == 0);
  contract::Findings found{};
  EXPECT_FALSE(machine().Run([&] { c.run(kMachine, found); }).ended);
  kit::ExpectNoMismatch(found);
  EXPECT_EQ(machine().OpenHandles(), 0);
  EXPECT_EQ(machine().LocksHeld(), 0);
  EXPECT_EQ(machine().HeapBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Contract, OnSim, kit::AllContractCases(), kit::CaseName());

}  // namespace
