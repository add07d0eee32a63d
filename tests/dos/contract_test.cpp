// The service contract on the real-mode backend: each case that DOSBox can
// express runs in a DOSBox session of its own, through CONTRACT.COM, over
// the contract's drive as C:. DOSBox 0.74 has no file sharing (every 5Ch
// call answers 1), so it runs the cases for a DOS without SHARE; read-only
// files hold because the session runs unprivileged.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/dos/dosbox.h"
#include "tests/kit/contract_kit.h"
#include "tests/kit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What DOSBox's DOS has of the contract's needs.
constexpr uint8_t kDosbox = contract::NoFileSharing;

class OnDos : public testing::TestWithParam<contract::Case> {};

TEST_P(OnDos, Case) {
  const contract::Case& c = GetParam();
  if ((c.needs & contract::FileSharing) != 0) GTEST_SKIP() << "DOSBox 0.74 has no file sharing";
  if ((c.needs & ~kDosbox) != 0) GTEST_SKIP() << "DOSBox 0.74 answers it unlike DOS";
  kit::TempDir driveC;
  kit::TempDir harness;
  kit::InstallContractDrive(driveC.path());
  fs::copy_file(QUORVEX_CONTRACT, fs::path(harness.path()) / "CONTRACT.COM");
  dosbox::Session session{driveC.path(),
                          harness.path(),
                          {std::string("set ") + contract::kVariable + "=" + contract::kVariableValue,
                           std::string("D:\\CONTRACT.COM ") + c.name + " > D:\\OUT.TXT"},
                          true};
  ASSERT_TRUE(dosbox::Run(session)) << "the DOSBox batch did not run to its end";
  std::vector<uint8_t> bytes = harness.Read("OUT.TXT");
  std::string out(bytes.begin(), bytes.end());
  EXPECT_EQ(out, std::string(c.name) + " ok\r\n");
}

INSTANTIATE_TEST_SUITE_P(Contract, OnDos, kit::AllContractCases(), kit::CaseName());

}  // namespace
