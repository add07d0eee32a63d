// Reads of an open file at a byte position. A regular file that the handle
// may read is read through a read-only shared mapping: a read is a copy out
// of the page cache, and it sees the file's bytes as they are at that moment,
// as pread does. Anything else (pipes, devices, a failed mmap) is read with
// pread.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/host/fresh_answers.h"

struct FileView {
  const uint8_t* base;     // the mapping, or nullptr: none (yet)
  uint64_t mapped;         // bytes the mapping covers
  uint64_t knownSize;      // the file's size at the last look, at most 4 GB less a byte
  FreshAnswer sizeAnswer;  // how long knownSize may be trusted
  bool mappable;           // a regular file, open for reading
};

// A view of a file just opened; nothing is mapped before the first read.
FileView NewView(const struct stat& info, bool readable);
void CloseView(FileView& view);
// Reads up to count bytes at position into to; done is less than count where
// the file ends first. Result: 0 or a DOS error number.
uint16_t ReadThroughView(FileView& view, int fd, uint64_t position, uint8_t* to, uint16_t count, uint16_t& done);
// Starts bringing the bytes at position into the processor's cache, as a
// seek does: the read that follows a seek nearly always wants them, and
// on a large file they are seldom there. Does nothing without a mapping.
inline void Foresee(const FileView& view, uint64_t position) {
  if (view.base == nullptr || position >= view.mapped) return;
  // A record of 256 bytes: four cache lines.
  for (int line = 0; line < 4; ++line) __builtin_prefetch(view.base + position + 64 * line);
}
// The size for DOS: the file's own, or 4 GB less a byte (the largest that
// 32-bit DOS positions express) for a longer one; nothing beyond is read.
uint64_t DosSize(const struct stat& info);
