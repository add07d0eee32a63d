// The BBS's files written to the host's disk. Each function makes the
// directories it needs, and throws std::runtime_error, with the path and
// the system's reason, when it cannot write.
#pragma once

#include <string>

#include "tools/bbsimage/bbs_image.h"

namespace bbsimage {

// A file of these bytes.
void WriteFile(const std::string& hostPath, const Bytes& bytes);

// USER.SL2, written record by record: a million users need no 256 MB in memory.
void WriteUserFile(const std::string& hostPath, const UserFile& file);

// CONFIG.SL2 into configDir, NODES.SL2 and USER.SL2 into dataDir (host directories).
void WriteBbs(const Bbs& bbs, const std::string& configDir, const std::string& dataDir);

}  // namespace bbsimage
