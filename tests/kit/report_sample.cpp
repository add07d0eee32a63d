#include "tests/kit/report_sample.h"

#include <string>
#include <utility>

#include "report/region_table.h"
#include "tests/kit/temp_dir.h"

namespace kit {

namespace {

// Tokens and how often each is counted; "ZZ" is UNKNOWN, "" UNLISTED.
const std::pair<const char*, int> kSampleCounts[] = {
    {"AK", 1},  {"AL", 12},  {"AZ", 305}, {"CA", 1024}, {"CO", 7},  {"DC", 2},   {"FL", 88}, {"IL", 41}, {"MA", 9},
    {"ME", 10}, {"NY", 133}, {"TX", 250}, {"WY", 3},    {"WA", 64}, {"WI", 5},   {"WV", 6},  {"AB", 11}, {"BC", 27},
    {"NF", 4},  {"PE", 8},   {"PQ", 19},  {"SK", 13},   {"MX", 15}, {"ZZ", 321}, {"", 45},
};

}  // namespace

void CountSampleLocations() {
  ResetRegionCounters();
  for (const auto& [token, times] : kSampleCounts) {
    Text text;
    TextClear(text);
    TextAppend(text, token);
    for (int i = 0; i < times; ++i) ClassifyToken(text);
  }
}

std::vector<uint8_t> SampleReport() {
  std::string bytes = ReadSourceFile("report/testdata/location_report.txt");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace kit
