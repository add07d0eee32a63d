// The cases of the contract, one file per service header, and the steps
// they share. Seen by the table only.
#pragma once

#include <cstdint>

#include "platform/services/contract/contract.h"

namespace contract {

// Open modes, all deny-none as the program's shared files, and compatibility.
enum : uint8_t { ModeRead = 0x40, ModeWrite = 0x41, ModeReadWrite = 0x42, ModeCompat = 0x02 };

// The handle of a file that the case expects to open, 0 when it would not.
uint16_t OpenOrNote(Findings& found, const char* name, uint8_t mode);
void CloseOrNote(Findings& found, uint16_t handle);
// The file pointer after a seek to position from the start.
int32_t SeekTo(uint16_t handle, uint32_t position);
int32_t PositionOf(uint16_t handle);
// The size of the file through handle; the pointer is left at position.
int32_t SizeOf(uint16_t handle, uint32_t position);
uint16_t ReadAt(uint16_t handle, uint32_t position, uint8_t* buffer, uint16_t count, uint16_t& done);
uint16_t WriteAt(uint16_t handle, uint32_t position, const uint8_t* bytes, uint16_t count, uint16_t& done);
// Whether bytes hold the fixture's pattern from offset on.
bool HoldsPattern(const uint8_t* bytes, uint16_t count, uint32_t offset);
// Whether the file through handle still holds its fixture bytes from 0 to size.
bool Untouched(uint16_t handle, int32_t size);

// services/files.h
void OpenInEveryAccess(const Environment&, Findings&);
void OpenRefusals(const Environment&, Findings&);
void OpenReadOnlyFile(const Environment&, Findings&);
void CreateNewFile(const Environment&, Findings&);
void CreateCutsAnExistingFile(const Environment&, Findings&);
void CreateRefusals(const Environment&, Findings&);
void CreateOverAnOpenFile(const Environment&, Findings&);
void HandlesKeepTheirAccess(const Environment&, Findings&);
void WritesShowThroughEveryHandle(const Environment&, Findings&);
void ClosedHandles(const Environment&, Findings&);
void ReadAtAndPastTheEnd(const Environment&, Findings&);
void WriteAtAndPastTheEnd(const Environment&, Findings&);
void ZeroByteWrite(const Environment&, Findings&);
void SeekFromEveryOrigin(const Environment&, Findings&);
void InvalidAccessCodeAndOrigin(const Environment&, Findings&);
void FilePointerIsThirtyTwoBits(const Environment&, Findings&);

// services/locks.h
void LocksExcludeOverlaps(const Environment&, Findings&);
void UnlockNamesExactlyALockedRegion(const Environment&, Findings&);
void TwentyLocksAtATime(const Environment&, Findings&);
void ZeroLengthLocks(const Environment&, Findings&);
void TransfersIntoAnotherHandlesLock(const Environment&, Findings&);
void CloseDropsTheLocks(const Environment&, Findings&);
void ForeignLockRefusesTransfersAndLocks(const Environment&, Findings&);
void OurLocksRefuseOtherProcesses(const Environment&, Findings&);
void LocksWithoutFileSharing(const Environment&, Findings&);

// services/find.h
void FindFirstFindsFiles(const Environment&, Findings&);
void FindFirstRefusals(const Environment&, Findings&);

// services/clocks.h
void ClocksNeverRunBackwards(const Environment&, Findings&);
void ClocksMove(const Environment&, Findings&);
void DateAndTimeInRange(const Environment&, Findings&);
void SetDateChecksTheDate(const Environment&, Findings&);
void SetDateRefusesImpossibleDays(const Environment&, Findings&);

// services/process.h
void CommandTail(const Environment&, Findings&);
void EnvironmentVariables(const Environment&, Findings&);
void VersionFive(const Environment&, Findings&);

// services/memory.h
void HeapBlocksAreDistinct(const Environment&, Findings&);
void WordStoresStartZeroed(const Environment&, Findings&);

// services/multitasker.h
void NoMultitaskerAnswers(const Environment&, Findings&);

// services/screen.h
void BreakIsTakenOnce(const Environment&, Findings&);

}  // namespace contract
