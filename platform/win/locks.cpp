#include "platform/services/locks.h"

#include "platform/services/limits.h"
#include "platform/win/held_locks.h"
#include "platform/win/win_errors.h"

namespace {

// Every lock held through a handle of this process, as SHARE keeps them.
struct HeldLock {
  const WinFile* holder;  // nullptr: the entry is free
  ByteRange range;
};
HeldLock held[kMaxLocks];

enum class Answer { Granted, Refused, NoLocking, Failed };

Answer WindowsLock(const WinFile& file, const ByteRange& range, bool unlock) {
  OVERLAPPED at = {};
  at.Offset = DWORD(range.start);
  at.OffsetHigh = DWORD(range.start >> 32);
  uint64_t length = range.end - range.start;
  BOOL done = unlock ? UnlockFileEx(file.handle, 0, DWORD(length), DWORD(length >> 32), &at)
                     : LockFileEx(file.handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, DWORD(length),
                                  DWORD(length >> 32), &at);
  if (done) return Answer::Granted;
  DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION) return Answer::Refused;
  // A file system that keeps no locks: a DOS without SHARE.
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) return Answer::NoLocking;
  return Answer::Failed;
}

// The lock of this file that overlaps range, held through another handle
// than except (nullptr: any handle).
const HeldLock* LockInThisProcess(const WinFile& file, const ByteRange& range, const WinFile* except) {
  for (const HeldLock& lock : held) {
    if (lock.holder == nullptr || lock.holder == except || !lock.holder->SameFile(file)) continue;
    if (lock.range.Overlaps(range)) return &lock;
  }
  return nullptr;
}

// Where the next stretch of range from start that file has not locked itself
// ends, or where the lock of its own that covers start ends.
uint64_t StretchEnd(const WinFile& file, const ByteRange& range, uint64_t start, bool& ownLock) {
  uint64_t end = range.end;
  ownLock = false;
  for (const HeldLock& lock : held) {
    if (lock.holder != &file) continue;
    if (lock.range.start <= start && start < lock.range.end) {
      ownLock = true;
      return lock.range.end < range.end ? lock.range.end : range.end;
    }
    if (lock.range.start > start && lock.range.start < end) end = lock.range.start;
  }
  return end;
}

HeldLock* FreeEntry() {
  for (HeldLock& lock : held) {
    if (lock.holder == nullptr) return &lock;
  }
  return nullptr;
}

uint16_t Lock(WinFile& file, const ByteRange& range) {
  if (LockInThisProcess(file, range, nullptr) != nullptr) return DosLockViolation;
  HeldLock* entry = FreeEntry();
  if (entry == nullptr) return DosSharingBufferOverflow;
  switch (WindowsLock(file, range, false)) {
    case Answer::Granted: break;
    case Answer::Refused: return DosLockViolation;
    case Answer::NoLocking: return DosInvalidFunction;
    case Answer::Failed: return DosErrorFrom(GetLastError());
  }
  *entry = HeldLock{.holder = &file, .range = range};
  return 0;
}

uint16_t Unlock(WinFile& file, const ByteRange& range) {
  for (HeldLock& lock : held) {
    if (lock.holder == &file && lock.range.start == range.start && lock.range.end == range.end) {
      WindowsLock(file, range, true);
      lock.holder = nullptr;
      return 0;
    }
  }
  return DosLockViolation;
}

}  // namespace

uint16_t BeginTransfer(WinFile& file, const ByteRange& range, TransferLocks& locks) {
  locks.count = 0;
  if (range.start == range.end) return 0;
  if (LockInThisProcess(file, range, &file) != nullptr) return DosAccessDenied;
  for (uint64_t start = range.start; start < range.end;) {
    bool ownLock = false;
    uint64_t end = StretchEnd(file, range, start, ownLock);
    ByteRange stretch{start, end};
    start = end;
    if (ownLock) continue;
    // A look that fails counts as a lock, so that nothing is read or
    // written over a node's lock unseen; a file system without locks has
    // none to hold.
    Answer answer = WindowsLock(file, stretch, false);
    if (answer == Answer::NoLocking) continue;
    if (answer != Answer::Granted) {
      EndTransfer(file, locks);
      return DosAccessDenied;
    }
    locks.stretches[locks.count++] = stretch;
  }
  return 0;
}

void EndTransfer(WinFile& file, TransferLocks& locks) {
  for (uint8_t i = 0; i < locks.count; ++i) WindowsLock(file, locks.stretches[i], true);
  locks.count = 0;
}

void ReleaseLocks(WinFile& file) {
  for (HeldLock& lock : held) {
    if (lock.holder != &file) continue;
    WindowsLock(file, lock.range, true);
    lock.holder = nullptr;
  }
}

uint16_t DosLockRegion(uint16_t handle, bool unlock, uint32_t offset, uint32_t length) {
  WinFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  // A device keeps no regions; NUL has no Windows handle to lock through.
  if (length == 0 || file->device != DosDevice::None) return 0;
  ByteRange range{offset, uint64_t(offset) + length};
  return unlock ? Unlock(*file, range) : Lock(*file, range);
}
