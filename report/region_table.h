// The regions a location can name (the US states and DC, the Canadian
// provinces, Mexico), the match table that names them, and the counters of
// the count: one for each region, UNKNOWN and UNLISTED. The table stands in
// the header so that the bulletin's layout is checked against it when it
// compiles; only this module reads it while the program runs.
#pragma once

#include <cstdint>

#include "platform/text.h"

// A row of the match table: a region's two-letter code and one of its names.
// The first row of a region also matches the code, and the code with a full
// stop; a region of two names has a second row, right after its first.
// Fixed arrays rather than pointers keep the table small in the 16-bit build.
struct MatchRow {
  char code[3];
  char name[18];
};

// clang-format off
inline constexpr MatchRow kMatchTable[] = {
    // United States and the District of Columbia
    {"AK", "ALASKA"},         {"AL", "ALABAMA"},        {"AR", "ARKANSAS"},
    {"AZ", "ARIZONA"},        {"CA", "CALIFORNIA"},     {"CO", "COLORADO"},
    {"CT", "CONNECTICUT"},    {"DC", "WASHINGTON DC"},  {"DC", "WASHINGTON D.C."},
    {"DE", "DELAWARE"},       {"FL", "FLORIDA"},        {"GA", "GEORGIA"},
    {"HI", "HAWAII"},         {"IA", "IOWA"},           {"ID", "IDAHO"},
    {"IL", "ILLINOIS"},       {"IN", "INDIANA"},        {"KS", "KANSAS"},
    {"KY", "KENTUCKY"},       {"LA", "LOUISIANA"},      {"ME", "MAINE"},
    {"MD", "MARYLAND"},       {"MA", "MASSACHUSETTS"},  {"MI", "MICHIGAN"},
    {"MN", "MINNESOTA"},      {"MO", "MISSOURI"},       {"MS", "MISSISSIPPI"},
    {"MT", "MONTANA"},        {"NC", "NORTH CAROLINA"}, {"ND", "NORTH DAKOTA"},
    {"NE", "NEBRASKA"},       {"NH", "NEW HAMPSHIRE"},  {"NJ", "NEW JERSEY"},
    {"NM", "NEW MEXICO"},     {"NV", "NEVADA"},         {"NY", "NEW YORK"},
    {"OK", "OKLAHOMA"},       {"OR", "OREGON"},         {"OH", "OHIO"},
    {"PA", "PENNSYLVANIA"},   {"RI", "RHODE ISLAND"},   {"SC", "SOUTH CAROLINA"},
    {"SD", "SOUTH DAKOTA"},   {"TN", "TENNESSEE"},      {"TX", "TEXAS"},
    {"UT", "UTAH"},           {"VA", "VIRGINIA"},       {"VT", "VERMONT"},
    {"WA", "WASHINGTON"},     {"WI", "WISCONSIN"},      {"WV", "WEST VIRGINIA"},
    {"WY", "WYOMING"},
    // Canada
    {"AB", "ALBERTA"},        {"BC", "BRITISH COLUMBIA"}, {"MB", "MANITOBA"},
    {"NB", "NEW BRUNSWICK"},  {"NF", "NEWFOUNDLAND"},   {"NS", "NOVA SCOTIA"},
    {"ON", "ONTARIO"},        {"PE", "PRINCE EDWARD ISL"}, {"PQ", "QUEBEC"},
    {"SK", "SASKATCHEWAN"},
    // Mexico
    {"MX", "MEXICO"},
};
// clang-format on

constexpr int kMatchRows = int(sizeof kMatchTable / sizeof kMatchTable[0]);

// Whether the row is the first of its region.
constexpr bool StartsRegion(int row) {
  return row == 0 || kMatchTable[row].code[0] != kMatchTable[row - 1].code[0] ||
         kMatchTable[row].code[1] != kMatchTable[row - 1].code[1];
}

// The region whose code starts the text at code ("IL", "PQ", "MX"), numbered
// in the table's order from 0; -1 for a code the table does not hold.
constexpr int FindRegion(const char* code) {
  int region = -1;
  for (int row = 0; row < kMatchRows; ++row) {
    region += StartsRegion(row);
    if (kMatchTable[row].code[0] == code[0] && kMatchTable[row].code[1] == code[1]) return region;
  }
  return -1;
}

constexpr int kRegionCount = [] {
  int regions = 0;
  for (int row = 0; row < kMatchRows; ++row) regions += StartsRegion(row);
  return regions;
}();

// The location token counts in capitals: a to z as A to Z, every other byte
// as it is, accented letters of code page 437 included.
constexpr uint8_t Upcased(uint8_t byte) { return byte >= 'a' && byte <= 'z' ? uint8_t(byte - 0x20) : byte; }

// Counts are 32 bits wide: a count of users never wraps to a negative number.
void ResetRegionCounters();
// Adds one to exactly one counter: the region of the first match string that
// equals the token in capitals (Upcased), else UNLISTED for an empty token,
// else UNKNOWN. The token is read where it lies, never copied.
void ClassifyToken(TextView token);
// The counter of the region whose code starts the text at code. A code the
// table does not hold is a fault: the program stops at once.
int32_t RegionCount(const char* code);
int32_t UnknownCount();
int32_t UnlistedCount();
