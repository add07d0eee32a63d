// A create over a file the program has open, as DOS with file sharing refuses
// it: the BBS files are open deny-none while the report is created.
#include <gtest/gtest.h>

#include "platform/services/files.h"
#include "tests/kit/sim_fixture.h"

namespace {

class SimCreate : public kit::SimTest {};

TEST_F(SimCreate, AFileOpenThroughAnyHandleIsRefusedByEveryNameAndKept) {
  const sim::Bytes kConfig = {'c', 'o', 'n', 'f'};
  machine().AddFile("C:\\BBS\\CONFIG.SL2", kConfig);
  machine().SetCurrentDirectory("C:\\BBS");
  uint16_t held = 0;
  ASSERT_EQ(DosOpen("C:\\BBS\\CONFIG.SL2", OpenReadWriteDenyNone, held), 0);

  for (const char* name : {"C:\\BBS\\CONFIG.SL2", "c:\\bbs\\config.sl2", "CONFIG.SL2", "..\\BBS\\Config.Sl2"}) {
    SCOPED_TRACE(name);
    uint16_t handle = 0;
    EXPECT_EQ(DosCreate(name, handle), DosAccessDenied);
  }
  EXPECT_EQ(machine().FileBytes("C:\\BBS\\CONFIG.SL2"), kConfig);

  // Once closed it is an ordinary file to replace.
  ASSERT_EQ(DosClose(held), 0);
  uint16_t handle = 0;
  ASSERT_EQ(DosCreate("config.sl2", handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(machine().FileBytes("C:\\BBS\\CONFIG.SL2"), sim::Bytes{});
}

}  // namespace
