#include "platform/host/errno_map.h"

#include <cerrno>

#include "platform/services/errors.h"

uint16_t DosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosPathNotFound;
    case EMFILE:
    case ENFILE: return DosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EFBIG:  // beyond what a DOS file can hold
      return DosAccessDenied;
    case EBADF: return DosInvalidHandle;
    case EAGAIN: return DosLockViolation;
    case ENOLCK: return DosSharingBufferOverflow;
    case EEXIST: return DosFileExists;
    case EROFS: return DosWriteProtected;
    default:  // EIO and anything DOS has no word for
      return DosGeneralFailure;
  }
}
