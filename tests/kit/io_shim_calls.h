// What the parts of the io shim share: the host's own functions behind the
// ones the shim stands in for, and the node's hooks into them.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

enum Call {
  CallOpen,
  CallStat,
  CallFstat,
  CallOpendir,
  CallPread,
  CallPwrite,
  CallWrite,
  CallFtruncate,
  CallFcntl,
  CallUnlock,  // an fcntl that lets go of a lock, counted apart from the others
  CallClose,
  CallMmap,
  CallMremap,
  CallCount
};

struct RealCalls {
  int (*open)(const char*, int, ...);
  int (*stat)(const char*, struct stat*);
  int (*fstat)(int, struct stat*);
  DIR* (*opendir)(const char*);
  ssize_t (*pread)(int, void*, size_t, off_t);
  ssize_t (*pwrite)(int, const void*, size_t, off_t);
  ssize_t (*write)(int, const void*, size_t);
  int (*ftruncate)(int, off_t);
  int (*fcntl)(int, int, ...);
  int (*close)(int);
  void* (*mmap)(void*, size_t, int, int, int, off_t);
  void* (*mremap)(void*, size_t, size_t, int, ...);
  int (*munmap)(void*, size_t);
  int (*sigaction)(int, const struct sigaction*, struct sigaction*);
};
extern struct RealCalls real;

enum { kMaxFd = 1024 };

// The node (io_shim_node.c): set up at start, then told of the program's
// opens, writes and closes.
void NodeStart(void);
void NodeSeesOpen(int fd);
void NodeSeesWrite(int fd);
void NodeSeesClose(int fd);
