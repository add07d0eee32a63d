#include "platform/win/oem_text.h"

#include <windows.h>

void AsOemText(const wchar_t* text, int length, Text& out) {
  char bytes[1024];
  int made = length == 0 ? 0
                         : WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text, length, bytes, sizeof bytes,
                                               nullptr, nullptr);
  TextClear(out);
  TextAppendBytes(out, reinterpret_cast<const uint8_t*>(bytes), size_t(made));
}
