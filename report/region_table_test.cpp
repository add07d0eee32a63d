#include "report/region_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/counter_moved.h"

namespace {

// The code and the code with a full stop are not listed, since the tests derive them from code. A
// region with two names is still one Row, as DC is here, although the match table gives it two
// rows.
struct Row {
  const char* code;
  std::vector<std::string> names;  // match strings after the code and the code with a full stop
};

// The region table transcribed on its own: a deliberate second copy of the
// match table in region_table.h, so that a slip in either copy shows. Keep
// it apart, and change both when a region changes.
// clang-format off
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
// clang-format on

void Classify(const std::string& token) {
  ClassifyToken(TextView{reinterpret_cast<const uint8_t*>(token.data()), uint8_t(token.size())});
}

int32_t Total() {
  int32_t total = UnknownCount() + UnlistedCount();
  // Relies on kTable holding each region once: a code listed twice would have its counter added
  // twice, and CountedAs would then report "several" for it.
  for (const Row& row : kTable) total += RegionCount(row.code);
  return total;
}

// Classifies one token on fresh counters and names the counter it went to.
std::string CountedAs(const std::string& token) {
  ResetRegionCounters();
  Classify(token);
  return kit::CounterMoved();
}

// The transcription is whole: a region added to the table is added here too.
static_assert(std::size(kTable) == kRegionCount);

class Region : public testing::TestWithParam<Row> {};

TEST_P(Region, EveryMatchStringLandsOnItsRegion) {
  const Row& row = GetParam();
  std::vector<std::string> matches = {row.code, std::string(row.code) + "."};
  matches.insert(matches.end(), row.names.begin(), row.names.end());
  for (const std::string& match : matches) EXPECT_EQ(CountedAs(match), row.code) << "'" << match << "'";
}

// The expected answers, keyed by the whole string, so that no prefix or similar name can match:
// "WASHINGTON" gives WA and "WASHINGTON DC" gives DC. A string listed under two regions would
// silently keep the later one.
std::map<std::string, std::string> RegionOfEveryMatchString() {
  std::map<std::string, std::string> regionOf;
  for (const Row& row : kTable) {
    regionOf[row.code] = row.code;
    regionOf[std::string(row.code) + "."] = row.code;
    for (const std::string& name : row.names) regionOf[name] = row.code;
  }
  return regionOf;
}

// Each of the row's match strings with one byte changed, dropped or added, and in lower case.
std::vector<std::string> NextToMatchStrings(const Row& row) {
  std::vector<std::string> matches = {row.code, std::string(row.code) + "."};
  matches.insert(matches.end(), row.names.begin(), row.names.end());
  std::vector<std::string> nearby;
  for (const std::string& match : matches) {
    std::string lower = match;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    nearby.push_back(lower);
    // Runs one past the last byte so that bytes are also added at the end. Changing and dropping
    // need a byte at that place, hence their own checks.
    for (size_t at = 0; at <= match.size(); ++at) {
      for (char byte : {'A', 'E', 'Z', '.', ' ', '\0', '\x81', 'a', 'e', 'z', '`', '{', '\xC1', '\xE1'}) {
        nearby.push_back(std::string(match).insert(at, 1, byte));
        if (at < match.size()) nearby.push_back(std::string(match).replace(at, 1, 1, byte));
      }
      if (at < match.size()) nearby.push_back(std::string(match).erase(at, 1));
    }
  }
  return nearby;
}

// Strings next to the match strings land where their capitals do (only a
// to z become A to Z): on the region whose match string they then are
// exactly, if any, else UNKNOWN.
TEST_P(Region, StringsNextToItsMatchStringsAreMatchedInCapitals) {
  static const std::map<std::string, std::string> regionOf = RegionOfEveryMatchString();
  for (const std::string& token : NextToMatchStrings(GetParam())) {
    std::string capitals = token;
    for (char& c : capitals) {
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    auto found = regionOf.find(capitals);
    EXPECT_EQ(CountedAs(token), found == regionOf.end() ? "UNKNOWN" : found->second) << "'" << token << "'";
  }
}

// Each case is named after its code, which works because the codes are unique and made of letters
// only.
INSTANTIATE_TEST_SUITE_P(Regions, Region, testing::ValuesIn(kTable),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.code); });

