#include "platform/host/open_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/errors.h"
#include "platform/host/errno_map.h"
#include "platform/host/uninterrupted.h"

namespace {
std::map<uint16_t, HostFile> files;
// The handle last found: every transfer looks its handle up, and most look up the same one.
uint16_t lastHandle;
HostFile* lastFound;
}  // namespace

uint16_t AddOpenFile(int fd, uint8_t access, bool writeProtected, uint16_t& handle) {
  struct stat info;
  if (Uninterrupted([&] { return fstat(fd, &info); }) != 0) {
    uint16_t code = DosErrorFromErrno(errno);
    close(fd);
    return code;
  }
  // The descriptor is the handle; DOS handles are 16 bits wide.
  if (fd > 0xFFFF) {
    close(fd);
    return DosTooManyOpenFiles;
  }
  handle = uint16_t(fd);
  HostFile& file = files[handle];
  file = HostFile{};
  file.fd = fd;
  file.access = access;
  file.writeProtected = writeProtected;
  file.device = info.st_dev;
  file.inode = info.st_ino;
  file.view = NewView(info, file.CanRead());
  return 0;
}

HostFile* FindOpenFile(uint16_t handle) {
  if (lastFound != nullptr && lastHandle == handle) return lastFound;
  auto found = files.find(handle);
  if (found == files.end()) return nullptr;
  lastHandle = handle;
  lastFound = &found->second;
  return lastFound;
}

void RemoveOpenFile(uint16_t handle) {
  auto found = files.find(handle);
  if (found == files.end()) return;
  if (lastFound == &found->second) lastFound = nullptr;
  CloseView(found->second.view);
  files.erase(found);
}

const std::map<uint16_t, HostFile>& OpenFiles() { return files; }
