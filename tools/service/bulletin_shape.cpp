// Prints the bulletin's line count and its title, a line each, as the
// program writes them, for the publish script made at build time.
#include <cstdio>

#include "report/report_writer.h"

int main() { return std::printf("%d\n%s\n", int(kReportLines), kReportTitle) < 0 ? 1 : 0; }
