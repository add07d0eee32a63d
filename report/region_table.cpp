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

// clang-format off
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
// clang-format on

// The District of Columbia alone has a fourth match string.
constexpr int kDcRow = 7;
constexpr char kDcSecondName[] = "WASHINGTON D.C.";

constexpr int kUnknown = kRegionRows;
constexpr int kUnlisted = kRegionRows + 1;

int32_t counters[kRegionRows + 2];

// No match string occurs in two rows, so the first match in the table's
// order is the only one, and a token can be looked up instead of searched
// for: a perfect hash, which the compiler builds from the table, takes it to
// the one match string it can equal, and that string is compared in full.

// Match strings are numbered row * 4 + kind.
enum MatchKind : uint8_t { KindCode = 0, KindCodeWithStop = 1, KindName = 2, KindDcSecondName = 3 };
constexpr int kMatchStrings = kRegionRows * 3 + 1;
constexpr uint8_t kNoString = 0xFF;

constexpr uint8_t RowOf(uint8_t id) { return uint8_t(id / 4); }
constexpr MatchKind KindOf(uint8_t id) { return MatchKind(id % 4); }

// Exact match of the token against a string of at most `limit` bytes, which
// ends at its first zero byte or at the limit.
bool Matches(const Text& token, const char* candidate, uint8_t limit) {
  uint8_t i = 0;
  for (; i < limit && candidate[i] != 0; ++i) {
    if (i == token.length || token.bytes[i] != uint8_t(candidate[i])) return false;
  }
  return i == token.length;
}

bool MatchesCodeWithStop(const Text& token, const char* code) {
  return token.length == 3 && token.bytes[0] == uint8_t(code[0]) && token.bytes[1] == uint8_t(code[1]) &&
         token.bytes[2] == '.';
}

bool MatchesString(uint8_t id, const Text& token) {
  const RegionRow& region = kRegionTable[RowOf(id)];
  switch (KindOf(id)) {
    case KindCode: return Matches(token, region.code, 2);
    case KindCodeWithStop: return MatchesCodeWithStop(token, region.code);
    case KindName: return Matches(token, region.name, sizeof region.name);
    case KindDcSecondName: return Matches(token, kDcSecondName, sizeof kDcSecondName);
  }
  return false;
}

// What the hash looks at: the length and the bytes at four places, which
// tell every two match strings apart (ALABAMA and ALBERTA only by the middle one).
struct HashKey {
  uint8_t length;
  uint8_t bytes[4];
};

// For a length of at least 2.
constexpr HashKey KeyOf(const uint8_t* bytes, uint8_t length) {
  return HashKey{length, {bytes[0], bytes[1], bytes[length / 2], bytes[length - 1]}};
}

constexpr uint8_t CopyName(const char* name, uint8_t limit, uint8_t* bytes) {
  uint8_t length = 0;
  for (; length < limit && name[length] != 0; ++length) bytes[length] = uint8_t(name[length]);
  return length;
}

constexpr HashKey KeyOfString(uint8_t id) {
  const RegionRow& region = kRegionTable[RowOf(id)];
  uint8_t bytes[sizeof region.name] = {uint8_t(region.code[0]), uint8_t(region.code[1]), '.'};
  uint8_t length = KindOf(id) == KindCode ? 2 : 3;
  if (KindOf(id) == KindName) length = CopyName(region.name, sizeof region.name, bytes);
  if (KindOf(id) == KindDcSecondName) length = CopyName(kDcSecondName, sizeof kDcSecondName, bytes);
  return KeyOf(bytes, length);
}

// Hash and displace: the low bits of the mix choose a bucket, and the
// bucket's displacement moves the high bits to slots no other string holds.
constexpr int kBuckets = 64;
constexpr int kSlots = 256;

struct PerfectHash {
  uint16_t multipliers[5];
  uint8_t displacement[kBuckets];
  uint8_t slot[kSlots];  // a string id, or kNoString
  uint8_t shortest;      // the lengths of the match strings
  uint8_t longest;
  bool found;
};

