// Stands in for a BBS node on Windows: locks a byte range of a file as a
// node under a DOS emulator there does (LockFileEx), holds it, and lets go.
//
//   node_lock_holder.exe FILE OFFSET LENGTH
//
// Prints "locked" once the lock is in place, or "refused" (and ends with 1)
// when another holder's lock is in the way, since a node does not wait for
// one. Holds it until its standard input closes, then unlocks and ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s FILE OFFSET LENGTH\n", argv[0]);
    return 2;
  }
  unsigned long long offset = strtoull(argv[2], nullptr, 10);
  unsigned long long length = strtoull(argv[3], nullptr, 10);
  HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "%s: cannot open it (%lu)\n", argv[1], GetLastError());
    return 2;
  }
  OVERLAPPED at = {};
  at.Offset = DWORD(offset);
  at.OffsetHigh = DWORD(offset >> 32);
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, DWORD(length), DWORD(length >> 32),
                  &at)) {
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      fprintf(stderr, "%s: cannot lock it (%lu)\n", argv[1], GetLastError());
      return 2;
    }
    printf("refused\n");
    return 1;
  }
  printf("locked\n");
  fflush(stdout);
  char ignored[64];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), ignored, sizeof ignored, &got, nullptr) && got > 0) {}
  UnlockFileEx(file, 0, DWORD(length), DWORD(length >> 32), &at);
  CloseHandle(file);
  return 0;
}
