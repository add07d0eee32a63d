// Cutting the state or province out of a user's free-text location.
#pragma once

#include "platform/text.h"

// Cuts the token of one location (the tail that should name the state or
// province, upper-cased) and has it counted. The location is read where it
// lies, each byte once at most; the token is never copied.
void CountUserLocation(TextView location);
// The token that CountUserLocation cut last, upper-cased, while the location
// it was cut from is still in place.
void LastLocationToken(Text& token);
