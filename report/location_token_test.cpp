#include "report/location_token.h"

#include <gtest/gtest.h>

#include <string>

#include "report/region_table.h"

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
  const char* location;
  const char* token;
  const char* countedAs;
};

TEST(LocationToken, CutsTheStateOrProvinceAndCountsIt) {
  const Case kCases[] = {
      {"Springfield, IL", "IL", "IL"},
      {"New York, NY", "NY", "NY"},
      {"Denver,CO", "CO", "CO"},
      {"Springfield ,IL", "IL", "IL"},
      {"Chicago , IL", "IL", "IL"},
      {"chicago, il", "IL", "IL"},
      {"Chicago, IL.", "IL.", "IL"},
      {"St. Louis, MO", "MO", "MO"},
      {"Springfield, Sangamon County, IL", "IL", "IL"},
      {"Springfield,Sangamon,IL", "SANGAMON,IL", "UNKNOWN"},
      {"Las Vegas Nevada", "NEVADA", "NV"},
      {"Kansas City, Missouri", "MISSOURI", "MO"},
      {"San Luis Obispo California", "CALIFORNIA", "CA"},
      {"One Two Three Four California", "FOUR CALIFORNIA", "UNKNOWN"},
      {"Buffalo, New York", "YORK", "UNKNOWN"},
      {"Rochester Monroe County New York", "NEW YORK", "NY"},
      {"Rio Rancho, New Mexico", "MEXICO", "MX"},
      {"Seattle, Washington", "WASHINGTON", "WA"},
      {"Washington DC", "DC", "DC"},
      {"Washington, D.C.", "D.C.", "UNKNOWN"},
      {"Portland, OR, USA", "USA", "UNKNOWN"},
      {"Charlottetown, PEI", "PEI", "UNKNOWN"},
      {"Chicago", "CHICAGO", "UNKNOWN"},
      {"Texas", "TEXAS", "TX"},
      {" Chicago IL", "IL", "IL"},
      {"   IL", "  IL", "UNKNOWN"},
      {",IL", ",IL", "UNKNOWN"},
      {"", "", "UNLISTED"},
      {" ", "", "UNLISTED"},
      {"  ", " ", "UNKNOWN"},
      {"Springfield, IL ", "", "UNLISTED"},
      {"Springfield, IL,", "", "UNLISTED"},
      {"Chicago ", "", "UNLISTED"},
      {"Las Vegas Nevada ", "", "UNLISTED"},
      {"Denver,CO,", "CO,", "UNKNOWN"},
      // A postal code after the state wins, with or without the comma.
      {"Boston, MA 02134", "02134", "UNKNOWN"},
      {"Boston MA 02134", "02134", "UNKNOWN"},
      // Code page 437 accented letters are not upper-cased.
      {"Montr\x82" "al, Qu\x82" "bec", "QU\x82" "BEC", "UNKNOWN"},
      // Five or more words keep everything from the fourth on.
      {"A B C D E F", "D E F", "UNKNOWN"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("location '") + c.location + "'");
    EXPECT_EQ(TokenOf(c.location), c.token);
    EXPECT_EQ(CountedAs(c.location, c.countedAs), c.countedAs);
  }
}

TEST(LocationToken, HandlesAFullLengthField) {
  // A comma in the last of 255 bytes leaves nothing after it.
  std::string location = "x" + std::string(253, 'y') + ",";
  ASSERT_EQ(location.size(), 255u);
  EXPECT_EQ(TokenOf(location), "");

  std::string words = "a b " + std::string(251, 'z');
  EXPECT_EQ(TokenOf(words), std::string(251, 'Z'));
}

TEST(LocationToken, UpcasesOnlyAsciiLetters) {
  EXPECT_EQ(TokenOf("az{`@[\x82\x81" "AZ09"), "AZ{`@[\x82\x81" "AZ09");
}

}  // namespace
