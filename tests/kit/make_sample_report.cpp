// Writes the golden bulletin of the kit's sample counts (report_sample.h) as
// the writer makes it on the simulated machine, after a change to the
// bulletin; read the difference before committing it:
//   build/tests/quorvex_sample_report report/testdata/location_report.txt
#include <cstdio>
#include <optional>

#include "platform/console.h"
#include "platform/program.h"
#include "platform/sim/sim.h"
#include "report/report_writer.h"
#include "tests/kit/report_sample.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  sim::Machine& machine = sim::Reset();
  sim::Outcome outcome = machine.Run([] {
    PlatformStartup();
    ConsoleStartup();
    kit::CountSampleLocations();
    Text path;
    TextClear(path);
    TextAppend(path, "C:\\REPORT.TXT");
    WriteReport(path);
  });
  std::optional<sim::Bytes> report = machine.FileBytes("C:\\REPORT.TXT");
  if (outcome.ended || !report) {
    std::fprintf(stderr, "%s: the writer wrote no bulletin\n", argv[0]);
    return 1;
  }
  bbsimage::WriteFile(argv[1], *report);
  return 0;
}
