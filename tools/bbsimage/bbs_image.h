// The bytes of the BBS's own files, CONFIG.SL2, NODES.SL2 and USER.SL2, made
// from plain descriptions, and whole BBS directories written to disk. Every
// test, tool and benchmark builds its files here instead of by hand. The
// layout is transcribed apart from bbsdata/'s on purpose (bbs_image.cpp).
#pragma once

#include <cstdint>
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

enum class Shape {
  Unlinked,   // no links and root 0: for links set by hand
  Balanced,   // in-order is file order
  Random,     // records inserted in file order into a search tree under seeded random keys
  LeftList,   // each record the left child of the one before: in-order is reverse file order
  RightList,  // each record the right child of the one before: in-order is file order
};

// Records 1 to n with these locations, linked in the shape.
UserFile MakeUserFile(const std::vector<std::string>& locations, Shape shape, uint32_t seed = 1);

// The record numbers in the order an in-order walk from the root visits them.
// Throws std::invalid_argument for a link out of range or a cycle.
std::vector<int32_t> InOrder(const UserFile& file);

Bytes UserFileBytes(const UserFile& file);
// Streams record by record: a million users need no 256 MB in memory.
void WriteUserFile(const std::string& hostPath, const UserFile& file);

struct Bbs {
  Config config{};
  Bytes nodes = NodesBytes(2);  // records 0 to the node count of the default Config
  UserFile users{};
};

// A file of these bytes, its directories made as needed. Throws
// std::runtime_error when it cannot.
void WriteFile(const std::string& hostPath, const Bytes& bytes);

// CONFIG.SL2 into configDir, NODES.SL2 and USER.SL2 into dataDir (host
// directories, made as needed). Throws std::runtime_error when it cannot.
void WriteBbs(const Bbs& bbs, const std::string& configDir, const std::string& dataDir);

}  // namespace bbsimage
