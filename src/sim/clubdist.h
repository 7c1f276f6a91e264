// Club distances: how far each club carries and rolls at a full swing, and how far a putt runs
// for each putting power, for the current course and ground setting.
//
// The course's GENERAL folder holds one file per ground setting (match option 10: 0, 33, 66 or
// 100), "%02u_%03u.CFG" of the course number and the setting, plain or enciphered:
//   ClubMaxDistances          then 19 decimal integers, the clubs in club order
//   Distances                 then 26 decimal integers, the putt length at power k / 25
//   End
// every number 16.16 metres; the putter's maximum is the last putt length. The files are loaded
// at the start of a round. The club-distance panel and the plan view show the maxima, the
// automatic club choice compares them (scaled by the lie's power, MouGetClubDistancesForLie),
// the putting bar takes its scale and notch positions from the putt table, and the computer
// golfers turn a wanted putt length back into a power (MouGetPowerForDistance).
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "core/types.h"

inline constexpr u16 kMouClubCount = 19;
inline constexpr u16 kMouPuttEntries = 26;
inline constexpr u16 kMouNotchCount = 19;
inline constexpr u16 kMouNoNotch = 0xFFFF;
// The metric notch step grows from 2 m to 2.5 m for a putter that reaches 30.48 m (100 ft).
inline constexpr i32 kMouLongPutterReach = 1997537;  // 30.48 m, 16.16
inline constexpr i32 kMouFeetStep = 199753;          // 10 feet, 16.16

using MouNotches = std::array<u16, kMouNotchCount>;

// Loads the file of the current course and ground setting, then builds both notch tables;
// a faulty file ends the program with "Bad distances file: %s".
void MouLoadClubDistances();
// Loads the named file (plain or enciphered); faults as above.
void MouLoadClubDistancesFile(const char* name);
// Reads a file's text into the tables; false (the tables as they were) when it is faulty.
bool MouParseClubDistances(std::string_view text);

// The club's maximum distance (16.16 metres); 0 for a club past 18.
i32 MouGetClubMaxDistance(u8 club);
// The putt length at power k / 25 (16.16 metres), k 0..25.
i32 MouGetPuttDistance(u16 k);
// The power (0..1) that putts `distance` (16.16), linear within each 1/25 step; 0.0 beyond the
// longest putt.
f64 MouGetPowerForDistance(i32 distance);
// Notch n (1..19) marks n x `step` (16.16) on the putting bar: a screen x, or 0xFFFF beyond
// the putter's reach. `putter` is whether the current club is the putter (the bar's curve
// below full power is the putter's own).
void MouBuildPuttNotches(MouNotches* out, i32 step, bool putter);
// The putting bar's scale in metres or feet a notch and its notches: imperial (system option
// 11) 10 ft, else 2.5 m or 2 m by the putter's reach. Refreshes the kept putter maximum.
void MouGetDistanceBarScale(f32* scale, MouNotches* notches);
// Each club's full distance from lie class `lieClass`: the maximum x 1.12 in the roughs
// (classes 2, 3, 4 and 11) x the lie's power (power column 0 of the ground effects) / 100,
// rounded.
void MouGetClubDistancesForLie(std::span<i32, kMouClubCount> out, u16 lieClass);
// The default shot-setting word for a club and lie class; bit 15 of *setting (the shot flag)
// is kept and decides the stance out of sand.
void MouDefaultShotSetting(u16* setting, u8 club, u8 lieClass);
