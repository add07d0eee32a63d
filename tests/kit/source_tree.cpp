#include "tests/kit/source_tree.h"

#include "tests/kit/temp_dir.h"

namespace kit {

std::string SourcePath(const std::string& relative) { return QUORVEX_SOURCE_DIR "/" + relative; }

std::string ReadSourceFile(const std::string& relative) { return ReadFile(SourcePath(relative)); }

}  // namespace kit
