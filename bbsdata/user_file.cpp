#include "bbsdata/user_file.h"

#include "bbsdata/config.h"
#include "bbsdata/shared_file.h"
#include "platform/console.h"
#include "platform/program.h"
#include "platform/services/files.h"

namespace {

SharedFile userFile;
uint32_t readTo;  // the furthest byte a read of the file has reached

constexpr int32_t kTreeHeaderAt = 12;
constexpr uint16_t kTreeHeaderSize = 12;
constexpr uint8_t kLeftLinkAt = uint8_t(UserLink::Left);
constexpr uint8_t kRightLinkAt = uint8_t(UserLink::Right);
constexpr uint16_t kLocationAt = 86;

// Records of another size would be read past the 256 bytes held for one; a
// size of 0 means the header could not be read at all.
[[noreturn]] void RefuseRecordSize() {
  Text line;
  TextClear(line);
  TextAppend(line, "Record size ");
  TextAppendNumber(line, userFile.recordSize);
  TextAppend(line, " is not 256");
  RefuseUserFile(line);
}

// Closes USER.SL2 however the program ends, releasing a header lock still held.
void UserFileExitHook() {
  if (userFile.isOpen) CloseUserFile();
}

// After a read that succeeded, whose end therefore lies within a 32-bit file.
void NoteRead(uint32_t end) {
  if (end > readTo) readTo = end;
}

}  // namespace

int32_t LeftLink(const UserRecord& record) { return int32_t(ReadLe32(record.bytes + kLeftLinkAt)); }

int32_t RightLink(const UserRecord& record) { return int32_t(ReadLe32(record.bytes + kRightLinkAt)); }

TextView UserLocation(const UserRecord& record) {
  constexpr uint8_t kRoom = kUserRecordSize - kLocationAt - 1;
  uint8_t length = record.bytes[kLocationAt];
  return TextView{record.bytes + kLocationAt + 1, length < kRoom ? length : kRoom};
}

void UserFileStartup() {
  userFile = ClosedSharedFile();
  readTo = 0;
  AddExitHook(UserFileExitHook);
}

bool OpenUserFile() {
  Text name;
  DataPath(name);
  TextAppend(name, "USER.SL2");
  FileAssign(userFile.fileRec, name);
  if (!OpenSharedFile(userFile)) return false;
  if (userFile.recordSize != kUserRecordSize) RefuseRecordSize();
  return true;
}

int32_t RootRecordNumber() {
  uint8_t treeHeader[kTreeHeaderSize];
  ReadAt(userFile.fileRec, treeHeader, kTreeHeaderAt, kTreeHeaderSize);
  NoteRead(kTreeHeaderAt + kTreeHeaderSize);
  return int32_t(ReadLe32(treeHeader));
}

void ReadUserRecord(UserRecord& record, int32_t number) {
  ReadSharedRecord(userFile, number, record.bytes);
  NoteRead((uint32_t(number) - 1) * kUserRecordSize + uint32_t(userFile.dataOffset) + kUserRecordSize);
}

bool UserRecordInRange(int32_t number) { return RecordInRange(userFile, number); }

void PrefetchUserRecords(int32_t number, UserLink first, UserLink then) {
  RecordLinks links{uint32_t(userFile.dataOffset), kUserRecordSize, {uint8_t(first), uint8_t(then)}};
  PrefetchRecords(userFile.fileRec.handle, links, number);
}

int32_t UserRecordCount() {
  int32_t size = 0;
  FailOnError(FileSize(userFile.fileRec, size), SiteUserFileSize);
  // Sizes and positions are unsigned 32-bit numbers: a file of 2 GB or more
  // has a size that reads as negative when signed.
  uint32_t bytes = uint32_t(size);
  if (bytes < readTo) StopShortRead(userFile.fileRec);
  uint32_t start = uint32_t(userFile.dataOffset);
  return bytes <= start ? 0 : int32_t((bytes - start) / kUserRecordSize);
}

void CheckUserFileLength() { UserRecordCount(); }

void CloseUserFile() {
  if (userFile.isOpen) CloseSharedFile(userFile);
}

void RefuseUserFile(Text& line) {
  TextAppend(line, " on file ");
  TextAppend(line, FileNameOf(userFile.fileRec));
  ConsoleLine(line);
  Halt(ExitCode::SharedFileFailure);
}
