// Loaded into quorvex with LD_PRELOAD, this stands between the program and
// the host's open, pread, pwrite, write, fcntl and close, for the tests of
// whole runs: a hostile host that fails one call, and a BBS node whose writes
// land at exact moments of the program's own calls.
//
// A hostile host, QUORVEX_FAULT=CALL:N:WHAT: the Nth call of CALL (open,
// pread, pwrite, write, fcntl or close, counted from the start) fails with
// errno WHAT (EIO, ENOSPC, EACCES, EINTR, ENOMEM), or with WHAT "short"
// moves half the bytes asked. A failed close has still closed, as on Linux.
//
// A node, QUORVEX_NODE_FILE=PATH: when the program opens PATH a second time
// while it holds it open, the bytes of the file QUORVEX_NODE_APPEND are
// appended to it; at the program's first write to PATH, or else when that
// second descriptor is closed, the bytes of QUORVEX_NODE_LINK are written at
// offset QUORVEX_NODE_LINK_AT. The node writes through descriptors of its own.
//
// QUORVEX_SHIM_SLEEPLESS=1: every sleep returns at once (the one-second
// pause after the working line, among others), so that runs take milliseconds.
//
// QUORVEX_SHIM_STOP_AT_LOCK=N: once the program's Nth region lock (an fcntl
// that sets a read or write lock) is in place, the program stops itself
// (SIGSTOP) until it is continued, so that a test can act while it holds it.
//
// QUORVEX_SHIM_REPORT=PATH gets, at the program's exit, the line "met" or
// "unmet" for the fault and "writes N" for the program's writes to the node's
// file.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum Call { CallOpen, CallPread, CallPwrite, CallWrite, CallFcntl, CallClose, CallCount };
static const char* const kCallNames[CallCount] = {"open", "pread", "pwrite", "write", "fcntl", "close"};

static struct {
  int (*open)(const char*, int, ...);
  ssize_t (*pread)(int, void*, size_t, off_t);
  ssize_t (*pwrite)(int, const void*, size_t, off_t);
  ssize_t (*write)(int, const void*, size_t);
  int (*fcntl)(int, int, ...);
  int (*close)(int);
} real;

static struct {
  int call;  // -1: no fault
  long nth;
  int error;  // 0: a short transfer
  int met;
} fault = {-1, 0, 0, 0};
static long calls[CallCount];
static long stopAtLock;  // 0: never
static long locksPlaced;

enum { kMaxFd = 1024 };
static struct {
  dev_t device;
  ino_t inode;
  int active;
  char held[kMaxFd];  // the program's descriptors on the node's file
  int second;         // the descriptor of the second open; -1 before it
  int appended;
  int linked;
  long writes;
} node;

static void Resolve(void) {
  if (real.open != NULL) return;
  // The POSIX way of taking a function from dlsym.
  *(void**)&real.open = dlsym(RTLD_NEXT, "open");
  *(void**)&real.pread = dlsym(RTLD_NEXT, "pread");
  *(void**)&real.pwrite = dlsym(RTLD_NEXT, "pwrite");
  *(void**)&real.write = dlsym(RTLD_NEXT, "write");
  *(void**)&real.fcntl = dlsym(RTLD_NEXT, "fcntl");
  *(void**)&real.close = dlsym(RTLD_NEXT, "close");
}

static int ErrorNamed(const char* name) {
  static const struct {
    const char* name;
    int error;
  } kErrors[] = {{"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EINTR", EINTR}, {"ENOMEM", ENOMEM}};
  for (size_t i = 0; i < sizeof kErrors / sizeof kErrors[0]; ++i) {
    if (strcmp(name, kErrors[i].name) == 0) return kErrors[i].error;
  }
  return -1;
}

__attribute__((constructor)) static void Start(void) {
  Resolve();
  const char* asked = getenv("QUORVEX_FAULT");
  char call[16], what[16];
  if (asked != NULL && sscanf(asked, "%15[a-z]:%ld:%15s", call, &fault.nth, what) == 3) {
    for (int i = 0; i < CallCount; ++i) {
      if (strcmp(call, kCallNames[i]) == 0) fault.call = i;
    }
    fault.error = strcmp(what, "short") == 0 ? 0 : ErrorNamed(what);
    if (fault.call < 0 || fault.error < 0) {
      fprintf(stderr, "io_shim: cannot read QUORVEX_FAULT=%s\n", asked);
      _exit(120);
    }
  }
  const char* stop = getenv("QUORVEX_SHIM_STOP_AT_LOCK");
  if (stop != NULL) stopAtLock = atol(stop);
  const char* file = getenv("QUORVEX_NODE_FILE");
  struct stat info;
  node.second = -1;
  if (file != NULL && stat(file, &info) == 0) {
    node.device = info.st_dev;
    node.inode = info.st_ino;
    node.active = 1;
  }
}

// Counts the call; true when this is the one to fail. errno is set for it.
static int Fails(enum Call call) {
  if (++calls[call] != fault.nth || (int)call != fault.call) return 0;
  fault.met = 1;
  if (fault.error == 0) return 0;
  errno = fault.error;
  return 1;
}

