#include "platform/host/open_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/errors.h"
#include "platform/host/errno_map.h"

namespace {
std::map<uint16_t, OpenFile> files;
}

uint16_t AddOpenFile(int fd, uint8_t access, bool writeProtected, uint16_t& handle) {
  struct stat info;
  if (fstat(fd, &info) != 0) {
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
  files[handle] = OpenFile{fd, access, writeProtected, info.st_dev, info.st_ino, 0, {}};
  return 0;
}

OpenFile* FindOpenFile(uint16_t handle) {
  auto found = files.find(handle);
  return found == files.end() ? nullptr : &found->second;
}

void RemoveOpenFile(uint16_t handle) { files.erase(handle); }

const std::map<uint16_t, OpenFile>& OpenFiles() { return files; }
