// Loaded into quorvex with LD_PRELOAD, this stands between the program and
// the host's calls, for the tests of whole runs: a hostile host that fails
// calls or cuts a file under the program's mapping, a stop at one exact call
// until the test lets the program go, a BBS node whose writes land at exact
// moments of the program's own calls (io_shim_node.c), and a record of the
// files the program wrote.
//
// QUORVEX_FAULT=CALL:N:WHAT, several joined by commas, makes the Nth call of
// CALL fail, counting from the start of the run; "N+" makes the Nth and
// every later one fail. CALL is one of kCallNames: mmap and mremap count only
// mappings of files, and "unlock" is an fcntl that lets go of a lock, which
// "fcntl" does not count. WHAT is the errno to fail with (EIO, ENOSPC,
// EACCES, EINTR, ENOMEM, ENODEV, EAGAIN), or "short" for a call that moves
// half the bytes asked. A failed close has still closed, as on Linux.
//
// QUORVEX_CUT=WHEN:N:LENGTH[:PATH] cuts a file to LENGTH bytes, through a
// descriptor of the shim's own, just after the program's Nth mapping of it
// (WHEN "mapping": an mmap, or an mremap of one) or its Nth fstat of it. Only
// calls on a file whose path ends in PATH at a '/' count. A read of the
// mapping past the new end then meets SIGBUS in the pages wholly beyond it,
// and zeros in the rest of the last page.
//
// QUORVEX_HOLD=CALL:N[:PATH] holds the program just before its Nth call of
// CALL, counting only the calls on a file whose path ends in PATH at a '/' (a
// descriptor's path is the one it was opened by). The program then makes
// QUORVEX_HOLD_DIR/held and waits until it can read a byte from the FIFO
// QUORVEX_HOLD_DIR/go.
//
// QUORVEX_SHIM_STOP_AT_LOCK=N: once the program's Nth region lock (an fcntl
// that sets a read or write lock) is in place, the program stops itself
// (SIGSTOP) until it is continued, so that a test can act while it holds it.
//
// QUORVEX_SHIM_SLEEPLESS=1: every sleep returns at once (the one-second
// pause after the working line, among others), so that runs take milliseconds.
//
// QUORVEX_SHIM_REPORT=PATH gets a report at the program's exit: "met F" or
// "unmet F" for each fault F, "bus N" for the SIGBUS signals the program's
// handler took, "cut" when the file was cut, "wrote DEVICE INODE N" for each
// file that the program's write-family calls (write, pwrite, ftruncate, a
// shared writable mmap) reached, and "end".
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "tests/kit/io_shim_calls.h"

struct RealCalls real;

static const char* const kCallNames[CallCount] = {"open",      "stat",  "fstat",  "opendir", "pread", "pwrite", "write",
                                                  "ftruncate", "fcntl", "unlock", "close",   "mmap",  "mremap"};

enum { kMaxFaults = 4, kMaxWritten = 64, kMaxMappings = 16 };

static struct {
  int call;
  long nth;
  int fromThenOn;
  int error;  // 0: a short transfer
  int met;
  char text[48];
} faults[kMaxFaults];
static int faultCount;
static long calls[CallCount];
static int started;  // calls before the settings are read are the runtime's, and count for nothing

static struct {
  int call;  // -1: no hold
  long nth;
  const char* path;
  long seen;
} hold = {-1, 0, NULL, 0};

static long stopAtLock;  // 0: never
static long locksPlaced;

static struct {
  int mappings;  // 1: counts mappings, 0: fstat calls
  long nth;      // 0: no cut
  long length;
  const char* path;
  long seen;
} cutAfter = {0, 0, 0, NULL, 0};
static int cut;
static struct {
  void* base;
  int fd;
} mappings[kMaxMappings];

static char* paths[kMaxFd];  // the path each descriptor was opened by

static struct {
  dev_t device;
  ino_t inode;
  long calls;
} written[kMaxWritten];
static int writtenCount;

static void (*programBusHandler)(int, siginfo_t*, void*);
static volatile sig_atomic_t busErrors;

void Resolve(void) {
  if (real.open != NULL) return;
  // The POSIX way of taking a function from dlsym.
  *(void**)&real.open = dlsym(RTLD_NEXT, "open");
  *(void**)&real.stat = dlsym(RTLD_NEXT, "stat");
  *(void**)&real.fstat = dlsym(RTLD_NEXT, "fstat");
  *(void**)&real.opendir = dlsym(RTLD_NEXT, "opendir");
  *(void**)&real.pread = dlsym(RTLD_NEXT, "pread");
  *(void**)&real.pwrite = dlsym(RTLD_NEXT, "pwrite");
  *(void**)&real.write = dlsym(RTLD_NEXT, "write");
  *(void**)&real.ftruncate = dlsym(RTLD_NEXT, "ftruncate");
  *(void**)&real.fcntl = dlsym(RTLD_NEXT, "fcntl");
  *(void**)&real.close = dlsym(RTLD_NEXT, "close");
  *(void**)&real.mmap = dlsym(RTLD_NEXT, "mmap");
  *(void**)&real.mremap = dlsym(RTLD_NEXT, "mremap");
  *(void**)&real.munmap = dlsym(RTLD_NEXT, "munmap");
  *(void**)&real.sigaction = dlsym(RTLD_NEXT, "sigaction");
}

