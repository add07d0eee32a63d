// The contract's cases in one list, from which contract.cpp makes the table.
#pragma once

#include <cstdint>

#include "platform/services/contract/contract.h"

namespace contract {

// Every case once: its name and what it needs of the machine, grouped by
// the service header it holds to its word. Each case is a function of that
// name in the group's file.
#define QUORVEX_CONTRACT_CASES(X)                                    \
  /* services/files.h */ X(OpenInEveryAccess, 0)                     \
  X(OpenRefusals, 0)                                                 \
  X(OpenReadOnlyFile, 0)                                             \
  X(CreateNewFile, 0)                                                \
  X(CreateCutsAnExistingFile, 0)                                     \
  X(CreateRefusals, 0)                                               \
  X(CreateOverAnOpenFile, FileSharing | TrueDos)                     \
  X(HandlesKeepTheirAccess, 0)                                       \
  X(WritesShowThroughEveryHandle, TrueDos)                           \
  X(ClosedHandles, 0)                                                \
  X(FifteenFilesAtATime, 0)                                          \
  X(ReadAtAndPastTheEnd, 0)                                          \
  X(WriteAtAndPastTheEnd, 0)                                         \
  X(ZeroByteWrite, 0)                                                \
  X(SeekFromEveryOrigin, 0)                                          \
  X(InvalidAccessCodeAndOrigin, TrueDos)                             \
  X(FilePointerIsThirtyTwoBits, TrueDos)                             \
  X(TrailingDotsAndSpacesAreDropped, 0)                              \
  X(ADotAfterTheExtensionIsDropped, TrueDos)                         \
  X(NulTakesEverything, 0)                                           \
  X(NulGivesNothing, TrueDos)                                        \
  X(DevicesAreInEveryDirectory, 0)                                   \
  X(DeviceNamesWithAColon, TrueDos)                                  \
  X(ConIsTheConsole, 0)                                              \
  X(OtherDevices, 0)                                                 \
  X(HandlesOnOneNameReachOneFile, 0)                                 \
  X(DevicesAreToldFromFiles, 0)                                      \
  X(SizeSeenThroughAnotherHandle, TrueDos)                           \
  X(PrefetchIsOnlyAHint, 0)                                          \
  /* services/locks.h */ X(LocksExcludeOverlaps, FileSharing)        \
  X(UnlockNamesExactlyALockedRegion, FileSharing)                    \
  X(TwentyLocksAtATime, FileSharing)                                 \
  X(ZeroLengthLocks, FileSharing)                                    \
  X(TransfersIntoAnotherHandlesLock, FileSharing)                    \
  X(CloseDropsTheLocks, FileSharing)                                 \
  X(ForeignLockRefusesTransfersAndLocks, FileSharing | ForeignLocks) \
  X(OurLocksRefuseOtherProcesses, FileSharing | ForeignLocks)        \
  X(LocksWithoutFileSharing, NoFileSharing)                          \
  /* services/find.h */ X(FindFirstFindsFiles, 0)                    \
  X(FindFirstRefusals, 0)                                            \
  X(FindFirstFindsDevices, 0)                                        \
  X(FindFirstDropsADotAfterTheExtension, TrueDos)                    \
  /* services/clocks.h */ X(ClocksNeverRunBackwards, 0)              \
  X(ClocksMove, 0)                                                   \
  X(DateAndTimeInRange, 0)                                           \
  X(SetDateChecksTheDate, 0)                                         \
  X(SetDateRefusesImpossibleDays, TrueDos)                           \
  /* services/process.h */ X(CommandTail, 0)                         \
  X(EnvironmentVariables, 0)                                         \
  X(VersionFive, 0)                                                  \
  /* services/memory.h */ X(HeapBlocksAreDistinct, 0)                \
  X(WordStoresStartZeroed, 0)                                        \
  /* services/multitasker.h */ X(NoMultitaskerAnswers, 0)            \
  /* services/screen.h */ X(BreakIsTakenOnce, 0)

#define QUORVEX_CONTRACT_DECLARE(name, needs) void name(const Environment&, Findings&);
QUORVEX_CONTRACT_CASES(QUORVEX_CONTRACT_DECLARE)
#undef QUORVEX_CONTRACT_DECLARE

}  // namespace contract
