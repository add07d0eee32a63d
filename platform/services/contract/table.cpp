// The table of cases, and how a case notes what it found.
#include "platform/services/contract/cases.h"

namespace contract {

namespace {

bool SameName(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

const Case kCases[] = {
    {"OpenInEveryAccess", 0, OpenInEveryAccess},
    {"OpenRefusals", 0, OpenRefusals},
    {"OpenReadOnlyFile", 0, OpenReadOnlyFile},
    {"CreateNewFile", 0, CreateNewFile},
    {"CreateCutsAnExistingFile", 0, CreateCutsAnExistingFile},
    {"CreateRefusals", 0, CreateRefusals},
    {"CreateOverAnOpenFile", FileSharing, CreateOverAnOpenFile},
    {"HandlesKeepTheirAccess", 0, HandlesKeepTheirAccess},
    {"WritesShowThroughEveryHandle", TrueDos, WritesShowThroughEveryHandle},
    {"ClosedHandles", 0, ClosedHandles},
    {"ReadAtAndPastTheEnd", 0, ReadAtAndPastTheEnd},
    {"WriteAtAndPastTheEnd", 0, WriteAtAndPastTheEnd},
    {"ZeroByteWrite", 0, ZeroByteWrite},
    {"SeekFromEveryOrigin", 0, SeekFromEveryOrigin},
    {"InvalidAccessCodeAndOrigin", TrueDos, InvalidAccessCodeAndOrigin},
    {"FilePointerIsThirtyTwoBits", TrueDos, FilePointerIsThirtyTwoBits},
    {"LocksExcludeOverlaps", FileSharing, LocksExcludeOverlaps},
    {"UnlockNamesExactlyALockedRegion", FileSharing, UnlockNamesExactlyALockedRegion},
    {"TwentyLocksAtATime", FileSharing, TwentyLocksAtATime},
    {"ZeroLengthLocks", FileSharing, ZeroLengthLocks},
    {"TransfersIntoAnotherHandlesLock", FileSharing, TransfersIntoAnotherHandlesLock},
    {"CloseDropsTheLocks", FileSharing, CloseDropsTheLocks},
    {"ForeignLockRefusesTransfersAndLocks", FileSharing | ForeignLocks, ForeignLockRefusesTransfersAndLocks},
    {"OurLocksRefuseOtherProcesses", FileSharing | ForeignLocks, OurLocksRefuseOtherProcesses},
    {"LocksWithoutFileSharing", NoFileSharing, LocksWithoutFileSharing},
    {"FindFirstFindsFiles", 0, FindFirstFindsFiles},
    {"FindFirstRefusals", 0, FindFirstRefusals},
    {"ClocksNeverRunBackwards", 0, ClocksNeverRunBackwards},
    {"ClocksMove", 0, ClocksMove},
    {"DateAndTimeInRange", 0, DateAndTimeInRange},
    {"SetDateChecksTheDate", 0, SetDateChecksTheDate},
    {"SetDateRefusesImpossibleDays", TrueDos, SetDateRefusesImpossibleDays},
    {"CommandTail", 0, CommandTail},
    {"EnvironmentVariables", 0, EnvironmentVariables},
    {"VersionFive", 0, VersionFive},
    {"HeapBlocksAreDistinct", 0, HeapBlocksAreDistinct},
    {"WordStoresStartZeroed", 0, WordStoresStartZeroed},
    {"NoMultitaskerAnswers", 0, NoMultitaskerAnswers},
    {"BreakIsTakenOnce", 0, BreakIsTakenOnce},
};

const size_t kCaseCount = sizeof kCases / sizeof kCases[0];

const Case* FindCase(const char* name) {
  for (const Case& c : kCases) {
    if (SameName(c.name, name)) return &c;
  }
  return nullptr;
}

void Findings::Equal(const char* what, int32_t seen, int32_t expected) {
  if (seen == expected) return;
  if (total < kKept) kept[total] = {what, seen, expected};
  ++total;
}

}  // namespace contract
