#include "bbsdata/config.h"

#include "bbsdata/multitasker.h"
#include "bbsdata/shared_file.h"
#include "platform/binary_file.h"
#include "platform/console.h"
#include "platform/services/files.h"
#include "platform/services/find.h"
#include "platform/services/process.h"
#include "platform/program.h"

namespace {

constexpr int16_t kLowestConfigVersion = 200;
constexpr uint8_t kRararLimit = 60;
constexpr uint16_t kConfigRecordSize = 6858;
constexpr uint16_t kNodeRecordSize = 128;

// Fields of the CONFIG.SL2 record. tools/bbsimage/bbs_image.cpp writes them
// out again on its own, as the tests' independent check of this layout.
constexpr uint16_t kNodeNumberAt = 57;
constexpr uint16_t kNodeCountAt = 59;
constexpr uint16_t kConfigVersionAt = 61;
constexpr uint16_t kDataPathAt = 155;
constexpr uint16_t kWaitMethodAt = 816;

Text configDir;  // where CONFIG.SL2 was found; empty is the current directory
uint8_t configRecord[kConfigRecordSize];
int16_t configVersion;
int16_t nodeNumber;
int16_t nodeCount;
BinaryFile configFile;
BinaryFile nodesFile;
bool configOpen;
bool nodesOpen;
uint8_t nodeRecord[kNodeRecordSize];

void AddBackslash(Text& dir) {
  if (dir.length == 0) return;
  uint8_t last = dir.bytes[dir.length - 1];
  if (last != ':' && last != '\\') TextAppend(dir, "\\");
}

// Binds file to dir followed by name, as the program forms every file name.
void AssignIn(BinaryFile& file, const Text& dir, const char* name) {
  Text path;
  TextClear(path);
  TextAppendText(path, dir);
  TextAppend(path, name);
  FileAssign(file, path);
}

// Binds configFile to configDir followed by CONFIG.SL2 and looks for it there.
bool FindConfigFile(int32_t& size) {
  AssignIn(configFile, configDir, "CONFIG.SL2");
  return !configFile.nameTooLong && DosFindFirst(configFile.name, AttrReadOnly | AttrArchive, size) == 0;
}

bool OpenIn(BinaryFile& file, const Text& dir, const char* name) {
  AssignIn(file, dir, name);
  return FileOpenExisting(file) == 0;
}

int16_t RecordWord(uint16_t at) { return int16_t(ReadLe16(configRecord + at)); }

void ReadConfigRecord() {
  FillBytes(configRecord, 0, sizeof configRecord);
  FailOnError(FileSeek(configFile, 0), SiteConfigSeek);
  FailOnError(FileRead(configFile, configRecord, sizeof configRecord), SiteConfigRead);
}

// Counted and addressed in 32 bits: a node file of more than 32,767 records, or
// a node number beyond 255, must not wrap onto records that already exist.
int32_t NodeRecordCount() {
  int32_t size = 0;
  FailOnError(FileSize(nodesFile, size), SiteNodesSize);
  return size / kNodeRecordSize;
}

int32_t NodePosition(int32_t record) { return int32_t(uint32_t(record) * kNodeRecordSize); }

void ReadNodeRecord(int32_t record) { ReadAt(nodesFile, nodeRecord, NodePosition(record), kNodeRecordSize); }

void WriteNodeRecord(int32_t record) { WriteAt(nodesFile, nodeRecord, NodePosition(record), kNodeRecordSize); }

[[noreturn]] void StopVersionMismatch() {
  ConsoleLine("Version mismatch -- Please run CONFIG program");
  CloseConfiguration();
  Halt(ExitCode::VersionMismatch);
}

bool FindAndReadConfig() {
  AddBackslash(configDir);
  int32_t size = 0;
  bool found = FindConfigFile(size);
  if (!found && configDir.length == 0) {
    Text rarar;
    if (!DosEnvironment("RARAR", rarar)) TextClear(rarar);
    TextAppendBytes(configDir, rarar.bytes, rarar.length < kRararLimit ? rarar.length : kRararLimit);
    AddBackslash(configDir);
    found = FindConfigFile(size);
  }
  if (!found) return false;
  if (size != kConfigRecordSize) StopVersionMismatch();
  if (FileOpenExisting(configFile) != 0) return false;
  configOpen = true;

  ReadConfigRecord();
  configVersion = RecordWord(kConfigVersionAt);
  SetMultinode(RecordWord(kNodeCountAt) > 1);
  SetWaitMethod(WaitMethod(configRecord[kWaitMethodAt]));
  if (configVersion < kLowestConfigVersion) StopVersionMismatch();
  nodeNumber = RecordWord(kNodeNumberAt);
  nodeCount = RecordWord(kNodeCountAt);
  return true;
}

bool OpenAndExtendNodes() {
  Text dataPath;
  DataPath(dataPath);
  if (!OpenIn(nodesFile, dataPath, "NODES.SL2") && !OpenIn(nodesFile, configDir, "NODES.SL2")) return false;
  nodesOpen = true;
  if (NodeRecordCount() <= nodeCount) {
    FillBytes(nodeRecord, 0, sizeof nodeRecord);
    for (int32_t record = NodeRecordCount(); record <= nodeCount; ++record) WriteNodeRecord(record);
  }
  ReadNodeRecord(nodeNumber);
  return true;
}

}  // namespace

void ConfigStartup() {
  configOpen = false;
  nodesOpen = false;
  AddExitHook(CloseConfiguration);
  SetFileOpenMode(OpenReadWriteDenyNone);
  TextClear(configDir);
  FillBytes(configRecord, 0, sizeof configRecord);
}

bool LoadConfiguration() {
  bool ok = FindAndReadConfig() && OpenAndExtendNodes();
  if (!ok) CloseConfiguration();
  return ok;
}

void CloseConfiguration() {
  if (configOpen) FileClose(configFile);
  if (nodesOpen) FileClose(nodesFile);
  configOpen = false;
  nodesOpen = false;
}

void DataPath(Text& path) {
  TextClear(path);
  TextAppendBytes(path, configRecord + kDataPathAt + 1, configRecord[kDataPathAt]);
}
