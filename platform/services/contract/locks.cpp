// The contract of services/locks.h: DOS region locks with file sharing,
// exclusive, per handle and binding on every read and write.
#include "platform/services/contract/cases.h"
#include "platform/services/contract/steps.h"
#include "platform/services/files.h"
#include "platform/services/limits.h"
#include "platform/services/locks.h"

namespace contract {

namespace {

uint16_t Lock(uint16_t handle, uint32_t offset, uint32_t length) {
  return DosLockRegion(handle, false, offset, length);
}
uint16_t Unlock(uint16_t handle, uint32_t offset, uint32_t length) {
  return DosLockRegion(handle, true, offset, length);
}

}  // namespace

void LocksExcludeOverlaps(const Environment&, Findings& found) {
  uint16_t a = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t b = OpenOrNote(found, kDataFile, ModeReadWrite);
  found.Equal("lock 10-19", Lock(a, 10, 10), 0);
  found.Equal("the same handle overlapping itself", Lock(a, 19, 1), DosLockViolation);
  found.Equal("exactly the region", Lock(b, 10, 10), DosLockViolation);
  found.Equal("overlapping its front", Lock(b, 5, 6), DosLockViolation);
  found.Equal("inside it", Lock(b, 12, 2), DosLockViolation);
  found.Equal("around it", Lock(b, 0, 100), DosLockViolation);
  found.Equal("just after it", Lock(b, 20, 5), 0);
  found.Equal("just before it", Lock(b, 5, 5), 0);
  found.Equal("past the end of the file", Lock(b, 1000, 10), 0);
  CloseOrNote(found, a);
  CloseOrNote(found, b);
}

void UnlockNamesExactlyALockedRegion(const Environment&, Findings& found) {
  uint16_t a = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t b = OpenOrNote(found, kDataFile, ModeReadWrite);
  found.Equal("lock 10-19", Lock(a, 10, 10), 0);
  found.Equal("another handle's lock", Lock(b, 30, 5), 0);
  found.Equal("unlock its front", Unlock(a, 10, 5), DosLockViolation);
  found.Equal("unlock more", Unlock(a, 10, 11), DosLockViolation);
  found.Equal("unlock its back", Unlock(a, 12, 8), DosLockViolation);
  found.Equal("unlock another handle's", Unlock(a, 30, 5), DosLockViolation);
  found.Equal("unlock what nobody locked", Unlock(a, 50, 5), DosLockViolation);
  found.Equal("unlock exactly", Unlock(a, 10, 10), 0);
  found.Equal("unlock it twice", Unlock(a, 10, 10), DosLockViolation);
  found.Equal("the region is free", Lock(b, 10, 10), 0);
  CloseOrNote(found, a);
  CloseOrNote(found, b);
}

// SHARE's default of 20 locks, a deliberate second copy of kMaxLocks. Every
// machine the contract runs on takes the limit from limits.h, and DOSBox,
// the one real DOS here, has no SHARE: nothing else holds the figure to DOS.
static_assert(kMaxLocks == 20, "SHARE keeps 20 locks unless /L says otherwise");

void TwentyLocksAtATime(const Environment&, Findings& found) {
  uint16_t a = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t b = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint8_t granted = 0;
  for (uint8_t i = 0; i < kMaxLocks / 2; ++i) {
    granted = uint8_t(granted + (Lock(a, i * 2u, 1) == 0) + (Lock(b, 100u + i * 2u, 1) == 0));
  }
  found.Equal("locks granted", granted, kMaxLocks);
  found.Equal("one more", Lock(a, 50, 1), DosSharingBufferOverflow);
  found.Equal("one more through another handle", Lock(b, 60, 1), DosSharingBufferOverflow);
  found.Equal("unlock one", Unlock(a, 0, 1), 0);
  found.Equal("then one more", Lock(b, 60, 1), 0);
  found.Equal("and no more", Lock(a, 0, 1), DosSharingBufferOverflow);
  CloseOrNote(found, a);
  CloseOrNote(found, b);
  uint16_t c = OpenOrNote(found, kDataFile, ModeReadWrite);
  found.Equal("closing gave them back", Lock(c, 0, 1), 0);
  CloseOrNote(found, c);
}

void ZeroLengthLocks(const Environment&, Findings& found) {
  uint16_t a = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t b = OpenOrNote(found, kDataFile, ModeReadWrite);
  found.Equal("lock 0 bytes at 10", Lock(a, 10, 0), 0);
  uint8_t bytes[4];
  uint16_t done = 0;
  found.Equal("read at 10 through another handle", SeekAndRead(b, 10, bytes, 4, done), 0);
  found.Equal("another handle locks 5-14", Lock(b, 5, 10), 0);
  found.Equal("unlock 0 bytes", Unlock(a, 10, 0), 0);
  found.Equal("unlock 0 bytes nobody locked", Unlock(a, 77, 0), 0);
  uint8_t granted = 0;
  for (uint8_t i = 0; i < 25; ++i) granted = uint8_t(granted + (Lock(a, 200u + i, 0) == 0));
  found.Equal("zero-length locks granted", granted, 25);
  for (uint8_t i = 0; i < 19; ++i) granted = uint8_t(granted + (Lock(a, 100u + i, 1) == 0));
  found.Equal("they take no place in the table", granted, 25 + 19);
  CloseOrNote(found, a);
  CloseOrNote(found, b);
}

void TransfersIntoAnotherHandlesLock(const Environment&, Findings& found) {
  uint16_t a = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t b = OpenOrNote(found, kDataFile, ModeReadWrite);
  found.Equal("lock 10-19", Lock(a, 10, 10), 0);
  uint8_t bytes[32];
  uint16_t done = 99;
  found.Equal("read across it", SeekAndRead(b, 5, bytes, 8, done), DosAccessDenied);
  found.Equal("bytes read", done, 0);
  found.Equal("pointer kept", PositionOf(b), 5);
  const uint8_t byte = 'X';
  found.Equal("write into its last byte", SeekAndWrite(b, 19, &byte, 1, done), DosAccessDenied);
  found.Equal("read before it", SeekAndRead(b, 5, bytes, 5, done), 0);
  found.Equal("read after it", SeekAndRead(b, 20, bytes, 5, done), 0);
  found.Equal("the holder reads it", SeekAndRead(a, 0, bytes, 30, done), 0);
  found.True("its bytes", done == 30 && HoldsPattern(bytes, 30, 0));
  found.Equal("the holder writes it", SeekAndWrite(a, 15, &byte, 1, done), 0);
  found.Equal("unlock", Unlock(a, 10, 10), 0);
  found.Equal("read once unlocked", SeekAndRead(b, 15, bytes, 1, done), 0);
  found.Equal("the holder's byte", bytes[0], 'X');
  CloseOrNote(found, a);
  CloseOrNote(found, b);
}

void CloseDropsTheLocks(const Environment&, Findings& found) {
  uint16_t a = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t b = OpenOrNote(found, kDataFile, ModeRead);
  found.Equal("lock 0-11", Lock(a, 0, 12), 0);
  found.Equal("a read-only handle locks too", Lock(b, 40, 8), 0);
  CloseOrNote(found, a);
  uint8_t bytes[12];
  uint16_t done = 0;
  found.Equal("read once the holder closed", SeekAndRead(b, 0, bytes, 12, done), 0);
  uint16_t c = OpenOrNote(found, kDataFile, ModeReadWrite);
  found.Equal("lock once the holder closed", Lock(c, 0, 12), 0);
  found.Equal("write into the read-only handle's lock", SeekAndWrite(c, 44, bytes, 1, done), DosAccessDenied);
  CloseOrNote(found, b);
  found.Equal("write once that closed", SeekAndWrite(c, 44, bytes, 1, done), 0);
  CloseOrNote(found, c);
  found.Equal("lock on a closed handle", Lock(c, 100, 1), DosInvalidHandle);
}

void ForeignLockRefusesTransfersAndLocks(const Environment& machine, Findings& found) {
  uint16_t handle = OpenOrNote(found, kDataFile, ModeReadWrite);
  found.True("the node locks 4-7", machine.lockElsewhere(kDataFile, 4, 4));
  uint8_t bytes[16];
  uint16_t done = 99;
  found.Equal("read across it", SeekAndRead(handle, 0, bytes, 10, done), DosAccessDenied);
  found.Equal("bytes read", done, 0);
  found.Equal("pointer kept", PositionOf(handle), 0);
  const uint8_t byte = 'X';
  found.Equal("write into it", SeekAndWrite(handle, 6, &byte, 1, done), DosAccessDenied);
  found.Equal("read before it", SeekAndRead(handle, 0, bytes, 4, done), 0);
  found.Equal("read after it", SeekAndRead(handle, 8, bytes, 8, done), 0);
  found.Equal("lock inside it", Lock(handle, 6, 1), DosLockViolation);
  found.Equal("lock around it", Lock(handle, 0, 16), DosLockViolation);
  found.Equal("lock after it", Lock(handle, 8, 4), 0);
  machine.unlockElsewhere(kDataFile, 4, 4);
  found.Equal("read once the node let go", SeekAndRead(handle, 0, bytes, 10, done), 0);
  found.True("its bytes", done == 10 && HoldsPattern(bytes, 10, 0));
  found.Equal("lock once the node let go", Lock(handle, 4, 4), 0);
  CloseOrNote(found, handle);
}

void OurLocksRefuseOtherProcesses(const Environment& machine, Findings& found) {
  uint16_t both = OpenOrNote(found, kDataFile, ModeReadWrite);
  uint16_t reader = OpenOrNote(found, kDataFile, ModeRead);
  found.Equal("lock 0-11", Lock(both, 0, 12), 0);
  found.Equal("lock 40-47 through a read-only handle", Lock(reader, 40, 8), 0);
  found.True("the node is refused 4", !machine.lockElsewhere(kDataFile, 4, 1));
  found.True("the node is refused 44", !machine.lockElsewhere(kDataFile, 44, 1));
  found.True("the node locks between them", machine.lockElsewhere(kDataFile, 12, 28));
  machine.unlockElsewhere(kDataFile, 12, 28);
  CloseOrNote(found, both);
  CloseOrNote(found, reader);
  found.True("the node locks it all once closed", machine.lockElsewhere(kDataFile, 0, 64));
  machine.unlockElsewhere(kDataFile, 0, 64);
}

void LocksWithoutFileSharing(const Environment&, Findings& found) {
  uint16_t handle = OpenOrNote(found, kDataFile, ModeReadWrite);
  found.Equal("lock", Lock(handle, 0, 12), DosInvalidFunction);
  found.Equal("unlock", Unlock(handle, 0, 12), DosInvalidFunction);
  uint8_t bytes[12];
  uint16_t done = 0;
  found.Equal("read", SeekAndRead(handle, 0, bytes, 12, done), 0);
  CloseOrNote(found, handle);
}

}  // namespace contract