// The token is a std::string so that a case can hold a zero byte, given with an explicit length.
struct Token {
  const char* name;
  std::string token;
  const char* countedAs;
};

const Token kTokens[] = {
    {.name = "Empty", .token = "", .countedAs = "UNLISTED"},
    {.name = "Space", .token = " ", .countedAs = "UNKNOWN"},
    {.name = "DcWithFullStopsAlone", .token = "D.C.", .countedAs = "UNKNOWN"},
    {.name = "PrinceEdwardIsland", .token = "PRINCE EDWARD ISLAND", .countedAs = "UNKNOWN"},
    {.name = "PrinceEdwardIs", .token = "PRINCE EDWARD IS", .countedAs = "UNKNOWN"},
    {.name = "QcIsNotListed", .token = "QC", .countedAs = "UNKNOWN"},
    {.name = "NtIsNotListed", .token = "NT", .countedAs = "UNKNOWN"},
    {.name = "CodeWithATrailingSpace", .token = "IL ", .countedAs = "UNKNOWN"},
    {.name = "CodeWithALeadingSpace", .token = " IL", .countedAs = "UNKNOWN"},
    {.name = "Ill", .token = "ILL.", .countedAs = "UNKNOWN"},
    {.name = "CodeWithTwoFullStops", .token = "IL..", .countedAs = "UNKNOWN"},
    {.name = "CodeWithAComma", .token = "IL,", .countedAs = "UNKNOWN"},
    {.name = "OneLetter", .token = "I", .countedAs = "UNKNOWN"},
    {.name = "NameWithALeadingSpace", .token = " TEXAS", .countedAs = "UNKNOWN"},
    {.name = "NameWithAFullStop", .token = "TEXAS.", .countedAs = "UNKNOWN"},
    {.name = "NameWithANulByte", .token = std::string("OHIO\0", 5), .countedAs = "UNKNOWN"},
    {.name = "LongestNameWithANulByte", .token = std::string("PRINCE EDWARD ISL\0", 18), .countedAs = "UNKNOWN"},
    // Tokens as the cut leaves them count in capitals: only a to z become A to Z.
    {.name = "LowerCaseCode", .token = "il", .countedAs = "IL"},
    {.name = "MixedCaseCodeWithAFullStop", .token = "iL.", .countedAs = "IL"},
    {.name = "LowerCaseName", .token = "washington d.c.", .countedAs = "DC"},
    {.name = "AccentedLetterStays",
     .token = "qu\x82"
              "bec",
     .countedAs = "UNKNOWN"},
    {.name = "LowerCaseNameWithASpaceAfterIt", .token = "ohio ", .countedAs = "UNKNOWN"},
};

class Match : public testing::TestWithParam<Token> {};

TEST_P(Match, ClassifiesOnlyExactMatchesInCapitals) { EXPECT_EQ(CountedAs(GetParam().token), GetParam().countedAs); }

INSTANTIATE_TEST_SUITE_P(Tokens, Match, testing::ValuesIn(kTokens), kit::CaseName());

TEST(RegionTable, CountsAccumulateAndResetClearsThemAll) {
  ResetRegionCounters();
  // Three tokens for IL, one for MX, one empty and two unknown make the 7 of the total, which also
  // shows that no other region was counted.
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

// Asked for a region it does not hold, the table stops the program instead
// of answering 0; the bulletin's cells are checked against it when they compile.
TEST(RegionTable, ACodeItDoesNotHoldIsAFault) {
  EXPECT_EQ(FindRegion("ZZ"), -1);
  // The death test runs the call in a child process, so the trap does not end the test run. The
  // empty pattern accepts whatever the child prints, since the trap gives no message of its own to
  // match.
  EXPECT_DEATH(RegionCount("ZZ"), "");
}

}  // namespace
