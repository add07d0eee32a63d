// The bulletin "CALLERS LISTED BY LOCATION" and the screen lines around it.
#pragma once

#include "platform/text.h"

// The operator gave no report file: a cleared screen with the usage lines,
// then exit code 0.
[[noreturn]] void ShowUsage();
// Shows the working line, writes the report file at path from the counters
// (replacing an earlier one) and shows the finishing lines.
void WriteReport(const Text& path);
