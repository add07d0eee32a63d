// DOS services (interrupt 21h) as the program uses them. Every backend
// (host, dos, the simulated machine) defines these same functions; the build
// links exactly one. Results are DOS error numbers, 0 for success; a backend
// that meets a critical error reports 150 plus the critical-error code.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Open mode bytes of function 3Dh: access in bits 0-2, sharing in bits 4-6.
enum : uint8_t {
  OpenReadWriteCompat = 0x02,
  OpenReadWriteDenyNone = 0x42,
};

// Origins of function 42h.
enum : uint8_t { SeekFromStart = 0, SeekFromCurrent = 1, SeekFromEnd = 2 };

// Attribute bits of find-first.
enum : uint8_t { AttrReadOnly = 0x01, AttrHidden = 0x02, AttrSystem = 0x04, AttrArchive = 0x20 };

// Error numbers of DOS that the program tells apart.
enum : uint16_t {
  DosInvalidFunction = 1,
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosTooManyOpenFiles = 4,
  DosAccessDenied = 5,
  DosInvalidHandle = 6,
  DosNoMoreFiles = 18,
  DosLockViolation = 33,
  DosSharingBufferOverflow = 36,
  // Critical errors come back as this base plus the critical-error code.
  CriticalErrorBase = 150,
};

// Run once before anything else (memory, handlers). Takes no decisions of the program's.
void BackendStartup();

uint16_t DosCreate(const char* name, uint16_t& handle);                            // 3Ch
uint16_t DosOpen(const char* name, uint8_t mode, uint16_t& handle);                // 3Dh
uint16_t DosClose(uint16_t handle);                                                // 3Eh
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);   // 3Fh
uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);  // 40h
// From the start, the offset is unsigned as in DOS's CX:DX: a negative one lands near 4 GB.
uint16_t DosSeek(uint16_t handle, int32_t offset, uint8_t origin, int32_t& position);   // 42h
// 5Ch: unlock false locks the region, true unlocks it.
uint16_t DosLockRegion(uint16_t handle, bool unlock, uint32_t offset, uint32_t length);
// 4Eh with the program's own transfer area, for one exact name (no wildcards);
// size is the found file's size. No match: 18, or 3 when the directory is missing.
uint16_t DosFindFirst(const char* mask, uint8_t attributes, int32_t& size);

void DosVersion(uint8_t& major, uint8_t& minor);                      // 30h
void DosGetDate(uint16_t& year, uint8_t& month, uint8_t& day);        // 2Ah
uint8_t DosSetDate(uint16_t year, uint8_t month, uint8_t day);        // 2Bh: AL, 0 = accepted
uint8_t DosTimeHundredths();                                          // 2Ch: DL

// The command tail as DOS keeps it at PSP:80h (without its length byte and CR).
void DosCommandTail(Text& tail);
// The value of an environment variable; false when it is not set.
bool DosEnvironment(const char* name, Text& value);
// Handle 1, which only the run-time error line uses.
void DosWriteStandardOutput(const uint8_t* bytes, uint16_t count);
[[noreturn]] void DosExit(uint8_t code);  // 4Ch
