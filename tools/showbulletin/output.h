// Where the viewer's output goes: standard output, which is written as it is
// (a file behind it is never emptied first, so >> appends); or the file that
// -o names, made anew beside it and renamed over it only once the output is
// whole, so that any failure leaves it as it was; or a device or FIFO that
// -o names, or one of the tool's own descriptors (/dev/stdout), written as
// it is. No BBS file is ever an output.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "tools/tool_io/tool_io.h"

namespace bulletin {

class Output {
 public:
  // "-" is standard output. Refuses a BBS file's name, in any case, and a
  // link to one.
  explicit Output(const std::string& path);
  ~Output() {
    if (fd_ > STDERR_FILENO) close(fd_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  const std::string& name() const { return name_; }
  bool IsTerminal() const { return fd_ >= 0 && isatty(fd_) == 1; }
  // All of the output, and the end of it.
  void Write(std::string_view bytes);

 private:
  std::string name_;
  int fd_ = -1;
  std::unique_ptr<tool_io::NewFile> file_;
};

}  // namespace bulletin
