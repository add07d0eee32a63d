// The records that hints say the program will read soon, brought into the
// processor's caches a few reads ahead of it. A walk over a large file in no
// order of the file waits on memory at every record, since each record's
// place comes from the record before; chains followed side by side keep
// several records on their way at once.
//
// Only a hint: it reads from the mapping only within the size last seen and
// under the SIGBUS guard, never looks at the size or at locks, and what it
// finds decides nothing but which bytes to bring in next. Reads see the file
// as they always do.
#pragma once

#include <cstdint>

#include "platform/services/files.h"
#include "platform/host/file_view.h"

struct HostFile;

struct LookAhead {
  static constexpr uint8_t kChains = 8;
  // The ring's positions wrap with a mask.
  static_assert(kChains != 0 && (kChains & (kChains - 1)) == 0, "kChains must be a power of two");
  struct Chain {
    uint64_t position;  // of the record it brings in
    uint32_t askedAt;   // the read after which it was asked for
  };
  RecordLinks links;
  Chain chains[kChains];  // a ring, the oldest first
  uint8_t oldest;
  uint8_t count;
  uint32_t reads;  // counted while any chain runs
};

// Takes the hint of services/files.h for an open file: starts a chain at
// record, in place of the oldest when all are running. A record near the file
// pointer, where the reads are, is only brought in itself: it starts no chain.
void PrefetchRecords(HostFile& file, const RecordLinks& links, int32_t record);
void LookAheadMoveOn(LookAhead& ahead, FileView& view);
// At every read: chains that have had time to bring their record in move on by one record.
inline void LookAheadStep(LookAhead& ahead, FileView& view) {
  if (ahead.count != 0) LookAheadMoveOn(ahead, view);
}
