// Cutting the state or province out of a user's free-text location.
#pragma once

#include "platform/text.h"

// Overwritten for every user; read by ClassifyToken.
extern Text LocationToken;

void ExtractLocationToken(const Text& location);
void UpcaseToken();
// Extracts the token of one location and has it counted.
void CountUserLocation(const Text& location);
