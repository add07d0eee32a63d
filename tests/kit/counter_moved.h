// Which counter of the region table a count moved, for tests that count one
// token or location on fresh counters.
#pragma once

#include <string>

namespace kit {

// The counter that moved since the counters were reset: a region's code
// ("IL", "PQ", "MX"), "UNKNOWN" or "UNLISTED"; "none" when none did, and
// "several" when the counters add up to more than one, so that a count that
// went to two counters at once shows.
std::string CounterMoved();

}  // namespace kit
