#include "tests/kit/sim_bbs.h"

namespace kit {

void InstallBbs(sim::Machine& machine, const bbsimage::Bbs& bbs, const std::string& configDir) {
  machine.AddFile(configDir + "CONFIG.SL2", bbsimage::ConfigBytes(bbs.config));
  machine.AddFile(bbs.config.dataPath + "NODES.SL2", bbs.nodes);
  machine.AddFile(bbs.config.dataPath + "USER.SL2", bbsimage::UserFileBytes(bbs.users));
}

}  // namespace kit
