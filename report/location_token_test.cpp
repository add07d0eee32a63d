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
  return RegionCount(region) == 1 ? region : "another region";
}

struct Case {
  const char* name;
  const char* location;
  const char* token;
  const char* countedAs;
};

const Case kCases[] = {
    {"CommaAndSpace", "Springfield, IL", "IL", "IL"},
    {"TwoWordCity", "New York, NY", "NY", "NY"},
    {"CommaWithoutSpace", "Denver,CO", "CO", "CO"},
    {"SpaceBeforeTheComma", "Springfield ,IL", "IL", "IL"},
    {"SpacesAroundTheComma", "Chicago , IL", "IL", "IL"},
    {"LowerCase", "chicago, il", "IL", "IL"},
    {"CodeWithAFullStop", "Chicago, IL.", "IL.", "IL"},
    {"FullStopInTheCity", "St. Louis, MO", "MO", "MO"},
    {"CountyBetweenCommas", "Springfield, Sangamon County, IL", "IL", "IL"},
    {"CommasWithoutSpaces", "Springfield,Sangamon,IL", "SANGAMON,IL", "UNKNOWN"},
    {"StateNameAfterTwoWords", "Las Vegas Nevada", "NEVADA", "NV"},
    {"StateNameAfterAComma", "Kansas City, Missouri", "MISSOURI", "MO"},
    {"StateNameAfterThreeWords", "San Luis Obispo California", "CALIFORNIA", "CA"},
    {"StateNameAfterFourWords", "One Two Three Four California", "FOUR CALIFORNIA", "UNKNOWN"},
    {"TwoWordStateAfterAComma", "Buffalo, New York", "YORK", "UNKNOWN"},
    {"TwoWordStateAfterThreeWords", "Rochester Monroe County New York", "NEW YORK", "NY"},
    {"NewMexicoAfterACommaIsMexico", "Rio Rancho, New Mexico", "MEXICO", "MX"},
    {"WashingtonIsTheState", "Seattle, Washington", "WASHINGTON", "WA"},
    {"WashingtonDc", "Washington DC", "DC", "DC"},
    {"DcWithFullStops", "Washington, D.C.", "D.C.", "UNKNOWN"},
    {"CountryAfterTheState", "Portland, OR, USA", "USA", "UNKNOWN"},
    {"UnlistedAbbreviation", "Charlottetown, PEI", "PEI", "UNKNOWN"},
    {"CityAlone", "Chicago", "CHICAGO", "UNKNOWN"},
    {"StateNameAlone", "Texas", "TEXAS", "TX"},
    {"LeadingSpace", " Chicago IL", "IL", "IL"},
    {"CodeAfterLeadingSpaces", "   IL", "  IL", "UNKNOWN"},
    {"CommaFirst", ",IL", ",IL", "UNKNOWN"},
    {"Empty", "", "", "UNLISTED"},
    {"OneSpace", " ", "", "UNLISTED"},
    {"TwoSpaces", "  ", " ", "UNKNOWN"},
    {"TrailingSpace", "Springfield, IL ", "", "UNLISTED"},
    {"TrailingComma", "Springfield, IL,", "", "UNLISTED"},
    {"CityWithATrailingSpace", "Chicago ", "", "UNLISTED"},
    {"ThreeWordsAndATrailingSpace", "Las Vegas Nevada ", "", "UNLISTED"},
    {"TrailingCommaAfterTheCode", "Denver,CO,", "CO,", "UNKNOWN"},
    // A postal code after the state wins, with or without the comma.
    {"PostalCodeAfterCommaAndState", "Boston, MA 02134", "02134", "UNKNOWN"},
    {"PostalCodeAfterTheState", "Boston MA 02134", "02134", "UNKNOWN"},
    // Code page 437 accented letters are not upper-cased.
    {"AccentedLetters",
     "Montr\x82"
     "al, Qu\x82"
     "bec",
     "QU\x82"
     "BEC",
     "UNKNOWN"},
    // Five or more words keep everything from the fourth on.
    {"SixWords", "A B C D E F", "D E F", "UNKNOWN"},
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
