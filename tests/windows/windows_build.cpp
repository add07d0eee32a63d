#include "tests/windows/windows_build.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>

namespace windows {

namespace {

std::string Variable(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr || *value == 0) {
    throw std::runtime_error(std::string(name) +
                             " is not set: run these tests through the windows preset "
                             "(ctest --test-dir build-windows)");
  }
  return value;
}

std::vector<std::string> UnderWine(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

}  // namespace

std::string BuildFile(const std::string& name) { return Variable("QUORVEX_WINDOWS_BUILD") + "/" + name; }

kit::ProgramRun Run(const std::string& program, const std::vector<std::string>& arguments, const kit::Start& start) {
  return kit::RunProgram(Variable("QUORVEX_WINE"), UnderWine(program, arguments), start);
}

std::unique_ptr<kit::Child> Start(const std::string& program, const std::vector<std::string>& arguments,
                                  const kit::Start& start) {
  return std::make_unique<kit::Child>(Variable("QUORVEX_WINE"), UnderWine(program, arguments), start);
}

std::vector<std::string> WineCommand(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = UnderWine(program, arguments);
  all.insert(all.begin(), Variable("QUORVEX_WINE"));
  return all;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = kit::Lines(text);
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

}  // namespace windows
