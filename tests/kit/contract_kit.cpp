#include "tests/kit/contract_kit.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace contract {
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
}  // namespace contract

namespace kit {

void ExpectNoMismatch(const contract::Findings& found) {
  for (uint16_t i = 0; i < found.total && i < contract::Findings::kKept; ++i) {
    const contract::Mismatch& m = found.kept[i];
    ADD_FAILURE() << m.what << ": " << m.seen << ", expected " << m.expected;
  }
  if (found.total > contract::Findings::kKept)
    ADD_FAILURE() << "and " << found.total - contract::Findings::kKept << " more";
}

std::string HostPathOnDrive(const std::string& root, const char* dosPath) {
  std::string path(dosPath);
  if (path.rfind("C:\\", 0) != 0) throw std::logic_error("not on C: " + path);
  path = root + "/" + path.substr(3);
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

void InstallContractDrive(const std::string& root) {
  for (const contract::FixtureEntry& entry : contract::kDrive) {
    std::string path = HostPathOnDrive(root, entry.path);
    if (entry.size < 0) {
      std::filesystem::create_directories(path);
      continue;
    }
    std::vector<char> bytes(size_t(entry.size));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(contract::Pattern(uint32_t(i)));
    // Written with the C++ library alone, so that the Windows runner shares it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
    if (entry.readOnly) chmod(path.c_str(), 0444);
  }
}

}  // namespace kit
