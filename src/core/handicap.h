// The handicap code shown on the player statistics screen: ten characters that carry the
// handicap and two round counts, a random byte and a 9-bit check value, so that a player can
// quote a handicap that others can verify.
//
// The values are packed into bit fields, their bits interleaved, and the 51-bit result written
// as two groups of five base-34 digits (2 to 9, then A to Z), least significant digit first.
#pragma once

#include "core/types.h"

// Writes ten characters and a zero byte to `text` (at least 11 bytes). `handicap` is in tenths
// of a stroke (negative for a plus handicap); counts above 4095 are written as 4095; only the
// low byte of `timeStamp` is used.
void UtlMakeHandicapCode(char* text, i16 handicap, u16 countA, u16 countB, u32 timeStamp);
