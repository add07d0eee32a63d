// The DOS command tail, made from Windows's command line.
#pragma once

// What follows the program's name on the command line, as typed: DOS keeps
// the tail that way, quotes and all, and the program cuts its arguments
// from it itself. The name ends at its closing quote when it starts with
// one, else at the first space or tab. At most kMaxTailLength bytes
// (services/limits.h), in the OEM code page; empty when nothing follows.
void SetCommandLine(const wchar_t* commandLine);
