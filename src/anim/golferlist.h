// golfers.ini: the golfers that can be chosen for players, male and female, each with the
// number of his or her swing set. The file lies in the current folder:
//   [Male]
//   David, 1, 0
//   [Female]
//   Helen, 1, 0
// A golfer line is a name (up to a comma, tab or line end), ", ", the golfer number, ", " and a
// second number that nothing reads. A section ends at the first line that is not a golfer; the
// file must open with "[Male]" and the male section must end with "[Female]", else the program
// stops ("Unable to read GOLFERS.INI correctly.\n"), as it does when the file cannot be read.
#pragma once

#include <span>

#include "core/types.h"

// The number of golfers in the section (sex 1 male, else female); counted once, then kept.
u16 AnimGetGolferCount(u16 sex);
// The name of the first golfer of the section with that number, cut to fit `name` (always
// terminated); "" when there is none.
void AnimFindGolfer(std::span<char> name, u16 sex, u16 number);
// Forgets the counts (the next count reads the file again).
void AnimForgetGolferCounts();
