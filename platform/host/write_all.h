// Writing all of a buffer to a descriptor, as DOS's write to a device does.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/host/errno_map.h"

// Carries on after an interrupted or partial write. A descriptor that takes
// nothing for the moment (a full pipe left non-blocking by whoever started
// the program) is waited on until it takes more, as a blocking one would be.
// A full disk or quota stores fewer bytes, as on DOS, and is no error: done
// tells how many went.
inline uint16_t WriteAll(int fd, const void* data, size_t count, size_t& done) {
  auto* bytes = static_cast<const uint8_t*>(data);
  done = 0;
  while (done < count) {
    ssize_t put = write(fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd room = {fd, POLLOUT, 0};
      if (poll(&room, 1, -1) < 0 && errno != EINTR) return DosErrorFromErrno(errno);
      continue;
    }
    if (put < 0 && (errno == ENOSPC || errno == EDQUOT)) return 0;
    if (put < 0) return DosErrorFromErrno(errno);
    if (put == 0) return 0;
    done += size_t(put);
  }
  return 0;
}
