// The in-order walk over the user file's tree.
#pragma once

#include <cstdint>

// Counts every record of the subtree whose root is record number root; 0 is no
// record. Reads as the recursive walk does: a record with a left subtree is
// read again after it. A record reached a second time, or a link below 0 or
// whose place in the file lies beyond 4 GB or in its header (only a damaged
// file has them), ends the program with a line naming USER.SL2 and exit
// code 2; memory for the walk's stack and visited bits that cannot be had
// is run-time error 203.
void WalkUserTree(int32_t root);
// Start-up step: memory of a walk that a fatal error cuts short is given back.
void TreeWalkStartup();
