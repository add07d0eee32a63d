#include "report/region_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

struct Row {
  const char* code;
  std::vector<std::string> names;  // match strings after the code and the code with a full stop
};

// The region table transcribed on its own, so that a slip in either copy shows.
const Row kTable[] = {
    {"AK", {"ALASKA"}}, {"AL", {"ALABAMA"}}, {"AR", {"ARKANSAS"}}, {"AZ", {"ARIZONA"}},
    {"CA", {"CALIFORNIA"}}, {"CO", {"COLORADO"}}, {"CT", {"CONNECTICUT"}},
    {"DC", {"WASHINGTON DC", "WASHINGTON D.C."}}, {"DE", {"DELAWARE"}}, {"FL", {"FLORIDA"}},
    {"GA", {"GEORGIA"}}, {"HI", {"HAWAII"}}, {"IA", {"IOWA"}}, {"ID", {"IDAHO"}},
    {"IL", {"ILLINOIS"}}, {"IN", {"INDIANA"}}, {"KS", {"KANSAS"}}, {"KY", {"KENTUCKY"}},
    {"LA", {"LOUISIANA"}}, {"ME", {"MAINE"}}, {"MD", {"MARYLAND"}}, {"MA", {"MASSACHUSETTS"}},
    {"MI", {"MICHIGAN"}}, {"MN", {"MINNESOTA"}}, {"MO", {"MISSOURI"}}, {"MS", {"MISSISSIPPI"}},
    {"MT", {"MONTANA"}}, {"NC", {"NORTH CAROLINA"}}, {"ND", {"NORTH DAKOTA"}},
    {"NE", {"NEBRASKA"}}, {"NH", {"NEW HAMPSHIRE"}}, {"NJ", {"NEW JERSEY"}},
    {"NM", {"NEW MEXICO"}}, {"NV", {"NEVADA"}}, {"NY", {"NEW YORK"}}, {"OK", {"OKLAHOMA"}},
    {"OR", {"OREGON"}}, {"OH", {"OHIO"}}, {"PA", {"PENNSYLVANIA"}}, {"RI", {"RHODE ISLAND"}},
    {"SC", {"SOUTH CAROLINA"}}, {"SD", {"SOUTH DAKOTA"}}, {"TN", {"TENNESSEE"}},
    {"TX", {"TEXAS"}}, {"UT", {"UTAH"}}, {"VA", {"VIRGINIA"}}, {"VT", {"VERMONT"}},
    {"WA", {"WASHINGTON"}}, {"WI", {"WISCONSIN"}}, {"WV", {"WEST VIRGINIA"}},
    {"WY", {"WYOMING"}}, {"AB", {"ALBERTA"}}, {"BC", {"BRITISH COLUMBIA"}},
    {"MB", {"MANITOBA"}}, {"NB", {"NEW BRUNSWICK"}}, {"NF", {"NEWFOUNDLAND"}},
    {"NS", {"NOVA SCOTIA"}}, {"ON", {"ONTARIO"}}, {"PE", {"PRINCE EDWARD ISL"}},
    {"PQ", {"QUEBEC"}}, {"SK", {"SASKATCHEWAN"}}, {"MX", {"MEXICO"}},
};

void Classify(const std::string& token) {
  Text text;
  TextClear(text);
  TextAppendBytes(text, reinterpret_cast<const uint8_t*>(token.data()), token.size());
  ClassifyToken(text);
}

int32_t Total() {
  int32_t total = UnknownCount() + UnlistedCount();
  for (const Row& row : kTable) total += RegionCount(row.code);
  return total;
}

// Classifies one token on fresh counters and names the counter it went to;
// "several" if it went anywhere but exactly one.
std::string CountedAs(const std::string& token) {
  ResetRegionCounters();
  Classify(token);
  if (Total() != 1) return "several";
  if (UnknownCount() == 1) return "UNKNOWN";
  if (UnlistedCount() == 1) return "UNLISTED";
  for (const Row& row : kTable) {
    if (RegionCount(row.code) == 1) return row.code;
  }
  return "nowhere";
}

TEST(RegionTable, EveryMatchStringLandsOnItsRegion) {
  int strings = 0;
  for (const Row& row : kTable) {
    std::vector<std::string> matches = {row.code, std::string(row.code) + "."};
    matches.insert(matches.end(), row.names.begin(), row.names.end());
    for (const std::string& match : matches) {
      EXPECT_EQ(CountedAs(match), row.code) << "'" << match << "'";
      ++strings;
    }
  }
  EXPECT_EQ(std::size(kTable), 62u);
  EXPECT_EQ(strings, 187);
}

TEST(RegionTable, ClassifiesOnlyExactMatches) {
  const std::pair<std::string, const char*> kCases[] = {
      {"", "UNLISTED"},
      {" ", "UNKNOWN"},
      {"WASHINGTON", "WA"},
      {"WASHINGTON DC", "DC"},
      {"WASHINGTON D.C.", "DC"},
      {"D.C.", "UNKNOWN"},
      {"NEW MEXICO", "NM"},
      {"MEXICO", "MX"},
      {"PRINCE EDWARD ISL", "PE"},
      {"PRINCE EDWARD ISLAND", "UNKNOWN"},
      {"PRINCE EDWARD IS", "UNKNOWN"},
      {"NF", "NF"},
      {"NEWFOUNDLAND", "NF"},
      {"PQ", "PQ"},
      {"QUEBEC", "PQ"},
      {"QC", "UNKNOWN"},
      {"NT", "UNKNOWN"},
      {"IL.", "IL"},
      {"IL ", "UNKNOWN"},
      {" IL", "UNKNOWN"},
      {"ILL.", "UNKNOWN"},
      {"IL..", "UNKNOWN"},
      {"IL,", "UNKNOWN"},
      {"il", "UNKNOWN"},
      {"I", "UNKNOWN"},
      {" TEXAS", "UNKNOWN"},
      {"TEXAS.", "UNKNOWN"},
      {std::string("OHIO\0", 5), "UNKNOWN"},
      {std::string("PRINCE EDWARD ISL\0", 18), "UNKNOWN"},
  };
  for (const auto& [token, expected] : kCases) {
    EXPECT_EQ(CountedAs(token), expected) << "'" << token << "'";
  }
}

TEST(RegionTable, CountsAccumulateAndResetClearsThemAll) {
  ResetRegionCounters();
  for (const char* token : {"IL", "ILLINOIS", "IL.", "MX", "", "ZZ", "ZZ"}) {
    Classify(token);
  }
  EXPECT_EQ(RegionCount("IL"), 3);
  EXPECT_EQ(RegionCount("MX"), 1);
  EXPECT_EQ(UnlistedCount(), 1);
  EXPECT_EQ(UnknownCount(), 2);
  EXPECT_EQ(Total(), 7);

  ResetRegionCounters();
  EXPECT_EQ(Total(), 0);
  for (const Row& row : kTable) EXPECT_EQ(RegionCount(row.code), 0) << row.code;
}

}  // namespace
