#include "platform/host/dos_devices.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/errors.h"
#include "platform/host/errno_map.h"
#include "platform/host/open_files.h"
#include "platform/host/uninterrupted.h"
#include "platform/host/write_all.h"

namespace {

// The descriptor behind a device handle. NUL never touches it: it only holds
// the handle's number, so a machine without /dev/null still has a NUL.
int DeviceDescriptor(DosDevice device, uint8_t access) {
  static const int kFlags[3] = {O_RDONLY, O_WRONLY, O_RDWR};
  if (device == DosDevice::Null) {
    int fd = Uninterrupted([] { return open("/dev/null", O_RDWR | O_NOCTTY | O_CLOEXEC); });
    return fd >= 0 ? fd : memfd_create("quorvex-nul", MFD_CLOEXEC);
  }
  // The console as the screen kit finds it: the controlling terminal, else standard error.
  int fd = Uninterrupted([&] { return open("/dev/tty", kFlags[access] | O_NOCTTY | O_CLOEXEC); });
  return fd >= 0 ? fd : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

uint16_t OpenDevice(DosDevice device, uint8_t access, uint16_t& handle) {
  if (device == DosDevice::Absent) return DosAccessDenied;
  int fd = DeviceDescriptor(device, access);
  if (fd < 0) return DosErrorFromErrno(errno);
  uint16_t code = AddOpenFile(fd, access, false, handle);
  if (code == 0) FindOpenFile(handle)->dosDevice = device;
  return code;
}

uint16_t ReadDevice(const HostFile& file, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (file.dosDevice == DosDevice::Null || count == 0) return 0;
  ssize_t got = Uninterrupted([&] { return read(file.fd, buffer, count); });
  if (got < 0) return DosErrorFromErrno(errno);
  done = uint16_t(got);
  return 0;
}

uint16_t WriteDevice(const HostFile& file, const void* buffer, uint16_t count, uint16_t& done) {
  done = count;
  if (file.dosDevice == DosDevice::Null) return 0;
  size_t written = 0;
  uint16_t code = WriteAll(file.fd, buffer, count, written);
  done = uint16_t(written);
  return code;
}
