// The shared libraries a program names for the dynamic loader to load.
#pragma once

#include <set>
#include <string>

namespace packaging {

// Its NEEDED entries, as readelf shows them ("libc.so.6").
std::set<std::string> NeededLibraries(const std::string& program);

}  // namespace packaging
