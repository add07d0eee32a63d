#include "report/region_table.h"

namespace {

// Every row matches its code, its code with a full stop, and its name, in
// that order. Fixed arrays rather than pointers keep the table small in the
// 16-bit build.
struct RegionRow {
  char code[3];
  char name[18];
};

constexpr int kRegionRows = 62;

constexpr RegionRow kRegionTable[kRegionRows] = {
    // United States and the District of Columbia
    {"AK", "ALASKA"},         {"AL", "ALABAMA"},        {"AR", "ARKANSAS"},
    {"AZ", "ARIZONA"},        {"CA", "CALIFORNIA"},     {"CO", "COLORADO"},
    {"CT", "CONNECTICUT"},    {"DC", "WASHINGTON DC"},  {"DE", "DELAWARE"},
    {"FL", "FLORIDA"},        {"GA", "GEORGIA"},        {"HI", "HAWAII"},
    {"IA", "IOWA"},           {"ID", "IDAHO"},          {"IL", "ILLINOIS"},
    {"IN", "INDIANA"},        {"KS", "KANSAS"},         {"KY", "KENTUCKY"},
    {"LA", "LOUISIANA"},      {"ME", "MAINE"},          {"MD", "MARYLAND"},
    {"MA", "MASSACHUSETTS"},  {"MI", "MICHIGAN"},       {"MN", "MINNESOTA"},
    {"MO", "MISSOURI"},       {"MS", "MISSISSIPPI"},    {"MT", "MONTANA"},
    {"NC", "NORTH CAROLINA"}, {"ND", "NORTH DAKOTA"},   {"NE", "NEBRASKA"},
    {"NH", "NEW HAMPSHIRE"},  {"NJ", "NEW JERSEY"},     {"NM", "NEW MEXICO"},
    {"NV", "NEVADA"},         {"NY", "NEW YORK"},       {"OK", "OKLAHOMA"},
    {"OR", "OREGON"},         {"OH", "OHIO"},           {"PA", "PENNSYLVANIA"},
    {"RI", "RHODE ISLAND"},   {"SC", "SOUTH CAROLINA"}, {"SD", "SOUTH DAKOTA"},
    {"TN", "TENNESSEE"},      {"TX", "TEXAS"},          {"UT", "UTAH"},
    {"VA", "VIRGINIA"},       {"VT", "VERMONT"},        {"WA", "WASHINGTON"},
    {"WI", "WISCONSIN"},      {"WV", "WEST VIRGINIA"},  {"WY", "WYOMING"},
    // Canada
    {"AB", "ALBERTA"},        {"BC", "BRITISH COLUMBIA"}, {"MB", "MANITOBA"},
    {"NB", "NEW BRUNSWICK"},  {"NF", "NEWFOUNDLAND"},   {"NS", "NOVA SCOTIA"},
    {"ON", "ONTARIO"},        {"PE", "PRINCE EDWARD ISL"}, {"PQ", "QUEBEC"},
    {"SK", "SASKATCHEWAN"},
    // Mexico
    {"MX", "MEXICO"},
};

// The District of Columbia alone has a fourth match string, tested last.
constexpr int kDcRow = 7;
constexpr char kDcSecondName[] = "WASHINGTON D.C.";

constexpr int kUnknown = kRegionRows;
constexpr int kUnlisted = kRegionRows + 1;

int32_t counters[kRegionRows + 2];

// Exact match of the token against a string of at most `limit` bytes, which
// ends at its first zero byte or at the limit. Most rows differ at the first
// byte, so the comparison stops there.
bool Matches(const Text& token, const char* candidate, uint8_t limit) {
  uint8_t i = 0;
  for (; i < limit && candidate[i] != 0; ++i) {
    if (i == token.length || token.bytes[i] != uint8_t(candidate[i])) return false;
  }
  return i == token.length;
}

bool MatchesCodeWithStop(const Text& token, const char* code) {
  return token.length == 3 && token.bytes[0] == uint8_t(code[0]) &&
         token.bytes[1] == uint8_t(code[1]) && token.bytes[2] == '.';
}

bool RowMatches(int row, const Text& token) {
  const RegionRow& region = kRegionTable[row];
  return Matches(token, region.code, 2) || MatchesCodeWithStop(token, region.code) ||
         Matches(token, region.name, sizeof region.name) ||
         (row == kDcRow && Matches(token, kDcSecondName, sizeof kDcSecondName));
}

}  // namespace

void ResetRegionCounters() {
  for (int32_t& counter : counters) counter = 0;
}

void ClassifyToken(const Text& token) {
  for (int row = 0; row < kRegionRows; ++row) {
    if (RowMatches(row, token)) {
      ++counters[row];
      return;
    }
  }
  ++counters[token.length == 0 ? kUnlisted : kUnknown];
}

int32_t RegionCount(const char* code) {
  for (int row = 0; row < kRegionRows; ++row) {
    if (kRegionTable[row].code[0] == code[0] && kRegionTable[row].code[1] == code[1]) {
      return counters[row];
    }
  }
  return 0;
}

int32_t UnknownCount() { return counters[kUnknown]; }

int32_t UnlistedCount() { return counters[kUnlisted]; }
