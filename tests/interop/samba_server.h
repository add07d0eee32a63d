// A Samba server of the test's own: Debian's smbd on a loopback address and port,
// serving one directory with the share that the README gives operators, and
// everything it keeps (its passwords, locks, state, pid file and log) in a
// temporary directory, so that the machine's own Samba is neither used nor
// changed. Nodes reach it through smb_node.py.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace interop {

class SambaServer {
 public:
  // Starts smbd serving directory, and returns once it takes connections.
  explicit SambaServer(const std::string& directory);
  // Ends smbd and every process it started.
  ~SambaServer();
  SambaServer(const SambaServer&) = delete;
  SambaServer& operator=(const SambaServer&) = delete;

  // A node on another machine, for kit::NodeLock: it locks a file of the share by its name there.
  std::vector<std::string> Node() const;
  // What smbd logged, for a failure's message.
  std::string Log() const;

 private:
  // Starts smbd on a port found free; false when it ended instead, the port taken after all.
  bool Launch(const std::string& directory);
  void Stop();

  kit::TempDir state_;
  std::unique_ptr<kit::Child> smbd_;
  std::string share_;
  std::string host_;
  int port_ = 0;
};

}  // namespace interop
