// Finding the Debian tools that some tests drive (a browser, validators,
// packaging tools) by name, as a shell would.
#pragma once

#include <string>

namespace kit {

// The full name of the first executable program called name in a directory
// of PATH; fails the calling test (and returns "") when there is none,
// naming the Debian package that brings it.
std::string ProgramOnPath(const std::string& name, const std::string& debianPackage);

}  // namespace kit
