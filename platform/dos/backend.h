// What the files of the real-mode backend share among themselves.
#pragma once

#include <cstdint>

#include "platform/dos/machine.h"

// Interrupt 21h: 0 when DOS reports success, else the error in AX; a critical
// error that the INT 24h handler failed comes back as 150 plus its code.
uint16_t DosCall(Registers& r);
uint16_t DosCallWithEs(Registers& r, uint16_t es);
void InstallCriticalErrorHandler();

// DOS puts back only 22h-24h on exit, so every hooked vector is restored
// before the program ends.
void HookVector(uint8_t vector, void (*handler)());
void RestoreVectors();  // last hooked first

// Gives back the conventional memory beyond the program's segment, so that
// word stores can be allocated there, and sets up the heap.
void MemoryStartup();
