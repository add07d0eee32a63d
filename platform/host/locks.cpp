#include "platform/host/locks.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/services/locks.h"
#include "platform/host/errno_map.h"

namespace {

// As many as SHARE keeps by default.
constexpr size_t kMaxLocks = 20;

struct flock Request(short type, const ByteRange& range) {
  struct flock request = {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = off_t(range.start);
  request.l_len = off_t(range.end - range.start);
  request.l_pid = 0;
  return request;
}

int Fcntl(int fd, int command, struct flock& request) {
  int result;
  do result = fcntl(fd, command, &request);
  while (result != 0 && errno == EINTR);
  return result;
}

// Another open file description, of this or any process, holds a lock in
// range. A query the kernel fails counts as a lock, so that nothing is read
// or written over a node's lock unseen (the caller waits and tries again);
// a kernel without these locks (EINVAL) has none to hold.
bool LockedElsewhere(const OpenFile& file, const ByteRange& range) {
  // A write-lock probe meets read and write locks alike: a DOS lock excludes everyone.
  struct flock probe = Request(F_WRLCK, range);
  if (Fcntl(file.fd, F_OFD_GETLK, probe) != 0) return errno != EINVAL;
  return probe.l_type != F_UNLCK;
}

bool LockedInThisProcess(const OpenFile& file, const ByteRange& range, bool includingOwn) {
  for (const auto& [handle, other] : OpenFiles()) {
    if (!other.SameFile(file) || (!includingOwn && &other == &file)) continue;
    for (const ByteRange& held : other.locks) {
      if (held.Overlaps(range)) return true;
    }
  }
  return false;
}

size_t LocksHeld() {
  size_t count = 0;
  for (const auto& [handle, file] : OpenFiles()) count += file.locks.size();
  return count;
}

uint16_t Lock(OpenFile& file, const ByteRange& range) {
  if (LockedInThisProcess(file, range, true)) return DosLockViolation;
  if (LocksHeld() >= kMaxLocks) return DosSharingBufferOverflow;
  if (LockedElsewhere(file, range)) return DosLockViolation;
  // The kernel takes a write lock only through a descriptor open for writing.
  bool writable = file.CanWrite() && !file.writeProtected;
  struct flock request = Request(writable ? F_WRLCK : F_RDLCK, range);
  if (Fcntl(file.fd, F_OFD_SETLK, request) != 0) {
    if (errno == EAGAIN || errno == EACCES) return DosLockViolation;
    // A kernel without open-file-description locks is a DOS without SHARE.
    if (errno == EINVAL) return DosInvalidFunction;
    return DosErrorFromErrno(errno);
  }
  file.locks.push_back(range);
  return 0;
}

uint16_t Unlock(OpenFile& file, const ByteRange& range) {
  for (auto held = file.locks.begin(); held != file.locks.end(); ++held) {
    if (held->start == range.start && held->end == range.end) {
      // This handle's regions never overlap, so the kernel drops exactly this one.
      struct flock request = Request(F_UNLCK, range);
      Fcntl(file.fd, F_OFD_SETLK, request);
      file.locks.erase(held);
      return 0;
    }
  }
  return DosLockViolation;
}

}  // namespace

uint16_t CheckTransferRange(const OpenFile& file, const ByteRange& range) {
  if (range.start == range.end) return 0;
  if (LockedInThisProcess(file, range, false) || LockedElsewhere(file, range)) return DosAccessDenied;
  return 0;
}

void ReleaseLocks(OpenFile& file) {
  for (const ByteRange& held : file.locks) {
    struct flock request = Request(F_UNLCK, held);
    Fcntl(file.fd, F_OFD_SETLK, request);
  }
  file.locks.clear();
}

uint16_t DosLockRegion(uint16_t handle, bool unlock, uint32_t offset, uint32_t length) {
  OpenFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  if (length == 0) return 0;
  ByteRange range{offset, uint64_t(offset) + length};
  return unlock ? Unlock(*file, range) : Lock(*file, range);
}
