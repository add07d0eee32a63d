// Finding, checking and loading CONFIG.SL2, and the node file NODES.SL2.
#pragma once

#include <cstdint>

#include "platform/text.h"

constexpr uint16_t kConfigRecordSize = 6858;
constexpr uint16_t kNodeRecordSize = 128;

// Flags of LoadConfiguration.
enum : uint8_t { LoadConfigFile = 1, LoadNodesFile = 2 };

extern int16_t NodeNumber;
extern int16_t NodeCount;

void ConfigStartup();
bool LoadConfiguration(uint8_t flags);
void CloseConfiguration();
[[noreturn]] void StopVersionMismatch();
// The BBS data directory exactly as CONFIG.SL2 stores it; empty before a load.
void DataPath(Text& path);
