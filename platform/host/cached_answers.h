// Answers about a file (whether anyone else holds a lock on it, how long it
// is) that the read path keeps for a short, bounded time instead of asking
// the kernel before every read.
//
// An answer stands for at most 4096 reads and about 1 ms. Every 8th read of
// an answer reads the monotonic clock, a call the C library answers without
// entering the kernel (the vDSO), and the answer ends at the first reading
// that finds it more than 1 ms old. So at most 7 reads lean on an answer
// older than that, however long the process was stopped or kept waiting in
// between, and whichever other files' reads come between them. A transfer
// that leans on several answers reads the clock once for all of them.
// Nothing here needs a signal, a timer or any other resource that another
// process could use up.
#pragma once

#include <cstdint>

struct CachedAnswer {
  uint64_t takenAt;        // the monotonic clock when it was taken, in nanoseconds
  uint32_t readsLeft;      // 0: the answer is to be taken again
  uint32_t readsUnjudged;  // reads since the clock last judged it
};

constexpr uint32_t kReadsPerClockReading = 8;

// Starts one transfer; call at its start, before it asks its answers.
void StartTransfer();
// Call just before asking the kernel, so that the time counts from before the answer.
void TakeAnswer(CachedAnswer& answer);
// Whether the clock has been read during the transfer under way.
bool ClockReadAtThisTransfer();
// Reads the clock, once a transfer: whether the answer is still young enough; ends it when not.
bool AnswerStillYoung(CachedAnswer& answer);

// Whether the answer still stands; counts one read against it when it does.
// A reading that another answer made at this transfer judges this one too,
// for nothing, so the answers a transfer leans on soon fall due together.
inline bool AnswerStands(CachedAnswer& answer) {
  if (answer.readsLeft == 0) return false;
  --answer.readsLeft;
  if (++answer.readsUnjudged < kReadsPerClockReading && !ClockReadAtThisTransfer()) return true;
  answer.readsUnjudged = 0;
  return AnswerStillYoung(answer);
}
