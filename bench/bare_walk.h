/* The walk that the bench's bare programs share: USER.SL2's tree in order,
 * as quorvex walks it, each record read when it is reached and once more
 * after its left subtree, and nothing else. The program that includes this
 * file first defines how it reads:
 *
 *   unsigned char record[kRecordSize];
 *   static void ReadBytes(uint64_t position, size_t count);
 *
 * where ReadBytes puts count bytes of the file at position into record, or
 * ends the program; then, with the file open, WalkUserFile() reads the
 * headers, walks the tree and prints the number of records visited, so that
 * a run can be checked. Plain C, apart from the project's code. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint32_t Le32(const unsigned char* bytes) {
  return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static uint32_t dataOffset;

static void ReadRecord(int32_t n) { ReadBytes((uint64_t)(uint32_t)(n - 1) * kRecordSize + dataOffset, kRecordSize); }

static int WalkUserFile(void) {
  ReadBytes(0, 12);
  dataOffset = Le32(record + 4);
  ReadBytes(12, 12);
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
