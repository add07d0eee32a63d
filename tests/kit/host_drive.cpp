#include "tests/kit/host_drive.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace kit {

HostDrive::HostDrive() : previousDirectory_(std::filesystem::current_path().string()) {
  if (const char* mapping = getenv("QUORVEX_DRIVE_C")) previousMapping_ = mapping;
  setenv("QUORVEX_DRIVE_C", path().c_str(), 1);
  std::filesystem::current_path(path());
}

HostDrive::~HostDrive() {
  std::error_code ignored;
  std::filesystem::current_path(previousDirectory_, ignored);
  if (previousMapping_) {
    setenv("QUORVEX_DRIVE_C", previousMapping_->c_str(), 1);
  } else {
    unsetenv("QUORVEX_DRIVE_C");
  }
}

}  // namespace kit
