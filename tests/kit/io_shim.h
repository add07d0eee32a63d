// Runs of quorvex with the io_shim library (io_shim.c) loaded through
// LD_PRELOAD: a host that fails calls or cuts a file under the program's
// mapping, a stop at one of the program's calls until the test lets it go
// or while the program holds a lock, a BBS node whose writes land at exact
// moments of the program's own calls, and what the shim saw.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace kit {

struct ShimReport {
  bool met = false;    // every fault's call was reached
  long busErrors = 0;  // SIGBUS signals the program's handler took
  bool cut = false;    // the file was cut after the mapping asked for
  struct Written {
    dev_t device;
    ino_t inode;
    long calls;
  };
  std::vector<Written> written;  // the files the program's write-family calls reached

  // The program's write-family calls (write, pwrite, ftruncate, a shared
  // writable mapping) on the file at path as it is now, by its device and inode.
  long WritesTo(const std::string& path) const;
};

class IoShim {
 public:
  IoShim();
  // Lets a program still held go.
  ~IoShim();
  IoShim(const IoShim&) = delete;
  IoShim& operator=(const IoShim&) = delete;

  // Makes the program's nth call of call fail, counting from the start of the
  // run. call is "open", "stat", "fstat", "opendir", "pread", "pwrite",
  // "write", "ftruncate", "fcntl", "unlock" (an fcntl that lets go of a lock,
  // which "fcntl" does not count), "close", "mmap" or "mremap". what is the
  // errno it fails with ("EIO", "ENOSPC", "EACCES", "EINTR", "ENOMEM",
  // "ENODEV", "EAGAIN"), or "short" for a call that moves half the bytes
  // asked. With fromThenOn every later call fails too. A test may ask for
  // several faults.
  void Fault(const std::string& call, long nth, const std::string& what, bool fromThenOn = false);
  // Cuts a file to length bytes just after the program's nth call of call on
  // it. call is "mapping" (an mmap, or an mremap of a mapping) or "fstat";
  // only calls on a file whose path ends in path at a '/' count ("" counts
  // every file). A read of the mapping past the new end then meets SIGBUS in
  // the pages wholly beyond it, and zeros in the rest of the last page.
  void CutAfter(const std::string& call, long nth, long length = 0, const std::string& path = "");
  // Stops the program just before its nth call of call, until LetGo. Only
  // calls on a file whose path ends in path at a '/' count ("" counts every
  // call of call); a descriptor's path is the one it was opened by.
  void HoldAt(const std::string& call, long nth, const std::string& path = "");
  // Whether the program stopped there within the seconds given.
  bool WaitHeld(int seconds = 20) const;
  void LetGo();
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
  std::vector<std::string> faults_;
};

}  // namespace kit
