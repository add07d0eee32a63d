// File handles of the simulated DOS. Sharing modes are recorded in the log
// but not enforced: the program opens every shared file deny-none, and no
// test needs another process's sharing mode. What file sharing does to the
// program's own files is kept: a create over a file it has open is refused.
#include <algorithm>
#include <cstring>

#include "platform/services/files.h"
#include "platform/services/find.h"
#include "platform/sim/state.h"

using namespace sim;

namespace {

constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessWrite = 1;
constexpr uint8_t kAccessReadWrite = 2;
constexpr uint64_t kLargestFile = 0x7FFFFFFF;

uint8_t AccessOf(const OpenFile& file) { return file.mode & 7; }

uint32_t SizeSeen(const State& state, const OpenFile& file) {
  return state.liveSizes ? uint32_t(file.node->bytes.size()) : file.size;
}

uint16_t FreeHandle(const State& state) {
  for (uint16_t handle = kFirstHandle; handle <= kLastHandle; ++handle) {
    if (state.handles.count(handle) == 0) return handle;
  }
  return 0;
}

// A handle on a device: it opens as it is, whatever the disk and whoever else has it open.
uint16_t OpenDevice(State& state, const Lookup& found, uint8_t mode, uint16_t& handle) {
  uint16_t free = FreeHandle(state);
  if (free == 0) return DosTooManyOpenFiles;
  state.handles[free] =
      OpenFile{.node = found.node, .path = found.name.ToString(), .drive = found.name.drive, .mode = mode};
  handle = free;
  return 0;
}

uint16_t Create(State& state, const char* name, uint16_t& handle) {
  Lookup found = Find(state, name);
  if (found.error != 0) return found.error;
  if (found.node != nullptr && found.node->device) return OpenDevice(state, found, kAccessReadWrite, handle);
  if (found.parent == nullptr) return DosAccessDenied;
  if (found.node != nullptr && (found.node->directory || (found.node->attributes & AttrReadOnly) != 0)) {
    return DosAccessDenied;
  }
  // File sharing refuses to cut a file that is open deny-none, as the program's BBS files are.
  if (found.node != nullptr && std::any_of(state.handles.begin(), state.handles.end(),
                                           [&](const auto& open) { return open.second.node == found.node; })) {
    return DosAccessDenied;
  }
  if (found.drive->writeProtected) return DosWriteProtected;
  uint16_t free = FreeHandle(state);
  if (free == 0) return DosTooManyOpenFiles;
  if (found.node == nullptr) {
    auto& node = found.parent->children[found.name.components.back()];
    node = std::make_unique<Node>();
    found.node = node.get();
  }
  if (found.drive->diskFree) *found.drive->diskFree += int64_t(found.node->bytes.size());
  found.node->bytes.clear();
  found.node->attributes = AttrArchive;
  state.handles[free] =
      OpenFile{.node = found.node, .path = found.name.ToString(), .drive = found.name.drive, .mode = kAccessReadWrite};
  handle = free;
  return 0;
}

uint16_t Open(State& state, const char* name, uint8_t mode, uint16_t& handle) {
  uint8_t access = mode & 7;
  if (access > kAccessReadWrite) return DosInvalidAccess;
  uint16_t free = FreeHandle(state);
  if (free == 0) return DosTooManyOpenFiles;
  Lookup found = Find(state, name);
  if (found.error != 0) return found.error;
  if (found.node == nullptr) return DosFileNotFound;
  if (found.node->device) return OpenDevice(state, found, mode, handle);
  if (found.node->directory) return DosAccessDenied;
  if ((found.node->attributes & AttrReadOnly) != 0 && access != kAccessRead) return DosAccessDenied;
  OpenFile file{.node = found.node, .path = found.name.ToString(), .drive = found.name.drive, .mode = mode};
  file.size = uint32_t(found.node->bytes.size());
  state.handles[free] = file;
  handle = free;
  return 0;
}

uint16_t Read(State& state, uint16_t handle, void* buffer, uint16_t count, uint16_t shortBy, uint16_t& done) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosInvalidHandle;
  if (AccessOf(*file) == kAccessWrite) return DosAccessDenied;
  if (file->node->device) return 0;
  if (LockedByOthers(state, *file, handle, count)) return DosAccessDenied;
  // Reads end at this handle's idea of the size, even when the file has grown since.
  uint64_t end = std::min<uint64_t>(SizeSeen(state, *file), file->node->bytes.size());
  uint64_t moved = file->position < end ? std::min<uint64_t>(count, end - file->position) : 0;
  moved -= std::min<uint64_t>(moved, shortBy);
  if (moved != 0) std::memcpy(buffer, file->node->bytes.data() + file->position, moved);
  file->position += uint32_t(moved);
  done = uint16_t(moved);
  return 0;
}

