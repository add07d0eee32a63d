// The files the program has open, by DOS handle, with what DOS keeps for
// each: its access and its file pointer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/services/limits.h"
#include "platform/host/cached_answers.h"
#include "platform/host/dos_devices.h"
#include "platform/host/file_view.h"
#include "platform/host/look_ahead.h"

// Bytes [start, end) of a file; DOS regions can reach past 4 GB.
struct ByteRange {
  uint64_t start;
  uint64_t end;
  bool Overlaps(const ByteRange& other) const { return start < other.end && other.start < end; }
};

// One handle's file as the host holds it.
struct HostFile {
  bool open;            // whether this entry of the table holds a handle
  int fd;               // the descriptor, whose number is the handle
  uint8_t access;       // open mode bits 0-2: 0 read, 1 write, 2 read/write
  bool writeProtected;  // wanted writing on a read-only file system: writes fail with 150
  bool regular;         // a regular file, which has a length; not a device or a pipe
  dev_t device;         // which file it is, to find other handles on it
  ino_t inode;
  uint32_t position;        // the DOS file pointer
  FileView view;            // how reads reach the file's bytes
  LookAhead lookAhead;      // the records that hints say come next
  CachedAnswer lockAnswer;  // how long the last look at other holders' locks stands
  bool lockedElsewhere;     // what that look found: a lock on the file held through another description
  DosDevice dosDevice;      // NUL or CON: transfers go to the device, not to the file's bytes

  bool CanRead() const { return access != 1; }
  bool CanWrite() const { return access != 0; }
  bool SameFile(const HostFile& other) const { return device == other.device && inode == other.inode; }
};

// Takes over fd (closing it when it cannot be held) and gives the file its
// handle: the descriptor's number. Its size as the open found it stands as
// a cached answer (cached_answers.h). Result: 0, or a DOS error number.
uint16_t AddOpenFile(int fd, uint8_t access, bool writeProtected, uint16_t& handle);
// Whether a handle is free for one more file.
bool RoomForAnotherFile();
// nullptr for a handle the program does not hold.
HostFile* FindOpenFile(uint16_t handle);
// The handle goes, with its view of the file; the descriptor stays open.
void RemoveOpenFile(uint16_t handle);
// Whether another handle than file's own reaches the same file.
bool OpenThroughAnother(const HostFile& file);
// The handles open now, as many as there is room for; answers how many are open.
size_t OpenHandles(uint16_t* handles, size_t room);
