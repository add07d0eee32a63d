// The contract of services/find.h: find-first with the program's mask finds
// plain and read-only files, never directories.
#include "platform/services/contract/cases.h"
#include "platform/services/find.h"

namespace contract {

namespace {

constexpr uint8_t kMask = AttrReadOnly | AttrArchive;

int32_t SizeFound(const char* name) {
  int32_t size = -1;
  return DosFindFirst(name, kMask, size) == 0 ? size : -1;
}

uint16_t FindCode(const char* name) {
  int32_t size = 0;
  return DosFindFirst(name, kMask, size);
}

}  // namespace

void FindFirstFindsFiles(const Environment&, Findings& found) {
  found.Equal("a plain file's size", SizeFound(kDataFile), kDataSize);
  found.Equal("in any case", SizeFound("c:\\data.bin"), kDataSize);
  found.Equal("an empty file", SizeFound(kEmptyFile), 0);
  found.Equal("a read-only file", SizeFound(kReadOnlyFile), kReadOnlySize);
  found.Equal("a file in a directory", SizeFound(kInnerFile), kInnerSize);
}

void FindFirstRefusals(const Environment&, Findings& found) {
  found.Equal("no such file", FindCode("C:\\MISSING.BIN"), DosNoMoreFiles);
  found.Equal("a directory", FindCode(kDirectory), DosNoMoreFiles);
  found.Equal("no such directory", FindCode("C:\\NODIR\\DATA.BIN"), DosPathNotFound);
  found.Equal("no such drive", FindCode("Q:\\DATA.BIN"), DosPathNotFound);
}

void FindFirstFindsDevices(const Environment&, Findings& found) {
  found.Equal("NUL", SizeFound("C:\\NUL"), 0);
  found.Equal("NUL in a directory", SizeFound("C:\\SUB\\NUL.TXT"), 0);
  found.Equal("a file by its name with spaces", SizeFound("C:\\DATA.BIN "), kDataSize);
}

void FindFirstDropsADotAfterTheExtension(const Environment&, Findings& found) {
  found.Equal("a file by its name with a dot", SizeFound("C:\\DATA.BIN."), kDataSize);
}

}  // namespace contract
