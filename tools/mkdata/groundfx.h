// GROUNDFX.TXT of the demo data: how each lie changes a shot of each club.
//
// The values follow what the swing code makes of them: power column 0 is the shot's power in
// per cent (100 leaves it alone), columns 1 to 3 a floor per skill level below which a swing
// gives nothing (0 neutral; never 100, which the swing divides by 100 minus), 4 to 6 the loss
// of an early release per skill level, 8 and 10 the weight of a curved swing and of the attack
// angle, 11 to 14 their early-release modifiers (100 neutral); spin column 0 the backspin in
// per cent, 1 its change with the release timing (100 neutral), 2 the launch tilt in degrees,
// 3 the tilt per unit of timing; tc the timing limit x 100, gl the late-release rough rates x
// 100. The tee and the fairway are neutral; the roughs, the sands, the path and the waste cost
// distance and backspin.
//
// The text is the hand-edited form: CR LF lines, single-byte column bars (0xB3), the twelve
// surface sections in order, a blank line after the All, 1W and 1I rows. Written enciphered
// in the course's GENERAL folders and plain in the start folder (the file courses 0 to 2 use).
#pragma once

#include <string>

// The plain text.
std::string MkGroundEffectsText();
// Writes `folder`/GROUNDFX.TXT, enciphered or plain. False when it cannot be written.
bool MkWriteGroundEffectsFile(const std::string& folder, bool enciphered);
