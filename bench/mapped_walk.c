/* The machine's own limit for quorvex's walk: a bare program that maps
 * USER.SL2 and walks its tree in the same order as quorvex and pread_floor,
 * copying each 256-byte record out of the mapping when it is reached and
 * once more after its left subtree, and nothing else: no system call per
 * record, no classifying, no visited bits, no lock checks.
 *
 *   mapped_walk USER.SL2
 *
 * Prints the number of records visited, so that a run can be checked. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kRecordSize = 256 };

static const unsigned char* file;
static uint64_t fileSize;
/* Not static, so that the compiler must make every copy in full. */
unsigned char record[kRecordSize];

static void ReadBytes(uint64_t position, size_t count) {
  if (position > fileSize || count > fileSize - position) {
    fprintf(stderr, "no record at %llu\n", (unsigned long long)position);
    exit(1);
  }
  memcpy(record, file + position, count);
}

#include "bare_walk.h"

int main(int argc, char** argv) {
  int fd;
  struct stat info;
  if (argc != 2 || (fd = open(argv[1], O_RDONLY)) < 0 || fstat(fd, &info) != 0) {
    fprintf(stderr, "usage: mapped_walk USER.SL2\n");
    return 2;
  }
  fileSize = (uint64_t)info.st_size;
  file = fileSize == 0 ? NULL : mmap(NULL, fileSize, PROT_READ, MAP_SHARED, fd, 0);
  if (file == MAP_FAILED) {
    perror("mmap");
    return 1;
  }
  return WalkUserFile();
}
