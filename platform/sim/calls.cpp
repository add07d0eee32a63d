// Every service call passes here: the test's actions run, the faults it
// injected are matched, and the call goes into the log.
#include "platform/sim/state.h"

namespace sim {

namespace {

bool Matches(Call call, const std::string& path, const Event& event) {
  return call == event.call && (path.empty() || path == event.path);
}

// The n-th matching call, or with persistent the n-th and every later one.
bool Hits(int seen, int nth, bool persistent) { return seen == nth || (persistent && seen > nth); }

}  // namespace

bool Failable(Call call) {
  switch (call) {
#define QUORVEX_SIM_CALL_FAILABLE(enumerator, logName, failable) \
  case Call::enumerator: return failable;
    QUORVEX_SIM_CALLS(QUORVEX_SIM_CALL_FAILABLE)
#undef QUORVEX_SIM_CALL_FAILABLE
  }
  return false;
}

Injected Begin(const Event& call) {
  State& state = CurrentState();
  // An action may add more actions and so grow the list: walk it by index.
  for (size_t i = 0; i < state.actions.size(); ++i) {
    CallAction& action = state.actions[i];
    if (Matches(action.call, action.path, call) && ++action.seen == action.nth) {
      action.fired = true;
      std::function<void()> run = action.action;
      run();
    }
  }
  Injected injected;
  if (!Failable(call.call)) return injected;
  ++state.failableCalls;
  for (PendingFault& pending : state.faults) {
    const Fault& fault = pending.fault;
    if (!Matches(fault.call, fault.path, call)) continue;
    if (Hits(++pending.seen, fault.nth, fault.persistent) && injected.code == 0 && injected.shortBy == 0) {
      injected = {fault.code, fault.shortBy};
      pending.fired = true;
    }
  }
  const auto& countdown = state.countdown;
  if (countdown && injected.code == 0 && Hits(state.failableCalls, countdown->nth, countdown->persistent)) {
    injected = {countdown->code, 0};
  }
  return injected;
}

void End(const Event& call) { CurrentState().log.push_back(call); }

}  // namespace sim
