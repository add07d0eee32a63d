// The 62 regions a location can name, and the counters of the count.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Counts are 32 bits wide: a count of users never wraps to a negative number.
void ResetRegionCounters();
// Adds one to exactly one counter: the first region whose match string equals
// the token, else UNLISTED for an empty token, else UNKNOWN.
void ClassifyToken(const Text& token);
// The counter of the region whose two-letter code starts the text at code
// ("IL", "PQ", "MX"); 0 for a code the table does not hold.
int32_t RegionCount(const char* code);
int32_t UnknownCount();
int32_t UnlistedCount();
