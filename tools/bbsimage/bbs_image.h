// The bytes of the BBS's own files, CONFIG.SL2, NODES.SL2 and USER.SL2, made
// from plain descriptions. Every test, tool and benchmark builds its files
// here instead of by hand; user_tree.h links the user records into a tree,
// and bbs_writer.h writes the files to disk. The layout is transcribed apart
// from bbsdata/'s on purpose (bbs_image.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bbsimage {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kConfigSize = 6858;
constexpr uint32_t kNodeRecordSize = 128;
constexpr uint16_t kUserRecordSize = 256;
constexpr uint32_t kTreeHeaderEnd = 24;  // FileHeader and TreeHeader
// A user's location: a length byte at kLocationAt of the record, then at
// most kLocationCharacters characters, those that fit in the record.
constexpr uint32_t kLocationAt = 86;
constexpr uint32_t kLocationCharacters = kUserRecordSize - kLocationAt - 1;

// The 12-byte header of every shared data file.
Bytes FileHeader(uint16_t recordSize, uint32_t dataOffset);

// CONFIG.SL2. Bytes the program does not read are filled with non-zero values.
struct Config {
  int16_t nodeNumber = 1;
  int16_t nodeCount = 1;
  int16_t configVersion = 200;
  std::string dataPath = "C:\\BBS\\DATA\\";
  uint8_t waitMethod = 0;
  uint32_t size = kConfigSize;  // another size makes a file of the wrong layout
};
Bytes ConfigBytes(const Config& config);

// NODES.SL2: whole records, record n filled with the byte n + 1, then
// strayBytes bytes of 0xEE that make no whole record.
Bytes NodesBytes(int records, int strayBytes = 0);

// USER.SL2.
struct UserRecord {
  int32_t left = 0;
  int32_t right = 0;
  std::string location{};  // code page 437; only what fits in the record is stored
};

struct UserFile {
  uint16_t recordSize = kUserRecordSize;  // as the FileHeader states it; records are cut or padded to it
  uint32_t dataOffset = 1024;             // at least kTreeHeaderEnd
  int32_t root = 0;
  std::vector<UserRecord> records{};  // record n is records[n - 1]

  UserRecord& Record(int32_t n) { return records.at(size_t(n) - 1); }
  const UserRecord& Record(int32_t n) const { return records.at(size_t(n) - 1); }
  // Where record n starts in the file's bytes.
  uint32_t RecordOffset(int32_t n) const { return dataOffset + uint32_t(n - 1) * recordSize; }
  void Link(int32_t n, int32_t left, int32_t right);
};

Bytes UserFileBytes(const UserFile& file);
// The same bytes, handed to sink piece by piece, so that a writer of a
// million users never holds 256 MB.
using ByteSink = std::function<void(const uint8_t* data, size_t size)>;
void StreamUserFile(const UserFile& file, const ByteSink& sink);

struct Bbs {
  Config config{};
  Bytes nodes = NodesBytes(2);  // records 0 to the node count of the default Config
  UserFile users{};
};

}  // namespace bbsimage
