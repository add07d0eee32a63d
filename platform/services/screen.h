// The screen kit: the text console the program draws its lines on. Never DOS
// standard output, so redirecting that cannot catch them.
#pragma once

#include <cstdint>

// Takes over the console and turns DOS's own Ctrl-Break checking off.
void ScreenStartup();
// Puts back what ScreenStartup changed; the program asks for it on every end.
void ScreenRestore();
// Draws one line at the cursor and moves to the next line, scrolling at the
// bottom row. Answers 0 or a DOS error number. whole is false when the
// console took only part of the line and its end, as a full disk does under
// redirected output.
uint16_t ScreenWriteLine(const uint8_t* bytes, uint16_t count, bool& whole);
// Blanks the screen and puts the cursor at the top left. Answers 0 or a DOS error number.
uint16_t ScreenClear();
// Returns after about that many milliseconds, without giving the time slice away.
void ScreenDelay(uint16_t milliseconds);
void ScreenNormalCursor();
// True once after each Ctrl-Break (Ctrl-C on a terminal).
bool ScreenTakeBreak();
