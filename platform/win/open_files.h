// The files the program has open, by DOS handle, with what DOS keeps for
// each: its access, its file pointer and which file it is.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/hosted/dos_device_names.h"
#include "platform/services/limits.h"

// Bytes [start, end) of a file; DOS regions can reach past 4 GB.
struct ByteRange {
  uint64_t start;
  uint64_t end;
  bool Overlaps(const ByteRange& other) const { return start < other.end && other.start < end; }
};

// One handle's file as Windows holds it.
struct WinFile {
  bool open;            // whether this entry of the table holds a handle
  HANDLE handle;        // Windows's handle; none for NUL
  uint8_t access;       // open mode bits 0-2: 0 read, 1 write, 2 read/write
  bool writeProtected;  // wanted writing on a write-protected disk: writes fail with 150
  DosDevice device;     // NUL or CON: transfers go to the device, not to a file
  DWORD volume;         // which file it is: its volume's serial number and its index there
  uint64_t index;
  uint32_t position;  // the DOS file pointer

  bool CanRead() const { return access != 1; }
  bool CanWrite() const { return access != 0; }
  bool SameFile(const WinFile& other) const {
    return device == DosDevice::None && other.device == DosDevice::None && volume == other.volume &&
           index == other.index;
  }
};

// Takes over handle (closing it when it cannot be held) and gives the file
// its DOS handle. Result: 0, or a DOS error number.
uint16_t AddOpenFile(HANDLE handle, uint8_t access, bool writeProtected, DosDevice device, uint16_t& dosHandle);
// Whether a handle is free for one more file.
bool RoomForAnotherFile();
// nullptr for a handle the program does not hold.
WinFile* FindOpenFile(uint16_t dosHandle);
// The handle goes; Windows's handle stays open.
void RemoveOpenFile(uint16_t dosHandle);
// The handles open now, as many as there is room for; answers how many are open.
size_t OpenHandles(uint16_t* handles, size_t room);
