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

static uint32_t Le32(const unsigned char* bytes) {
  return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static int fd;
static uint32_t dataOffset;
static unsigned char record[kRecordSize];

static void ReadAt(uint32_t position, size_t count) {
  if (pread(fd, record, count, (off_t)position) != (ssize_t)count) {
    fprintf(stderr, "short read at %u\n", position);
    exit(1);
  }
}

static void ReadRecord(int32_t n) { ReadAt((uint32_t)(n - 1) * kRecordSize + dataOffset, kRecordSize); }

int main(int argc, char** argv) {
  if (argc != 2 || (fd = open(argv[1], O_RDWR)) < 0) {
    fprintf(stderr, "usage: pread_floor USER.SL2\n");
    return 2;
  }
  ReadAt(0, 12);
  dataOffset = Le32(record + 4);
  ReadAt(12, 12);
  int32_t n = (int32_t)Le32(record);

  size_t depth = 0, room = 1024;
  int32_t* pending = malloc(room * sizeof *pending);
  long visits = 0;
  if (pending == NULL) return 1;
  if (n == 0) goto done;
  for (;;) {
    while (n != 0) {
      ReadRecord(n);
      int32_t left = (int32_t)Le32(record + 1);
      if (left != 0) {
        if (depth == room && (pending = realloc(pending, (room *= 2) * sizeof *pending)) == NULL) return 1;
        pending[depth++] = n;
        n = left;
      } else {
        ++visits;
        n = (int32_t)Le32(record + 5);
      }
    }
    if (depth == 0) break;
    n = pending[--depth];
    ReadRecord(n);
    ++visits;
    n = (int32_t)Le32(record + 5);
  }
done:
  printf("%ld\n", visits);
  return 0;
}
