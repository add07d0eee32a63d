// The DOS command tail, made from the host's argument vector.
#pragma once

#include "platform/text.h"

// As DOS would keep the command line: a space before each argument, at most
// kMaxTailLength bytes (services/limits.h). Empty when there are no arguments.
void SetCommandTail(int argc, char** argv);
const Text& CommandTail();