// How many of count bytes a transfer moves: half of them when it is to be short.
static size_t Moved(enum Call call, size_t count) {
  if ((int)call == fault.call && calls[call] == fault.nth && fault.error == 0 && count > 1) return count / 2;
  return count;
}

static int OnNodeFile(int fd) { return node.active && fd >= 0 && fd < kMaxFd && node.held[fd]; }

// The node writes the whole of a file's bytes at offset, through its own descriptor.
static void NodeWrites(const char* bytesFrom, off_t offset) {
  const char* path = getenv("QUORVEX_NODE_FILE");
  int from = bytesFrom == NULL ? -1 : real.open(bytesFrom, O_RDONLY | O_CLOEXEC);
  int to = real.open(path, O_WRONLY | O_CLOEXEC);
  char buffer[4096];
  ssize_t got;
  while (from >= 0 && to >= 0 && (got = read(from, buffer, sizeof buffer)) > 0) {
    if (real.pwrite(to, buffer, (size_t)got, offset) != got) break;
    offset += got;
  }
  if (from >= 0) real.close(from);
  if (to >= 0) real.close(to);
}

static void NodeLinks(void) {
  if (node.linked) return;
  node.linked = 1;
  const char* at = getenv("QUORVEX_NODE_LINK_AT");
  NodeWrites(getenv("QUORVEX_NODE_LINK"), at == NULL ? 0 : (off_t)atoll(at));
}

static void NodeSeesOpen(int fd) {
  if (!node.active || fd < 0 || fd >= kMaxFd) return;
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_dev != node.device || info.st_ino != node.inode) return;
  int heldBefore = 0;
  for (int i = 0; i < kMaxFd; ++i) heldBefore |= node.held[i];
  node.held[fd] = 1;
  if (!heldBefore || node.appended) return;
  node.appended = 1;
  node.second = fd;
  struct stat now;
  if (stat(getenv("QUORVEX_NODE_FILE"), &now) == 0) NodeWrites(getenv("QUORVEX_NODE_APPEND"), now.st_size);
}

static void NodeSeesWrite(int fd) {
  if (!OnNodeFile(fd)) return;
  ++node.writes;
  if (node.appended) NodeLinks();
}

static int OpenCall(const char* path, int flags, mode_t mode) {
  Resolve();
  if (Fails(CallOpen)) return -1;
  int fd = real.open(path, flags, mode);
  NodeSeesOpen(fd);
  return fd;
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  return OpenCall(path, flags, mode);
}

int open64(const char* path, int flags, ...) __attribute__((alias("open")));

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  Resolve();
  if (Fails(CallPread)) return -1;
  return real.pread(fd, buffer, Moved(CallPread, count), offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) __attribute__((alias("pread")));

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  Resolve();
  if (Fails(CallPwrite)) return -1;
  NodeSeesWrite(fd);
  return real.pwrite(fd, buffer, Moved(CallPwrite, count), offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) __attribute__((alias("pwrite")));

ssize_t write(int fd, const void* buffer, size_t count) {
  Resolve();
  if (Fails(CallWrite)) return -1;
  NodeSeesWrite(fd);
  return real.write(fd, buffer, Moved(CallWrite, count));
}

static int PlacesLock(int command, const void* argument) {
  int setting = command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
  return setting && ((const struct flock*)argument)->l_type != F_UNLCK;
}

int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  Resolve();
  if (Fails(CallFcntl)) return -1;
  int result = real.fcntl(fd, command, argument);
  if (result == 0 && PlacesLock(command, argument) && ++locksPlaced == stopAtLock) raise(SIGSTOP);
  return result;
}

int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));

int close(int fd) {
  Resolve();
  if (OnNodeFile(fd)) {
    node.held[fd] = 0;
    if (fd == node.second) NodeLinks();
  }
  int failed = Fails(CallClose);
  int error = errno;
  int result = real.close(fd);
  if (!failed) return result;
  errno = error;
  return -1;
}

static int Sleepless(void) { return getenv("QUORVEX_SHIM_SLEEPLESS") != NULL; }

int nanosleep(const struct timespec* pause, struct timespec* left) {
  static int (*realSleep)(const struct timespec*, struct timespec*);
  if (Sleepless()) return 0;
  if (realSleep == NULL) *(void**)&realSleep = dlsym(RTLD_NEXT, "nanosleep");
  return realSleep(pause, left);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* pause, struct timespec* left) {
  static int (*realSleep)(clockid_t, int, const struct timespec*, struct timespec*);
  if (Sleepless()) return 0;
  if (realSleep == NULL) *(void**)&realSleep = dlsym(RTLD_NEXT, "clock_nanosleep");
  return realSleep(clock, flags, pause, left);
}

__attribute__((destructor)) static void Report(void) {
  const char* path = getenv("QUORVEX_SHIM_REPORT");
  if (path == NULL) return;
  int fd = real.open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char text[256];
  int length = snprintf(text, sizeof text, "%s\nwrites %ld\n", fault.met ? "met" : "unmet", node.writes);
  real.write(fd, text, (size_t)length);
  real.close(fd);
}
