// The process as DOS runs it: start-up, version, command tail, environment,
// standard output and the end.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Runs once, before anything else, to set up what the backend needs (memory,
// handlers). It decides nothing for the program.
void BackendStartup();

// 30h: the DOS version, e.g. 5 and 0 for 5.00 (major 20 under OS/2; the
// Linux build answers 5.00).
void DosVersion(uint8_t& major, uint8_t& minor);
// The command tail as DOS keeps it at PSP:80h, without its length byte and
// CR: at most kMaxTailLength bytes (limits.h), empty when there are no
// arguments.
void DosCommandTail(Text& tail);
// The value of an environment variable, its case kept; false when it is
// not set. Names are compared exactly (DOS's SET stores them in capitals).
bool DosEnvironment(const char* name, Text& value);
// Handle 1, which only the run-time error line uses. Failures are ignored:
// the program is ending when it writes there.
void DosWriteStandardOutput(const uint8_t* bytes, uint16_t count);
// 4Ch: ends the process with the exit code.
[[noreturn]] void DosExit(uint8_t code);
