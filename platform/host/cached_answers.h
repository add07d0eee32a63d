// Answers about a file (whether anyone else holds a lock on it, how long it
// is) that the read path keeps for a short, bounded time instead of asking
// the kernel before every read.
//
// An answer stands for at most 4096 reads and about 1 ms. Every 8th transfer
// of the program (a read or a write, of any file) reads the monotonic clock
// once for all the answers it leans on, a call the C library answers
// without entering the kernel (the vDSO), and an answer ends at the first
// reading that finds it more than 1 ms old. So at most 7 reads lean on an
// answer older than that, however long the process was stopped or kept
// waiting in between. Nothing here needs a signal, a timer or any other
// resource that another process could use up.
#pragma once

#include <cstdint>

struct CachedAnswer {
  uint64_t takenAt;    // the monotonic clock when it was taken, in nanoseconds
  uint32_t readsLeft;  // 0: the answer is to be taken again
};

constexpr uint32_t kTransfersPerClockReading = 8;

// Counts one transfer; call at its start, before it asks its answers.
void CountTransfer();
// Call just before asking the kernel, so that the time counts from before the answer.
void TakeAnswer(CachedAnswer& answer);
// Whether the clock is read at this transfer.
bool ClockReadingDue();
// Reads the clock, once a transfer: whether the answer is still young enough; ends it when not.
bool AnswerStillYoung(CachedAnswer& answer);

// Whether the answer still stands; counts one read against it when it does.
inline bool AnswerStands(CachedAnswer& answer) {
  if (answer.readsLeft == 0) return false;
  --answer.readsLeft;
  return !ClockReadingDue() || AnswerStillYoung(answer);
}
