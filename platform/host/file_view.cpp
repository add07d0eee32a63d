#include "platform/host/file_view.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/host/errno_map.h"
#include "platform/host/uninterrupted.h"

// A file that another process cuts shorter while it is mapped raises SIGBUS
// on any read of its pages past the new end. The size is looked at before a
// copy (see ReadThroughView), but the cut can come between that look and the
// copy. So the copy runs under a SIGBUS handler that puts zeros in the place
// of the whole mapping and notes the fault; the copy then runs to its end
// over zeros, and the read, seeing the note, drops the mapping and is made
// again with pread, which answers as the file now is: short, or an error.
// The next read maps the file afresh. Zeros in the place of the whole
// mapping take no room for another one, as zeros over one page within it
// would: a process at its limit of mappings can split none and add none.
// The handler takes only the kernel's faults inside the source of the copy
// in progress. Any other SIGBUS goes to the action that was there before (a
// sent one that was ignored before is ignored, and the handler stays); where
// not even the zeros can be mapped, the copy meets the hole again and the
// program ends there. munmap and mmap are bare system calls, safe in a
// signal handler.

namespace {

// The largest size that 32-bit DOS positions express.
constexpr uint64_t kDosSizeLimit = 0xFFFFFFFF;

const uint8_t* volatile guardFrom;
const uint8_t* volatile guardTo;
// The mapping that the copy in progress reads from.
const uint8_t* volatile guardedMapping;
volatile size_t guardedLength;
volatile bool copyFaulted;
// Where the copy met the cut: the file ended at or before that byte's page.
const uint8_t* volatile faultedAt;
uintptr_t pageSize;
struct sigaction previousBusAction;

// The mapping goes first, so that the zeros take its place in the count of
// the process's mappings even at the limit, where no mapping is added.
bool PutZerosOverTheMapping() {
  void* at = const_cast<uint8_t*>(guardedMapping);
  munmap(at, guardedLength);
  return mmap(at, guardedLength, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
}

bool IgnoredBefore() {
  return (previousBusAction.sa_flags & SA_SIGINFO) == 0 && previousBusAction.sa_handler == SIG_IGN;
}

void OnBusError(int, siginfo_t* info, void*) {
  // Only the kernel's own report of a fault names the address that faulted:
  // another process can send SIGBUS with any address it likes in it.
  bool sent = info->si_code <= 0;
  auto* at = static_cast<const uint8_t*>(info->si_addr);
  if (!sent && at >= guardFrom && at < guardTo && PutZerosOverTheMapping()) {
    faultedAt = at;
    copyFaulted = true;
    return;
  }
  // A sent signal that was ignored before is ignored still, and the guard stays for the copies to come.
  if (sent && IgnoredBefore()) return;
  // Not ours. A fault repeats under the earlier action; a sent signal is sent again.
  sigaction(SIGBUS, &previousBusAction, nullptr);
  if (sent) raise(SIGBUS);
}

bool GuardCopies() {
  static bool installed = false;
  if (installed) return true;
  pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
  struct sigaction action = {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  installed = sigaction(SIGBUS, &action, &previousBusAction) == 0;
  return installed;
}

// False when the file turned out shorter than the bytes copied: the mapping,
// holed with zeros, is dropped, and the next read maps the file again. A cut
// met below the bytes already read is one that a look at the size would
// have found under them.
bool CopyOut(FileView& view, uint64_t position, uint8_t* to, size_t count) {
  guardedMapping = view.base;
  guardedLength = view.mapped;
  guardFrom = view.base + position;
  guardTo = view.base + position + count;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  memcpy(to, view.base + position, count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  guardFrom = nullptr;
  guardTo = nullptr;
  if (!copyFaulted) return true;
  copyFaulted = false;
  uint64_t endAtMost = uint64_t(reinterpret_cast<uintptr_t>(faultedAt) - reinterpret_cast<uintptr_t>(view.base)) &
                       ~uint64_t(pageSize - 1);
  if (endAtMost < view.readTo) view.cutUnderReads = true;
  CloseView(view);
  return false;
}

void GiveUpMapping(FileView& view) {
  CloseView(view);
  view.mappable = false;
}

// Maps the file anew, or moves the mapping on to the file's longer size.
void MapFile(FileView& view, int fd, uint64_t length) {
  void* at = MAP_FAILED;
  if (GuardCopies()) {
    auto map = [&] {
      return view.base == nullptr ? mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0)
                                  : mremap(const_cast<uint8_t*>(view.base), view.mapped, length, MREMAP_MAYMOVE);
    };
    at = Uninterrupted(map, [](void* got) { return got == MAP_FAILED; });
  }
  // A failed mremap leaves the old mapping, which goes with the rest.
  if (at == MAP_FAILED) {
    GiveUpMapping(view);
    return;
  }
  view.base = static_cast<const uint8_t*>(at);
  view.mapped = length;
}

uint16_t ReadDirect(int fd, uint64_t position, uint8_t* to, uint64_t count, uint16_t& done) {
  while (done < count) {
    ssize_t got = Uninterrupted([&] { return pread(fd, to + done, count - done, off_t(position) + done); });
    if (got < 0) return DosErrorFromErrno(errno);
    if (got == 0) break;  // the end of the file
    done = uint16_t(done + got);
  }
  return 0;
}

// Within the mapping and the size last seen, which the mapping covers.
bool Within(const FileView& view, uint64_t position, uint16_t count) {
  return view.base != nullptr && position <= view.knownSize && count <= view.knownSize - position;
}

}  // namespace

uint16_t LookAtSize(FileView& view, int fd) {
  TakeAnswer(view.sizeAnswer);
  struct stat info;
  if (Uninterrupted([&] { return fstat(fd, &info); }) != 0) return DosErrorFromErrno(errno);
  view.knownSize = DosSize(info);
  if (view.knownSize < view.readTo) view.cutUnderReads = true;
  return 0;
}

void ViewCutToNothing(FileView& view) {
  view.knownSize = 0;
  view.readTo = 0;
}

FileView NewView(const struct stat& info, const CachedAnswer& sizeAnswer, bool readable) {
  FileView view = {};
  view.mappable = readable && S_ISREG(info.st_mode);
  view.knownSize = DosSize(info);
  view.sizeAnswer = sizeAnswer;
  return view;
}

void CloseView(FileView& view) {
  if (view.base != nullptr) munmap(const_cast<uint8_t*>(view.base), view.mapped);
  view.base = nullptr;
  view.mapped = 0;
}

bool PrefetchBytes(const FileView& view, uint64_t position, uint16_t count) {
  if (count == 0 || !Within(view, position, count)) return false;
  constexpr uint64_t kLine = 64;
  for (uint64_t line = position & ~(kLine - 1); line < position + count; line += kLine)
    __builtin_prefetch(view.base + line);
  return true;
}

bool PeekBytes(FileView& view, uint64_t position, uint8_t* to, uint16_t count) {
  return Within(view, position, count) && CopyOut(view, position, to, count);
}

uint64_t DosSize(const struct stat& info) { return std::min(uint64_t(info.st_size), kDosSizeLimit); }

uint16_t ReadThroughView(FileView& view, int fd, uint64_t position, uint8_t* to, uint16_t count, uint16_t& done) {
  done = 0;
  uint64_t end = std::min(position + count, kDosSizeLimit);
  if (end <= position) return 0;
  if (!view.mappable) return ReadDirect(fd, position, to, end - position, done);
  // A read past the known size looks again, so that records a node appends
  // are seen; and the size is looked at again when its answer runs out, so
  // that a file cut shorter is seen even where no page of it went.
  if (end > view.knownSize || !AnswerStands(view.sizeAnswer)) {
    uint16_t code = LookAtSize(view, fd);
    if (code != 0) return code;
  }
  if (view.cutUnderReads) return 0;
  // The mapping grows with the file.
  if (view.knownSize > view.mapped) MapFile(view, fd, view.knownSize);
  if (!view.mappable) return ReadDirect(fd, position, to, end - position, done);
  uint64_t stop = std::min(end, view.knownSize);
  if (stop <= position) return 0;
  if (!CopyOut(view, position, to, stop - position)) {
    view.sizeAnswer.readsLeft = 0;
    return ReadDirect(fd, position, to, end - position, done);
  }
  done = uint16_t(stop - position);
  view.readTo = std::max(view.readTo, stop);
  return 0;
}