uint16_t Write(State& state, uint16_t handle, const void* buffer, uint16_t count, uint16_t shortBy, uint16_t& done) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosInvalidHandle;
  if (AccessOf(*file) == kAccessRead) return DosAccessDenied;
  if (file->node->device) {
    done = count;
    return 0;
  }
  Drive& drive = state.drives[file->drive];
  if (drive.writeProtected) return DosWriteProtected;
  if (LockedByOthers(state, *file, handle, count)) return DosAccessDenied;
  Bytes& bytes = file->node->bytes;
  if (count == 0) {
    // DOS: writing no bytes cuts or extends the file to the position.
    bytes.resize(file->position);
    file->size = file->position;
    return 0;
  }
  uint64_t end = uint64_t(file->position) + count - std::min(count, shortBy);
  if (end > kLargestFile) return DosAccessDenied;
  if (end > bytes.size() && drive.diskFree) {
    // A full disk stores what fits and reports the rest as not written.
    end = std::min<uint64_t>(end, bytes.size() + uint64_t(std::max<int64_t>(*drive.diskFree, 0)));
    if (end > bytes.size()) *drive.diskFree -= int64_t(end - bytes.size());
  }
  uint64_t moved = end > file->position ? end - file->position : 0;
  if (moved != 0) {
    if (end > bytes.size()) bytes.resize(end);
    std::memcpy(bytes.data() + file->position, buffer, moved);
  }
  file->position += uint32_t(moved);
  file->size = std::max(file->size, file->position);
  done = uint16_t(moved);
  return 0;
}

}  // namespace

namespace sim {

Event HandleEvent(Call call, uint16_t handle) {
  Event event{.call = call};
  const State& state = CurrentState();
  if (auto file = state.handles.find(handle); file != state.handles.end()) {
    event.path = file->second.path;
    event.position = file->second.position;
  }
  return event;
}

OpenFile* FileOf(uint16_t handle) {
  auto& handles = CurrentState().handles;
  auto file = handles.find(handle);
  return file == handles.end() ? nullptr : &file->second;
}

}  // namespace sim

uint16_t DosCreate(const char* name, uint16_t& handle) {
  State& state = CurrentState();
  Event event{.call = Call::Create, .path = ParsePath(state, name).ToString()};
  return Service(event, [&](Injected) { return Create(state, name, handle); });
}

uint16_t DosOpen(const char* name, uint8_t mode, uint16_t& handle) {
  State& state = CurrentState();
  Event event{.call = Call::Open, .path = ParsePath(state, name).ToString(), .mode = mode};
  return Service(event, [&](Injected) { return Open(state, name, mode, handle); });
}

uint16_t DosClose(uint16_t handle) {
  State& state = CurrentState();
  Event event = HandleEvent(Call::Close, handle);
  Injected injected = Begin(event);
  // A close that fails still gives the handle back, so a failing run leaks nothing
  // but what the program itself forgot to close.
  uint16_t code = DosInvalidHandle;
  if (OpenFile* file = FileOf(handle)) {
    auto& locks = state.locks[file->node];
    std::erase_if(locks, [&](const RegionLock& lock) { return lock.owner == handle; });
    state.handles.erase(handle);
    code = 0;
  }
  event.result = injected.code != 0 ? injected.code : code;
  End(event);
  return uint16_t(event.result);
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  Event event = HandleEvent(Call::Read, handle);
  event.bytes = count;
  return Service(event, [&](Injected injected) {
    uint16_t code = Read(CurrentState(), handle, buffer, count, injected.shortBy, done);
    event.moved = done;
    return code;
  });
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  Event event = HandleEvent(Call::Write, handle);
  event.bytes = count;
  return Service(event, [&](Injected injected) {
    uint16_t code = Write(CurrentState(), handle, buffer, count, injected.shortBy, done);
    event.moved = done;
    return code;
  });
}

uint16_t DosSeek(uint16_t handle, int32_t offset, uint8_t origin, int32_t& position) {
  Event event = HandleEvent(Call::Seek, handle);
  event.origin = origin;
  return Service(event, [&](Injected) -> uint16_t {
    OpenFile* file = FileOf(handle);
    if (file == nullptr) return DosInvalidHandle;
    uint32_t base = 0;
    if (origin == SeekFromCurrent) base = file->position;
    else if (origin == SeekFromEnd) base = SizeSeen(CurrentState(), *file);
    else if (origin != SeekFromStart) return DosInvalidFunction;
    // 32-bit arithmetic as in CX:DX: from the start a negative offset lands near 4 GB.
    file->position = base + uint32_t(offset);
    position = int32_t(file->position);
    event.position = file->position;
    return 0;
  });
}

bool DosHandleSizesAreLive() { return CurrentState().liveSizes; }

uint16_t DosSameFile(uint16_t handle, uint16_t other, bool& same) {
  Event event = HandleEvent(Call::SameFile, handle);
  Begin(event);
  const OpenFile* first = FileOf(handle);
  const OpenFile* second = FileOf(other);
  event.result = first == nullptr || second == nullptr ? DosInvalidHandle : 0;
  same = event.result == 0 && first->node == second->node;
  event.same = same;
  End(event);
  return uint16_t(event.result);
}

uint16_t DosHandleIsDevice(uint16_t handle, bool& device) {
  Event event = HandleEvent(Call::DeviceInfo, handle);
  Begin(event);
  const OpenFile* file = FileOf(handle);
  event.result = file == nullptr ? DosInvalidHandle : 0;
  device = file != nullptr && file->node->device;
  event.device = device;
  End(event);
  return uint16_t(event.result);
}

// The simulated disk is memory already: the hint is only recorded, so that
// tests see which records the program said it would read.
void PrefetchRecords(uint16_t handle, const RecordLinks& links, int32_t record) {
  Event event = HandleEvent(Call::Prefetch, handle);
  event.position = 0;
  event.record = record;
  event.links = links;
  Begin(event);
  End(event);
}
