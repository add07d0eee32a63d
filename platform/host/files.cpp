// File handles as DOS keeps them: create, open, close, read, write, seek.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/files.h"
#include "platform/host/cached_answers.h"
#include "platform/host/dos_devices.h"
#include "platform/host/dos_paths.h"
#include "platform/host/errno_map.h"
#include "platform/host/file_view.h"
#include "platform/host/held_locks.h"
#include "platform/host/open_files.h"
#include "platform/host/uninterrupted.h"
#include "platform/host/write_all.h"

namespace {

constexpr uint64_t kDosFileLimit = uint64_t(1) << 32;

// The DOS read-only attribute is the missing owner-write bit, checked here
// because root may write any file whatever its mode says.
bool IsReadOnly(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

int OpenRetrying(const char* path, int flags) {
  return Uninterrupted([&] { return open(path, flags | O_CLOEXEC | O_NOCTTY, 0666); });
}

// An existing entry that DOS would refuse to open for the asked access.
uint16_t CheckOpenable(const struct stat& info, bool forWriting) {
  if (S_ISDIR(info.st_mode)) return DosAccessDenied;
  if (forWriting && IsReadOnly(info)) return DosAccessDenied;
  return 0;
}

// Cuts the file a create opened, as O_TRUNC would, unless the program has it
// open through another handle: file sharing refuses to cut a file that is
// open deny-none, as every BBS file the program holds is, so a report named
// after one leaves it whole. The same file however it was named: another
// spelling, a link, a drive.
uint16_t CutUnlessHeld(HostFile& created) {
  if (OpenThroughAnother(created)) return DosAccessDenied;
  if (!created.regular) return 0;  // a device has no length to cut
  if (Uninterrupted([&] { return ftruncate(created.fd, 0); }) != 0) return DosErrorFromErrno(errno);
  ViewCutToNothing(created.view);
  return 0;
}

}  // namespace

uint16_t DosCreate(const char* name, uint16_t& handle) {
  HostEntry found;
  uint16_t code = ResolveDosPath(name, found);
  // A device opens as it is: nothing is created or cut.
  if (code == 0 && found.device != DosDevice::None) return OpenDevice(found.device, 2, handle);
  // An existing file of that name in any case is the one replaced, under its own spelling.
  if (code == 0) code = CheckOpenable(found.info, true);
  else if (code == DosFileNotFound) code = 0;
  if (code != 0) return code;
  // No file is made that no handle could hold.
  if (!RoomForAnotherFile()) return DosTooManyOpenFiles;
  // Cut only once the file the name reaches is known.
  int fd = OpenRetrying(found.path, O_RDWR | O_CREAT);
  if (fd < 0) return DosErrorFromErrno(errno);
  uint16_t created = 0;
  code = AddOpenFile(fd, 2, false, created);
  if (code != 0) return code;
  code = CutUnlessHeld(*FindOpenFile(created));
  if (code != 0) {
    RemoveOpenFile(created);
    close(fd);
    return code;
  }
  handle = created;
  return 0;
}

uint16_t DosOpen(const char* name, uint8_t mode, uint16_t& handle) {
  // The sharing bits are accepted and not emulated; region locks carry the sharing.
  uint8_t access = mode & 0x07;
  if (access > 2) return DosInvalidAccess;
  HostEntry found;
  uint16_t code = ResolveDosPath(name, found);
  if (code == 0 && found.device != DosDevice::None) return OpenDevice(found.device, access, handle);
  if (code == 0) code = CheckOpenable(found.info, access != 0);
  if (code != 0) return code;
  static const int kFlags[3] = {O_RDONLY, O_WRONLY, O_RDWR};
  int fd = OpenRetrying(found.path, kFlags[access]);
  bool writeProtected = false;
  // DOS opens a file on a write-protected disk and refuses only the writes.
  if (fd < 0 && errno == EROFS) {
    fd = OpenRetrying(found.path, O_RDONLY);
    writeProtected = true;
  }
  if (fd < 0) return DosErrorFromErrno(errno);
  return AddOpenFile(fd, access, writeProtected, handle);
}

uint16_t DosClose(uint16_t handle) {
  HostFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  ReleaseLocks(*file);
  int fd = file->fd;
  RemoveOpenFile(handle);
  // The descriptor is gone even when close reports EINTR, so it is never retried.
  if (close(fd) != 0 && errno != EINTR) return DosErrorFromErrno(errno);
  return 0;
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  HostFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  if (!file->CanRead()) return DosAccessDenied;
  if (file->dosDevice != DosDevice::None) return ReadDevice(*file, buffer, count, done);
  StartTransfer();
  uint16_t code = CheckTransferRange(*file, {file->position, uint64_t(file->position) + count});
  if (code == 0)
    code = ReadThroughView(file->view, file->fd, file->position, static_cast<uint8_t*>(buffer), count, done);
  if (code != 0) return code;
  file->position += done;
  LookAheadStep(file->lookAhead, file->view);
  return 0;
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  HostFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  if (!file->CanWrite()) return DosAccessDenied;
  if (file->dosDevice != DosDevice::None) return WriteDevice(*file, buffer, count, done);
  if (file->writeProtected) return DosWriteProtected;
  // DOS would cut or extend the file at the pointer for a count of 0; the
  // program never means that, so nothing is done.
  if (count == 0) return 0;
  ByteRange range{file->position, uint64_t(file->position) + count};
  if (range.end > kDosFileLimit) return DosAccessDenied;
  StartTransfer();
  uint16_t code = CheckTransferRange(*file, range);
  if (code != 0) return code;
  // A full disk stores fewer bytes; the caller sees the short count.
  size_t written = 0;
  code = WriteAllAt(file->fd, buffer, count, file->position, written);
  done = uint16_t(written);
  if (code != 0) return code;
  file->position += done;
  return 0;
}

uint16_t DosSeek(uint16_t handle, int32_t offset, uint8_t origin, int32_t& position) {
  HostFile* file = FindOpenFile(handle);
  if (file == nullptr) return DosInvalidHandle;
  // The DOS file pointer is 32 bits wide and wraps; an offset from the start is unsigned.
  uint32_t base = 0;
  if (origin == SeekFromCurrent) {
    base = file->position;
  } else if (origin == SeekFromEnd) {
    // The view learns the size too: reads then end where the caller was told the file ends.
    uint16_t code = LookAtSize(file->view, file->fd);
    if (code != 0) return code;
    base = uint32_t(file->view.knownSize);
  } else if (origin != SeekFromStart) {
    return DosInvalidFunction;
  }
  file->position = base + uint32_t(offset);
  position = int32_t(file->position);
  return 0;
}

// Every read and every seek from the end asks the file itself (fstat).
bool DosHandleSizesAreLive() { return true; }

uint16_t DosSameFile(uint16_t handle, uint16_t other, bool& same) {
  same = false;
  const HostFile* first = FindOpenFile(handle);
  const HostFile* second = FindOpenFile(other);
  if (first == nullptr || second == nullptr) return DosInvalidHandle;
  same = first->SameFile(*second);
  return 0;
}

// Only NUL and CON are devices here; every other DOS device name is refused when opened.
uint16_t DosHandleIsDevice(uint16_t handle, bool& device) {
  const HostFile* file = FindOpenFile(handle);
  device = file != nullptr && file->dosDevice != DosDevice::None;
  return file == nullptr ? DosInvalidHandle : 0;
}

void PrefetchRecords(uint16_t handle, const RecordLinks& links, int32_t record) {
  HostFile* file = FindOpenFile(handle);
  if (file != nullptr) PrefetchRecords(*file, links, record);
}
