// Cutting the state or province out of a user's free-text location.
#pragma once

#include "platform/text.h"

// The token of a location: the tail that should name the state or province,
// where it lies in the location (the classifier reads it in capitals). Each
// byte of the location is read once at most; nothing is copied or kept.
TextView LocationToken(TextView location);
