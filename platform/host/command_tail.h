// The DOS command tail, made from the host's argument vector.
#pragma once

// As DOS would keep the command line: a space before each argument, at most
// 126 bytes. Empty when there are no arguments.
void SetCommandTail(int argc, char** argv);
