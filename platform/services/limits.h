// The sizes of DOS's own tables, which every backend keeps to as DOS does.
// The Linux and Windows builds hold their tables at these sizes, the
// simulated machine refuses beyond them, and the contract's cases check
// them all, and DOS itself.
#pragma once

#include <cstdint>

// A process has 20 handles. The five standard devices take handles 0 to 4,
// so 15 files can be open at once; DosOpen and DosCreate answer 4 beyond.
constexpr uint16_t kProcessHandles = 20;
constexpr uint16_t kStandardHandles = 5;
constexpr uint16_t kMaxOpenFiles = kProcessHandles - kStandardHandles;

// SHARE keeps 20 region locks by default; DosLockRegion answers 36 beyond.
constexpr uint16_t kMaxLocks = 20;

// The command tail at PSP:81h holds at most 126 bytes before its CR.
constexpr uint8_t kMaxTailLength = 126;
