// Windows's names for its console, CONIN$ and CONOUT$, under Wine a device in
// every directory: neither a file the program could make nor a device of
// its own, so every call refuses them as the DOS devices it has none of.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/services/files.h"
#include "platform/services/find.h"

namespace {

TEST(WindowsNames, ConsoleNamesAreRefusedAsDevicesItHasNot) {
  for (const char* name : {"CONOUT$", "conin$", "C:\\conout$.txt", "CONIN$ .BIN"}) {
    uint16_t handle = 0;
    EXPECT_EQ(DosCreate(name, handle), DosAccessDenied) << name;
    EXPECT_EQ(DosOpen(name, OpenReadWriteDenyNone, handle), DosAccessDenied) << name;
    int32_t size = -1;
    EXPECT_EQ(DosFindFirst(name, 0, size), DosNoMoreFiles) << name;
  }
  // Only the whole name before the extension is one.
  uint16_t handle = 0;
  ASSERT_EQ(DosCreate("C:\\CONOUTS.BIN", handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_TRUE(DeleteFileA("C:\\CONOUTS.BIN"));
}

}  // namespace
