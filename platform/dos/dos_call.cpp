#include "platform/dos/backend.h"

#include "platform/services/errors.h"

extern "C" {
void CriticalErrorHandler();
extern volatile uint16_t criticalErrorCode;
extern volatile uint8_t criticalErrorSeen;
}

namespace {

constexpr uint8_t kCriticalErrorVector = 0x24;
constexpr uint8_t kSharingViolation = 0x0D;
constexpr uint8_t kLockViolation = 0x0E;

uint16_t ResultOf(bool carry, const Registers& r) {
  if (!carry) return 0;
  if (criticalErrorSeen == 0) return uint16_t(r.ax);
  uint8_t code = uint8_t(criticalErrorCode);
  // SHARE raises these when its retries on a conflict run out: they are the
  // access denials that the shared-file layer waits on and tries again.
  if (code == kSharingViolation || code == kLockViolation) return DosAccessDenied;
  return uint16_t(CriticalErrorBase + code);
}

}  // namespace

uint16_t DosCall(Registers& r) {
  criticalErrorSeen = 0;
  bool carry = Dos(r);
  return ResultOf(carry, r);
}

uint16_t DosCallWithEs(Registers& r, uint16_t es) {
  criticalErrorSeen = 0;
  bool carry = DosWithEs(r, es);
  return ResultOf(carry, r);
}

void InstallCriticalErrorHandler() { HookVector(kCriticalErrorVector, CriticalErrorHandler); }
