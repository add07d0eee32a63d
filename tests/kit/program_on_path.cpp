#include "tests/kit/program_on_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include <unistd.h>

namespace kit {

std::string ProgramOnPath(const std::string& name, const std::string& debianPackage) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  ADD_FAILURE() << name << " is missing: apt-get install -y " << debianPackage << " (scripts/setup.sh does)";
  return "";
}

}  // namespace kit