static int CallNamed(const char* name) {
  for (int i = 0; i < CallCount; ++i) {
    if (strcmp(name, kCallNames[i]) == 0) return i;
  }
  return -1;
}

static int ErrorNamed(const char* name) {
  static const struct {
    const char* name;
    int error;
  } kErrors[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EINTR", EINTR},
                 {"ENOMEM", ENOMEM}, {"ENODEV", ENODEV}, {"EAGAIN", EAGAIN}, {"short", 0}};
  for (size_t i = 0; i < sizeof kErrors / sizeof kErrors[0]; ++i) {
    if (strcmp(name, kErrors[i].name) == 0) return kErrors[i].error;
  }
  return -1;
}

__attribute__((noreturn)) static void Unreadable(const char* variable, const char* value) {
  fprintf(stderr, "io_shim: cannot read %s=%s\n", variable, value);
  _exit(120);
}

static void ReadFaults(void) {
  const char* asked = getenv("QUORVEX_FAULT");
  if (asked == NULL) return;
  const char* at = asked;
  while (*at != 0) {
    if (faultCount == kMaxFaults) Unreadable("QUORVEX_FAULT", asked);
    char call[16], what[16];
    int used = 0;
    if (sscanf(at, "%15[a-z_]:%ld%n", call, &faults[faultCount].nth, &used) != 2) Unreadable("QUORVEX_FAULT", asked);
    const char* rest = at + used;
    faults[faultCount].fromThenOn = *rest == '+';
    if (*rest == '+') ++rest;
    int more = 0;
    if (sscanf(rest, ":%15[A-Za-z]%n", what, &more) != 1) Unreadable("QUORVEX_FAULT", asked);
    faults[faultCount].call = CallNamed(call);
    faults[faultCount].error = ErrorNamed(what);
    if (faults[faultCount].call < 0 || faults[faultCount].error < 0) Unreadable("QUORVEX_FAULT", asked);
    size_t length = (size_t)(rest + more - at);
    if (length >= sizeof faults[faultCount].text) length = sizeof faults[faultCount].text - 1;
    memcpy(faults[faultCount].text, at, length);
    ++faultCount;
    at = rest + more;
    if (*at == ',') ++at;
  }
}

static void ReadHold(void) {
  const char* asked = getenv("QUORVEX_HOLD");
  if (asked == NULL) return;
  char call[16];
  int used = 0;
  if (sscanf(asked, "%15[a-z_]:%ld%n", call, &hold.nth, &used) != 2) Unreadable("QUORVEX_HOLD", asked);
  hold.call = CallNamed(call);
  if (hold.call < 0 || getenv("QUORVEX_HOLD_DIR") == NULL) Unreadable("QUORVEX_HOLD", asked);
  if (asked[used] == ':') hold.path = asked + used + 1;
}

static void ReadCut(void) {
  const char* asked = getenv("QUORVEX_CUT");
  if (asked == NULL) return;
  char when[16];
  int used = 0;
  if (sscanf(asked, "%15[a-z]:%ld:%ld%n", when, &cutAfter.nth, &cutAfter.length, &used) != 3 || cutAfter.nth < 1 ||
      (strcmp(when, "mapping") != 0 && strcmp(when, "fstat") != 0)) {
    Unreadable("QUORVEX_CUT", asked);
  }
  cutAfter.mappings = strcmp(when, "mapping") == 0;
  if (asked[used] == ':') cutAfter.path = asked + used + 1;
}

__attribute__((constructor)) static void Start(void) {
  Resolve();
  ReadFaults();
  ReadHold();
  const char* stop = getenv("QUORVEX_SHIM_STOP_AT_LOCK");
  if (stop != NULL) stopAtLock = atol(stop);
  ReadCut();
  NodeStart();
  started = 1;
}

// Whether path ends in tail, all of it or after a '/'.
static int EndsIn(const char* path, const char* tail) {
  if (path == NULL) return 0;
  size_t length = strlen(path);
  size_t tailLength = strlen(tail);
  if (tailLength > length || strcmp(path + length - tailLength, tail) != 0) return 0;
  return tailLength == length || path[length - tailLength - 1] == '/';
}

