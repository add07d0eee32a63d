// The io shim's BBS node, QUORVEX_NODE_FILE=PATH: when the program opens PATH
// a second time while it holds it open, the bytes of the file
// QUORVEX_NODE_APPEND are appended to it; at the program's first write to
// PATH, or else when that second descriptor is closed, the bytes of
// QUORVEX_NODE_LINK are written at offset QUORVEX_NODE_LINK_AT. The node
// writes through descriptors of its own.
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/kit/io_shim_calls.h"

static struct {
  dev_t device;
  ino_t inode;
  int active;
  char held[kMaxFd];  // the program's descriptors on the node's file
  int second;         // the descriptor of the second open; -1 before it
  int appended;
  int linked;
} node;

void NodeStart(void) {
  const char* file = getenv("QUORVEX_NODE_FILE");
  struct stat info;
  node.second = -1;
  if (file != NULL && real.stat(file, &info) == 0) {
    node.device = info.st_dev;
    node.inode = info.st_ino;
    node.active = 1;
  }
}

static int OnNodeFile(int fd) { return node.active && fd >= 0 && fd < kMaxFd && node.held[fd]; }

// The node writes the whole of a file's bytes at offset, through its own descriptor.
static void NodeWrites(const char* bytesFrom, off_t offset) {
  const char* path = getenv("QUORVEX_NODE_FILE");
  int from = bytesFrom == NULL ? -1 : real.open(bytesFrom, O_RDONLY | O_CLOEXEC);
  int to = real.open(path, O_WRONLY | O_CLOEXEC);
  char buffer[4096];
  ssize_t got;
  while (from >= 0 && to >= 0 && (got = read(from, buffer, sizeof buffer)) > 0) {
    if (real.pwrite(to, buffer, (size_t)got, offset) != got) break;
    offset += got;
  }
  if (from >= 0) real.close(from);
  if (to >= 0) real.close(to);
}

static void NodeLinks(void) {
  if (node.linked) return;
  node.linked = 1;
  const char* at = getenv("QUORVEX_NODE_LINK_AT");
  NodeWrites(getenv("QUORVEX_NODE_LINK"), at == NULL ? 0 : (off_t)atoll(at));
}

void NodeSeesOpen(int fd) {
  if (!node.active || fd < 0 || fd >= kMaxFd) return;
  struct stat info;
  if (real.fstat(fd, &info) != 0 || info.st_dev != node.device || info.st_ino != node.inode) return;
  int heldBefore = 0;
  for (int i = 0; i < kMaxFd; ++i) heldBefore |= node.held[i];
  node.held[fd] = 1;
  if (!heldBefore || node.appended) return;
  node.appended = 1;
  node.second = fd;
  struct stat now;
  if (real.stat(getenv("QUORVEX_NODE_FILE"), &now) == 0) NodeWrites(getenv("QUORVEX_NODE_APPEND"), now.st_size);
}

void NodeSeesWrite(int fd) {
  if (OnNodeFile(fd) && node.appended) NodeLinks();
}

void NodeSeesClose(int fd) {
  if (!OnNodeFile(fd)) return;
  node.held[fd] = 0;
  if (fd == node.second) NodeLinks();
}
