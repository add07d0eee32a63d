// One set of mixed region counts and the report file they must give, for the
// report writer's tests on every backend.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

// Clears the counters and counts a mix of regions, UNKNOWN and UNLISTED:
// zeros, one- to four-digit counts, and neighbours that a swapped cell would show.
void CountSampleLocations();
// report/testdata/location_report.txt: the report for those counts, checked by hand.
std::vector<uint8_t> SampleReport();

}  // namespace kit
