// The table of cases, and how a case notes what it found.
#include "platform/services/contract/contract.h"

#include "platform/services/contract/cases.h"

namespace contract {

const Case kCases[] = {
#define QUORVEX_CONTRACT_ROW(name, needs) {#name, needs, name},
    QUORVEX_CONTRACT_CASES(QUORVEX_CONTRACT_ROW)
#undef QUORVEX_CONTRACT_ROW
};

const size_t kCaseCount = sizeof kCases / sizeof kCases[0];

void Findings::Equal(const char* what, int32_t seen, int32_t expected) {
  if (seen == expected) return;
  if (total < kKept) kept[total] = {what, seen, expected};
  ++total;
}

}  // namespace contract
