// The club distance files of the demo course ("%02u_%03u.CFG" per ground setting 0, 33, 66
// and 100), computed with the game's own ball flight so that the distance panel, the automatic
// club choice and the putting bar agree with what a shot really does.
//
// A club's maximum is where a full square swing (power 71/72, the swing's own speed factor)
// comes to rest on level fairway of the course's materials at that ground setting, without
// wind. The putt table is where a putt at swing value V = k / 25 rests on level green: power
// V x 100 / 72, its launch lowered by (1 - power) x pi / 18 below full power; entry 0 is 0 and
// the putter's maximum is the last entry. The numbers are 16.16 metres.
//
// The flights take a while in a sanitizer build, so the files are kept while their inputs are
// unchanged: the materials, this computation's version, and one probe flight standing for the
// flight code itself.
#pragma once

#include <array>
#include <string>

#include "coursemodel.h"

struct MkClubDistances {
  std::array<int, 19> clubs{};
  std::array<int, 26> putts{};
};

// The four ground settings the files are made for.
inline constexpr std::array<int, 4> kMkGroundSettings = {0, 33, 66, 100};

// Computes the table for one ground setting (0..100).
MkClubDistances MkComputeClubDistances(int ground);
// The file's plain text.
std::string MkClubDistancesText(const MkClubDistances& distances);
// Writes the four files, enciphered, into the course's GENERAL folders (installed and on the
// disc) under `start`, unless they are up to date. False when a file cannot be written.
bool MkWriteClubDistanceFiles(const std::string& start, const MkCourseModel& course);
