// The small BBS of the whole runs that aim the bulletin at a name: one node,
// three callers, CONFIG.SL2 in ROOT/BBS, where the runs start, and its
// DataPath DATA\ below it with NODES.SL2 and USER.SL2.
#pragma once

#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace kit {

bbsimage::Bbs WriteSmallBbs(const TempDir& root);
// Every file of the BBS as WriteSmallBbs wrote it.
void ExpectSmallBbsKept(const TempDir& root, const bbsimage::Bbs& bbs);

}  // namespace kit
