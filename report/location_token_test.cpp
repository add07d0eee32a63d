#include "report/location_token.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "report/region_table.h"
#include "tests/kit/case_name.h"
#include "tests/kit/counter_moved.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"

namespace {

TextView ViewOf(const std::string& s) {
  return TextView{reinterpret_cast<const uint8_t*>(s.data()), uint8_t(s.size())};
}

// The token in capitals, as the classifier reads it.
std::string TokenOf(const std::string& location) {
  TextView token = LocationToken(ViewOf(location));
  std::string capitals;
  for (uint8_t i = 0; i < token.length; ++i) capitals += char(Upcased(token.bytes[i]));
  return capitals;
}

// The one counter that counting this location moved.
std::string CountedAs(const std::string& location) {
  ResetRegionCounters();
  ClassifyToken(LocationToken(ViewOf(location)));
  return kit::CounterMoved();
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
  EXPECT_EQ(CountedAs(c.location), c.countedAs);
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

// The cut as its steps read, each step a search of what the step before
// left, the token then copied out and upper-cased: the independent check of
// the program's one-pass cut, which reads each byte once and leaves the
// token where it lies. A deliberate second copy; keep it apart from the
// program's.
namespace steps {

// Positions count from 1 within the tail from start, 0 for "not found".
struct Tail {
  const std::string& whole;
  size_t start = 0;

  size_t FirstPosition(char byte) const {
    size_t found = whole.find(byte, start);
    return found == std::string::npos ? 0 : found - start + 1;
  }
  // The tail from position on: 0 counts as 1, past the end leaves nothing.
  void From(size_t position) {
    if (position > 1) start = std::min(start + position - 1, whole.size());
  }
};

std::string Token(const std::string& location) {
  Tail t{location};
  t.From(t.FirstPosition(' '));
  if (t.FirstPosition(' ') == 1) {
    if (size_t comma = t.FirstPosition(','); comma != 0) t.From(comma + 1);
    if (t.FirstPosition(' ') == 1) t.From(2);
  }
  if (size_t comma = t.FirstPosition(','); comma >= 2) t.From(comma + 1);
  if (size_t space = t.FirstPosition(' '); space >= 2) {
    t.From(space + 1);
    if (size_t again = t.FirstPosition(' '); again >= 2) t.From(again + 1);
  }
  std::string token = location.substr(t.start);
  for (char& c : token) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return token;
}

}  // namespace steps

std::vector<std::string> MatchStringsAndNeighbours() {
  std::vector<std::string> strings = {"D.C.", "PEI", "USA", "QC", "PRINCE EDWARD ISLAND", "ILL.", "IL..", "NEW  YORK"};
  for (int row = 0; row < kMatchRows; ++row) {
    std::string code(kMatchTable[row].code, 2);
    if (StartsRegion(row)) strings.insert(strings.end(), {code, code + "."});
    strings.push_back(kMatchTable[row].name);
  }
  return strings;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return s;
}

// Every string of the alphabet's bytes up to the length.
void AllStrings(const std::string& alphabet, size_t longest, std::vector<std::string>& out) {
  std::vector<std::string> last = {""};
  out.push_back("");
  for (size_t length = 1; length <= longest; ++length) {
    std::vector<std::string> next;
    for (const std::string& s : last) {
      for (char c : alphabet) next.push_back(s + c);
    }
    out.insert(out.end(), next.begin(), next.end());
    last = std::move(next);
  }
}

// The sample's locations; every match string in lower and upper case after
// and before the neighbours a location gives it; every string of spaces,
// commas and one other byte up to 9 bytes; random bytes of every length the
// field can hold, and the sample's locations with random bytes changed,
// dropped or added (letters at the edges of a to z, NUL, accented letters,
// and bytes that become capitals when only a bit is cleared among them).
std::vector<std::string> GeneratedLocations() {
  std::vector<std::string> locations;
  std::istringstream sample(kit::ReadSourceFile("tools/sample/locations.txt"));
  for (std::string line; std::getline(sample, line);) locations.push_back(line);
  const std::vector<std::string> fromSample = locations;

  const std::string nul(1, '\0');
  const std::vector<std::string> before = {"",       " ",      "  ",      ",",    ", ",     " ,",       "City,",
                                           "City, ", "City ,", "City , ", "A B ", "A B C ", "A B C D ", "A  B ",
                                           "A,B,",   "A, B, ", "A,B, C ", ",,",   " , ",    nul + " "};
  const std::vector<std::string> after = {"", " ", ",", ", ", ".", " 02134", ", USA", nul, "\x82", " ,"};
  for (const std::string& match : MatchStringsAndNeighbours()) {
    for (const std::string& b : before) {
      for (const std::string& a : after) locations.insert(locations.end(), {b + match + a, Lower(b + match + a)});
    }
  }
  AllStrings(" ,x", 9, locations);
  AllStrings(" ,.iL", 5, locations);

  std::mt19937 random(17);
  const std::string bytes = " ,.aAzZ`{@[" + nul + "\x82\xC1\xE1\xFA";
  auto anyByte = [&] { return random() % 4 == 0 ? char(random() % 256) : bytes[random() % bytes.size()]; };
  for (int i = 0; i < 20000; ++i) {
    std::string s(random() % 4 == 0 ? random() % 256 : random() % 24, ' ');
    for (char& c : s) c = anyByte();
    locations.push_back(s);
  }
  for (int i = 0; i < 20000; ++i) {
    std::string s = fromSample[random() % fromSample.size()];
    for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
      size_t at = random() % (s.size() + 1);
      if (random() % 2 == 0 || at == s.size()) {
        s.insert(at, 1, anyByte());
      } else if (random() % 2 == 0) {
        s[at] = anyByte();
      } else {
        s.erase(at, 1);
      }
    }
    locations.push_back(s.substr(0, 255));
  }
  return locations;
}

std::string Shown(const std::string& bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      shown += char(c);
    } else {
      shown += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    }
  }
  return "'" + shown + "'";
}

TEST(LocationToken, CutsAndCountsAsTheStepsDo) {
  int mismatches = 0;
  for (const std::string& location : GeneratedLocations()) {
    std::string expected = steps::Token(location);
    ResetRegionCounters();
    ClassifyToken(ViewOf(expected));
    std::string expectedCounter = kit::CounterMoved();

    std::string cut = TokenOf(location);
    std::string counter = CountedAs(location);
    if (cut != expected || counter != expectedCounter) {
      ADD_FAILURE() << Shown(location) << " gives " << Shown(cut) << ", counter " << counter << "; the steps give "
                    << Shown(expected) << ", counter " << expectedCounter;
      if (++mismatches == 10) break;
    }
  }
}

}  // namespace
