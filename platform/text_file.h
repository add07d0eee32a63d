// A DOS text file written line by line, as the report is. Each line is
// checked for failure once, at its end, and so are the create, reopen and
// close steps; a failure ends the program with the run-time error of its
// number. Once a piece of a line has failed, the rest of that line is not
// written.
#pragma once

#include <cstdint>

#include "platform/binary_file.h"
#include "platform/text.h"

struct TextFile {
  BinaryFile file;
  uint16_t lineError;  // first failure of the current line, 0 while none
  uint16_t pending;    // bytes waiting in buffer
  uint8_t buffer[128];
};

void TextFileAssign(TextFile& text, const Text& name);
// Creates the file, cutting an existing one to length 0.
void TextFileCreate(TextFile& text);
// Closes the file if open and opens it again for writing at its end.
void TextFileReopenForAppend(TextFile& text);
void TextFilePut(TextFile& text, const char* zeroTerminated);
void TextFilePutRepeated(TextFile& text, uint8_t byte, uint16_t count);
// The value in decimal, right-aligned in width characters, never cut.
void TextFilePutNumber(TextFile& text, int32_t value, uint8_t width);
// CR LF, then the line's test.
void TextFileEndLine(TextFile& text);
void TextFileClose(TextFile& text);
