// The contract of services/files.h: opens and creates in every mode, reads,
// writes and seeks at and past the end, and what each refuses.
#include "platform/services/contract/cases.h"
#include "platform/services/contract/steps.h"
#include "platform/services/files.h"
#include "platform/services/find.h"
#include "platform/services/limits.h"

namespace contract {

namespace {

uint16_t OpenCode(const char* name, uint8_t mode) {
  uint16_t handle = 0;
  uint16_t code = DosOpen(name, mode, handle);
  if (code == 0) DosClose(handle);
  return code;
}

uint16_t CreateCode(const char* name) {
  uint16_t handle = 0;
  uint16_t code = DosCreate(name, handle);
  if (code == 0) DosClose(handle);
  return code;
}

const uint8_t kWritten[] = {'Q', 'V', 'X', '!', '?'};

// Creates the file named created, writes kWritten into it, and answers the
// size of the file that the name opened reaches.
int32_t SizeWritten(Findings& found, const char* created, const char* opened) {
  uint16_t handle = 0;
  found.Equal(created, DosCreate(created, handle), 0);
  uint16_t done = 0;
  found.Equal("write", DosWrite(handle, kWritten, sizeof kWritten, done), 0);
  CloseOrNote(found, handle);
  handle = OpenOrNote(found, opened, ModeRead);
  int32_t size = SizeOf(handle, 0);
  CloseOrNote(found, handle);
  return size;
}

}  // namespace

void OpenInEveryAccess(const Environment&, Findings& found) {
  uint16_t read = OpenOrNote(found, kDataFile, ModeRead);
  uint16_t write = OpenOrNote(found, kDataFile, ModeWrite);
  uint16_t both = OpenOrNote(found, kDataFile, ModeReadWrite);
  found.True("three handles, each its own", read != write && write != both && read != both);
  found.Equal("size through the read handle", SizeOf(read, 0), kDataSize);
  // Case and separators do not matter; each handle has its own pointer.
  uint16_t compat = OpenOrNote(found, "c:/data.bin", ModeCompat);
  uint8_t bytes[4];
  uint16_t done = 0;
  found.Equal("read at 100", SeekAndRead(compat, 100, bytes, 4, done), 0);
  found.True("bytes 100-103", done == 4 && HoldsPattern(bytes, 4, 100));
  found.Equal("pointer of the read handle", PositionOf(read), 0);
  found.Equal("empty file", OpenCode(kEmptyFile, ModeReadWrite), 0);
  found.Equal("file in a directory", OpenCode(kInnerFile, ModeRead), 0);
  const uint16_t handles[] = {read, write, both, compat};
  for (uint16_t handle : handles) CloseOrNote(found, handle);
}

void OpenRefusals(const Environment&, Findings& found) {
  found.Equal("no such file", OpenCode("C:\\MISSING.BIN", ModeReadWrite), DosFileNotFound);
  found.Equal("no such directory", OpenCode("C:\\NODIR\\DATA.BIN", ModeReadWrite), DosPathNotFound);
  found.Equal("a file as directory", OpenCode("C:\\DATA.BIN\\DATA.BIN", ModeRead), DosPathNotFound);
  found.Equal("no such drive", OpenCode("Q:\\DATA.BIN", ModeReadWrite), DosPathNotFound);
  found.Equal("a directory for reading", OpenCode(kDirectory, ModeRead), DosAccessDenied);
  found.Equal("a directory for writing", OpenCode(kDirectory, ModeReadWrite), DosAccessDenied);
}

void OpenReadOnlyFile(const Environment&, Findings& found) {
  found.Equal("for writing", OpenCode(kReadOnlyFile, ModeWrite), DosAccessDenied);
  found.Equal("for reading and writing", OpenCode(kReadOnlyFile, ModeReadWrite), DosAccessDenied);
  found.Equal("compatibility mode", OpenCode(kReadOnlyFile, ModeCompat), DosAccessDenied);
  uint16_t handle = OpenOrNote(found, kReadOnlyFile, ModeRead);
  found.True("its bytes", Untouched(handle, kReadOnlySize));
  CloseOrNote(found, handle);
}

void CreateNewFile(const Environment&, Findings& found) {
  uint16_t handle = 0;
  found.Equal("create", DosCreate("C:\\SUB\\NEW.BIN", handle), 0);
  found.Equal("size at first", SizeOf(handle, 0), 0);
  uint16_t done = 0;
  found.Equal("write", DosWrite(handle, kWritten, sizeof kWritten, done), 0);
  found.Equal("written", done, sizeof kWritten);
  uint8_t bytes[8] = {};
  found.Equal("read back", SeekAndRead(handle, 0, bytes, sizeof bytes, done), 0);
  found.True("the bytes", done == sizeof kWritten && bytes[0] == 'Q' && bytes[4] == '?');
  CloseOrNote(found, handle);
  handle = OpenOrNote(found, "C:\\SUB\\new.bin", ModeRead);
  found.Equal("size when opened again", SizeOf(handle, 0), sizeof kWritten);
  CloseOrNote(found, handle);
}

void CreateCutsAnExistingFile(const Environment&, Findings& found) {
  uint16_t handle = 0;
  found.Equal("create", DosCreate("c:\\data.bin", handle), 0);
  found.Equal("size after create", SizeOf(handle, 0), 0);
  CloseOrNote(found, handle);
  handle = OpenOrNote(found, kDataFile, ModeRead);
  found.Equal("size when opened again", SizeOf(handle, 0), 0);
  CloseOrNote(found, handle);
}

void CreateRefusals(const Environment&, Findings& found) {
  found.Equal("no such directory", CreateCode("C:\\NODIR\\NEW.BIN"), DosPathNotFound);
  found.Equal("no such drive", CreateCode("Q:\\NEW.BIN"), DosPathNotFound);
  found.Equal("a directory", CreateCode(kDirectory), DosAccessDenied);
  found.Equal("a read-only file", CreateCode(kReadOnlyFile), DosAccessDenied);
  uint16_t handle = OpenOrNote(found, kReadOnlyFile, ModeRead);
  found.True("the read-only file's bytes", Untouched(handle, kReadOnlySize));
  CloseOrNote(found, handle);
}

// Refused by whatever name reaches the file, and whichever handle holds it.
void CreateOverAnOpenFile(const Environment&, Findings& found) {
  // The name itself, another case, '/', relative to C:\, through "..", on the drive without a backslash,
  // with dots after the extension and after a directory's name.
  static const char* const kNames[] = {kDataFile,    "c:\\data.bin",      "C:/Data.Bin",
                                       "DATA.BIN",   "sub\\..\\Data.Bin", "C:\\SUB\\.\\..\\DATA.BIN",
                                       "C:data.bin", "DATA.BIN.",         "sub.\\..\\Data.Bin.."};
  uint16_t open = OpenOrNote(found, kDataFile, ModeReadWrite);
  for (const char* name : kNames) found.Equal(name, CreateCode(name), DosAccessDenied);
  found.True("its bytes", Untouched(open, kDataSize));
  CloseOrNote(found, open);
  open = OpenOrNote(found, kDataFile, ModeRead);
  found.Equal("create while open for reading", CreateCode("data.bin"), DosAccessDenied);
  found.True("its bytes then", Untouched(open, kDataSize));
  CloseOrNote(found, open);
  found.Equal("create once closed", CreateCode(kDataFile), 0);
}

void HandlesKeepTheirAccess(const Environment&, Findings& found) {
  uint16_t reader = OpenOrNote(found, kDataFile, ModeRead);
  uint16_t writer = OpenOrNote(found, kDataFile, ModeWrite);
  uint8_t byte = 'Z';
  uint16_t done = 9;
  found.Equal("write through the read handle", SeekAndWrite(reader, 0, &byte, 1, done), DosAccessDenied);
  found.Equal("read through the write handle", SeekAndRead(writer, 0, &byte, 1, done), DosAccessDenied);
  found.Equal("nothing read", done, 0);
  found.True("bytes unchanged", Untouched(reader, kDataSize));
  CloseOrNote(found, reader);
  CloseOrNote(found, writer);
}

void WritesShowThroughEveryHandle(const Environment&, Findings& found) {
  uint16_t reader = OpenOrNote(found, kDataFile, ModeRead);
  uint16_t writer = OpenOrNote(found, kDataFile, ModeWrite);
  found.True("the reader's bytes", Untouched(reader, kDataSize));
  uint16_t done = 0;
  found.Equal("write 5 at 100", SeekAndWrite(writer, 100, kWritten, 5, done), 0);
  uint8_t bytes[8] = {};
  found.Equal("read 5 at 100", SeekAndRead(reader, 100, bytes, 5, done), 0);
  found.True("the bytes written", done == 5 && bytes[0] == 'Q' && bytes[4] == '?');
  CloseOrNote(found, reader);
  CloseOrNote(found, writer);
}

void ClosedHandles(const Environment&, Findings& found) {
  uint16_t handle = OpenOrNote(found, kDataFile, ModeReadWrite);
  CloseOrNote(found, handle);
  uint8_t byte = 0;
  uint16_t done = 0;
  int32_t position = 0;
  found.Equal("close again", DosClose(handle), DosInvalidHandle);
  found.Equal("read", DosRead(handle, &byte, 1, done), DosInvalidHandle);
  found.Equal("write", DosWrite(handle, &byte, 1, done), DosInvalidHandle);
  found.Equal("seek", DosSeek(handle, 0, SeekFromStart, position), DosInvalidHandle);
}

// A process opens as many files at once as limits.h says, and no more.
void FifteenFilesAtATime(const Environment&, Findings& found) {
  uint16_t handles[kMaxOpenFiles];
  uint8_t opened = 0;
  for (uint16_t& handle : handles) opened = uint8_t(opened + (DosOpen(kDataFile, ModeRead, handle) == 0));
  found.Equal("files opened", opened, kMaxOpenFiles);
  uint16_t more = 0;
  found.Equal("one more", DosOpen(kEmptyFile, ModeRead, more), DosTooManyOpenFiles);
  found.Equal("nor a create", DosCreate("C:\\NEW.BIN", more), DosTooManyOpenFiles);
  int32_t size = 0;
  found.Equal("which made no file", DosFindFirst("C:\\NEW.BIN", AttrArchive, size), DosNoMoreFiles);
  CloseOrNote(found, handles[0]);
  handles[0] = OpenOrNote(found, kEmptyFile, ModeRead);
  for (uint16_t handle : handles) CloseOrNote(found, handle);
}

void ReadAtAndPastTheEnd(const Environment&, Findings& found) {
  uint16_t handle = OpenOrNote(found, kDataFile, ModeRead);
  uint8_t bytes[16];
  uint16_t done = 99;
  found.Equal("read 10 at 100", SeekAndRead(handle, 100, bytes, 10, done), 0);
  found.True("bytes 100-109", done == 10 && HoldsPattern(bytes, 10, 100));
  found.Equal("pointer after it", PositionOf(handle), 110);
  found.Equal("read 10 at 295", SeekAndRead(handle, 295, bytes, 10, done), 0);
  found.Equal("bytes before the end", done, 5);
  found.True("bytes 295-299", HoldsPattern(bytes, 5, 295));
  found.Equal("pointer at the end", PositionOf(handle), kDataSize);
  found.Equal("read at the end", DosRead(handle, bytes, 10, done), 0);
  found.Equal("bytes at the end", done, 0);
  found.Equal("read past the end", SeekAndRead(handle, 400, bytes, 10, done), 0);
  found.Equal("bytes past the end", done, 0);
  found.Equal("pointer past the end", PositionOf(handle), 400);
  done = 99;
  found.Equal("read of 0", SeekAndRead(handle, 0, bytes, 0, done), 0);
  found.Equal("bytes of a read of 0", done, 0);
  CloseOrNote(found, handle);
  handle = OpenOrNote(found, kEmptyFile, ModeRead);
  found.Equal("read of an empty file", DosRead(handle, bytes, 10, done), 0);
  found.Equal("bytes of an empty file", done, 0);
  CloseOrNote(found, handle);
}

void WriteAtAndPastTheEnd(const Environment&, Findings& found) {
  uint16_t handle = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t done = 0;
  found.Equal("write 5 at 298", SeekAndWrite(handle, 298, kWritten, 5, done), 0);
  found.Equal("written at 298", done, 5);
  found.Equal("pointer after it", PositionOf(handle), 303);
  found.Equal("size after it", SizeOf(handle, 0), 303);
  found.Equal("write 1 past the end", SeekAndWrite(handle, 400, kWritten, 1, done), 0);
  found.Equal("written past the end", done, 1);
  found.Equal("size after that", SizeOf(handle, 0), 401);
  uint8_t bytes[8];
  found.Equal("read 7 at 296", SeekAndRead(handle, 296, bytes, 7, done), 0);
  found.True("old bytes then new", done == 7 && HoldsPattern(bytes, 2, 296) && bytes[2] == 'Q' && bytes[6] == '?');
  found.Equal("read at 400", SeekAndRead(handle, 400, bytes, 8, done), 0);
  found.True("the byte past the gap", done == 1 && bytes[0] == 'Q');
  CloseOrNote(found, handle);
}

void ZeroByteWrite(const Environment& machine, Findings& found) {
  uint16_t handle = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t done = 99;
  found.Equal("write 0 at 100", SeekAndWrite(handle, 100, kWritten, 0, done), 0);
  found.Equal("written", done, 0);
  found.Equal("pointer", PositionOf(handle), 100);
  found.Equal("size: cut at the pointer", SizeOf(handle, 0), machine.zeroByteWriteDoesNothing ? kDataSize : 100);
  found.Equal("write 0 at 500", SeekAndWrite(handle, 500, kWritten, 0, done), 0);
  found.Equal("size: extended to the pointer", SizeOf(handle, 0), machine.zeroByteWriteDoesNothing ? kDataSize : 500);
  CloseOrNote(found, handle);
}

void SeekFromEveryOrigin(const Environment&, Findings& found) {
  uint16_t handle = OpenOrNote(found, kDataFile, ModeRead);
  int32_t position = -1;
  found.Equal("from the start", DosSeek(handle, 10, SeekFromStart, position), 0);
  found.Equal("at 10", position, 10);
  found.Equal("on from there", DosSeek(handle, 5, SeekFromCurrent, position), 0);
  found.Equal("at 15", position, 15);
  found.Equal("back from there", DosSeek(handle, -5, SeekFromCurrent, position), 0);
  found.Equal("at 10 again", position, 10);
  found.Equal("from the end", DosSeek(handle, 0, SeekFromEnd, position), 0);
  found.Equal("at the end", position, kDataSize);
  found.Equal("back from the end", DosSeek(handle, -100, SeekFromEnd, position), 0);
  found.Equal("100 before the end", position, kDataSize - 100);
  found.Equal("past the end", DosSeek(handle, 50, SeekFromEnd, position), 0);
  found.Equal("50 past the end", position, kDataSize + 50);
  CloseOrNote(found, handle);
}

void InvalidAccessCodeAndOrigin(const Environment&, Findings& found) {
  found.Equal("access code 3", OpenCode(kDataFile, 0x43), DosInvalidAccess);
  uint16_t handle = OpenOrNote(found, kDataFile, ModeRead);
  int32_t position = -1;
  found.Equal("seek to 10", DosSeek(handle, 10, SeekFromStart, position), 0);
  found.Equal("origin 3", DosSeek(handle, 0, 3, position), DosInvalidFunction);
  found.Equal("pointer after origin 3", PositionOf(handle), 10);
  CloseOrNote(found, handle);
}

void FilePointerIsThirtyTwoBits(const Environment&, Findings& found) {
  uint16_t handle = OpenOrNote(found, kDataFile, ModeReadWrite);
  // From the start the offset is unsigned, as CX:DX: -256 is 256 short of 4 GB.
  int32_t position = 0;
  found.Equal("seek to -256", DosSeek(handle, -256, SeekFromStart, position), 0);
  found.Equal("pointer", position, -256);
  uint8_t bytes[32] = {};
  uint16_t done = 99;
  found.Equal("read there", DosRead(handle, bytes, sizeof bytes, done), 0);
  found.Equal("bytes read there", done, 0);
  // 512 bytes from there would reach past 4 GB, which no DOS file holds.
  static const uint8_t kBlock[512] = {};
  found.Equal("write across 4 GB", DosWrite(handle, kBlock, sizeof kBlock, done), DosAccessDenied);
  found.True("bytes unchanged", Untouched(handle, kDataSize));
  CloseOrNote(found, handle);
}

void TrailingDotsAndSpacesAreDropped(const Environment&, Findings& found) {
  found.Equal("spaces", OpenCode("C:\\DATA.BIN  ", ModeRead), 0);
  found.Equal("a directory's dot", OpenCode("C:\\SUB.\\INNER.BIN", ModeRead), 0);
  found.Equal("\".\" and \"..\" keep theirs", OpenCode("C:\\SUB\\.\\..\\DATA.BIN", ModeRead), 0);
  found.Equal("the file created, by its name", SizeWritten(found, "C:\\SUB\\NEWFILE. ", "C:\\SUB\\NEWFILE"),
              sizeof kWritten);
}

void ADotAfterTheExtensionIsDropped(const Environment&, Findings& found) {
  uint16_t handle = OpenOrNote(found, "C:\\DATA.BIN.", ModeRead);
  found.Equal("the file it names", SizeOf(handle, 0), kDataSize);
  CloseOrNote(found, handle);
  found.Equal("create", CreateCode("C:\\SUB\\INNER.BIN.."), 0);
  handle = OpenOrNote(found, kInnerFile, ModeRead);
  found.Equal("the file created over", SizeOf(handle, 0), 0);
  CloseOrNote(found, handle);
}

void NulTakesEverything(const Environment&, Findings& found) {
  uint16_t handle = 0;
  found.Equal("create", DosCreate("C:\\NUL", handle), 0);
  uint16_t done = 0;
  found.Equal("write", DosWrite(handle, kWritten, sizeof kWritten, done), 0);
  found.Equal("written", done, sizeof kWritten);
  CloseOrNote(found, handle);
  handle = OpenOrNote(found, "nul", ModeWrite);
  found.Equal("write through a handle opened again", DosWrite(handle, kWritten, sizeof kWritten, done), 0);
  found.Equal("written through it", done, sizeof kWritten);
  CloseOrNote(found, handle);
}

void NulGivesNothing(const Environment&, Findings& found) {
  uint16_t handle = OpenOrNote(found, "C:\\SUB\\NUL", ModeReadWrite);
  uint8_t bytes[8];
  uint16_t done = 99;
  found.Equal("read", DosRead(handle, bytes, sizeof bytes, done), 0);
  found.Equal("bytes read", done, 0);
  found.Equal("write", DosWrite(handle, kWritten, sizeof kWritten, done), 0);
  found.Equal("read after a write", SeekAndRead(handle, 0, bytes, sizeof bytes, done), 0);
  found.Equal("bytes read after it", done, 0);
  CloseOrNote(found, handle);
}

void DevicesAreInEveryDirectory(const Environment&, Findings& found) {
  // In any case, with an extension: the name before it is the device's.
  found.Equal("in a directory", OpenCode("C:\\SUB\\NUL", ModeReadWrite), 0);
  found.Equal("in lower case", OpenCode("c:\\sub\\nul", ModeRead), 0);
  found.Equal("with an extension", OpenCode("C:\\SUB\\NUL.BIN", ModeWrite), 0);
  found.Equal("created with an extension", CreateCode("C:\\SUB\\Nul.Txt"), 0);
  found.Equal("with a trailing dot", OpenCode("C:\\SUB\\NUL.", ModeWrite), 0);
  found.Equal("in a directory that is not there", OpenCode("C:\\NODIR\\NUL", ModeWrite), DosPathNotFound);
  found.Equal("NULL is no device", OpenCode("C:\\SUB\\NULL", ModeRead), DosFileNotFound);
  found.Equal("CONX is no device", OpenCode("C:\\SUB\\CONX.BIN", ModeRead), DosFileNotFound);
  found.Equal("NULL is a file", SizeWritten(found, "C:\\SUB\\NULL", "C:\\SUB\\NULL"), sizeof kWritten);
}

void DeviceNamesWithAColon(const Environment& machine, Findings& found) {
  found.Equal("NUL:", OpenCode("C:\\NUL:", ModeWrite), 0);
  found.Equal("created in a directory", CreateCode("C:\\SUB\\nul:"), 0);
  found.Equal("con:", OpenCode("con:", ModeWrite), 0);
  found.Equal("com4:", CreateCode("com4:"), machine.refusesOtherDevices ? DosAccessDenied : 0);
}

void ConIsTheConsole(const Environment&, Findings& found) {
  found.Equal("open for writing", OpenCode("CON", ModeWrite), 0);
  found.Equal("created in a directory", CreateCode("C:\\SUB\\Con.Txt"), 0);
}

void OtherDevices(const Environment& machine, Findings& found) {
  static const char* const kNames[] = {"PRN",      "AUX",    "C:\\SUB\\COM1", "com4", "LPT1.TXT",
                                       "C:\\LPT3", "CLOCK$", "COM9",          "LPT9"};
  uint16_t expected = machine.refusesOtherDevices ? DosAccessDenied : 0;
  for (const char* name : kNames) found.Equal(name, CreateCode(name), expected);
}

void HandlesOnOneNameReachOneFile(const Environment&, Findings& found) {
  uint16_t first = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t second = OpenOrNote(found, "c:/data.bin", ModeRead);
  bool same = false;
  found.Equal("two handles", DosSameFile(first, second, same), 0);
  found.True("one file", same);
  found.Equal("the other way round", DosSameFile(second, first, same), 0);
  found.True("one file the other way round", same);
  CloseOrNote(found, second);
  same = true;
  found.Equal("a handle closed", DosSameFile(first, second, same), DosInvalidHandle);
  found.True("no answer for a closed handle", !same);
  CloseOrNote(found, first);
}

void DevicesAreToldFromFiles(const Environment&, Findings& found) {
  const char* const kDevices[] = {"C:\\SUB\\NUL.SL2", "CON"};
  for (const char* name : kDevices) {
    uint16_t handle = OpenOrNote(found, name, ModeWrite);
    bool device = false;
    found.Equal(name, DosHandleIsDevice(handle, device), 0);
    found.True("a device", device);
    CloseOrNote(found, handle);
  }
  uint16_t handle = OpenOrNote(found, kDataFile, ModeReadWrite);
  bool device = true;
  found.Equal("a file", DosHandleIsDevice(handle, device), 0);
  found.True("no device", !device);
  CloseOrNote(found, handle);
  device = true;
  found.Equal("a handle closed", DosHandleIsDevice(handle, device), DosInvalidHandle);
  found.True("no device for a closed handle", !device);
}

// A node appends through its own handle: a handle whose size is live reads
// the new bytes, one that keeps its size knows only the end it learned.
void SizeSeenThroughAnotherHandle(const Environment&, Findings& found) {
  uint16_t reader = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t node = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t done = 0;
  found.Equal("the node appends", SeekAndWrite(node, kDataSize, kWritten, sizeof kWritten, done), 0);
  CloseOrNote(found, node);
  bool live = DosHandleSizesAreLive();
  int32_t seen = live ? kDataSize + int32_t(sizeof kWritten) : kDataSize;
  found.Equal("size through the first handle", SizeOf(reader, 0), seen);
  uint8_t bytes[8] = {};
  found.Equal("read past the old end", SeekAndRead(reader, kDataSize, bytes, sizeof bytes, done), 0);
  found.Equal("bytes past the old end", done, live ? int32_t(sizeof kWritten) : 0);
  // Its own write of the tail teaches a handle the longer size.
  found.Equal("the tail written again", SeekAndWrite(reader, kDataSize, kWritten, sizeof kWritten, done), 0);
  found.Equal("size after its own write", SizeOf(reader, 0), kDataSize + int32_t(sizeof kWritten));
  CloseOrNote(found, reader);
}

// A hint shows in nothing the program sees, whatever it names: not in the
// pointer, the size, or any byte read after it.
void PrefetchIsOnlyAHint(const Environment&, Findings& found) {
  uint16_t handle = OpenOrNote(found, kDataFile, ModeReadWrite);
  // Records of 10 bytes from byte 0. Record 1's first link, at byte 2, leads
  // to record 3, whose link is the fixture's pattern and so leads far past
  // the end.
  const uint8_t kLink[] = {3, 0, 0, 0};
  uint16_t done = 0;
  found.Equal("write the link", SeekAndWrite(handle, 2, kLink, sizeof kLink, done), 0);
  const RecordLinks kShapes[] = {
      {0, 10, {2, 6}}, {0, 0, {0, 0}}, {290, 300, {255, 250}}, {0xFFFFFFFF, 0xFFFF, {0, 4}}, {0, 10, {6, 2}}};
  const int32_t kRecords[] = {1, 3, 0, -7, 31, 0x7FFFFFFF};
  for (const RecordLinks& links : kShapes) {
    for (int32_t record : kRecords) PrefetchRecords(handle, links, record);
  }
  found.Equal("pointer", PositionOf(handle), 6);
  found.Equal("size", SizeOf(handle, 0), kDataSize);
  uint8_t bytes[10];
  found.Equal("read record 1", SeekAndRead(handle, 0, bytes, 10, done), 0);
  found.True("its bytes", done == 10 && bytes[2] == 3 && bytes[5] == 0 && HoldsPattern(bytes + 6, 4, 6));
  for (uint32_t at = 10; at < kDataSize; at += 10) {
    found.Equal("read a record", SeekAndRead(handle, at, bytes, 10, done), 0);
    found.True("its bytes", done == 10 && HoldsPattern(bytes, 10, at));
  }
  CloseOrNote(found, handle);
  PrefetchRecords(handle, kShapes[0], 1);  // no longer open
}

}  // namespace contract
