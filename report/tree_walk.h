// The in-order walk over the user file's tree.
#pragma once

#include <cstdint>

// Counts every record of the subtree whose root is record number root; 0 is no record.
void WalkUserTree(int32_t root);
