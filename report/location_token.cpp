#include "report/location_token.h"

#include "report/region_table.h"

namespace {

Text locationToken;  // overwritten for every user

// The text being cut is always a tail of the location, from byte start on.
// Positions within that tail count from 1, with 0 for "not found".
struct Tail {
  const Text& whole;
  uint8_t start;

  uint8_t FirstPosition(uint8_t byte) const {
    for (uint8_t i = start; i < whole.length; ++i) {
      if (whole.bytes[i] == byte) return uint8_t(i - start + 1);
    }
    return 0;
  }

  // Keeps the bytes from position onward; 0 counts as 1, past the end leaves nothing.
  // Wide enough for one past a comma in the 255th byte.
  void From(uint16_t position) {
    if (position <= 1) return;
    uint16_t next = uint16_t(start + position - 1);
    start = next < whole.length ? uint8_t(next) : whole.length;
  }
};

void UpcaseToken() {
  for (uint8_t i = 0; i < locationToken.length; ++i) {
    uint8_t& byte = locationToken.bytes[i];
    if (byte >= 'a' && byte <= 'z') byte = uint8_t(byte - 0x20);
  }
}

void ExtractLocationToken(const Text& location) {
  Tail t{location, 0};
  t.From(t.FirstPosition(' '));

  if (t.FirstPosition(' ') == 1) {
    uint8_t comma = t.FirstPosition(',');
    if (comma != 0) t.From(uint16_t(comma + 1));
    if (t.FirstPosition(' ') == 1) t.From(2);
  }

  uint8_t comma = t.FirstPosition(',');
  if (comma >= 2) t.From(uint16_t(comma + 1));

  // At most two more words go, and none when the text begins with a space.
  for (int word = 0; word < 2; ++word) {
    uint8_t space = t.FirstPosition(' ');
    if (space < 2) break;
    t.From(uint16_t(space + 1));
  }

  TextClear(locationToken);
  TextAppendBytes(locationToken, location.bytes + t.start, uint8_t(location.length - t.start));
  UpcaseToken();
}

}  // namespace

void CountUserLocation(const Text& location) {
  ExtractLocationToken(location);
  ClassifyToken(locationToken);
}

const Text& LastLocationToken() { return locationToken; }
