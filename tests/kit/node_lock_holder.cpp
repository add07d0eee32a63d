// Stands in for a BBS node: locks a byte range of a file the way a node
// under a DOS emulator does on Linux (an open-file-description lock), holds
// it, and lets go.
//
//   node_lock_holder FILE OFFSET LENGTH MILLISECONDS
//
// Prints "locked" once the lock is in place, or "refused" (and ends with 1)
// when another holder's lock is in the way, since a node does not wait for
// one. Holds it for MILLISECONDS, or with 0 until its standard input closes,
// then unlocks and ends.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool SetLock(int fd, short type, off_t offset, off_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  int result;
  do result = fcntl(fd, F_OFD_SETLK, &lock);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s FILE OFFSET LENGTH MILLISECONDS\n", argv[0]);
    return 2;
  }
  off_t offset = atoll(argv[2]);
  off_t length = atoll(argv[3]);
  long milliseconds = atol(argv[4]);

  int fd = open(argv[1], O_RDWR);
  if (fd < 0) {
    perror(argv[1]);
    return 2;
  }
  if (!SetLock(fd, F_WRLCK, offset, length)) {
    if (errno != EAGAIN && errno != EACCES) {
      perror(argv[1]);
      return 2;
    }
    printf("refused\n");
    return 1;
  }
  printf("locked\n");
  fflush(stdout);

  if (milliseconds > 0) {
    struct timespec hold = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&hold, &hold) != 0) {}
  } else {
    char ignored;
    while (read(STDIN_FILENO, &ignored, 1) > 0) {}
  }

  SetLock(fd, F_UNLCK, offset, length);
  close(fd);
  return 0;
}
