#include "platform/win/win_errors.h"

#include "platform/services/errors.h"

uint16_t DosErrorFrom(DWORD error) {
  switch (error) {
    case ERROR_INVALID_FUNCTION: return DosInvalidFunction;
    case ERROR_FILE_NOT_FOUND: return DosFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return DosPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return DosTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:  // a transfer into another holder's lock
      return DosAccessDenied;
    case ERROR_INVALID_HANDLE: return DosInvalidHandle;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return DosFileExists;
    case ERROR_WRITE_PROTECT: return DosWriteProtected;
    case ERROR_NOT_READY: return CriticalErrorBase + 0x02;
    case ERROR_SHARING_BUFFER_EXCEEDED: return DosSharingBufferOverflow;
    default: return DosGeneralFailure;
  }
}
