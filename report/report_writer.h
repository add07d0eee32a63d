// The bulletin "CALLERS LISTED BY LOCATION" and the screen lines around it.
#pragma once

#include <cstdint>

#include "platform/text.h"

// The bulletin's title, on its second line; the publish step looks for it.
constexpr char kReportTitle[] = "CALLERS LISTED BY LOCATION";

// The bulletin's shape: kReportLines lines, each ending in CR LF; the first
// kFramedLines of them are the frame, each kFrameWidth columns wide on a
// caller's screen (colour codes take none) while every count fits its field
// of four. A wider count widens its line by as much.
constexpr uint16_t kReportLines = 24;
constexpr uint16_t kFramedLines = 20;
constexpr uint16_t kFrameWidth = 54;

// The operator gave no report file: a cleared screen with the usage lines,
// then exit code 0.
[[noreturn]] void ShowUsage();
// Shows the working line, writes the report file at path from the counters
// (replacing an earlier one) and shows the finishing lines.
void WriteReport(const Text& path);
