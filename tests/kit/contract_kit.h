// What the runners of the service contract share: the cases, each mismatch
// as a test failure, and the contract's drive in a host directory.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/services/contract/contract.h"
#include "tests/kit/case_name.h"

namespace contract {
void PrintTo(const Case& c, std::ostream* out);
}  // namespace contract

namespace kit {

// INSTANTIATE_TEST_SUITE_P(Contract, OnX, kit::AllContractCases(), kit::CaseName()).
inline auto AllContractCases() { return testing::ValuesIn(contract::kCases, contract::kCases + contract::kCaseCount); }

void ExpectNoMismatch(const contract::Findings& found);

// The fixture files under root, which stands for C:\ (read-only ones lose
// their write bit); the host path of a DOS path on C:.
void InstallContractDrive(const std::string& root);
std::string HostPathOnDrive(const std::string& root, const char* dosPath);

}  // namespace kit
