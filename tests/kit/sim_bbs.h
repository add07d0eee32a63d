// BBS files on the simulated machine.
#pragma once

#include <string>

#include "platform/sim/sim.h"
#include "tools/bbsimage/bbs_image.h"

namespace kit {

// Where the kit puts CONFIG.SL2 unless told otherwise.
inline constexpr char kBbsDir[] = "C:\\BBS\\";

// CONFIG.SL2 into configDir; NODES.SL2 and USER.SL2 under the names the
// program forms from the configuration's DataPath, so a relative DataPath
// lands against the machine's current directory.
void InstallBbs(sim::Machine& machine, const bbsimage::Bbs& bbs, const std::string& configDir = kBbsDir);

}  // namespace kit
