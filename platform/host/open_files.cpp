#include "platform/host/open_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/errors.h"
#include "platform/host/errno_map.h"
#include "platform/host/uninterrupted.h"

namespace {
// The table holds as many files as a DOS process may have open at once; the
// program itself opens five at most.
HostFile files[kMaxOpenFiles];
// The handle last found: every transfer looks its handle up, and most look up the same one.
HostFile* lastFound;

HostFile* FreeEntry() {
  for (HostFile& file : files) {
    if (!file.open) return &file;
  }
  return nullptr;
}

}  // namespace

uint16_t AddOpenFile(int fd, uint8_t access, bool writeProtected, uint16_t& handle) {
  HostFile* file = FreeEntry();
  // DOS handles are 16 bits wide.
  if (file == nullptr || fd > 0xFFFF) {
    close(fd);
    return DosTooManyOpenFiles;
  }
  CachedAnswer sizeAnswer;
  TakeAnswer(sizeAnswer);
  struct stat info;
  if (Uninterrupted([&] { return fstat(fd, &info); }) != 0) {
    uint16_t code = DosErrorFromErrno(errno);
    close(fd);
    return code;
  }
  *file = HostFile{};
  file->open = true;
  file->fd = fd;
  file->access = access;
  file->writeProtected = writeProtected;
  file->regular = S_ISREG(info.st_mode);
  file->device = info.st_dev;
  file->inode = info.st_ino;
  file->view = NewView(info, sizeAnswer, file->CanRead());
  handle = uint16_t(fd);
  return 0;
}

bool RoomForAnotherFile() { return FreeEntry() != nullptr; }

HostFile* FindOpenFile(uint16_t handle) {
  if (lastFound != nullptr && lastFound->fd == handle) return lastFound;
  for (HostFile& file : files) {
    if (file.open && file.fd == handle) return lastFound = &file;
  }
  return nullptr;
}

void RemoveOpenFile(uint16_t handle) {
  HostFile* file = FindOpenFile(handle);
  if (file == nullptr) return;
  if (lastFound == file) lastFound = nullptr;
  CloseView(file->view);
  file->open = false;
}

bool OpenThroughAnother(const HostFile& file) {
  for (const HostFile& other : files) {
    if (other.open && &other != &file && other.SameFile(file)) return true;
  }
  return false;
}

size_t OpenHandles(uint16_t* handles, size_t room) {
  size_t count = 0;
  for (const HostFile& file : files) {
    if (!file.open) continue;
    if (count < room) handles[count] = uint16_t(file.fd);
    ++count;
  }
  return count;
}
