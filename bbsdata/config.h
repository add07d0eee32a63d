// Finding, checking and loading CONFIG.SL2, and the node file NODES.SL2.
#pragma once

#include "platform/text.h"

// Start-up step. Marks both files closed, sets the mode of every later open
// and empties the configuration; an exit hook closes the files however the
// program ends.
void ConfigStartup();
// Finds, checks and reads CONFIG.SL2, then opens NODES.SL2, extends it to a
// record for every node and reads this node's record. False, with whatever
// it opened closed again, when a file cannot be found or opened.
bool LoadConfiguration();
void CloseConfiguration();
// The BBS data directory exactly as CONFIG.SL2 stores it; empty before a load.
void DataPath(Text& path);
