// Find-first of interrupt 21h, for one exact name.
#include "platform/services/find.h"

#include "platform/dos/backend.h"
#include "platform/text.h"

namespace {

// 4Eh writes into the transfer area: the program's own, since DOS's default
// one at PSP:80h overlaps the command tail.
constexpr uint16_t kFoundSize = 0x1A;
uint8_t findData[128];

}  // namespace

uint16_t DosFindFirst(const char* mask, uint8_t attributes, int32_t& size) {
  Registers dta{0x1A00, 0, 0, Near(findData), 0, 0};
  DosCall(dta);
  Registers r{0x4E00, 0, attributes, Near(mask), 0, 0};
  uint16_t code = DosCall(r);
  if (code == 0) size = int32_t(ReadLe32(findData + kFoundSize));
  return code;
}
