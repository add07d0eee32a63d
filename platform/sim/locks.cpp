// Region locks of the simulated DOS with file sharing: exclusive, per handle,
// binding on reads and writes; another process's locks are set by the test.
#include <algorithm>

#include "platform/services/locks.h"
#include "platform/sim/state.h"

using namespace sim;

namespace {

size_t LocksInTable(const State& state) {
  size_t count = 0;
  for (const auto& [node, locks] : state.locks) count += locks.size();
  return count;
}

uint16_t Lock(State& state, uint16_t handle, bool unlock, uint32_t offset, uint32_t length) {
  if (!state.shareLoaded) return DosInvalidFunction;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosInvalidHandle;
  if (length == 0) return 0;
  auto& locks = state.locks[file->node];
  if (unlock) {
    // Only exactly a region this handle locked can be unlocked.
    auto held = std::find_if(locks.begin(), locks.end(), [&](const RegionLock& lock) {
      return lock.owner == handle && lock.offset == offset && lock.length == length;
    });
    if (held == locks.end()) return DosLockViolation;
    locks.erase(held);
    return 0;
  }
  // Locks are exclusive, also against this handle's own.
  if (AnyOverlaps(locks, offset, length)) return DosLockViolation;
  if (LocksInTable(state) >= kMaxLocks) return DosSharingBufferOverflow;
  locks.push_back({handle, offset, length});
  return 0;
}

}  // namespace

namespace sim {

bool LockedByOthers(const State& state, const OpenFile& file, uint16_t handle, uint64_t count) {
  auto locks = state.locks.find(file.node);
  if (locks == state.locks.end() || count == 0) return false;
  return std::any_of(locks->second.begin(), locks->second.end(), [&](const RegionLock& lock) {
    return lock.owner != handle && lock.Overlaps(file.position, count);
  });
}

bool AnyOverlaps(const std::vector<RegionLock>& locks, uint64_t offset, uint64_t length) {
  return std::any_of(locks.begin(), locks.end(), [&](const RegionLock& lock) { return lock.Overlaps(offset, length); });
}

}  // namespace sim

uint16_t DosLockRegion(uint16_t handle, bool unlock, uint32_t offset, uint32_t length) {
  Event event = HandleEvent(unlock ? Call::Unlock : Call::Lock, handle);
  event.offset = offset;
  event.length = length;
  return Service(event, [&](Injected) { return Lock(CurrentState(), handle, unlock, offset, length); });
}
