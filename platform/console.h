// Console lines through the screen kit. A failed console operation is a fatal
// I/O error; a Ctrl-Break pressed since the last line takes effect after the
// next one: "^C" on a line of its own, then exit code 255.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Start-up step: the screen kit takes over the console and is put back on every end.
void ConsoleStartup();
void ConsoleLine(const Text& line);
void ConsoleLine(const char* zeroTerminated);
void ConsoleClear();
void ConsoleDelay(uint16_t milliseconds);
void ConsoleNormalCursor();
