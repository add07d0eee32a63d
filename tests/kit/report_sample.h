// One set of mixed region counts and the bulletin they must give, for the
// report writer's tests on every backend and the viewer's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

// The sample's counts by the names the bulletin shows them under (a region's
// code, "UNKNOWN", "UNLISTED"); every region not named counts 0. Zeros, one-
// to four-digit counts, and neighbours that a swapped cell would show.
const std::map<std::string, int32_t>& SampleCounts();
// Clears the counters and counts the sample.
void CountSampleLocations();
// report/testdata/location_report.txt, the golden bulletin of the sample:
// checked by hand, and made again after a change to the bulletin with
//   build/tests/quorvex_sample_report report/testdata/location_report.txt
std::vector<uint8_t> SampleReport();

}  // namespace kit
