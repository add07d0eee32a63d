/* Brings files into the page cache the same way before every timed run:
 * each file is dropped from the cache and then read through once from its
 * start, with the kernel's usual readahead, as any sequential reader (a
 * copy, a backup, a node reading the file through Samba) leaves it. How the
 * pages came in matters to a program that maps the file: readahead brings
 * them in as large folios, which a fault maps many pages at a time, while
 * pages written or read 4 KB at a time are mapped a few at a time; a bare
 * walk of a mapped 1,000,000-user list takes about 4 times as long over 4 KB
 * pages. So every run starts from the same state, and the fastest one.
 *
 *   resident [--check] FILE...
 *
 * With --check it drops and reads nothing: it only looks, as after a timed
 * run, to tell whether the pages stayed. Prints one line per file: its
 * pages, how many are not in the cache, and how many lie in folios larger
 * than a page (seen through /proc/kpageflags, which only root may read).
 * Exits 1 when a file is not wholly in the cache at the end. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kPage = 4096 };

struct Pages {
  long absent; /* not in the page cache */
  long large;  /* in a folio of more than one page; -1: not known */
};

/* Counts the file's pages by what the page cache holds of them. */
static int Survey(int fd, size_t pages, struct Pages* found) {
  found->absent = found->large = 0;
  if (pages == 0) return 0;
  void* map = mmap(NULL, pages * kPage, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return -1;
  unsigned char* in = malloc(pages);
  uint64_t* entries = malloc(pages * sizeof *entries);
  if (in == NULL || entries == NULL || mincore(map, pages * kPage, in) != 0) return -1;
  int pagemap = open("/proc/self/pagemap", O_RDONLY);
  int flags = open("/proc/kpageflags", O_RDONLY);
  /* Maps each resident page, so that pagemap names its frame. */
  for (size_t i = 0; i < pages; ++i) {
    if (in[i] & 1) (void)((volatile unsigned char*)map)[i * kPage];
  }
  size_t size = pages * sizeof *entries;
  if (pagemap < 0 || flags < 0 ||
      pread(pagemap, entries, size, (off_t)((uintptr_t)map / kPage * sizeof *entries)) != (ssize_t)size)
    found->large = -1;
  for (size_t i = 0; i < pages; ++i) {
    if (!(in[i] & 1)) {
      ++found->absent;
      continue;
    }
    if (found->large < 0) continue;
    uint64_t bits = 0, frame = entries[i] & ((UINT64_C(1) << 55) - 1);
    if (frame == 0 || pread(flags, &bits, sizeof bits, (off_t)(frame * sizeof bits)) != sizeof bits) {
      found->large = -1; /* frame numbers are hidden from all but root */
      continue;
    }
    const uint64_t kCompoundHead = UINT64_C(1) << 15, kCompoundTail = UINT64_C(1) << 16;
    if (bits & (kCompoundHead | kCompoundTail)) ++found->large;
  }
  if (pagemap >= 0) close(pagemap);
  if (flags >= 0) close(flags);
  free(entries);
  free(in);
  munmap(map, pages * kPage);
  return 0;
}

/* Drops the file's pages from the cache (written back first, so that all
 * can go) and reads it through once, 1 MB at a time. */
static int DropAndReadThrough(int fd) {
  static char buffer[1 << 20];
  if (fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) return -1;
  for (off_t at = 0;;) {
    ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0) return -1;
    if (got == 0) return 0;
    at += got;
  }
}

static int Fail(const char* name) {
  perror(name);
  return 1;
}

int main(int argc, char** argv) {
  int check = argc > 1 && strcmp(argv[1], "--check") == 0;
  if (argc < 2 + check) {
    fprintf(stderr, "usage: resident [--check] FILE...\n");
    return 2;
  }
  int failed = 0;
  for (int i = 1 + check; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return Fail(argv[i]);
    size_t pages = ((size_t)info.st_size + kPage - 1) / kPage;
    struct Pages found;
    if (Survey(fd, pages, &found) != 0) return Fail(argv[i]);
    /* On a machine that reclaims cache pages on its own, a page can go again
     * before the read is done: the file is then dropped and read once more. */
    for (int round = 0; !check && (round == 0 || (round < 3 && found.absent != 0)); ++round) {
      if (DropAndReadThrough(fd) != 0 || Survey(fd, pages, &found) != 0) return Fail(argv[i]);
    }
    printf("%s: %zu pages, %ld not in the cache, ", argv[i], pages, found.absent);
    if (found.large < 0) printf("folio sizes not seen (/proc/kpageflags needs root)\n");
    else printf("%ld in larger folios\n", found.large);
    if (found.absent != 0) failed = 1;
    close(fd);
  }
  return failed;
}
