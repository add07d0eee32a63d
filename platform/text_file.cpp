#include "platform/text_file.h"

#include "platform/services/files.h"
#include "platform/program.h"

namespace {

void Flush(TextFile& text) {
  if (text.pending != 0 && text.lineError == 0) {
    text.lineError = FileWrite(text.file, text.buffer, text.pending);
  }
  text.pending = 0;
}

// Closes the file if it is open, then creates it or opens it again for
// writing in compatibility mode. A failed close is the step's own failure.
uint16_t OpenAfresh(TextFile& text, bool create) {
  BinaryFile& file = text.file;
  uint16_t code = file.state == FileOpen ? FileClose(file) : 0;
  if (code == 0 && file.nameTooLong) code = DosPathNotFound;
  uint16_t handle = 0;
  if (code == 0) code = create ? DosCreate(file.name, handle) : DosOpen(file.name, OpenReadWriteCompat, handle);
  if (code == 0) {
    file.handle = handle;
    file.state = FileOpen;
  }
  return code;
}

void PutBytes(TextFile& text, const uint8_t* bytes, uint16_t count) {
  if (text.file.state != FileOpen && text.lineError == 0) text.lineError = ErrNotOpen;
  while (count-- != 0 && text.lineError == 0) {
    if (text.pending == sizeof text.buffer) Flush(text);
    text.buffer[text.pending++] = *bytes++;
  }
}

}  // namespace

void TextFileAssign(TextFile& text, const Text& name) {
  FileAssign(text.file, name);
  text.lineError = 0;
  text.pending = 0;
}

void TextFileCreate(TextFile& text) { FailOnError(OpenAfresh(text, true), SiteReportCreate); }

void TextFileReopenForAppend(TextFile& text) {
  uint16_t code = OpenAfresh(text, false);
  int32_t end = 0;
  if (code == 0) code = DosSeek(text.file.handle, 0, SeekFromEnd, end);
  FailOnError(code, SiteReportReopen);
}

void TextFilePut(TextFile& text, const char* zeroTerminated) {
  PutBytes(text, reinterpret_cast<const uint8_t*>(zeroTerminated), uint16_t(TextLength(zeroTerminated)));
}

void TextFilePutRepeated(TextFile& text, uint8_t byte, uint16_t count) {
  while (count-- != 0) PutBytes(text, &byte, 1);
}

void TextFilePutNumber(TextFile& text, int32_t value, uint8_t width) {
  Text digits;
  TextClear(digits);
  TextAppendNumber(digits, value);
  if (digits.length < width) TextFilePutRepeated(text, ' ', uint16_t(width - digits.length));
  PutBytes(text, digits.bytes, digits.length);
}

void TextFileEndLine(TextFile& text) {
  static const uint8_t kLineEnd[2] = {0x0D, 0x0A};
  PutBytes(text, kLineEnd, 2);
  Flush(text);
  uint16_t code = text.lineError;
  text.lineError = 0;
  FailOnError(code, SiteReportLine);
}

void TextFileClose(TextFile& text) {
  Flush(text);
  uint16_t code = text.lineError;
  text.lineError = 0;
  if (code == 0) code = FileClose(text.file);
  FailOnError(code, SiteReportClose);
}
