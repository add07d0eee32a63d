#include "tests/kit/node_lock.h"

#include <stdexcept>

namespace kit {

NodeLock::NodeLock(const std::string& path, uint32_t offset, uint32_t length, int milliseconds)
    : NodeLock({QUORVEX_NODE_LOCK_HOLDER}, path, offset, length, milliseconds) {}

NodeLock::NodeLock(const std::vector<std::string>& holder, const std::string& path, uint32_t offset, uint32_t length,
                   int milliseconds) {
  std::vector<std::string> arguments(holder.begin() + 1, holder.end());
  arguments.insert(arguments.end(),
                   {path, std::to_string(offset), std::to_string(length), std::to_string(milliseconds)});
  node_ = std::make_unique<Child>(holder.front(), arguments);
  std::string said = node_->ReadLine();
  locked_ = said == "locked";
  if (!locked_ && said != "refused") {
    ProgramRun run = node_->Wait();
    throw std::runtime_error(holder.front() + " cannot lock " + path + ": " + run.err);
  }
}

NodeLock::~NodeLock() { LetGo(); }

void NodeLock::LetGo() { node_.reset(); }

}  // namespace kit
