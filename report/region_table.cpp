#include "report/region_table.h"

namespace {

// The counters: one for each region, in the table's order, then these two.
constexpr int kUnknown = kRegionCount;
constexpr int kUnlisted = kRegionCount + 1;

int32_t counters[kRegionCount + 2];

struct RowRegions {
  uint8_t of[kMatchRows];
};

constexpr RowRegions RegionsOfRows() {
  RowRegions regions = {};
  int region = -1;
  for (int row = 0; row < kMatchRows; ++row) {
    region += StartsRegion(row);
    regions.of[row] = uint8_t(region);
  }
  return regions;
}

// The counter of each row of the match table.
constexpr RowRegions kRowRegions = RegionsOfRows();

// A region's rows stand together: a code met again after another region
// would be a second region of that code, which RegionCount could not reach.
constexpr bool RowsOfARegionStandTogether() {
  for (int row = 0; row < kMatchRows; ++row) {
    if (FindRegion(kMatchTable[row].code) != kRowRegions.of[row]) return false;
  }
  return true;
}
static_assert(RowsOfARegionStandTogether(), "a region's second name goes right after its first row");

// Match strings are numbered row * 3 + kind; a row that adds a name to its
// region has only the name.
enum MatchKind : uint8_t { KindCode = 0, KindCodeWithStop = 1, KindName = 2 };
constexpr int kKinds = 3;
constexpr int kMatchStrings = kRegionCount * 2 + kMatchRows;
constexpr uint8_t kNoString = 0xFF;
static_assert(kMatchRows * kKinds <= kNoString,
              "match string ids are bytes, 0xFF meaning none: for more rows, make the ids (PerfectHash::slot, "
              "StringMix::id) uint16_t");

constexpr uint8_t RowOf(uint8_t id) { return uint8_t(id / kKinds); }
constexpr MatchKind KindOf(uint8_t id) { return MatchKind(id % kKinds); }

// Exact match of the token in capitals against a string of at most `limit`
// bytes, which ends at its first zero byte or at the limit.
bool Matches(TextView token, const char* candidate, uint8_t limit) {
  uint8_t i = 0;
  for (; i < limit && candidate[i] != 0; ++i) {
    if (i == token.length || Upcased(token.bytes[i]) != uint8_t(candidate[i])) return false;
  }
  return i == token.length;
}

bool MatchesCodeWithStop(TextView token, const char* code) {
  return token.length == 3 && Upcased(token.bytes[0]) == uint8_t(code[0]) &&
         Upcased(token.bytes[1]) == uint8_t(code[1]) && token.bytes[2] == '.';
}

bool MatchesString(uint8_t id, TextView token) {
  const MatchRow& row = kMatchTable[RowOf(id)];
  switch (KindOf(id)) {
    case KindCode: return Matches(token, row.code, 2);
    case KindCodeWithStop: return MatchesCodeWithStop(token, row.code);
    case KindName: return Matches(token, row.name, sizeof row.name);
  }
  return false;
}

// Every match string spelled out, in the table's order, for the checks below
// and the hash's construction; none of it is kept in the program.
struct MatchString {
  uint8_t id;
  uint8_t length;
  uint8_t bytes[sizeof MatchRow::name];
};

struct MatchStrings {
  MatchString of[kMatchStrings];
  int count;
};

constexpr MatchString Spell(int row, uint8_t kind) {
  MatchString string = {uint8_t(row * kKinds + kind), 0, {}};
  const MatchRow& match = kMatchTable[row];
  if (kind == KindName) {
    while (string.length < sizeof match.name && match.name[string.length] != 0) {
      string.bytes[string.length] = uint8_t(match.name[string.length]);
      ++string.length;
    }
  } else {
    string.bytes[0] = uint8_t(match.code[0]);
    string.bytes[1] = uint8_t(match.code[1]);
    string.bytes[2] = '.';
    string.length = kind == KindCode ? 2 : 3;
  }
  return string;
}

constexpr MatchStrings SpellAll() {
  MatchStrings strings = {};
  for (int row = 0; row < kMatchRows; ++row) {
    for (uint8_t kind = StartsRegion(row) ? KindCode : KindName; kind <= KindName; ++kind) {
      if (strings.count < kMatchStrings) strings.of[strings.count] = Spell(row, kind);
      ++strings.count;
    }
  }
  return strings;
}

constexpr MatchStrings kStrings = SpellAll();
static_assert(kStrings.count == kMatchStrings);

// The codes are two capital letters, the names capitals, spaces and full
// stops (the token arrives in capitals), and no match string is in two rows.
constexpr bool IsCapital(uint8_t byte) { return byte >= 'A' && byte <= 'Z'; }

constexpr bool SameBytes(const uint8_t* a, const uint8_t* b, uint8_t length) {
  for (uint8_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

constexpr bool MatchStringsAreSound() {
  for (int i = 0; i < kMatchStrings; ++i) {
    const MatchString& string = kStrings.of[i];
    if (KindOf(string.id) == KindCode && !(IsCapital(string.bytes[0]) && IsCapital(string.bytes[1]))) return false;
    for (uint8_t k = 0; k < string.length; ++k) {
      if (!IsCapital(string.bytes[k]) && string.bytes[k] != ' ' && string.bytes[k] != '.') return false;
    }
    for (int j = 0; j < i; ++j) {
      const MatchString& other = kStrings.of[j];
      if (other.length == string.length && SameBytes(other.bytes, string.bytes, string.length)) return false;
    }
  }
  return true;
}
static_assert(MatchStringsAreSound(), "a code or name that is not in capitals, or a match string in two rows");

// No match string occurs in two rows, so the first match in the table's
// order is the only one, and a token can be looked up instead of searched
// for: a perfect hash, which the compiler builds from the table, takes it to
// the one match string it can equal, and that string is compared in full.

// What the hash looks at: the length and the bytes at four places, which
// tell every two match strings apart (ALABAMA and ALBERTA only by the middle one).
struct HashKey {
  uint8_t length;
  uint8_t bytes[4];
};

// In capitals, for a length of at least 2; the match strings are in capitals already.
constexpr HashKey KeyOf(const uint8_t* bytes, uint8_t length) {
  return HashKey{length,
                 {Upcased(bytes[0]), Upcased(bytes[1]), Upcased(bytes[length / 2]), Upcased(bytes[length - 1])}};
}

constexpr bool KeysTellStringsApart() {
  for (int i = 0; i < kMatchStrings; ++i) {
    HashKey key = KeyOf(kStrings.of[i].bytes, kStrings.of[i].length);
    for (int j = 0; j < i; ++j) {
      HashKey other = KeyOf(kStrings.of[j].bytes, kStrings.of[j].length);
      if (other.length == key.length && SameBytes(other.bytes, key.bytes, sizeof key.bytes)) return false;
    }
  }
  return true;
}
static_assert(KeysTellStringsApart(), "two match strings have one HashKey: make KeyOf look at another byte");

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

// Written out rather than looped, so that the multipliers are constants in the code.
constexpr uint16_t Mix(const uint16_t* multipliers, const HashKey& key) {
  return uint16_t(uint32_t(key.length) * multipliers[0] + uint32_t(key.bytes[0]) * multipliers[1] +
                  uint32_t(key.bytes[1]) * multipliers[2] + uint32_t(key.bytes[2]) * multipliers[3] +
                  uint32_t(key.bytes[3]) * multipliers[4]);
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
constexpr int kAttempts = 64;

constexpr PerfectHash BuildHash() {
  PerfectHash hash = {};
  StringMix strings[kMatchStrings] = {};
  hash.shortest = 0xFF;
  uint32_t seed = 1;
  for (int attempt = 0; attempt < kAttempts && !hash.found; ++attempt) {
    for (uint16_t& multiplier : hash.multipliers) {
      seed = seed * 1103515245u + 12345u;
      multiplier = uint16_t(seed >> 16) | 1;
    }
    for (int i = 0; i < kMatchStrings; ++i) {
      const MatchString& string = kStrings.of[i];
      HashKey key = KeyOf(string.bytes, string.length);
      strings[i] = StringMix{string.id, Mix(hash.multipliers, key)};
      if (key.length < hash.shortest) hash.shortest = key.length;
      if (key.length > hash.longest) hash.longest = key.length;
    }
    hash.found = Place(hash, strings);
  }
  return hash;
}

constexpr PerfectHash kHash = BuildHash();
static_assert(kHash.found,
              "no perfect hash of the match strings: raise kAttempts or kBuckets; for more than 256 slots, make "
              "the slots, SlotOf and the displacements uint16_t");
static_assert(kHash.shortest >= 2, "the key reads two bytes of every token it hashes");

}  // namespace

void ResetRegionCounters() {
  for (int32_t& counter : counters) counter = 0;
}

void ClassifyToken(TextView token) {
  if (token.length >= kHash.shortest && token.length <= kHash.longest) {
    uint8_t id = kHash.slot[SlotOf(kHash, Mix(kHash.multipliers, KeyOf(token.bytes, token.length)))];
    if (id != kNoString && MatchesString(id, token)) {
      ++counters[kRowRegions.of[RowOf(id)]];
      return;
    }
  }
  ++counters[token.length == 0 ? kUnlisted : kUnknown];
}

int32_t RegionCount(const char* code) {
  for (int row = 0; row < kMatchRows; ++row) {
    if (kMatchTable[row].code[0] == code[0] && kMatchTable[row].code[1] == code[1]) {
      return counters[kRowRegions.of[row]];
    }
  }
  __builtin_trap();
}

int32_t UnknownCount() { return counters[kUnknown]; }

int32_t UnlistedCount() { return counters[kUnlisted]; }
