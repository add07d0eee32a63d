// Code page 437 to and from the terminal's character set, through iconv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// The character set of the user's locale, or UTF-8 when the locale names
// only ASCII (box characters need more).
std::string TerminalCharset();

// A character with no counterpart becomes a question mark (to the terminal)
// or is refused (to code page 437: std::runtime_error naming it).
std::string ToTerminal(std::string_view cp437Bytes, const std::string& charset);
std::string FromUtf8(std::string_view utf8);

// The Unicode character a DOS text screen shows for a byte: the code page's
// letters, box drawing and shades, and for the control codes the symbols the
// video card draws (a face for 01h, a house for 7Fh; 00h is blank).
char32_t ScreenGlyph(uint8_t byte);
std::string Utf8(char32_t character);

}  // namespace cp437
