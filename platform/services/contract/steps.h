// The steps the contract's cases share: opening, seeking, reading and
// writing with each answer noted, and checks of the fixture's bytes.
#pragma once

#include <cstdint>

#include "platform/services/contract/contract.h"
#include "platform/services/files.h"

namespace contract {

// Open modes, all deny-none as the program's shared files, and compatibility.
enum : uint8_t {
  ModeRead = 0x40,
  ModeWrite = 0x41,
  ModeReadWrite = OpenReadWriteDenyNone,
  ModeCompat = OpenReadWriteCompat,
};

// The handle of a file that the case expects to open, 0 when it would not.
uint16_t OpenOrNote(Findings& found, const char* name, uint8_t mode);
void CloseOrNote(Findings& found, uint16_t handle);
// The file pointer after a seek to position from the start.
int32_t SeekTo(uint16_t handle, uint32_t position);
int32_t PositionOf(uint16_t handle);
// The size of the file through handle; the pointer is left at position.
int32_t SizeOf(uint16_t handle, uint32_t position);
uint16_t SeekAndRead(uint16_t handle, uint32_t position, uint8_t* buffer, uint16_t count, uint16_t& done);
uint16_t SeekAndWrite(uint16_t handle, uint32_t position, const uint8_t* bytes, uint16_t count, uint16_t& done);
// Whether bytes hold the fixture's pattern from offset on.
bool HoldsPattern(const uint8_t* bytes, uint16_t count, uint32_t offset);
// Whether the file through handle still holds its fixture bytes from 0 to size.
bool Untouched(uint16_t handle, int32_t size);

}  // namespace contract
