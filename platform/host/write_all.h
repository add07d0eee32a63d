// Writing all of a buffer to a descriptor, as DOS's write to a device or a
// file does. Every write of the Linux program goes through here.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/host/errno_map.h"
#include "platform/host/uninterrupted.h"

// Calls put(done), which writes from byte done on, until count bytes are
// written. A descriptor that takes nothing for the moment (a full pipe left
// non-blocking by whoever started the program) is waited on until it takes
// more, as a blocking one would be. A full disk or quota stores fewer bytes,
// as on DOS, and is no error: done tells how many went.
template <typename Put>
uint16_t WriteAllThrough(int fd, size_t count, size_t& done, Put put) {
  done = 0;
  while (done < count) {
    ssize_t wrote = Uninterrupted([&] { return put(done); });
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd room = {fd, POLLOUT, 0};
      if (Uninterrupted([&] { return poll(&room, 1, -1); }) < 0) return DosErrorFromErrno(errno);
      continue;
    }
    if (wrote < 0 && (errno == ENOSPC || errno == EDQUOT)) return 0;
    if (wrote < 0) return DosErrorFromErrno(errno);
    if (wrote == 0) return 0;
    done += size_t(wrote);
  }
  return 0;
}

// Writes at the descriptor's own position, as to a device, a pipe or standard output.
inline uint16_t WriteAll(int fd, const void* data, size_t count, size_t& done) {
  auto* bytes = static_cast<const uint8_t*>(data);
  return WriteAllThrough(fd, count, done, [&](size_t from) { return write(fd, bytes + from, count - from); });
}

// Writes at a position in the file; the descriptor's own position stays where it is.
inline uint16_t WriteAllAt(int fd, const void* data, size_t count, uint64_t position, size_t& done) {
  auto* bytes = static_cast<const uint8_t*>(data);
  return WriteAllThrough(fd, count, done,
                         [&](size_t from) { return pwrite(fd, bytes + from, count - from, off_t(position + from)); });
}