const char* PathOf(int fd) { return fd >= 0 && fd < kMaxFd ? paths[fd] : NULL; }

// The program stops here, when this is the call to hold it at, until the test lets it go.
void Hold(enum Call call, const char* path) {
  if (!started || (int)call != hold.call || (hold.path != NULL && !EndsIn(path, hold.path)) || ++hold.seen != hold.nth)
    return;
  char name[4096];
  const char* dir = getenv("QUORVEX_HOLD_DIR");
  // Open before it says it is held, so that the test's letting go always finds it waiting.
  snprintf(name, sizeof name, "%s/go", dir);
  int go = real.open(name, O_RDWR | O_CLOEXEC);
  snprintf(name, sizeof name, "%s/held", dir);
  int held = real.open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (held >= 0) real.close(held);
  char byte;
  while (go >= 0 && read(go, &byte, 1) < 0 && errno == EINTR) {}
  if (go >= 0) real.close(go);
}

// Counts the call; true when it is to fail, with errno set for it.
int Fails(enum Call call) {
  if (!started) return 0;
  ++calls[call];
  for (int i = 0; i < faultCount; ++i) {
    if (faults[i].call != (int)call) continue;
    if (calls[call] != faults[i].nth && !(faults[i].fromThenOn && calls[call] > faults[i].nth)) continue;
    faults[i].met = 1;
    if (faults[i].error == 0) continue;
    errno = faults[i].error;
    return 1;
  }
  return 0;
}

// How many of count bytes a transfer moves: half of them when it is to be short.
size_t Moved(enum Call call, size_t count) {
  for (int i = 0; i < faultCount; ++i) {
    if (faults[i].call == (int)call && faults[i].error == 0 && calls[call] == faults[i].nth && count > 1) {
      return count / 2;
    }
  }
  return count;
}

// A write-family call of the program reaches the file behind fd.
void Writes(int fd) {
  struct stat info;
  if (real.fstat(fd, &info) != 0) return;
  for (int i = 0; i < writtenCount; ++i) {
    if (written[i].device == info.st_dev && written[i].inode == info.st_ino) {
      ++written[i].calls;
      return;
    }
  }
  if (writtenCount == kMaxWritten) return;
  written[writtenCount].device = info.st_dev;
  written[writtenCount].inode = info.st_ino;
  written[writtenCount].calls = 1;
  ++writtenCount;
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  Resolve();
  Hold(CallOpen, path);
  if (Fails(CallOpen)) return -1;
  int fd = real.open(path, flags, mode);
  if (fd >= 0 && fd < kMaxFd) {
    free(paths[fd]);
    paths[fd] = strdup(path);
  }
  NodeSeesOpen(fd);
  return fd;
}

int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int stat(const char* path, struct stat* info) {
  Resolve();
  Hold(CallStat, path);
  if (Fails(CallStat)) return -1;
  return real.stat(path, info);
}

// Cuts the file after the call asked for, through a descriptor of its own.
static void CutWhenAsked(int fd, int mapping) {
  if (cutAfter.nth == 0 || mapping != cutAfter.mappings || PathOf(fd) == NULL) return;
  if (cutAfter.path != NULL && !EndsIn(PathOf(fd), cutAfter.path)) return;
  if (++cutAfter.seen != cutAfter.nth) return;
  int own = real.open(PathOf(fd), O_WRONLY | O_CLOEXEC);
  if (own < 0) return;
  cut = real.ftruncate(own, cutAfter.length) == 0;
  real.close(own);
}

int fstat(int fd, struct stat* info) {
  Resolve();
  Hold(CallFstat, PathOf(fd));
  if (Fails(CallFstat)) return -1;
  int result = real.fstat(fd, info);
  CutWhenAsked(fd, 0);
  return result;
}

DIR* opendir(const char* path) {
  Resolve();
  Hold(CallOpendir, path);
  if (Fails(CallOpendir)) return NULL;
  return real.opendir(path);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  Resolve();
  Hold(CallPread, PathOf(fd));
  if (Fails(CallPread)) return -1;
  return real.pread(fd, buffer, Moved(CallPread, count), offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) __attribute__((alias("pread")));

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  Resolve();
  Hold(CallPwrite, PathOf(fd));
  if (Fails(CallPwrite)) return -1;
  Writes(fd);
  NodeSeesWrite(fd);
  return real.pwrite(fd, buffer, Moved(CallPwrite, count), offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) __attribute__((alias("pwrite")));

ssize_t write(int fd, const void* buffer, size_t count) {
  Resolve();
  Hold(CallWrite, PathOf(fd));
  if (Fails(CallWrite)) return -1;
  Writes(fd);
  NodeSeesWrite(fd);
  return real.write(fd, buffer, Moved(CallWrite, count));
}

int ftruncate(int fd, off_t length) {
  Resolve();
  Hold(CallFtruncate, PathOf(fd));
  if (Fails(CallFtruncate)) return -1;
  Writes(fd);
  return real.ftruncate(fd, length);
}

int ftruncate64(int fd, off_t length) __attribute__((alias("ftruncate")));

static int SetsLock(int command) {
  return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

static int PlacesLock(int command, const void* argument) {
  return SetsLock(command) && ((const struct flock*)argument)->l_type != F_UNLCK;
}

static int LetsGo(int command, const void* argument) {
  return SetsLock(command) && ((const struct flock*)argument)->l_type == F_UNLCK;
}

int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  Resolve();
  enum Call call = LetsGo(command, argument) ? CallUnlock : CallFcntl;
  Hold(call, PathOf(fd));
  if (Fails(call)) return -1;
  int result = real.fcntl(fd, command, argument);
  if (result == 0 && PlacesLock(command, argument) && ++locksPlaced == stopAtLock) raise(SIGSTOP);
  return result;
}

int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));

