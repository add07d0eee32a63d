#include "platform/host/cached_answers.h"

#include <time.h>

namespace {

constexpr uint32_t kAnswerReads = 4096;
constexpr uint64_t kAnswerNanoseconds = 1000000;

// The clock as read at the transfer under way, shared by the answers it asks.
bool readAtThisTransfer;
uint64_t reading;

// False where the clock cannot be read; no answer then stands at all.
bool ReadClock(uint64_t& nanoseconds) {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
  nanoseconds = uint64_t(now.tv_sec) * 1000000000 + uint64_t(now.tv_nsec);
  return true;
}

}  // namespace

void StartTransfer() { readAtThisTransfer = false; }

bool ClockReadAtThisTransfer() { return readAtThisTransfer; }

void TakeAnswer(CachedAnswer& answer) {
  answer.readsLeft = ReadClock(answer.takenAt) ? kAnswerReads : 0;
  answer.readsUnjudged = 0;
}

bool AnswerStillYoung(CachedAnswer& answer) {
  if (!readAtThisTransfer) readAtThisTransfer = ReadClock(reading);
  // An answer taken after the reading, at this transfer, is younger still.
  if (readAtThisTransfer && reading <= answer.takenAt + kAnswerNanoseconds) return true;
  answer.readsLeft = 0;
  return false;
}
