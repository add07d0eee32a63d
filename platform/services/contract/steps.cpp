// The steps the cases share.
#include "platform/services/contract/steps.h"

namespace contract {

uint16_t OpenOrNote(Findings& found, const char* name, uint8_t mode) {
  uint16_t handle = 0;
  uint16_t code = DosOpen(name, mode, handle);
  found.Equal(name, code, 0);
  return code == 0 ? handle : 0;
}

void CloseOrNote(Findings& found, uint16_t handle) { found.Equal("close", DosClose(handle), 0); }

int32_t SeekTo(uint16_t handle, uint32_t position) {
  int32_t reached = -1;
  DosSeek(handle, int32_t(position), SeekFromStart, reached);
  return reached;
}

int32_t PositionOf(uint16_t handle) {
  int32_t position = -1;
  DosSeek(handle, 0, SeekFromCurrent, position);
  return position;
}

int32_t SizeOf(uint16_t handle, uint32_t position) {
  int32_t size = -1;
  DosSeek(handle, 0, SeekFromEnd, size);
  SeekTo(handle, position);
  return size;
}

uint16_t SeekAndRead(uint16_t handle, uint32_t position, uint8_t* buffer, uint16_t count, uint16_t& done) {
  SeekTo(handle, position);
  return DosRead(handle, buffer, count, done);
}

uint16_t SeekAndWrite(uint16_t handle, uint32_t position, const uint8_t* bytes, uint16_t count, uint16_t& done) {
  SeekTo(handle, position);
  return DosWrite(handle, bytes, count, done);
}

bool HoldsPattern(const uint8_t* bytes, uint16_t count, uint32_t offset) {
  for (uint16_t i = 0; i < count; ++i) {
    if (bytes[i] != Pattern(offset + i)) return false;
  }
  return true;
}

bool Untouched(uint16_t handle, int32_t size) {
  if (SizeOf(handle, 0) != size) return false;
  uint8_t bytes[64];
  for (int32_t at = 0; at < size; at += int32_t(sizeof bytes)) {
    uint16_t count = uint16_t(size - at < int32_t(sizeof bytes) ? size - at : int32_t(sizeof bytes));
    uint16_t done = 0;
    if (SeekAndRead(handle, uint32_t(at), bytes, count, done) != 0 || done != count) return false;
    if (!HoldsPattern(bytes, count, uint32_t(at))) return false;
  }
  return true;
}

}  // namespace contract
