#include "tools/showbulletin/psf_font.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

#include "tools/cp437/cp437.h"
#include "tools/tool_io/tool_io.h"

namespace bulletin {

namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02 | 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1Sequence = 0xFFFE;

constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2Sequence = 0xFE;

// Far more than any console font holds (512 glyphs of 32 by 32 take 64 KiB):
// anything longer, such as endless input, is no font.
constexpr size_t kLargestFont = 1 << 20;

// The whole file, inflated when it is gzip-compressed (zlib reads plain files as they are).
std::vector<uint8_t> ReadFile(const std::string& path) {
  errno = 0;  // zlib's own failure (no memory) leaves it so
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw tool_io::SystemFailure(path, errno != 0 ? errno : ENOMEM);
  std::vector<uint8_t> bytes;
  uint8_t buffer[16384];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
    if (bytes.size() + size_t(got) > kLargestFont) {
      gzclose(file);
      throw tool_io::Failure(path, "longer than any console font (" + std::to_string(kLargestFont) + " bytes)");
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  if (got < 0) {
    // The system's reason for a failed read (a directory), else zlib's for damaged data.
    int error = errno;
    int code = Z_OK;
    std::string reason = gzerror(file, &code);
    if (code == Z_ERRNO) reason = std::strerror(error);
    gzclose(file);
    throw tool_io::Failure(path, reason);
  }
  gzclose(file);
  return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// Decodes one UTF-8 character of a PSF2 table; a broken one ends the table.
bool NextUtf8(const std::vector<uint8_t>& bytes, size_t& at, char32_t& c) {
  uint8_t lead = bytes[at];
  int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0 || at + size_t(more) >= bytes.size()) return false;
  c = more == 0 ? lead : char32_t(lead & (0x3F >> more));
  for (int k = 1; k <= more; ++k) c = c << 6 | (bytes[at + size_t(k)] & 0x3F);
  at += size_t(more) + 1;
  return true;
}

}  // namespace

PsfFont PsfFont::Load(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  PsfFont font;
  size_t glyphsAt = 0;
  bool hasTable = false;
  bool psf2 = false;
  if (bytes.size() >= 4 && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) {
    font.glyphCount_ = bytes[2] & kPsf1Has512 ? 512 : 256;
    hasTable = bytes[2] & kPsf1HasTable;
    font.width_ = 8;
    font.height_ = bytes[3];
    glyphsAt = 4;
  } else if (bytes.size() >= 32 && std::equal(kPsf2Magic, kPsf2Magic + 4, bytes.begin())) {
    psf2 = true;
    glyphsAt = Le32(bytes, 8);
    hasTable = Le32(bytes, 12) & kPsf2HasTable;
    font.glyphCount_ = Le32(bytes, 16);
    font.height_ = int(Le32(bytes, 24));
    font.width_ = int(Le32(bytes, 28));
    if (Le32(bytes, 20) != (size_t(font.width_) + 7) / 8 * size_t(font.height_)) {
      throw tool_io::Failure(path, "glyph size does not match width and height");
    }
  } else {
    throw tool_io::Failure(path, "no PSF console font");
  }
  if (font.width_ < 1 || font.width_ > 64 || font.height_ < 1 || font.height_ > 64 || font.glyphCount_ == 0 ||
      font.glyphCount_ > 65536) {
    throw tool_io::Failure(path, "unusable glyph size or count");
  }
  font.bytesPerRow_ = (size_t(font.width_) + 7) / 8;
  size_t bitmapBytes = font.glyphCount_ * font.bytesPerRow_ * size_t(font.height_);
  if (glyphsAt + bitmapBytes > bytes.size()) throw tool_io::Failure(path, "cut short");
  font.bitmaps_.assign(bytes.begin() + long(glyphsAt), bytes.begin() + long(glyphsAt + bitmapBytes));

  if (hasTable) font.ReadUnicodeTable(bytes, glyphsAt + bitmapBytes, psf2);
  return font;
}

// Each glyph's entry lists the characters it draws, then sequences of
// combining characters (which a cell of code page 437 never needs), then a
// separator: 16-bit values in PSF1, UTF-8 in PSF2. A damaged table ends early.
void PsfFont::ReadUnicodeTable(const std::vector<uint8_t>& bytes, size_t at, bool psf2) {
  for (size_t glyph = 0; glyph < glyphCount_ && at < bytes.size(); ++glyph) {
    bool inSequence = false;
    while (at < bytes.size()) {
      char32_t c = 0;
      bool separator = false;
      bool sequence = false;
      if (psf2) {
        separator = bytes[at] == kPsf2Separator;
        sequence = bytes[at] == kPsf2Sequence;
        if (separator || sequence) {
          ++at;
        } else if (!NextUtf8(bytes, at, c)) {
          return;
        }
      } else {
        if (at + 1 >= bytes.size()) return;
        uint16_t value = uint16_t(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        separator = value == kPsf1Separator;
        sequence = value == kPsf1Sequence;
        c = value;
      }
      if (separator) break;
      inSequence |= sequence;
      if (!inSequence) glyphOfCharacter_.emplace(c, glyph);
    }
  }
}

size_t PsfFont::GlyphOf(uint8_t cp437Byte) const {
  if (glyphOfCharacter_.empty()) return cp437Byte < glyphCount_ ? cp437Byte : 0;
  for (char32_t c : {cp437::ScreenGlyph(cp437Byte), U'\uFFFD', U'?'}) {
    auto found = glyphOfCharacter_.find(c);
    if (found != glyphOfCharacter_.end()) return found->second;
  }
  return 0;
}

bool PsfFont::Ink(size_t glyph, int x, int y) const {
  size_t row = (glyph * size_t(height_) + size_t(y)) * bytesPerRow_;
  return bitmaps_[row + size_t(x) / 8] & (0x80 >> (x % 8));
}

}  // namespace bulletin
