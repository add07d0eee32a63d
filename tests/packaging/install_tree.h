// The build's install tree under prefix /usr, as `cmake --install` makes it
// and as the Debian package must hold it.
#pragma once

#include <map>
#include <string>

#include "tests/kit/run_program.h"

namespace packaging {

// Path below the root ("usr/bin/quorvex"; a directory ends in "/") to its
// mode as ls and dpkg-deb show it ("-rwxr-xr-x").
using Listing = std::map<std::string, std::string>;

Listing ListTree(const std::string& root);
kit::ProgramRun InstallInto(const std::string& destdir);

}  // namespace packaging
