// DOS region locks on Windows: exclusive, per handle and binding on every
// read and write. The program's own table of the locks its handles hold is
// the authority, as SHARE's is on DOS; every lock is a Windows lock too
// (LockFileEx), so that other processes, a node under a DOS emulator among
// them, see ours and we see theirs.
#pragma once

#include <cstdint>

#include "platform/services/limits.h"
#include "platform/win/open_files.h"

// The stretches of a transfer's range that its handle has not locked
// itself, which it holds locked for as long as the transfer lasts.
struct TransferLocks {
  ByteRange stretches[kMaxLocks + 1];  // the range less at most kMaxLocks own locks
  uint8_t count;
};

// 0 when a transfer through file may touch bytes range: no other handle of
// this process has locked any of them, and no other process holds a lock on
// those of them this handle has not locked itself; otherwise 5, as DOS
// answers a read or write into another holder's region.
//
// Windows itself refuses such a transfer, but Wine does not, so the other
// holders' locks are looked for before it: each stretch of the range that
// this handle has not locked is locked, and stays locked until
// EndTransfer, so that no node can lock those bytes and change them
// between the look and the transfer. A node asking for them in that
// instant is refused, and tries again as it would after any refusal.
uint16_t BeginTransfer(WinFile& file, const ByteRange& range, TransferLocks& locks);
// Unlocks what BeginTransfer locked, once the transfer is done.
void EndTransfer(WinFile& file, TransferLocks& locks);
// Drops every lock the handle holds, here and in Windows.
void ReleaseLocks(WinFile& file);
