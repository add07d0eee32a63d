#include "report/driver.h"

#include "bbsdata/config.h"
#include "bbsdata/multitasker.h"
#include "bbsdata/shared_file.h"
#include "bbsdata/user_file.h"
#include "platform/console.h"
#include "platform/program.h"
#include "report/region_table.h"
#include "report/report_writer.h"
#include "report/tree_walk.h"

void ProgramMain() {
  PlatformStartup();
  ConsoleStartup();
  DetectMultitasker();
  InitSharedFiles();
  ConfigStartup();
  UserFileStartup();
  TreeWalkStartup();

  if (!LoadConfiguration() || !OpenUserFile()) {
    ConsoleLine("Could not open CONFIG File");
    Halt(ExitCode::Done);
  }
  ResetRegionCounters();
  WalkUserTree(RootRecordNumber());
  // Counts from a file cut under the walk's last reads are not reported.
  CheckUserFileLength();

  // The report file's name is looked at only once every user is counted.
  Text reportPath;
  FirstArgument(reportPath);
  if (reportPath.length == 0) ShowUsage();
  WriteReport(reportPath);

  CloseUserFile();
  CloseConfiguration();
  Halt(ExitCode::Done);
}
