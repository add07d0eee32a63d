// Answers about a file (whether anyone else holds a lock on it, how long it
// is) that the read path keeps for a short, bounded time instead of asking
// the kernel before every read.
//
// An answer stands for at most kAnswerReads reads and never longer than
// 1 ms of the monotonic clock. The time is kept by a one-shot timer of
// 0.9 ms, armed when an answer is taken and no timer is running; its signal
// ends every answer taken since it was armed. The signal reaches a running
// process within microseconds (and a stopped or waiting one before it runs
// again), so the 0.1 ms left over covers its delivery. The read path thus
// pays a counter and a flag per read instead of a clock reading.
#pragma once

#include <atomic>
#include <cstdint>

struct FreshAnswer {
  uint32_t period;     // the timer period in which the answer was taken
  uint32_t readsLeft;  // 0: the answer is to be taken again
};

// Call just before asking the kernel, so that the time counts from before the answer.
void TakeAnswer(FreshAnswer& answer);

// Puts the timer's signal (SIGRTMIN) in the hands of its handler and lets it
// through. Its default action ends the process, and another process may send
// it at any time, so the program calls this before anything else, long
// before its first timer; an early signal merely ends answers early.
bool HandleTimerSignal();

namespace fresh_answers {
// Moves on each time the timer runs out (in its signal handler).
extern std::atomic<uint32_t> period;
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the period moves on in a signal handler");
}  // namespace fresh_answers

// Whether the answer still stands; counts one read against it when it does.
// Without a timer (timer_create failed) no answer stands at all.
inline bool AnswerStands(FreshAnswer& answer) {
  if (answer.readsLeft == 0 || answer.period != fresh_answers::period.load(std::memory_order_relaxed)) return false;
  --answer.readsLeft;
  return true;
}
