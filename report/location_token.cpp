#include "report/location_token.h"

// The cut trims the text at the first space or comma of what is left, step
// after step, and every step keeps a tail: the token is a tail of the
// location, known by where it begins. One cursor runs forward through the
// location and finds each step's space or comma in turn. A step that looks
// for a comma may meet none before the end; the spaces it passes are then
// those the last step would look at, so the last step's cut is followed on
// the way and nothing is read twice.

namespace {

// The last step: at most two more words go, each up to and with its space,
// and none once the text begins with a space. Fed every space from the
// text's first byte on.
struct LastWords {
  const uint8_t* start;  // where the text begins now
  int left;              // words that may still go

  explicit LastWords(const uint8_t* from) : start(from), left(2) {}

  void Space(const uint8_t* at) {
    if (left != 0 && at != start) {
      start = at + 1;
      --left;
    } else {
      left = 0;
    }
  }
};

// Passes the bytes from at up to the first comma, or to end when there is
// none, handing every space to words; returns where it stopped.
const uint8_t* ToComma(const uint8_t* at, const uint8_t* end, LastWords& words) {
  for (; at != end && *at != ','; ++at) {
    if (*at == ' ') words.Space(at);
  }
  return at;
}

// Where the token of the location begins.
const uint8_t* TokenStart(TextView location) {
  const uint8_t* at = location.bytes;
  const uint8_t* end = at + location.length;

  // The first space. A location without one loses only what lies up to its
  // first comma, and nothing when that is its first byte.
  while (at != end && *at != ' ' && *at != ',') ++at;
  if (at != end && *at == ',') {
    const uint8_t* comma = at;
    while (at != end && *at != ' ') ++at;
    if (at == end) return comma == location.bytes ? location.bytes : comma + 1;
  }
  if (at == end) return location.bytes;

  // From that space: the text goes up to a comma after it, and one space
  // after that comma. Without a comma only the space goes, and no comma is
  // left for the next step either.
  LastWords words(at + 1);
  at = ToComma(at + 1, end, words);
  if (at == end) return words.start;
  ++at;
  if (at != end && *at == ' ') ++at;

  // The first comma of what is left, unless the text begins with it.
  if (at != end && *at != ',') {
    words = LastWords(at);
    at = ToComma(at, end, words);
    if (at == end) return words.start;
    ++at;
  }

  words = LastWords(at);
  for (; at != end && words.left != 0; ++at) {
    if (*at == ' ') words.Space(at);
  }
  return words.start;
}

}  // namespace

TextView LocationToken(TextView location) {
  const uint8_t* start = TokenStart(location);
  return TextView{start, uint8_t(location.bytes + location.length - start)};
}
