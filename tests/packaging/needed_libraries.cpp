#include "tests/packaging/needed_libraries.h"

#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"

namespace packaging {

std::set<std::string> NeededLibraries(const std::string& program) {
  kit::ProgramRun dynamic = kit::RunProgram(kit::ProgramOnPath("readelf", "binutils"), {"--dynamic", program}, "/");
  std::set<std::string> needed;
  // " 0x0000000000000001 (NEEDED)             Shared library: [libc.so.6]"
  for (const std::string& line : kit::Lines(dynamic.out)) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    size_t open = line.find('[');
    needed.insert(line.substr(open + 1, line.find(']', open) - open - 1));
  }
  return needed;
}

}  // namespace packaging
