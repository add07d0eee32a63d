// DOS region locks: exclusive, per handle and mandatory. The program's own
// table of the locks its handles hold is the authority (Linux locks merge,
// forgive any unlock and are only advisory); every lock is mirrored as an
// open-file-description lock so that other processes see ours and we see
// theirs.
#pragma once

#include <cstdint>

#include "platform/host/open_files.h"

// Lock or unlock range through file, and answer as DOS does (see
// services/locks.h). The range is never empty.
uint16_t LockRange(HostFile& file, const ByteRange& range);
uint16_t UnlockRange(HostFile& file, const ByteRange& range);
// 0 when a transfer through file may touch bytes range: no other handle of
// this process has locked any of them, and no other process had, at an
// instant at most 1 ms earlier (see held_locks.cpp); otherwise 5, as DOS answers
// a read or write into another holder's region. 5 also when the kernel
// cannot be asked.
uint16_t CheckTransferRange(HostFile& file, const ByteRange& range);
// Whether another open file description holds a lock on any byte of the
// file, asked of the kernel now; a query it fails counts as a lock.
bool LockedByAnother(const HostFile& file);
// Drops every lock the handle holds, here and in the kernel.
void ReleaseLocks(HostFile& file);
