// Finding, checking and loading CONFIG.SL2, and the node file NODES.SL2.
#pragma once

#include "platform/text.h"

// Start-up step: nothing open, the open mode of every later open, an empty
// configuration; the files are closed however the program ends.
void ConfigStartup();
// Finds, checks and reads CONFIG.SL2, then opens NODES.SL2, extends it to a
// record for every node and reads this node's record. False, with whatever
// it opened closed again, when a file cannot be found or opened.
bool LoadConfiguration();
void CloseConfiguration();
// The BBS data directory exactly as CONFIG.SL2 stores it; empty before a load.
void DataPath(Text& path);
