// The build's install tree, as the README's `cmake --install --strip` makes
// it under the prefix the build was configured for, and as the Debian
// package must hold it under /usr; and systemd's verdict on the units
// installed there.
#pragma once

#include <map>
#include <string>

#include "tests/kit/run_program.h"

namespace packaging {

// Path below the root ("usr/bin/quorvex"; a directory ends in "/") to its
// mode as ls and dpkg-deb show it ("-rwxr-xr-x").
using Listing = std::map<std::string, std::string>;

Listing ListTree(const std::string& root);
// The install below destdir, under QUORVEX_INSTALL_PREFIX, with umask 077.
kit::ProgramRun InstallInto(const std::string& destdir);
// The example units of an installation below root under prefix, copied to
// root's /etc/systemd/system as the README tells, checked by
// `systemd-analyze verify` against root, where each program they run must be.
kit::ProgramRun VerifyInstalledUnits(const std::string& root, const std::string& prefix);

}  // namespace packaging