constexpr uint16_t Mix(const uint16_t* multipliers, const HashKey& key) {
  uint32_t mix = uint32_t(key.length) * multipliers[0];
  for (int i = 0; i < 4; ++i) mix += uint32_t(key.bytes[i]) * multipliers[i + 1];
  return uint16_t(mix);
}

constexpr uint8_t SlotOf(const PerfectHash& hash, uint16_t mix) {
  return uint8_t((mix >> 8) + hash.displacement[mix % kBuckets]);
}

struct StringMix {
  uint8_t id;
  uint16_t mix;
};

// Whether the bucket's strings, at its present displacement, fall on free and different slots.
constexpr bool Fits(const PerfectHash& hash, const StringMix* strings, int bucket) {
  bool taken[kSlots] = {};
  for (int i = 0; i < kMatchStrings; ++i) {
    if (strings[i].mix % kBuckets != bucket) continue;
    uint8_t slot = SlotOf(hash, strings[i].mix);
    if (taken[slot] || hash.slot[slot] != kNoString) return false;
    taken[slot] = true;
  }
  return true;
}

// Places the buckets, the fullest first, each at the smallest displacement that fits.
constexpr bool Place(PerfectHash& hash, const StringMix* strings) {
  int sizes[kBuckets] = {};
  for (int i = 0; i < kMatchStrings; ++i) ++sizes[strings[i].mix % kBuckets];
  for (uint8_t& slot : hash.slot) slot = kNoString;
  for (int size = kMatchStrings; size > 0; --size) {
    for (int bucket = 0; bucket < kBuckets; ++bucket) {
      if (sizes[bucket] != size) continue;
      int displacement = 0;
      for (; displacement < 256; ++displacement) {
        hash.displacement[bucket] = uint8_t(displacement);
        if (Fits(hash, strings, bucket)) break;
      }
      if (displacement == 256) return false;
      for (int i = 0; i < kMatchStrings; ++i) {
        if (strings[i].mix % kBuckets == bucket) hash.slot[SlotOf(hash, strings[i].mix)] = strings[i].id;
      }
    }
  }
  return true;
}

// Tries multipliers from a fixed sequence until one set places every string.
constexpr PerfectHash BuildHash() {
  PerfectHash hash = {};
  StringMix strings[kMatchStrings] = {};
  hash.shortest = 0xFF;
  uint32_t seed = 1;
  for (int attempt = 0; attempt < 64 && !hash.found; ++attempt) {
    for (uint16_t& multiplier : hash.multipliers) {
      seed = seed * 1103515245u + 12345u;
      multiplier = uint16_t(seed >> 16) | 1;
    }
    int count = 0;
    for (int row = 0; row < kRegionRows; ++row) {
      for (uint8_t kind = KindCode; kind <= (row == kDcRow ? KindDcSecondName : KindName); ++kind) {
        uint8_t id = uint8_t(row * 4 + kind);
        HashKey key = KeyOfString(id);
        strings[count++] = StringMix{id, Mix(hash.multipliers, key)};
        if (key.length < hash.shortest) hash.shortest = key.length;
        if (key.length > hash.longest) hash.longest = key.length;
      }
    }
    hash.found = count == kMatchStrings && Place(hash, strings);
  }
  return hash;
}

constexpr PerfectHash kHash = BuildHash();
static_assert(kHash.found, "no perfect hash of the match strings");
static_assert(kHash.shortest >= 2, "the key reads two bytes of every token it hashes");

}  // namespace

void ResetRegionCounters() {
  for (int32_t& counter : counters) counter = 0;
}

void ClassifyToken(const Text& token) {
  if (token.length >= kHash.shortest && token.length <= kHash.longest) {
    uint8_t id = kHash.slot[SlotOf(kHash, Mix(kHash.multipliers, KeyOf(token.bytes, token.length)))];
    if (id != kNoString && MatchesString(id, token)) {
      ++counters[RowOf(id)];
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
