#include "platform/host/fresh_answers.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include "platform/host/uninterrupted.h"

namespace fresh_answers {
std::atomic<uint32_t> period{1};
}

namespace {

using fresh_answers::period;

constexpr uint32_t kAnswerReads = 4096;
constexpr long kAnswerNanoseconds = 900000;

enum class Timer { NotMade, Made, Unavailable };
Timer timerState = Timer::NotMade;
bool signalHandled = false;  // HandleTimerSignal has done its work, which nothing undoes
timer_t timer;
std::atomic<bool> timerRunning{false};

void OnTimer(int) {
  timerRunning.store(false);
  period.fetch_add(1);
}

// Timers do not pass to a forked child: it makes its own, and its answers start over.
void ForgetTimer() {
  timerState = Timer::NotMade;
  timerRunning.store(false);
  period.fetch_add(1);
}

bool MakeTimer() {
  static bool forkHandled = false;
  if (!forkHandled) forkHandled = pthread_atfork(nullptr, nullptr, ForgetTimer) == 0;
  struct sigevent event = {};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGRTMIN;
  return forkHandled && (signalHandled || HandleTimerSignal()) &&
         Uninterrupted([&] { return timer_create(CLOCK_MONOTONIC, &event, &timer); }) == 0;
}

bool StartTimer() {
  if (timerState == Timer::NotMade) timerState = MakeTimer() ? Timer::Made : Timer::Unavailable;
  if (timerState != Timer::Made) return false;
  struct itimerspec once = {};
  once.it_value.tv_nsec = kAnswerNanoseconds;
  timerRunning.store(true);
  if (Uninterrupted([&] { return timer_settime(timer, 0, &once, nullptr); }) == 0) return true;
  timerRunning.store(false);
  return false;
}

}  // namespace

bool HandleTimerSignal() {
  struct sigaction action = {};
  action.sa_handler = OnTimer;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGRTMIN);
  // A mask inherited from whoever started the program must not hold the signal back.
  signalHandled = sigaction(SIGRTMIN, &action, nullptr) == 0 && pthread_sigmask(SIG_UNBLOCK, &signals, nullptr) == 0;
  return signalHandled;
}

// The period is read before the timer is looked at: should the timer run
// out in between, the answer merely ends early.
void TakeAnswer(FreshAnswer& answer) {
  answer.period = period.load();
  answer.readsLeft = kAnswerReads;
  if (!timerRunning.load() && !StartTimer()) answer.readsLeft = 0;
}
