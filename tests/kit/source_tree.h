// The sources the tests read (documents, the sample, golden files) by their
// path from the top of the tree. The top is the absolute path CMake gave
// when it configured the build, so that a compiler's file-prefix map, which
// can make __FILE__ relative, never changes where a test looks.
#pragma once

#include <string>

namespace kit {

// The absolute path of relative ("README.md", "tools/sample/locations.txt").
std::string SourcePath(const std::string& relative);
// That file's bytes; throws std::runtime_error when it cannot be read.
std::string ReadSourceFile(const std::string& relative);

}  // namespace kit
