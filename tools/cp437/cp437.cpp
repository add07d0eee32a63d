#include "tools/cp437/cp437.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace cp437 {

namespace {

class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("iconv cannot convert " + from + " to " + to + ": " + std::strerror(errno));
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts bytes; at a byte it cannot convert, calls onBad, which returns
  // the text to put in its place or throws.
  template <typename OnBad>
  std::string Convert(std::string_view bytes, OnBad onBad) {
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* to = buffer;
      size_t toLeft = sizeof buffer;
      size_t rc = iconv(cd_, &in, &inLeft, &to, &toLeft);
      out.append(buffer, size_t(to - buffer));
      if (rc == size_t(-1) && errno != E2BIG) {
        out += onBad(size_t(in - bytes.data()));
        ++in;
        --inLeft;
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// What the screen shows for 00h to 1Fh.
constexpr char32_t kControlGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t kHouse = U'\u2302';  // 7Fh

std::array<char32_t, 256> MakeScreenGlyphs() {
  std::array<char32_t, 256> glyphs{};
  std::string upper;
  for (int byte = 0x80; byte <= 0xFF; ++byte) upper += char(byte);
  Converter converter("UTF-32LE", "CP437");
  std::string utf32 =
      converter.Convert(upper, [](size_t) -> std::string { throw std::runtime_error("iconv has no code page 437"); });
  if (utf32.size() != 4 * upper.size()) throw std::runtime_error("iconv gave a short code page 437");
  for (int byte = 0; byte < 256; ++byte) {
    if (byte < 0x20) {
      glyphs[size_t(byte)] = kControlGlyphs[byte];
    } else if (byte < 0x7F) {
      glyphs[size_t(byte)] = char32_t(byte);
    } else if (byte == 0x7F) {
      glyphs[size_t(byte)] = kHouse;
    } else {
      const auto* bytes = reinterpret_cast<const unsigned char*>(utf32.data() + 4 * (byte - 0x80));
      glyphs[size_t(byte)] = char32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    }
  }
  return glyphs;
}

}  // namespace

char32_t ScreenGlyph(uint8_t byte) {
  static const std::array<char32_t, 256> glyphs = MakeScreenGlyphs();
  return glyphs[byte];
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

std::string TerminalCharset() {
  setlocale(LC_CTYPE, "");
  std::string charset = nl_langinfo(CODESET);
  if (charset.empty() || charset == "ANSI_X3.4-1968") charset = "UTF-8";
  return charset;
}

std::string ToTerminal(std::string_view cp437Bytes, const std::string& charset) {
  Converter converter(charset + "//TRANSLIT", "CP437");
  return converter.Convert(cp437Bytes, [](size_t) { return std::string("?"); });
}

std::string FromUtf8(std::string_view utf8) {
  Converter converter("CP437", "UTF-8");
  return converter.Convert(utf8, [&](size_t at) -> std::string {
    throw std::runtime_error("no code page 437 character for \"" + std::string(utf8) + "\" at byte " +
                             std::to_string(at + 1));
  });
}

}  // namespace cp437
