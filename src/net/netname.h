// The player's network name: the connection screen's ConnectedID, which the lobby shows and the
// web announce sends. It lives with the network, which reads it; the connection screen above
// will edit it and store it in GOLFLNK.INI.
#pragma once

#include "core/types.h"

// 24 bytes with the terminator: names are cut at 23 characters.
inline constexpr u32 kConnectedIdSize = 24;

// The name ("Uno" until one is set).
const char* CnxGetConnectedID();
// Copies at most 23 characters of `name`; null sets the empty name.
void CnxSetConnectedID(const char* name);