int close(int fd) {
  Resolve();
  Hold(CallClose, PathOf(fd));
  NodeSeesClose(fd);
  int failed = Fails(CallClose);
  int error = errno;
  int result = real.close(fd);
  if (fd >= 0 && fd < kMaxFd) {
    free(paths[fd]);
    paths[fd] = NULL;
  }
  if (!failed) return result;
  errno = error;
  return -1;
}

static void Remember(void* base, int fd) {
  for (int i = 0; i < kMaxMappings; ++i) {
    if (mappings[i].base == NULL) {
      mappings[i].base = base;
      mappings[i].fd = fd;
      return;
    }
  }
}

static int MappingAt(void* base) {
  for (int i = 0; i < kMaxMappings; ++i) {
    if (mappings[i].base == base && base != NULL) return i;
  }
  return -1;
}

// Only mappings of files count: the runtime maps anonymous memory as it pleases.
void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  Resolve();
  if (fd < 0) return real.mmap(address, length, protection, flags, fd, offset);
  Hold(CallMmap, PathOf(fd));
  if (Fails(CallMmap)) return MAP_FAILED;
  void* at = real.mmap(address, length, protection, flags, fd, offset);
  if (at == MAP_FAILED) return at;
  if ((protection & PROT_WRITE) != 0 && (flags & MAP_SHARED) != 0) Writes(fd);
  Remember(at, fd);
  CutWhenAsked(fd, 1);
  return at;
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset)
    __attribute__((alias("mmap")));

void* mremap(void* old, size_t oldLength, size_t length, int flags, ...) {
  void* fixed = NULL;
  if ((flags & MREMAP_FIXED) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    fixed = va_arg(arguments, void*);
    va_end(arguments);
  }
  Resolve();
  int mapping = MappingAt(old);
  if (mapping < 0) return real.mremap(old, oldLength, length, flags, fixed);
  int fd = mappings[mapping].fd;
  Hold(CallMremap, PathOf(fd));
  if (Fails(CallMremap)) return MAP_FAILED;
  void* at = real.mremap(old, oldLength, length, flags, fixed);
  if (at == MAP_FAILED) return at;
  mappings[mapping].base = at;
  CutWhenAsked(fd, 1);
  return at;
}

int munmap(void* address, size_t length) {
  Resolve();
  int mapping = MappingAt(address);
  if (mapping >= 0) mappings[mapping].base = NULL;
  return real.munmap(address, length);
}

static void CountedBusError(int signal, siginfo_t* info, void* context) {
  ++busErrors;
  programBusHandler(signal, info, context);
}

// The program's SIGBUS handler is wrapped, to count what it takes.
int sigaction(int signal, const struct sigaction* action, struct sigaction* old) {
  Resolve();
  if (signal != SIGBUS || action == NULL || (action->sa_flags & SA_SIGINFO) == 0) {
    return real.sigaction(signal, action, old);
  }
  struct sigaction counted = *action;
  programBusHandler = action->sa_sigaction;
  counted.sa_sigaction = CountedBusError;
  return real.sigaction(signal, &counted, old);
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
  FILE* out = NULL;
  int fd = real.open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) out = fdopen(fd, "w");
  if (out == NULL) return;
  for (int i = 0; i < faultCount; ++i) fprintf(out, "%s %s\n", faults[i].met ? "met" : "unmet", faults[i].text);
  fprintf(out, "bus %ld\n", (long)busErrors);
  if (cut) fprintf(out, "cut\n");
  for (int i = 0; i < writtenCount; ++i) {
    fprintf(out, "wrote %lu %lu %ld\n", (unsigned long)written[i].device, (unsigned long)written[i].inode,
            written[i].calls);
  }
  fprintf(out, "end\n");
  fclose(out);
}
