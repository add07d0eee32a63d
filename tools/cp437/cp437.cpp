#include "tools/cp437/cp437.h"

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

}  // namespace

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
