// Reads of an open file at a byte position. A regular file that the handle
// may read is read through a read-only shared mapping: a read is a copy out
// of the page cache, and it sees the file's bytes as they are at that moment,
// as pread does. Anything else (pipes, devices, a failed mmap) is read with
// pread.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/host/cached_answers.h"

struct FileView {
  const uint8_t* base;      // the mapping, or nullptr: none (yet)
  uint64_t mapped;          // bytes the mapping covers
  uint64_t knownSize;       // the file's size at the last look, at most 4 GB less a byte
  CachedAnswer sizeAnswer;  // how long knownSize may be trusted
  uint64_t readTo;          // the furthest byte a copy out of the mapping has reached
  bool cutUnderReads;       // a look found the file shorter than readTo: no read gives bytes any more
  bool mappable;            // a regular file, open for reading
};

// A view of a file just opened, whose size the open's look (info, taken
// under sizeAnswer) gave; nothing is mapped before the first read.
FileView NewView(const struct stat& info, const CachedAnswer& sizeAnswer, bool readable);
void CloseView(FileView& view);
// Reads up to count bytes at position into to; done is less than count where
// the file ends first. Result: 0 or a DOS error number.
//
// A mapping shows zeros, not an end, for the bytes of its last page past a
// new end of the file: a read between another process's cut and the next
// look at the size copies those zeros. So once a look finds the file shorter
// than the furthest byte a read has reached, every read on the view ends at
// once (done 0), as a read past the end does: the caller's short read ends
// the run instead of counting what it took.
uint16_t ReadThroughView(FileView& view, int fd, uint64_t position, uint8_t* to, uint16_t count, uint16_t& done);
// One fstat: the size as it is now, for a seek from the end as for a read.
// Result: 0 or a DOS error number.
uint16_t LookAtSize(FileView& view, int fd);
// The handle's own create cut the file to length 0.
void ViewCutToNothing(FileView& view);
// For hints only (see look_ahead.h), never for a read: both stay within the
// size last seen and the mapping, and neither looks at the size again.
// Starts bringing count bytes at position into the processor's caches;
// false where they are not all within.
bool PrefetchBytes(const FileView& view, uint64_t position, uint16_t count);
// Copies count bytes at position as the mapping holds them now, under the
// SIGBUS guard; false where they are not all there to copy.
bool PeekBytes(FileView& view, uint64_t position, uint8_t* to, uint16_t count);
// The size for DOS: the file's own, or 4 GB less a byte (the largest that
// 32-bit DOS positions express) for a longer one; nothing beyond is read.
uint64_t DosSize(const struct stat& info);
