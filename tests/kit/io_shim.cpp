#include "tests/kit/io_shim.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kit {

long ShimReport::WritesTo(const std::string& path) const {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("no such file: " + path);
  long calls = 0;
  for (const Written& file : written) {
    if (file.device == info.st_dev && file.inode == info.st_ino) calls += file.calls;
  }
  return calls;
}

IoShim::IoShim() {
  if (mkfifo((dir_.path() + "/go").c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

IoShim::~IoShim() { LetGo(); }

void IoShim::Fault(const std::string& call, long nth, const std::string& what, bool fromThenOn) {
  faults_.push_back(call + ":" + std::to_string(nth) + (fromThenOn ? "+" : "") + ":" + what);
}

void IoShim::CutAfter(const std::string& call, long nth, long length, const std::string& path) {
  std::string asked = call + ":" + std::to_string(nth) + ":" + std::to_string(length);
  if (!path.empty()) asked += ":" + path;
  settings_.push_back({"QUORVEX_CUT", asked});
}

void IoShim::HoldAt(const std::string& call, long nth, const std::string& path) {
  settings_.push_back({"QUORVEX_HOLD", call + ":" + std::to_string(nth) + (path.empty() ? "" : ":" + path)});
}

bool IoShim::WaitHeld(int seconds) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!dir_.Exists("held")) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Only a program waiting at its hold has the FIFO open; otherwise nothing is waiting.
void IoShim::LetGo() {
  int go = open((dir_.path() + "/go").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (go < 0) return;
  char byte = 1;
  if (write(go, &byte, 1) != 1) throw std::runtime_error("could not let the program go");
  close(go);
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
  std::string faults;
  for (const std::string& fault : faults_) faults += (faults.empty() ? "" : ",") + fault;
  if (!faults.empty()) all.push_back({"QUORVEX_FAULT", faults});
  all.push_back({"QUORVEX_HOLD_DIR", dir_.path()});
  all.push_back({"LD_PRELOAD", QUORVEX_IO_SHIM});
  // A sanitized build wants its runtime first; the shim before it still sees every call.
  const char* asan = getenv("ASAN_OPTIONS");
  all.push_back({"ASAN_OPTIONS", std::string(asan == nullptr ? "" : asan) + ":verify_asan_link_order=0"});
  all.push_back({"QUORVEX_SHIM_REPORT", dir_.path() + "/report"});
  return all;
}

ShimReport IoShim::Report() const {
  std::ifstream in(dir_.path() + "/report");
  ShimReport report;
  report.met = true;
  std::string line;
  bool ended = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "unmet") report.met = false;
    if (word == "bus") words >> report.busErrors;
    if (word == "cut") report.cut = true;
    if (word == "wrote") {
      ShimReport::Written file{};
      words >> file.device >> file.inode >> file.calls;
      report.written.push_back(file);
    }
    ended = ended || word == "end";
  }
  if (!ended) throw std::runtime_error("the io shim reported nothing");
  return report;
}

}  // namespace kit
