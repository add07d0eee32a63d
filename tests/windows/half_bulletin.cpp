// Stands in for a quorvex that dies while it writes the bulletin and still
// ends with exit code 0, as a process killed under Wine does: writes the
// first 12 of a bulletin's 24 lines, its title among them, to the file its
// argument names, and ends with 0.
//
//   half_bulletin.exe FILE
#include <cstdio>

#include "report/report_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* out = fopen(argv[1], "wb");
  if (out == nullptr) return 3;
  fprintf(out, "  %s\r\n", kReportTitle);
  for (int line = 2; line <= kReportLines / 2; ++line) fputs("  \r\n", out);
  return fclose(out) == 0 ? 0 : 4;
}
