// A temporary directory mapped as DOS drive C: (QUORVEX_DRIVE_C) and made the
// current directory while it lives, for tests of the Linux backend.
#pragma once

#include <optional>
#include <string>

#include "tests/kit/temp_dir.h"

namespace kit {

class HostDrive : public TempDir {
 public:
  HostDrive();
  ~HostDrive();

 private:
  std::string previousDirectory_;
  std::optional<std::string> previousMapping_;
};

}  // namespace kit
