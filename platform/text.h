// Length-prefixed text and little-endian byte access, shared by every module.
#pragma once

#include <cstddef>
#include <cstdint>

// A length byte followed by that many code-page-437 bytes. Comparisons are
// exact; nothing here folds case or trims.
struct Text {
  uint8_t length;
  uint8_t bytes[255];
};

// Bytes read where they lie, in a record or a text, instead of being copied.
struct TextView {
  const uint8_t* bytes;
  uint8_t length;
};

// The bytes before the zero that ends a C string.
size_t TextLength(const char* zeroTerminated);

void TextClear(Text& text);
// Appends are cut at 255 bytes; no caller builds text that long.
void TextAppend(Text& text, const char* zeroTerminated);
void TextAppendBytes(Text& text, const uint8_t* bytes, size_t count);
void TextAppendText(Text& text, const Text& tail);
void TextAppendNumber(Text& text, int32_t value);
bool TextEquals(const Text& text, const char* zeroTerminated);

void CopyBytes(void* to, const void* from, size_t count);
void FillBytes(void* to, uint8_t value, size_t count);

inline uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
