#include "tests/kit/report_sample.h"

#include "report/region_table.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"

namespace kit {

const std::map<std::string, int32_t>& SampleCounts() {
  static const std::map<std::string, int32_t> kCounts = {
      {"AK", 1},  {"AL", 12}, {"AZ", 305},      {"CA", 1024},     {"CO", 7},   {"DC", 2}, {"FL", 88},
      {"IL", 41}, {"MA", 9},  {"ME", 10},       {"NY", 133},      {"TX", 250}, {"WY", 3}, {"WA", 64},
      {"WI", 5},  {"WV", 6},  {"AB", 11},       {"BC", 27},       {"NF", 4},   {"PE", 8}, {"PQ", 19},
      {"SK", 13}, {"MX", 15}, {"UNKNOWN", 321}, {"UNLISTED", 45},
  };
  return kCounts;
}

void CountSampleLocations() {
  ResetRegionCounters();
  for (const auto& [name, count] : SampleCounts()) {
    // "ZZ" is no region's code.
    const char* token = name == "UNKNOWN" ? "ZZ" : name == "UNLISTED" ? "" : name.c_str();
    TextView text{reinterpret_cast<const uint8_t*>(token), uint8_t(TextLength(token))};
    for (int32_t i = 0; i < count; ++i) ClassifyToken(text);
  }
}

std::vector<uint8_t> SampleReport() {
  std::string bytes = ReadSourceFile("report/testdata/location_report.txt");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace kit
