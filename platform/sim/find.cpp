// Find-first of the simulated DOS, by attribute mask as DOS matches it.
#include "platform/services/find.h"
#include "platform/sim/state.h"

using namespace sim;

namespace {

constexpr uint8_t kAttrDirectory = 0x10;

uint16_t FindFirst(State& state, const char* mask, uint8_t attributes, int32_t& size, Event& event) {
  Lookup found = Find(state, mask);
  if (found.error != 0) return found.error;
  if (found.node == nullptr || found.parent == nullptr) return DosNoMoreFiles;
  const Node& node = *found.node;
  // Hidden and system entries need their bits in the mask; directories need 10h.
  bool matches = node.directory ? (attributes & kAttrDirectory) != 0
                                : (node.attributes & (AttrHidden | AttrSystem) & ~attributes) == 0;
  if (!matches) return DosNoMoreFiles;
  size = node.directory ? 0 : int32_t(node.bytes.size());
  event.size = size;
  return 0;
}

}  // namespace

uint16_t DosFindFirst(const char* mask, uint8_t attributes, int32_t& size) {
  State& state = CurrentState();
  Event event{.call = Call::FindFirst, .path = ParsePath(state, mask).ToString(), .mask = attributes};
  return Service(event, [&](Injected) { return FindFirst(state, mask, attributes, size, event); });
}
