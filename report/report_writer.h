// The bulletin "CALLERS LISTED BY LOCATION" and the screen lines around it.
#pragma once

extern const char ProgramTitle[];

// Tests the command-line argument (usage lines and exit code 0 when it is
// missing), writes the report file from the counters and shows the finishing lines.
void WriteReport();
