// The DOS character devices on Linux. NUL and CON open as handles of their
// own; the printers, serial ports and clock that DOS also names have nothing
// on Linux to be, and are refused.
#pragma once

#include <cstdint>

#include "platform/hosted/dos_device_names.h"

struct HostFile;

// 0 and a handle on the device, opened for access (0 read, 1 write, 2 both); 5 for an absent one.
uint16_t OpenDevice(DosDevice device, uint8_t access, uint16_t& handle);
// A transfer through a device handle: nothing from NUL, everything into it;
// the terminal or standard error for CON. The file pointer means nothing there.
uint16_t ReadDevice(const HostFile& file, void* buffer, uint16_t count, uint16_t& done);
uint16_t WriteDevice(const HostFile& file, const void* buffer, uint16_t count, uint16_t& done);
