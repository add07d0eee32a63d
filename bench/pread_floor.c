/* The floor that a user sets quorvex against: a bare program that makes the
 * same positioned reads of USER.SL2, in the same order, and nothing else. It
 * reads the 12-byte file header and the tree header, then walks the tree in
 * order as quorvex does, reading each record when it is reached and once more
 * after its left subtree, one pread each; no classifying, no visited bits, no
 * lock checks.
 *
 *   pread_floor USER.SL2
 *
 * Prints the number of records visited, so that a run can be checked. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { kRecordSize = 256 };

static int fd;
static unsigned char record[kRecordSize];

static void ReadBytes(uint64_t position, size_t count) {
  if (pread(fd, record, count, (off_t)position) != (ssize_t)count) {
    fprintf(stderr, "short read at %llu\n", (unsigned long long)position);
    exit(1);
  }
}

#include "bare_walk.h"

int main(int argc, char** argv) {
  if (argc != 2 || (fd = open(argv[1], O_RDWR)) < 0) {
    fprintf(stderr, "usage: pread_floor USER.SL2\n");
    return 2;
  }
  return WalkUserFile();
}
