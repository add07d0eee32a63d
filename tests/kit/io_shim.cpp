#include "tests/kit/io_shim.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace kit {

void IoShim::Fault(const std::string& call, long nth, const std::string& what) {
  settings_.push_back({"QUORVEX_FAULT", call + ":" + std::to_string(nth) + ":" + what});
}

void IoShim::Node(const std::string& file, const std::vector<uint8_t>& tail, const std::vector<uint8_t>& link,
                  uint64_t linkAt) {
  settings_.push_back({"QUORVEX_NODE_FILE", file});
  settings_.push_back({"QUORVEX_NODE_APPEND", dir_.Write("tail", tail)});
  settings_.push_back({"QUORVEX_NODE_LINK", dir_.Write("link", link)});
  settings_.push_back({"QUORVEX_NODE_LINK_AT", std::to_string(linkAt)});
}

void IoShim::Sleepless() { settings_.push_back({"QUORVEX_SHIM_SLEEPLESS", "1"}); }

void IoShim::StopAtLock(long nth) { settings_.push_back({"QUORVEX_SHIM_STOP_AT_LOCK", std::to_string(nth)}); }

Environment IoShim::environment() const {
  Environment all = settings_;
  all.push_back({"LD_PRELOAD", QUORVEX_IO_SHIM});
  // A sanitized build wants its runtime first; the shim before it still sees every call.
  const char* asan = getenv("ASAN_OPTIONS");
  all.push_back({"ASAN_OPTIONS", std::string(asan == nullptr ? "" : asan) + ":verify_asan_link_order=0"});
  all.push_back({"QUORVEX_SHIM_REPORT", dir_.path() + "/report"});
  return all;
}

ShimReport IoShim::Report() const {
  std::ifstream in(dir_.path() + "/report");
  std::string met, word;
  ShimReport report;
  if (!(in >> met >> word >> report.nodeFileWrites)) throw std::runtime_error("the io shim reported nothing");
  report.met = met == "met";
  return report;
}

}  // namespace kit
