#include "report/location_token.h"

#include <gtest/gtest.h>

#include <string>

#include "report/region_table.h"
#include "tests/kit/case_name.h"

namespace {

Text MakeText(const std::string& s) {
  Text text;
  TextClear(text);
  TextAppendBytes(text, reinterpret_cast<const uint8_t*>(s.data()), s.size());
  return text;
}

std::string TokenOf(const std::string& location) {
  CountUserLocation(MakeText(location));
  const Text& token = LastLocationToken();
  return std::string(reinterpret_cast<const char*>(token.bytes), token.length);
}

// The one counter that counting this location moved: a region code, "UNKNOWN" or "UNLISTED".
std::string CountedAs(const std::string& location, const char* region) {
  ResetRegionCounters();
  CountUserLocation(MakeText(location));
  if (UnknownCount() == 1) return "UNKNOWN";
  if (UnlistedCount() == 1) return "UNLISTED";
  return FindRegion(region) >= 0 && RegionCount(region) == 1 ? region : "another region";
}

struct Case {
  const char* name;
  const char* location;
  const char* token;
  const char* countedAs;
};

const Case kCases[] = {
    {.name = "CommaAndSpace", .location = "Springfield, IL", .token = "IL", .countedAs = "IL"},
    {.name = "TwoWordCity", .location = "New York, NY", .token = "NY", .countedAs = "NY"},
    {.name = "CommaWithoutSpace", .location = "Denver,CO", .token = "CO", .countedAs = "CO"},
    {.name = "SpaceBeforeTheComma", .location = "Springfield ,IL", .token = "IL", .countedAs = "IL"},
    {.name = "SpacesAroundTheComma", .location = "Chicago , IL", .token = "IL", .countedAs = "IL"},
    {.name = "LowerCase", .location = "chicago, il", .token = "IL", .countedAs = "IL"},
    {.name = "CodeWithAFullStop", .location = "Chicago, IL.", .token = "IL.", .countedAs = "IL"},
    {.name = "FullStopInTheCity", .location = "St. Louis, MO", .token = "MO", .countedAs = "MO"},
    {.name = "CountyBetweenCommas", .location = "Springfield, Sangamon County, IL", .token = "IL", .countedAs = "IL"},
    {.name = "CommasWithoutSpaces",
     .location = "Springfield,Sangamon,IL",
     .token = "SANGAMON,IL",
     .countedAs = "UNKNOWN"},
    {.name = "StateNameAfterTwoWords", .location = "Las Vegas Nevada", .token = "NEVADA", .countedAs = "NV"},
    {.name = "StateNameAfterAComma", .location = "Kansas City, Missouri", .token = "MISSOURI", .countedAs = "MO"},
    {.name = "StateNameAfterThreeWords",
     .location = "San Luis Obispo California",
     .token = "CALIFORNIA",
     .countedAs = "CA"},
    {.name = "StateNameAfterFourWords",
     .location = "One Two Three Four California",
     .token = "FOUR CALIFORNIA",
     .countedAs = "UNKNOWN"},
    {.name = "TwoWordStateAfterAComma", .location = "Buffalo, New York", .token = "YORK", .countedAs = "UNKNOWN"},
    {.name = "TwoWordStateAfterThreeWords",
     .location = "Rochester Monroe County New York",
     .token = "NEW YORK",
     .countedAs = "NY"},
    {.name = "NewMexicoAfterACommaIsMexico",
     .location = "Rio Rancho, New Mexico",
     .token = "MEXICO",
     .countedAs = "MX"},
    {.name = "WashingtonIsTheState", .location = "Seattle, Washington", .token = "WASHINGTON", .countedAs = "WA"},
    {.name = "WashingtonDc", .location = "Washington DC", .token = "DC", .countedAs = "DC"},
    {.name = "DcWithFullStops", .location = "Washington, D.C.", .token = "D.C.", .countedAs = "UNKNOWN"},
    {.name = "CountryAfterTheState", .location = "Portland, OR, USA", .token = "USA", .countedAs = "UNKNOWN"},
    {.name = "UnlistedAbbreviation", .location = "Charlottetown, PEI", .token = "PEI", .countedAs = "UNKNOWN"},
    {.name = "CityAlone", .location = "Chicago", .token = "CHICAGO", .countedAs = "UNKNOWN"},
    {.name = "StateNameAlone", .location = "Texas", .token = "TEXAS", .countedAs = "TX"},
    {.name = "LeadingSpace", .location = " Chicago IL", .token = "IL", .countedAs = "IL"},
    {.name = "CodeAfterLeadingSpaces", .location = "   IL", .token = "  IL", .countedAs = "UNKNOWN"},
    {.name = "CommaFirst", .location = ",IL", .token = ",IL", .countedAs = "UNKNOWN"},
    {.name = "Empty", .location = "", .token = "", .countedAs = "UNLISTED"},
    {.name = "OneSpace", .location = " ", .token = "", .countedAs = "UNLISTED"},
    {.name = "TwoSpaces", .location = "  ", .token = " ", .countedAs = "UNKNOWN"},
    {.name = "TrailingSpace", .location = "Springfield, IL ", .token = "", .countedAs = "UNLISTED"},
    {.name = "TrailingComma", .location = "Springfield, IL,", .token = "", .countedAs = "UNLISTED"},
    {.name = "CityWithATrailingSpace", .location = "Chicago ", .token = "", .countedAs = "UNLISTED"},
    {.name = "ThreeWordsAndATrailingSpace", .location = "Las Vegas Nevada ", .token = "", .countedAs = "UNLISTED"},
    {.name = "TrailingCommaAfterTheCode", .location = "Denver,CO,", .token = "CO,", .countedAs = "UNKNOWN"},
    // A postal code after the state wins, with or without the comma.
    {.name = "PostalCodeAfterCommaAndState", .location = "Boston, MA 02134", .token = "02134", .countedAs = "UNKNOWN"},
    {.name = "PostalCodeAfterTheState", .location = "Boston MA 02134", .token = "02134", .countedAs = "UNKNOWN"},
    // Code page 437 accented letters are not upper-cased.
    {.name = "AccentedLetters",
     .location = "Montr\x82"
                 "al, Qu\x82"
                 "bec",
     .token = "QU\x82"
              "BEC",
     .countedAs = "UNKNOWN"},
    // Five or more words keep everything from the fourth on.
    {.name = "SixWords", .location = "A B C D E F", .token = "D E F", .countedAs = "UNKNOWN"},
};

class Location : public testing::TestWithParam<Case> {};

TEST_P(Location, CutsTheStateOrProvinceAndCountsIt) {
  const Case& c = GetParam();
  EXPECT_EQ(TokenOf(c.location), c.token);
  EXPECT_EQ(CountedAs(c.location, c.countedAs), c.countedAs);
}

INSTANTIATE_TEST_SUITE_P(Locations, Location, testing::ValuesIn(kCases), kit::CaseName());

TEST(LocationToken, HandlesAFullLengthField) {
  // A comma in the last of 255 bytes leaves nothing after it.
  std::string location = "x" + std::string(253, 'y') + ",";
  ASSERT_EQ(location.size(), 255u);
  EXPECT_EQ(TokenOf(location), "");

  std::string words = "a b " + std::string(251, 'z');
  EXPECT_EQ(TokenOf(words), std::string(251, 'Z'));
}

TEST(LocationToken, UpcasesOnlyAsciiLetters) {
  EXPECT_EQ(TokenOf("az{`@[\x82\x81"
                    "AZ09"),
            "AZ{`@[\x82\x81"
            "AZ09");
}

}  // namespace
