// A stand-in for a BBS node in another process: node_lock_holder holding an
// open-file-description write lock on bytes of a file, as a node under a DOS
// emulator on Linux does; or another holder that takes the same arguments and
// answers the same way (a node on another machine, through a file server).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"

namespace kit {

class NodeLock {
 public:
  // Returns once the node holds the lock, or was refused it: a node does not
  // wait for a lock held elsewhere. It holds the lock for milliseconds, or
  // with 0 until LetGo or the end of this object.
  NodeLock(const std::string& path, uint32_t offset, uint32_t length, int milliseconds = 0);
  // The same through holder, a program and its first arguments, to which
  // path, offset, length and milliseconds are added.
  NodeLock(const std::vector<std::string>& holder, const std::string& path, uint32_t offset, uint32_t length,
           int milliseconds = 0);
  ~NodeLock();
  NodeLock(const NodeLock&) = delete;
  NodeLock& operator=(const NodeLock&) = delete;

  // False when a lock held elsewhere refused the node.
  bool locked() const { return locked_; }
  // Unlocks (at once, or when its time is up) and waits for the node to end.
  void LetGo();

 private:
  std::unique_ptr<Child> node_;
  bool locked_ = false;
};

}  // namespace kit
