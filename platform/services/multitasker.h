// The published calls of the multitasking hosts, each returning its raw
// answer. Where no host runs (plain DOS, DOSBox, the Linux and Windows
// builds) the probes answer FFh, 00h (or 80h), a nonzero AX and 00h, and
// every call returns; 1680h answers 00h where something gives the slice away
// (the Linux and Windows builds sleep a millisecond) and leaves 80h where
// nothing answers it (DOSBox).
#pragma once

#include <cstdint>

uint8_t ProbeDesqview();          // 21h AX=2B01h CX=4445h DX=5351h: AL
uint8_t ProbeWindowsEnhanced();   // 2Fh AX=1600h: AL
uint16_t ProbeWindowsStandard();  // 2Fh AX=4680h: AX
uint8_t ProbeDoubleDos();         // 21h AX=E400h: AL
void DoubleDosInvisibleCall();    // 21h AH=EAh
void ReleaseDesqview();           // 15h AX=1000h
void ReleaseDoubleDos();          // 21h AX=EE01h
uint8_t ReleaseWindows();         // 2Fh AX=1680h: AL, 00h when supported
void DosIdle();                   // 28h
void EnableInterrupts();          // sti
