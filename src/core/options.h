// The system options: the player's machine-wide preferences, kept in SYSOPTS.CFG.
//
// Options 0 to 26 (SystemOption) are read by number everywhere with OptGetOption and set by
// the system options screen. Kinds: option 0 a 16-bit word; 1 to 12 and 18 to 24 flags (0 or
// 1); 13 to 17 volumes (0 to 127) and 25 a byte; 26 a percentage (at most 100). The record also
// carries the number the next new player file takes.
//
// SYSOPTS.CFG is the record itself, 24 bytes little-endian, in the current folder:
//   0 u8 0, 1 u8 1 (written by the saver, not checked on loading); 2 u16 option 0;
//   4 u8 flags, bit n-1 = option n for 1 to 8; 5 u8 bits 0-3 options 9 to 12, bits 4-7
//   options 18 to 21; 6 u8 bits 0-2 options 22 to 24; 7 u8 x 5 options 13 to 17;
//   12 u8 option 25; 13 u16 option 26; 15 u32 next player number; 19 five bytes 0.
// A missing, unreadable or short file means the defaults; a long one is read for its first 24.
#pragma once

#include <array>

#include "core/types.h"

inline constexpr u16 kOptCount = 27;
inline constexpr u32 kOptFileSize = 24;
inline constexpr const char* kOptFileName = "SYSOPTS.CFG";

// Loads SYSOPTS.CFG with its values clamped (volumes to 127, option 25 above 127 to 100,
// option 26 to 100), or else the defaults (OptSetDefaults). Returns 0.
ErrorCode OptLoadOptions();
// Writes the 24 bytes to SYSOPTS.CFG; a failure is a fatal file error. Returns 0.
ErrorCode OptSaveOptions();

// The option's value (a flag as 0 or 1); 0 for any number above 26.
u16 OptGetOption(SystemOption option);
// A flag takes bit 0 of the value, the byte options the low byte, option 26 the low byte as a
// word, option 0 the whole value. Volumes and option 25 are handed to the sound system again;
// option 18 (sound) stays 0 while the sound system is not available; option 12 (left-handed
// mouse) also sets the pointer's button flag to the opposite. Numbers above 26 are ignored.
void OptSetOption(SystemOption option, u16 value);
// Flips a flag option (1 to 12, 18 to 24); any other number does nothing.
void OptToggleOption(SystemOption option);
// 1 when option 5, 6 or 7 is on.
u16 OptTestOptions5To7();

// The number the next new player file takes; advancing it saves the options at once.
u32 OptGetNextPlayerNumber();
void OptAdvancePlayerNumber();

// Adjusts the built-in defaults to the machine: metric units unless the text language is
// English; on a machine below memory class 4, options 6, 7, 8 and 24 off.
void OptSetDefaults();

// The record as SYSOPTS.CFG holds it, and back; tests and the file use these.
std::array<u8, kOptFileSize> OptEncodeRecord();
// Takes the 24 bytes as the options (clamped as on loading).
void OptDecodeRecord(const std::array<u8, kOptFileSize>& bytes);
