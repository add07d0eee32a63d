#include "platform/host/held_locks.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/services/errors.h"
#include "platform/services/limits.h"
#include "platform/host/cached_answers.h"
#include "platform/host/errno_map.h"
#include "platform/host/uninterrupted.h"

// Reads and writes check other holders' locks without a system call each,
// with this guarantee: a read is done only if, at an instant about 1 ms
// earlier (at most 7 reads before that, see cached_answers.h), no other
// process held a lock on the file, or none on the bytes it reads. Writes
// are checked the same way.
//
// One query covers the whole file. While it finds no lock held through
// another open file description, its answer stands for the transfers that
// follow, for about 1 ms of the monotonic clock or 4096 transfers,
// whichever comes first. As soon as a query finds such a lock, every
// transfer asks about its own bytes, as SHARE checks each one on DOS, until
// a whole-file query is clean again. A per-read query would itself be only
// a look at an instant just before the read. A query that fails counts as a
// lock (a kernel without these locks, which answers EINVAL, has none to
// hold): the transfer is refused, and the caller waits and tries again as
// it does for a node's lock.

namespace {

// Every lock held through a handle of this process, as SHARE keeps them.
struct HeldLock {
  const HostFile* holder;  // nullptr: the entry is free
  ByteRange range;
};
HeldLock held[kMaxLocks];
// While there are none, no transfer need look through the table.
size_t locksHeld = 0;

enum class Query { Free, Locked, Failed };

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
  return Uninterrupted([&] { return fcntl(fd, command, &request); });
}

// Whether another open file description, of this or any process, holds a
// lock in range; a range ending at 0 reaches to the end of any file. A kernel
// without these locks (EINVAL) has none to hold.
Query AskKernel(const HostFile& file, const ByteRange& range) {
  // A write-lock probe meets read and write locks alike: a DOS lock excludes everyone.
  struct flock probe = Request(F_WRLCK, range);
  if (Fcntl(file.fd, F_OFD_GETLK, probe) != 0) return errno == EINVAL ? Query::Free : Query::Failed;
  return probe.l_type == F_UNLCK ? Query::Free : Query::Locked;
}

bool LockedInThisProcess(const HostFile& file, const ByteRange& range, bool includingOwn) {
  for (const HeldLock& lock : held) {
    if (lock.holder == nullptr || !lock.holder->SameFile(file) || (!includingOwn && lock.holder == &file)) continue;
    if (lock.range.Overlaps(range)) return true;
  }
  return false;
}

HeldLock* FreeEntry() {
  for (HeldLock& lock : held) {
    if (lock.holder == nullptr) return &lock;
  }
  return nullptr;
}

void Forget(HeldLock& lock) {
  lock.holder = nullptr;
  --locksHeld;
}

}  // namespace

uint16_t CheckTransferRange(HostFile& file, const ByteRange& range) {
  if (range.start == range.end) return 0;
  if (locksHeld != 0 && LockedInThisProcess(file, range, false)) return DosAccessDenied;
  if (!AnswerStands(file.lockAnswer)) {
    TakeAnswer(file.lockAnswer);
    Query whole = AskKernel(file, ByteRange{0, 0});
    if (whole == Query::Failed) {
      file.lockAnswer.readsLeft = 0;
      return DosAccessDenied;
    }
    file.lockedElsewhere = whole == Query::Locked;
  }
  if (!file.lockedElsewhere) return 0;
  return AskKernel(file, range) == Query::Free ? 0 : DosAccessDenied;
}

bool LockedByAnother(const HostFile& file) { return AskKernel(file, ByteRange{0, 0}) != Query::Free; }

void ReleaseLocks(HostFile& file) {
  for (HeldLock& lock : held) {
    if (lock.holder != &file) continue;
    struct flock request = Request(F_UNLCK, lock.range);
    Fcntl(file.fd, F_OFD_SETLK, request);
    Forget(lock);
  }
}

uint16_t LockRange(HostFile& file, const ByteRange& range) {
  if (LockedInThisProcess(file, range, true)) return DosLockViolation;
  HeldLock* entry = FreeEntry();
  if (entry == nullptr) return DosSharingBufferOverflow;
  // A failed query leaves the answer to the lock request itself.
  if (AskKernel(file, range) == Query::Locked) return DosLockViolation;
  // The kernel takes a write lock only through a descriptor open for writing.
  bool writable = file.CanWrite() && !file.writeProtected;
  struct flock request = Request(writable ? F_WRLCK : F_RDLCK, range);
  if (Fcntl(file.fd, F_OFD_SETLK, request) != 0) {
    if (errno == EAGAIN || errno == EACCES) return DosLockViolation;
    // A kernel without open-file-description locks is a DOS without SHARE.
    if (errno == EINVAL) return DosInvalidFunction;
    return DosErrorFromErrno(errno);
  }
  *entry = HeldLock{.holder = &file, .range = range};
  ++locksHeld;
  return 0;
}

uint16_t UnlockRange(HostFile& file, const ByteRange& range) {
  for (HeldLock& lock : held) {
    if (lock.holder == &file && lock.range.start == range.start && lock.range.end == range.end) {
      // This handle's regions never overlap, so the kernel drops exactly this
      // one. A failed unlock leaves the lock held, as on DOS, for the caller
      // to try again; the close drops it in the end.
      struct flock request = Request(F_UNLCK, range);
      if (Fcntl(file.fd, F_OFD_SETLK, request) != 0) return DosErrorFromErrno(errno);
      Forget(lock);
      return 0;
    }
  }
  return DosLockViolation;
}
