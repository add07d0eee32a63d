#include "bbsdata/shared_file.h"

#include "bbsdata/multitasker.h"
#include "platform/console.h"
#include "platform/services/files.h"
#include "platform/services/locks.h"
#include "platform/services/process.h"
#include "platform/services/memory.h"
#include "platform/program.h"

namespace {

enum FileOp : uint8_t { OpLock = 0, OpUnlock = 1, OpRead = 2, OpWrite = 3 };

struct DosVersionNumber {
  uint8_t major;
  uint8_t minor;
};

DosVersionNumber dosVersion;
bool multinode;
SharedFile closedSharedFile;

constexpr int16_t kRetryTicks = 9;
constexpr uint16_t kLockAttempts = 46;
// Failures of a read or write that are followed by another attempt: 121 attempts in all.
constexpr uint16_t kTransferRetries = 120;
// The refresh copies the tail through a buffer of at most this many bytes
// at a time: the DOS heap shares the program's one 64 KB segment.
constexpr uint16_t kRefreshPiece = 4096;

bool IsContention(uint16_t code) { return code == DosAccessDenied || code == DosLockViolation; }

[[noreturn]] void StopSharing(const char* line) {
  ConsoleLine("");
  ConsoleLine(line);
  Halt(ExitCode::SharedFileFailure);
}

// DOS errors of 5Ch that no waiting can cure.
void StopOnSharingFault(uint16_t code) {
  if (code == DosInvalidFunction) StopSharing("Share not detected.  Load SHARE.EXE or equivalent.");
  if (code == DosInvalidHandle) StopSharing("Invalid file handle");
  if (code == DosSharingBufferOverflow) StopSharing("SHARE buffer overflow");
}

// "READ Error 5 on file D:\RARAR\USER.SL2"; ends the run for a read or write.
void ReportFileError(BinaryFile& file, FileOp op, uint16_t code) {
  static const char* const kOpWords[] = {"LOCK", "UNLOCK", "READ", "WRITE"};
  Text line;
  TextClear(line);
  TextAppend(line, kOpWords[op]);
  TextAppend(line, " Error ");
  TextAppendNumber(line, code);
  TextAppend(line, " on file ");
  TextAppend(line, FileNameOf(file));
  ConsoleLine(line);
  if (op == OpRead || op == OpWrite) Halt(ExitCode::SharedFileFailure);
}

// Copies bytes [from, to) of the file as a fresh handle sees them back
// through the stale handle, which learns the longer size by writing them.
void CopyTail(BinaryFile& fresh, BinaryFile& stale, int32_t from, int32_t to) {
  uint16_t piece = to - from < kRefreshPiece ? uint16_t(to - from) : kRefreshPiece;
  void* buffer = HeapAlloc(piece);
  if (buffer == nullptr) RuntimeError(ErrOutOfMemory, SiteRefreshBuffer);
  for (int32_t at = from; at < to; at += piece) {
    uint16_t count = to - at < piece ? uint16_t(to - at) : piece;
    ReadAt(fresh, buffer, at, count);
    WriteAt(stale, buffer, at, count);
  }
  HeapFree(buffer, piece);
}

// Whether the tail a fresh handle sees must be copied through the stale
// one for it to read the bytes. Only where a handle keeps the size it
// learned (DOS), and only when the name still reaches the same file: a file
// renamed over it, or a link switched, is no growth of this one. Where every
// handle's size is live (Linux) the stale handle already reads to the end,
// and a copy could only put back bytes a node had changed in between.
bool TailMustBeCopied(const BinaryFile& stale, const BinaryFile& fresh) {
  bool same = false;
  return DosSameFile(stale.handle, fresh.handle, same) == 0 && same && !DosHandleSizesAreLive();
}

// After a short read: the handle may know an old size of a file that a node
// has made longer since, which a fresh handle on its name learns.
void RefreshStaleSize(BinaryFile& file) {
  Text name;
  TextClear(name);
  TextAppend(name, FileNameOf(file));
  BinaryFile fresh;
  FileAssign(fresh, name);
  if (FileOpenExisting(fresh) != 0) return;

  if (TailMustBeCopied(file, fresh)) {
    int32_t newSize = 0;
    FailOnError(FileSize(fresh, newSize), SiteRefreshNewSize);
    int32_t oldSize = 0;
    FailOnError(FileSize(file, oldSize), SiteRefreshOldSize);
    if (newSize > oldSize) {
      int32_t tailEnd = 0;
      FailOnError(FileSize(fresh, tailEnd), SiteRefreshTailSize);
      if (tailEnd > oldSize) CopyTail(fresh, file, oldSize, tailEnd);
    }
  }
  FailOnError(FileClose(fresh), SiteRefreshCloseFresh);
}

// One read or write: count bytes at position, through buffer.
struct Request {
  FileOp op;
  BinaryFile* file;
  void* buffer;
  int32_t position;
  uint16_t count;
};

uint16_t Attempt(const Request& request) {
  uint16_t code = FileSeek(*request.file, request.position);
  if (code != 0) return code;
  if (request.op == OpRead) return FileRead(*request.file, request.buffer, request.count);
  return FileWrite(*request.file, request.buffer, request.count);
}

// After a first attempt that failed with code: a short read is tried once
// more after a look for a longer file, and other processes' locks and denied
// access are waited out.
void TryAgain(const Request& request, uint16_t code) {
  if (code == ErrShortRead) {
    RefreshStaleSize(*request.file);
    code = Attempt(request);
  }
  for (uint16_t failures = 0; IsContention(code);) {
    WaitTicks(kRetryTicks);
    if (++failures > kTransferRetries) break;
    code = Attempt(request);
  }
  if (code != 0) ReportFileError(*request.file, request.op, code);
}

// Reads or writes. Nearly every transfer is done at its first attempt.
void Transfer(const Request& request) {
  uint16_t code = Attempt(request);
  if (code != 0) TryAgain(request, code);
}

uint16_t LockRegion(FileOp op, uint16_t handle, uint32_t offset, uint32_t length) {
  if (!multinode) return 0;
  if (dosVersion.major < 3 || (dosVersion.major == 3 && dosVersion.minor < 30)) {
    ConsoleLine("DOS 3.3 or higher is required for running multinode systems.");
    Halt(ExitCode::SharedFileFailure);
  }
  uint16_t code = 0;
  for (uint16_t failures = 0; failures < kLockAttempts; ++failures) {
    code = DosLockRegion(handle, op == OpUnlock, offset, length);
    if (code == 0) return 0;
    StopOnSharingFault(code);
    WaitTicks(kRetryTicks);
  }
  return code;
}

bool LockHeader(SharedFile& file) {
  if (file.lockDepth > 0) {
    ++file.lockDepth;
    return true;
  }
  uint16_t code = LockRegion(OpLock, file.fileRec.handle, 0, kFileHeaderSize);
  if (code != 0) {
    ReportFileError(file.fileRec, OpLock, code);
    return false;
  }
  file.lockDepth = 1;
  return true;
}

void UnlockHeader(SharedFile& file) {
  if (file.lockDepth <= 0) return;
  if (--file.lockDepth > 0) return;
  uint16_t code = LockRegion(OpUnlock, file.fileRec.handle, 0, kFileHeaderSize);
  if (code != 0) ReportFileError(file.fileRec, OpUnlock, code);
}

void ReadFileHeader(SharedFile& file, uint8_t* buffer) {
  if (!LockHeader(file)) return;
  ReadAt(file.fileRec, buffer, 0, kFileHeaderSize);
  UnlockHeader(file);
}

}  // namespace

