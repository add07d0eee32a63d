#include "tests/kit/node_lock.h"

#include <stdexcept>

namespace kit {

NodeLock::NodeLock(const std::string& path, uint32_t offset, uint32_t length, int milliseconds)
    : node_(std::make_unique<Child>(QUORVEX_NODE_LOCK_HOLDER,
                                    std::vector<std::string>{path, std::to_string(offset), std::to_string(length),
                                                             std::to_string(milliseconds)})) {
  std::string said = node_->ReadLine();
  locked_ = said == "locked";
  if (!locked_ && said != "refused") {
    ProgramRun run = node_->Wait();
    throw std::runtime_error("node_lock_holder cannot lock " + path + ": " + run.err);
  }
}

NodeLock::~NodeLock() { LetGo(); }

void NodeLock::LetGo() { node_.reset(); }

}  // namespace kit
