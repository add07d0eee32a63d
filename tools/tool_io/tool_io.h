// What the operator's tools share as Linux commands: files read within a
// bound and written whole, with the system's own reason for a failure, and
// one way to end.
//
// Every failure is one line on standard error, "PROGRAM: FILE: reason", and
// exit code 1; a wrong option is one line and exit code 2.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tool_io {

// "-" as a file name: standard input, or standard output.
constexpr char kStandardStream[] = "-";

// A failure with a file, shown as "FILE: reason".
std::runtime_error Failure(const std::string& file, const std::string& reason);
// The same with strerror's reason for the error number.
std::runtime_error SystemFailure(const std::string& file, int error);

// A file's name as messages show it: "-" is "standard input".
std::string InputName(const std::string& path);

// The file that path leads to, its links followed; path itself when it
// leads nowhere yet. A link that another user put in a directory everyone
// may write (/tmp) is refused, as the kernel refuses to follow it for an
// open (EACCES). A name of one of this process's own descriptors
// (/dev/stdout, /dev/fd/N) is resolved as far as /proc/PID/fd/N.
std::string Resolved(const std::string& path);
// The descriptor that a path Resolved names, or -1 for any other path.
int DescriptorNamed(const std::string& resolved);

// Hands a file's bytes to piece as they are read; "-" reads standard input
// (waited on while it is non-blocking and empty).
void ReadPieces(const std::string& path, const std::function<void(std::string_view)>& piece);

// All of a file's bytes; a file longer than limit is refused with
// "FILE: tooLong".
std::string ReadWhole(const std::string& path, size_t limit, const std::string& tooLong);

// All of bytes to fd, carried on after interruptions and partial writes,
// and waiting while a non-blocking descriptor is full. This is the tools'
// one loop of writes.
void WriteWhole(int fd, const std::string& name, std::string_view bytes);

// Bytes gathered into large writes (a user file comes a record at a time).
class Writer {
 public:
  Writer(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  void Put(const void* data, size_t size);
  void Flush();

 private:
  int fd_;
  std::string name_;
  std::vector<char> pending_;
};

// A file made whole under a temporary name beside path, then put in place
// by a rename, so that whoever opens path meets the old file or the new one,
// never a part, and a process that has the old one open keeps it. The new
// file takes the mode, and where it may the owner, of the file it replaces.
// Until it is put in place, a failure, the end of the object or a signal
// that ends the tool removes it.
class NewFile {
 public:
  // shown is path as messages name it.
  NewFile(const std::string& path, const std::string& shown);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void Put(const void* data, size_t size) { writer_.Put(data, size); }
  void Put(std::string_view bytes) { writer_.Put(bytes.data(), bytes.size()); }
  // Writes out what is pending and waits until the file is on the disk.
  void Finish();
  // Renames it to path. Without replace, a file that is at path by then is
  // kept and the rename is refused (EEXIST).
  void PutInPlace(bool replace);

 private:
  std::string path_;
  std::string shown_;
  std::string temporary_;
  int fd_ = -1;
  Writer writer_;
};

// Runs a tool's body and returns its exit code; whatever it throws becomes
// the one line "PROGRAM: what went wrong" and exit code 1. argv[0] becomes
// the program's name, which getopt puts before its own messages. The ending
// signals remove what the tool has not put in place (removed_on_signal.h).
int Run(const char* program, char** argv, const std::function<int()>& body);

// A wrong option or operand: "PROGRAM: message" and exit code 2.
[[noreturn]] void WrongUsage(const char* program, const std::string& message);

// --help and --version: text on standard output and exit code 0. A standard
// output that cannot take it is a failure like any other (exit code 1).
[[noreturn]] void Answer(std::string_view text);

}  // namespace tool_io
