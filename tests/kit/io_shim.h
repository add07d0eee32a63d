// Runs of quorvex with the io_shim library (io_shim.c) loaded through
// LD_PRELOAD: a host that fails one call, a BBS node whose writes land at
// exact moments of the program's own calls, a stop while the program holds a
// lock, and what the shim saw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace kit {

struct ShimReport {
  bool met = false;         // the fault's call was reached
  long nodeFileWrites = 0;  // the program's writes to the node's file
};

class IoShim {
 public:
  // The nth call of call ("open", "pread", "pwrite", "write", "fcntl",
  // "close") fails with what ("EIO", "ENOSPC", "EACCES", "EINTR", "ENOMEM"),
  // or with "short" moves half the bytes asked.
  void Fault(const std::string& call, long nth, const std::string& what);
  // A node on file (a host path): tail is appended when the program opens it
  // a second time while holding it; link is written at linkAt at the
  // program's first write to it, or else when that second handle is closed.
  void Node(const std::string& file, const std::vector<uint8_t>& tail, const std::vector<uint8_t>& link,
            uint64_t linkAt);
  // Every sleep returns at once: the program's pause and waits cost nothing.
  void Sleepless();
  // Once the program's nth region lock is in place it stops itself (SIGSTOP)
  // until it is sent SIGCONT; Child::AwaitStop waits for that.
  void StopAtLock(long nth);

  // For a Start's environment.
  Environment environment() const;
  // What the shim saw, once the run has ended; throws when it said nothing.
  ShimReport Report() const;

 private:
  TempDir dir_;
  Environment settings_;
};

}  // namespace kit
