// The name list of the computer golfers that fill a tournament field: aidata\plrtxt.nam.
//
// One name a line, the sex letter ("f" or "m") first, CR LF line ends, the last line "END".
// Names belong to a field ability by their index (ability a takes a, a + 4, a + 8, ...), so the
// list holds 4 x 70 names: enough for a full field of any ability. The names are invented.
#pragma once

#include <string>

// The plain text of the list.
std::string MkBuildNameFileText();
// Writes it enciphered to <out>/aidata/plrtxt.nam. False when it cannot be written.
bool MkWriteNameFile(const std::string& out);
