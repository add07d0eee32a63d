// The screen kit's backend: the text console the program draws its lines on.
// Never DOS standard output, so redirecting that cannot catch them.
#pragma once

#include <cstdint>

// Takes over the console, turns DOS's own Ctrl-Break checking off and registers
// the exit hook that restores it.
void ScreenStartup();
// Draws one line at the cursor and moves to the next line, scrolling at the
// bottom row. Result: a DOS error number.
uint16_t ScreenWriteLine(const uint8_t* bytes, uint16_t count);
uint16_t ScreenClear();
void ScreenDelay(uint16_t milliseconds);
void ScreenNormalCursor();
// True once after each Ctrl-Break (Ctrl-C on a terminal).
bool ScreenTakeBreak();
