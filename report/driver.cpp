#include "report/driver.h"

#include "bbsdata/config.h"
#include "bbsdata/multitasker.h"
#include "bbsdata/shared_file.h"
#include "bbsdata/user_file.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "report/region_table.h"
#include "report/report_writer.h"
#include "report/tree_walk.h"

namespace {
constexpr uint8_t kConfigAndNodes = 3;
}

void ProgramMain() {
  PlatformStartup();
  ScreenStartup();
  DetectMultitasker();
  InitSharedFiles();
  ConfigStartup();
  UserFileStartup();

  if (LoadConfiguration(kConfigAndNodes) && OpenUserFile()) {
    ResetRegionCounters();
    WalkUserTree(RootRecordNumber());
    WriteReport();
    CloseUserFile();
    CloseConfiguration();
  } else {
    ConsoleLine("Could not open CONFIG File");
  }
  Halt(0);
}
