#include "platform/host/look_ahead.h"

#include "platform/text.h"
#include "platform/host/open_files.h"

namespace {

// A chain moves on only once its record has had the time of this many reads
// to arrive: a look at it any sooner would wait for memory, as the walk does.
constexpr uint32_t kReadsToArrive = 2;
// Chains that move on at each read, at most: the walk reads one record a
// read, and a chain must go as fast to stay ahead of it.
constexpr uint8_t kStepsPerRead = 2;
// A record this close to the reads is brought in alone, without a chain:
// following links this near costs more than the waits it saves.
constexpr uint64_t kNear = 64 * 1024;

bool SameLinks(const RecordLinks& a, const RecordLinks& b) {
  return a.firstAt == b.firstAt && a.size == b.size && a.linkAt[0] == b.linkAt[0] && a.linkAt[1] == b.linkAt[1];
}

// Where record starts; false where it is no record the links can name.
bool RecordAt(const RecordLinks& links, int32_t record, uint64_t& position) {
  if (record < 1) return false;
  position = links.firstAt + uint64_t(record - 1) * links.size;
  return true;
}

// The record that the record at position leads to: the first of its links
// that is not 0. 0 where it cannot be seen or leads nowhere.
int32_t Next(const RecordLinks& links, FileView& view, uint64_t position) {
  // A single look covers the bytes from the first link to the end of the last.
  uint8_t first = links.linkAt[0] < links.linkAt[1] ? links.linkAt[0] : links.linkAt[1];
  uint8_t last = links.linkAt[0] < links.linkAt[1] ? links.linkAt[1] : links.linkAt[0];
  uint16_t span = uint16_t(last + 4 - first);
  uint8_t bytes[256 + 4];
  if (first + span > links.size || !PeekBytes(view, position + first, bytes, span)) return 0;
  for (uint8_t at : links.linkAt) {
    int32_t next = int32_t(ReadLe32(bytes + (at - first)));
    if (next != 0) return next;
  }
  return 0;
}

// A record beyond what the mapping holds of the file starts no chain.
void Add(LookAhead& ahead, const FileView& view, uint64_t position) {
  if (!PrefetchBytes(view, position, ahead.links.size)) return;
  if (ahead.count == LookAhead::kChains) {
    ahead.oldest = (ahead.oldest + 1) & (LookAhead::kChains - 1);
    --ahead.count;
  }
  ahead.chains[(ahead.oldest + ahead.count) & (LookAhead::kChains - 1)] = {position, ahead.reads};
  ++ahead.count;
}

}  // namespace

void PrefetchRecords(HostFile& file, const RecordLinks& links, int32_t record) {
  uint64_t position = 0;
  if (!RecordAt(links, record, position)) return;
  uint64_t reading = file.position;
  if (position < reading + kNear && reading < position + kNear) {
    PrefetchBytes(file.view, position, links.size);
    return;
  }
  LookAhead& ahead = file.lookAhead;
  if (!SameLinks(links, ahead.links)) {
    ahead = LookAhead{};
    ahead.links = links;
  }
  Add(ahead, file.view, position);
}

void LookAheadMoveOn(LookAhead& ahead, FileView& view) {
  ++ahead.reads;
  for (uint8_t step = 0; step < kStepsPerRead && ahead.count != 0; ++step) {
    LookAhead::Chain chain = ahead.chains[ahead.oldest];
    if (ahead.reads - chain.askedAt < kReadsToArrive) return;
    ahead.oldest = (ahead.oldest + 1) & (LookAhead::kChains - 1);
    --ahead.count;
    uint64_t next = 0;
    if (RecordAt(ahead.links, Next(ahead.links, view, chain.position), next)) Add(ahead, view, next);
  }
}
