#include "platform/text.h"

size_t TextLength(const char* zeroTerminated) {
  size_t count = 0;
  while (zeroTerminated[count] != 0) ++count;
  return count;
}

void TextClear(Text& text) { text.length = 0; }

void TextAppendBytes(Text& text, const uint8_t* bytes, size_t count) {
  size_t room = 255 - text.length;
  if (count > room) count = room;
  CopyBytes(text.bytes + text.length, bytes, count);
  text.length = uint8_t(text.length + count);
}

void TextAppend(Text& text, const char* zeroTerminated) {
  TextAppendBytes(text, reinterpret_cast<const uint8_t*>(zeroTerminated), TextLength(zeroTerminated));
}

void TextAppendText(Text& text, const Text& tail) { TextAppendBytes(text, tail.bytes, tail.length); }

void TextAppendNumber(Text& text, int32_t value) {
  uint8_t digits[11];
  size_t count = 0;
  // Work in unsigned so that the most negative value has a magnitude.
  uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  do {
    digits[sizeof digits - 1 - count] = uint8_t('0' + magnitude % 10);
    magnitude /= 10;
    ++count;
  } while (magnitude != 0);
  if (value < 0) digits[sizeof digits - 1 - count++] = '-';
  TextAppendBytes(text, digits + sizeof digits - count, count);
}

bool TextEquals(const Text& text, const char* zeroTerminated) {
  size_t i = 0;
  for (; zeroTerminated[i] != 0; ++i) {
    if (i == text.length || text.bytes[i] != uint8_t(zeroTerminated[i])) return false;
  }
  return i == text.length;
}

// Every backend's runtime has memcpy (the compiler calls it on its own too),
// and the host's is far faster than a loop over bytes.
void CopyBytes(void* to, const void* from, size_t count) { __builtin_memcpy(to, from, count); }

void FillBytes(void* to, uint8_t value, size_t count) {
  auto* d = static_cast<uint8_t*>(to);
  while (count-- != 0) *d++ = value;
}
