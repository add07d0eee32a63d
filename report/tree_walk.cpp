#include "report/tree_walk.h"

#include "bbsdata/user_file.h"
#include "platform/services/errors.h"
#include "platform/services/memory.h"
#include "platform/program.h"
#include "report/location_token.h"
#include "report/region_table.h"

// The walk keeps its own stack of record numbers instead of recursing, so a
// list-shaped file of any length fits, and one visited bit per record, so a
// damaged file whose links meet again or loop ends the run instead of the walk
// going on for ever. Both live outside the program's data segment.

namespace {

// The stack grows in chunks that are never copied. Words 0 and 1 of a chunk
// hold the chunk below it; the rest hold record numbers. The first chunk is
// small, since most trees are shallow and DOS may have little memory beside
// the program; each next one is twice the size of the one below, up to
// blocks of 16 KB, which fragmented memory can still supply.
constexpr uint32_t kFirstChunkWords = 64;
constexpr uint32_t kLargestChunkWords = 4096;
constexpr uint32_t kLinkWords = 2;

UserRecord walkRecord;  // every read of the walk goes here

// Records whose left subtree is being walked; each is read again afterwards.
struct RecordStack {
  WordStore top;
  WordStore spare;  // the chunk last emptied, of the size the next one takes, kept so a walk
                    // along a chunk's edge does not churn
  uint32_t used;    // words of top in use, its link included
  uint32_t depth;
};
RecordStack pending;

// Bit n - 1 is set once record n has been read; visitedRecords is how many records the bits cover.
WordStore visited;
int32_t visitedRecords;

// "Damaged tree: record 7 reached twice on file C:\BBS\USER.SL2"
[[noreturn]] void StopDamaged(int32_t record, const char* what) {
  Text line;
  TextClear(line);
  TextAppend(line, "Damaged tree: record ");
  TextAppendNumber(line, record);
  TextAppend(line, what);
  RefuseUserFile(line);
}

void Push(int32_t record) {
  RecordStack& s = pending;
  if (s.top.block == 0 || s.used == s.top.words) {
    WordStore chunk = s.spare;
    s.spare = WordStore{0, 0};
    if (chunk.block == 0) {
      uint32_t words = s.top.block == 0 ? kFirstChunkWords : s.top.words * 2;
      if (words > kLargestChunkWords) words = kLargestChunkWords;
      if (!WordStoreCreate(chunk, words)) RuntimeError(ErrOutOfMemory, SiteWalkStack);
    }
    WordStorePut(chunk, 0, s.top.block);
    WordStorePut(chunk, 1, s.top.words);
    s.top = chunk;
    s.used = kLinkWords;
  }
  WordStorePut(s.top, s.used++, uint32_t(record));
  ++s.depth;
}

int32_t Pop() {
  RecordStack& s = pending;
  if (s.used == kLinkWords) {
    WordStore below{WordStoreGet(s.top, 0), WordStoreGet(s.top, 1)};
    if (s.spare.block != 0) WordStoreRelease(s.spare);
    s.spare = s.top;
    s.top = below;
    s.used = below.words;
  }
  --s.depth;
  return int32_t(WordStoreGet(s.top, --s.used));
}

bool Visited(int32_t record) {
  uint32_t bit = uint32_t(record - 1);
  return ((WordStoreGet(visited, bit / 32) >> (bit % 32)) & 1) != 0;
}

void MarkVisited(int32_t record) {
  uint32_t bit = uint32_t(record - 1);
  WordStorePut(visited, bit / 32, WordStoreGet(visited, bit / 32) | (uint32_t(1) << (bit % 32)));
}

// Sizes the bits for the records the file holds now, keeping those already
// set; returns that number of records.
int32_t GrowVisitedBits() {
  int32_t records = UserRecordCount();
  uint32_t words = (uint32_t(records) + 31) / 32;
  if (words <= visited.words) return records;
  WordStore grown;
  if (!WordStoreCreate(grown, words)) RuntimeError(ErrOutOfMemory, SiteWalkVisited);
  for (uint32_t i = 0; i < visited.words; ++i) WordStorePut(grown, i, WordStoreGet(visited, i));
  if (visited.block != 0) WordStoreRelease(visited);
  visited = grown;
  visitedRecords = int32_t(words * 32);
  return records;
}

// Reads a record reached through a link (or as the root) and marks it.
void Reach(int32_t record) {
  // Named as the link gave it, before anything is read in its place.
  if (!UserRecordInRange(record)) StopDamaged(record, " out of range");
  bool covered = record <= visitedRecords;
  if (covered && Visited(record)) StopDamaged(record, " reached twice");
  // A record past the end ends the run inside the read; one that a running
  // node has added since the walk began is read, and the bits grow to cover
  // it (a file cut under the read since ends the run there).
  ReadUserRecord(walkRecord, record);
  if (!covered) GrowVisitedBits();
  MarkVisited(record);
}

void CountRecord() { ClassifyToken(LocationToken(UserLocation(walkRecord))); }

// Run at the walk's end and, as an exit hook, when a read error or a damaged
// file ends the program in the middle of it.
void ReleaseWalkMemory() {
  RecordStack& s = pending;
  if (s.spare.block != 0) WordStoreRelease(s.spare);
  while (s.top.block != 0) {
    WordStore below{WordStoreGet(s.top, 0), WordStoreGet(s.top, 1)};
    WordStoreRelease(s.top);
    s.top = below;
  }
  s = RecordStack{};
  if (visited.block != 0) WordStoreRelease(visited);
  visited = WordStore{0, 0};
  visitedRecords = 0;
}

void StartWalk() {
  pending = RecordStack{};
  visited = WordStore{0, 0};
  visitedRecords = 0;
  GrowVisitedBits();
}

}  // namespace

void TreeWalkStartup() { AddExitHook(ReleaseWalkMemory); }

// In order, with the reads of the recursive form: left subtree, the record
// (read again when it has a left subtree), then the right subtree. The
// compiler builds everything the walk calls into it, wherever it sees the
// code (in the Linux build the backend's reads too), so that a record's read
// and count cost no calls on the way.
[[gnu::flatten]] void WalkUserTree(int32_t root) {
  if (root == 0) return;
  StartWalk();
  int32_t record = root;
  for (;;) {
    while (record != 0) {
      Reach(record);
      int32_t left = LeftLink(walkRecord);
      if (left != 0) {
        // Its right subtree comes once the left one is done. A hint lets the
        // backend bring that in meanwhile, following the links as this loop
        // does: the left link, else the right one.
        int32_t right = RightLink(walkRecord);
        if (right != 0) PrefetchUserRecords(right, UserLink::Left, UserLink::Right);
        Push(record);
        record = left;
      } else {
        CountRecord();
        record = RightLink(walkRecord);
      }
    }
    if (pending.depth == 0) break;
    record = Pop();
    ReadUserRecord(walkRecord, record);
    CountRecord();
    record = RightLink(walkRecord);
  }
  ReleaseWalkMemory();
}