void InitSharedFiles() {
  DosVersion(dosVersion.major, dosVersion.minor);
  multinode = false;
  FillBytes(&closedSharedFile, 0, sizeof closedSharedFile);
  closedSharedFile.fileRec.state = FileClosed;
}

SharedFile ClosedSharedFile() { return closedSharedFile; }

void SetMultinode(bool on) { multinode = on; }

bool OpenSharedFile(SharedFile& file) {
  file.isOpen = false;
  if (FileOpenExisting(file.fileRec) != 0) return false;
  file.isOpen = true;
  file.lockDepth = 0;
  // A refused header lock leaves the header unread; the copy keeps what it held.
  ReadFileHeader(file, file.headerCopy);
  file.recordSize = ReadLe16(file.headerCopy + 2);
  file.dataOffset = int32_t(ReadLe32(file.headerCopy + 4));
  return true;
}

void CloseSharedFile(SharedFile& file) {
  if (!file.isOpen) return;
  if (file.lockDepth > 0) {
    // Nested levels are released with one DOS call.
    file.lockDepth = 1;
    UnlockHeader(file);
  }
  FileClose(file.fileRec);
  file.isOpen = false;
}

bool RecordInRange(const SharedFile& file, int32_t record) {
  if (record < 1) return false;
  uint32_t before = uint32_t(record - 1);
  uint32_t start = uint32_t(file.dataOffset);
  // (record - 1) * recordSize + dataOffset, kept below 4 GB without 64-bit arithmetic.
  if (file.recordSize != 0 && before > (0xFFFFFFFFu - start) / file.recordSize) return false;
  return before * file.recordSize + start >= kFileHeaderSize;
}

void ReadSharedRecord(SharedFile& file, int32_t record, void* buffer) {
  uint32_t position = (uint32_t(record) - 1) * file.recordSize + uint32_t(file.dataOffset);
  ReadAt(file.fileRec, buffer, int32_t(position), file.recordSize);
}

void ReadAt(BinaryFile& file, void* buffer, int32_t position, uint16_t count) {
  Transfer({OpRead, &file, buffer, position, count});
}

void StopShortRead(BinaryFile& file) {
  ReportFileError(file, OpRead, ErrShortRead);
  Halt(ExitCode::SharedFileFailure);
}

void WriteAt(BinaryFile& file, const void* buffer, int32_t position, uint16_t count) {
  // A write only reads from the buffer.
  Transfer({OpWrite, &file, const_cast<void*>(buffer), position, count});
}

const char* FileNameOf(const BinaryFile& file) { return file.name; }
