#include "tests/kit/counter_moved.h"

#include "report/region_table.h"

namespace kit {

std::string CounterMoved() {
  int32_t total = UnknownCount() + UnlistedCount();
  std::string moved = UnknownCount() == 1 ? "UNKNOWN" : UnlistedCount() == 1 ? "UNLISTED" : "none";
  for (int row = 0; row < kMatchRows; ++row) {
    if (!StartsRegion(row)) continue;
    int32_t count = RegionCount(kMatchTable[row].code);
    total += count;
    if (count == 1) moved = std::string(kMatchTable[row].code, 2);
  }
  if (total > 1) return "several";
  return total == 1 ? moved : "none";
}

}  // namespace kit
