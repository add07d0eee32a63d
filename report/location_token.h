// Cutting the state or province out of a user's free-text location.
#pragma once

#include "platform/text.h"

// Cuts the token of one location (the tail that should name the state or
// province, upper-cased) and has it counted.
void CountUserLocation(const Text& location);
// The token that CountUserLocation cut last.
const Text& LastLocationToken();
