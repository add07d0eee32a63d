#include "bbsdata/config.h"

#include "bbsdata/multitasker.h"
#include "bbsdata/shared_file.h"
#include "platform/binary_file.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/process.h"

int16_t NodeNumber;
int16_t NodeCount;

namespace {

// Places named in the run-time error line: segment 0220 is this file's.
constexpr uint32_t kSiteConfigSeek = 0x02200001;
constexpr uint32_t kSiteConfigRead = 0x02200002;
constexpr uint32_t kSiteNodesSize = 0x02200003;

constexpr uint8_t kVersionMismatchExitCode = 1;
constexpr int16_t kLowestConfigVersion = 200;
constexpr uint8_t kRararLimit = 60;

// Fields of the CONFIG.SL2 record.
constexpr uint16_t kNodeNumberAt = 57;
constexpr uint16_t kNodeCountAt = 59;
constexpr uint16_t kConfigVersionAt = 61;
constexpr uint16_t kDataPathAt = 155;
constexpr uint16_t kWaitMethodAt = 816;

Text ConfigDir;  // where CONFIG.SL2 was found; empty is the current directory
uint8_t ConfigRecord[kConfigRecordSize];
int16_t ConfigVersion;
BinaryFile ConfigFile;
BinaryFile NodesFile;
bool configOpen;
bool nodesOpen;
uint8_t NodeRecord[kNodeRecordSize];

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

// Binds the ConfigFile to ConfigDir followed by CONFIG.SL2 and looks for it there.
bool FindConfigFile(int32_t& size) {
  AssignIn(ConfigFile, ConfigDir, "CONFIG.SL2");
  return !ConfigFile.nameTooLong && DosFindFirst(ConfigFile.name, AttrReadOnly | AttrArchive, size) == 0;
}

bool OpenIn(BinaryFile& file, const Text& dir, const char* name) {
  AssignIn(file, dir, name);
  return FileOpenExisting(file) == 0;
}

int16_t RecordWord(uint16_t at) { return int16_t(ReadLe16(ConfigRecord + at)); }

void ReadConfigRecord() {
  FillBytes(ConfigRecord, 0, sizeof ConfigRecord);
  uint16_t code = FileSeek(ConfigFile, 0);
  if (code != 0) RuntimeError(code, kSiteConfigSeek);
  code = FileRead(ConfigFile, ConfigRecord, sizeof ConfigRecord);
  if (code != 0) RuntimeError(code, kSiteConfigRead);
}

// Counted and addressed in 32 bits: a node file of more than 32,767 records, or
// a node number beyond 255, must not wrap onto records that already exist.
int32_t NodeRecordCount() {
  int32_t size = 0;
  uint16_t code = FileSize(NodesFile, size);
  if (code != 0) RuntimeError(code, kSiteNodesSize);
  return size / kNodeRecordSize;
}

int32_t NodePosition(int32_t record) { return int32_t(uint32_t(record) * kNodeRecordSize); }

void ReadNodeRecord(int32_t record) { ReadAt(NodesFile, NodeRecord, NodePosition(record), kNodeRecordSize); }

void WriteNodeRecord(int32_t record) { WriteAt(NodesFile, NodeRecord, NodePosition(record), kNodeRecordSize); }

bool FindAndReadConfig() {
  AddBackslash(ConfigDir);
  int32_t size = 0;
  bool found = FindConfigFile(size);
  if (!found && ConfigDir.length == 0) {
    Text rarar;
    if (!DosEnvironment("RARAR", rarar)) TextClear(rarar);
    TextAppendBytes(ConfigDir, rarar.bytes, rarar.length < kRararLimit ? rarar.length : kRararLimit);
    AddBackslash(ConfigDir);
    found = FindConfigFile(size);
  }
  if (!found) return false;
  if (size != kConfigRecordSize) StopVersionMismatch();
  if (FileOpenExisting(ConfigFile) != 0) return false;
  configOpen = true;

  ReadConfigRecord();
  ConfigVersion = RecordWord(kConfigVersionAt);
  Multinode = RecordWord(kNodeCountAt) > 1;
  waitMethod = WaitMethod(ConfigRecord[kWaitMethodAt]);
  if (ConfigVersion < kLowestConfigVersion) StopVersionMismatch();
  NodeNumber = RecordWord(kNodeNumberAt);
  NodeCount = RecordWord(kNodeCountAt);
  return true;
}

bool OpenAndExtendNodes() {
  Text dataPath;
  DataPath(dataPath);
  if (!OpenIn(NodesFile, dataPath, "NODES.SL2") && !OpenIn(NodesFile, ConfigDir, "NODES.SL2")) return false;
  nodesOpen = true;
  if (NodeRecordCount() <= NodeCount) {
    FillBytes(NodeRecord, 0, sizeof NodeRecord);
    for (int32_t record = NodeRecordCount(); record <= NodeCount; ++record) WriteNodeRecord(record);
  }
  ReadNodeRecord(NodeNumber);
  return true;
}

}  // namespace

void ConfigStartup() {
  configOpen = false;
  nodesOpen = false;
  SetFileOpenMode(OpenReadWriteDenyNone);
  TextClear(ConfigDir);
  FillBytes(ConfigRecord, 0, sizeof ConfigRecord);
}

// A call without the configuration flag relies on a configuration loaded before.
bool LoadConfiguration(uint8_t flags) {
  bool ok = true;
  if ((flags & LoadConfigFile) != 0) ok = FindAndReadConfig();
  if (ok && (flags & LoadNodesFile) != 0) ok = OpenAndExtendNodes();
  if (!ok) CloseConfiguration();
  return ok;
}

void CloseConfiguration() {
  if (configOpen) FileClose(ConfigFile);
  if (nodesOpen) FileClose(NodesFile);
  configOpen = false;
  nodesOpen = false;
}

void StopVersionMismatch() {
  ConsoleLine("Version mismatch -- Please run CONFIG program");
  CloseConfiguration();
  Halt(kVersionMismatchExitCode);
}

void DataPath(Text& path) {
  TextClear(path);
  TextAppendBytes(path, ConfigRecord + kDataPathAt + 1, ConfigRecord[kDataPathAt]);
}
