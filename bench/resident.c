/* Makes files wholly resident in the page cache in 4 KB pages, the state in
 * which makebbs leaves what it writes, so that a timed run reads memory and
 * never the disk, and pays for the pages that a user's files would have.
 *
 * A page that is not resident is read in with readahead off, 4 KB at a time:
 * readahead would bring it in as part of a larger folio. Where the page
 * sizes can be seen (/proc/kpageflags, root only), a file that has any page
 * in a larger folio (as after a drop and a sequential read back) is first
 * dropped from the cache and then read in so. Then every page is checked.
 *
 *   resident [--check] FILE...
 *
 * With --check it reads nothing in and drops nothing: it only looks, as after
 * a timed cell, to tell whether the pages stayed. Prints one line per file;
 * exits 1 when a file is not wholly resident at the end, or is seen to have
 * pages in larger folios. */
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
  if (in == NULL || mincore(map, pages * kPage, in) != 0) return -1;
  uint64_t* entries = malloc(pages * sizeof *entries);
  int pagemap = open("/proc/self/pagemap", O_RDONLY);
  int flags = open("/proc/kpageflags", O_RDONLY);
  if (entries == NULL) return -1;
  /* Maps each resident page, so that pagemap names its frame. */
  for (size_t i = 0; i < pages; ++i) {
    if (in[i] & 1) (void)((volatile unsigned char*)map)[i * kPage];
  }
  size_t size = pages * sizeof *entries;
  if (pagemap < 0 || pread(pagemap, entries, size, (off_t)((uintptr_t)map / kPage * sizeof *entries)) != (ssize_t)size)
    found->large = -1;
  for (size_t i = 0; i < pages; ++i) {
    if (!(in[i] & 1)) {
      ++found->absent;
      continue;
    }
    if (found->large < 0 || flags < 0) {
      found->large = -1;
      continue;
    }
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

/* Reads every page that is not resident, 4 KB at a time, readahead off. */
static int ReadIn(int fd, size_t pages) {
  static char buffer[kPage];
  if (posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM) != 0) return -1;
  void* map = pages == 0 ? NULL : mmap(NULL, pages * kPage, PROT_READ, MAP_SHARED, fd, 0);
  unsigned char* in = malloc(pages + 1);
  if (map == MAP_FAILED || in == NULL || (pages > 0 && mincore(map, pages * kPage, in) != 0)) return -1;
  for (size_t i = 0; i < pages; ++i) {
    if (!(in[i] & 1) && pread(fd, buffer, kPage, (off_t)i * kPage) < 0) return -1;
  }
  free(in);
  if (map != NULL) munmap(map, pages * kPage);
  return posix_fadvise(fd, 0, 0, POSIX_FADV_NORMAL) == 0 ? 0 : -1;
}

static const char* Sizes(long large) {
  return large < 0 ? "page sizes not seen (/proc/kpageflags needs root)"
         : large   ? "some in larger folios"
                   : "all in 4 KB pages";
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
    if (fd < 0 || fstat(fd, &info) != 0) {
      perror(argv[i]);
      return 1;
    }
    size_t pages = ((size_t)info.st_size + kPage - 1) / kPage;
    struct Pages before, after;
    if (Survey(fd, pages, &before) != 0) return Fail(argv[i]);
    int drop = !check && before.large > 0;
    if (drop && (fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0)) return Fail(argv[i]);
    after = before;
    /* A page that was still being dropped when the pages were looked at goes
     * only afterwards: it is read in on the next round. */
    for (int round = 0; !check && round < 3 && (drop || after.absent > 0); ++round, drop = 0) {
      if (ReadIn(fd, pages) != 0 || Survey(fd, pages, &after) != 0) return Fail(argv[i]);
    }
    printf("%s: %zu pages, %ld not resident, %s; then %ld not resident, %s\n", argv[i], pages, before.absent,
           Sizes(before.large), after.absent, Sizes(after.large));
    if (after.absent != 0 || after.large > 0) failed = 1;
    close(fd);
  }
  return failed;
}
