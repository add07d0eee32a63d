// The DOS character devices on Linux. DOS takes a name whose part before any
// extension is a device's (in any case, with or without a colon after it) as
// that device, in every directory that exists: NUL, NUL.TXT, C:\BBS\nul: are
// all the null device, and nothing of that name is ever created. NUL and CON
// open as handles of their own; the printers, serial ports and clock that DOS
// also names have nothing on Linux to be, and are refused.
#pragma once

#include <cstdint>
#include <string_view>

enum class DosDevice : uint8_t {
  None,     // a file or a directory
  Null,     // NUL: takes every byte, gives none (/dev/null)
  Console,  // CON: where the console lines go
  Absent,   // PRN, AUX, COM1-COM9, LPT1-LPT9, CLOCK$: refused with 5
};

// The device that a path's last component names.
DosDevice DeviceNamed(std::string_view name);

struct OpenFile;

// 0 and a handle on the device, opened for access (0 read, 1 write, 2 both); 5 for an absent one.
uint16_t OpenDevice(DosDevice device, uint8_t access, uint16_t& handle);
// A transfer through a device handle: nothing from NUL, everything into it;
// the terminal or standard error for CON. The file pointer means nothing there.
uint16_t ReadDevice(const OpenFile& file, void* buffer, uint16_t count, uint16_t& done);
uint16_t WriteDevice(const OpenFile& file, const void* buffer, uint16_t count, uint16_t& done);
