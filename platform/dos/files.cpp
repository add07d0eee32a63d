// File handles of interrupt 21h.
#include "platform/services/files.h"
#include "platform/dos/backend.h"

uint16_t DosCreate(const char* name, uint16_t& handle) {
  Registers r{0x3C00, 0, 0, Near(name), 0, 0};
  uint16_t code = DosCall(r);
  if (code == 0) handle = uint16_t(r.ax);
  // DOS never answers a create with "file not found"; DOSBox does when its host
  // refuses the file (read-only, a directory), where DOS says access denied.
  if (code == DosFileNotFound) code = DosAccessDenied;
  return code;
}

uint16_t DosOpen(const char* name, uint8_t mode, uint16_t& handle) {
  Registers r{uint32_t(0x3D00 | mode), 0, 0, Near(name), 0, 0};
  uint16_t code = DosCall(r);
  if (code == 0) handle = uint16_t(r.ax);
  return code;
}

uint16_t DosClose(uint16_t handle) {
  Registers r{0x3E00, handle, 0, 0, 0, 0};
  return DosCall(r);
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  Registers r{0x3F00, handle, count, Near(buffer), 0, 0};
  uint16_t code = DosCall(r);
  done = code == 0 ? uint16_t(r.ax) : 0;
  return code;
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  Registers r{0x4000, handle, count, Near(buffer), 0, 0};
  uint16_t code = DosCall(r);
  done = code == 0 ? uint16_t(r.ax) : 0;
  return code;
}

uint16_t DosSeek(uint16_t handle, int32_t offset, uint8_t origin, int32_t& position) {
  uint32_t u = uint32_t(offset);
  Registers r{uint32_t(0x4200 | origin), handle, u >> 16, u & 0xFFFF, 0, 0};
  uint16_t code = DosCall(r);
  if (code == 0) position = int32_t(((r.dx & 0xFFFF) << 16) | (r.ax & 0xFFFF));
  return code;
}

bool DosHandleSizesAreLive() { return false; }

// Bit 7 of the device information is set for a device.
uint16_t DosHandleIsDevice(uint16_t handle, bool& device) {
  Registers r{0x4400, handle, 0, 0, 0, 0};
  uint16_t code = DosCall(r);
  device = code == 0 && (r.dx & 0x80) != 0;
  return code;
}

// DOS keeps no identity of a file that a program could ask for, and needs
// none here (see services/files.h).
uint16_t DosSameFile(uint16_t handle, uint16_t other, bool& same) {
  // The device information answers 6 for a handle that is not open.
  bool device = false;
  uint16_t code = DosHandleIsDevice(handle, device);
  if (code == 0) code = DosHandleIsDevice(other, device);
  same = code == 0;
  return code;
}

// DOS keeps no mapping of a file to bring in ahead of the reads.
void PrefetchRecords(uint16_t, const RecordLinks&, int32_t) {}
