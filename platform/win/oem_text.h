// Text from Windows in the OEM code page, the one DOS programs see.
#pragma once

#include "platform/text.h"

// UTF-16 text as bytes of the OEM code page, cut at 255 bytes. A character
// the code page lacks is '?', which no name takes, never a look-alike that
// Windows would pick for it (a backslash for a full-width one, l for an l
// with a stroke): a name is the one typed, or none.
void AsOemText(const wchar_t* text, int length, Text& out);
