// The run of the program: start-up, termination hooks and every way it ends.
#pragma once

#include <cstdint>

#include "platform/text.h"

using ExitHook = void (*)();

// The platform's own start-up, first of all start-up steps.
void PlatformStartup();
// Hooks run on every end, last registered first, each at most once; a hook
// registered again keeps its first place.
void AddExitHook(ExitHook hook);
[[noreturn]] void Halt(uint8_t code);
// Hooks run, then "Runtime error NNN at SSSS:OOOO." goes to standard output and
// the program ends with exit code NNN. The site's high and low 16 bits are
// printed as SSSS and OOOO; they name the failing call's place in the program.
[[noreturn]] void RuntimeError(uint16_t code, uint32_t site);
// The first run of bytes above the space character in the command tail; empty
// when there is none.
void FirstArgument(Text& argument);
