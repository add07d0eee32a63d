// The fuzz target's input: a few control bytes that set up the BBS and the
// machine, then the bytes of USER.SL2 as they stand.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/bbsimage/bbs_image.h"

namespace fuzz {

enum Control : size_t {
  kNodeCount,     // CONFIG.SL2's NodeCount, as a signed byte
  kNodeNumber,    // NodeNumber, as a signed byte
  kWaitMethod,    // WaitMethod, as it is
  kDataPathForm,  // one of the forms of DataPath, see whole_program_fuzz.cpp
  kNodesSize,     // NODES.SL2: the high nibble whole records, the low one 8-byte steps of a part
  kShareOff,      // bit 0 set: DOS without file sharing (the simulated machine only)
  kDosVersion,    // one of the DOS versions, see whole_program_fuzz.cpp; on Linux, which has
                  // one, how many more times the records stand in USER.SL2 (host_program_fuzz.cpp)
  kControlBytes,  // USER.SL2 starts here
};

// CONFIG.SL2 as the control bytes set it, with the DataPath of their form.
inline bbsimage::Bytes ConfigFrom(const uint8_t* control, const char* dataPath) {
  bbsimage::Config config;
  config.nodeCount = int8_t(control[kNodeCount]);
  config.nodeNumber = int8_t(control[kNodeNumber]);
  config.waitMethod = control[kWaitMethod];
  config.dataPath = dataPath;
  return bbsimage::ConfigBytes(config);
}

}  // namespace fuzz
