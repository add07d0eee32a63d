// The byte layouts of CONFIG.SL2, NODES.SL2 and USER.SL2.
//
// A second copy on purpose: the offsets and sizes here are written out on
// their own, not taken from bbsdata/, so that the tests, which read these
// files through the program, check its layout against an independent one. A
// slip in either copy then fails a test instead of agreeing with itself.
// Keep them apart; change both when the layout changes.
#include <algorithm>
#include <stdexcept>

#include "tools/bbsimage/bbs_image.h"

namespace bbsimage {

namespace {

constexpr size_t kNodeNumberAt = 57;
constexpr size_t kNodeCountAt = 59;
constexpr size_t kConfigVersionAt = 61;
constexpr size_t kDataPathAt = 155;
constexpr size_t kWaitMethodAt = 816;
constexpr size_t kLeftLinkAt = 1;
constexpr size_t kRightLinkAt = 5;
constexpr uint8_t kStrayNodeByte = 0xEE;

// Never zero, and different from its neighbours, so that a stray write or a
// shifted read shows.
uint8_t Filler(size_t position) { return uint8_t(1 + position % 251); }

Bytes Filled(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = Filler(i);
  return bytes;
}

void PutLe16(Bytes& bytes, size_t at, uint16_t value) {
  bytes.at(at) = uint8_t(value);
  bytes.at(at + 1) = uint8_t(value >> 8);
}

void PutLe32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = uint8_t(value >> (8 * i));
}

// A length byte and as many of the characters as fit before end.
void PutText(Bytes& bytes, size_t at, size_t end, const std::string& text) {
  size_t length = std::min<size_t>(text.size(), 255);
  bytes.at(at) = uint8_t(length);
  std::copy_n(text.begin(), std::min(length, end - at - 1), bytes.begin() + long(at) + 1);
}

}  // namespace

Bytes FileHeader(uint16_t recordSize, uint32_t dataOffset) {
  Bytes header = Filled(12);
  PutLe16(header, 2, recordSize);
  PutLe32(header, 4, dataOffset);
  return header;
}

Bytes ConfigBytes(const Config& config) {
  // The fields are set in a whole record, then the file is cut or padded to its size.
  Bytes bytes = Filled(std::max(config.size, kConfigSize));
  PutLe16(bytes, kNodeNumberAt, uint16_t(config.nodeNumber));
  PutLe16(bytes, kNodeCountAt, uint16_t(config.nodeCount));
  PutLe16(bytes, kConfigVersionAt, uint16_t(config.configVersion));
  PutText(bytes, kDataPathAt, kConfigSize, config.dataPath);
  bytes.at(kWaitMethodAt) = config.waitMethod;
  bytes.resize(config.size);
  return bytes;
}

Bytes NodesBytes(int records, int strayBytes) {
  Bytes bytes;
  for (int n = 0; n < records; ++n) bytes.insert(bytes.end(), kNodeRecordSize, uint8_t(n + 1));
  bytes.insert(bytes.end(), size_t(strayBytes), kStrayNodeByte);
  return bytes;
}

void UserFile::Link(int32_t n, int32_t left, int32_t right) {
  Record(n).left = left;
  Record(n).right = right;
}

void StreamUserFile(const UserFile& file, const ByteSink& sink) {
  if (file.dataOffset < kTreeHeaderEnd) throw std::invalid_argument("data offset inside the tree header");
  Bytes head = Filled(file.dataOffset);
  Bytes header = FileHeader(file.recordSize, file.dataOffset);
  std::copy(header.begin(), header.end(), head.begin());
  PutLe32(head, 12, uint32_t(file.root));
  sink(head.data(), head.size());
  const Bytes blank = Filled(std::max<size_t>(kUserRecordSize, file.recordSize));
  Bytes record;
  for (const UserRecord& user : file.records) {
    record = blank;
    PutLe32(record, kLeftLinkAt, uint32_t(user.left));
    PutLe32(record, kRightLinkAt, uint32_t(user.right));
    PutText(record, kLocationAt, kUserRecordSize, user.location);
    sink(record.data(), file.recordSize);
  }
}

Bytes UserFileBytes(const UserFile& file) {
  Bytes bytes;
  bytes.reserve(file.dataOffset + file.records.size() * file.recordSize);
  StreamUserFile(file, [&](const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); });
  return bytes;
}

}  // namespace bbsimage
