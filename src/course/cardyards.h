// The course card's lengths in yards, as the card gives them. The course keeps its lengths in
// whole metres (the card's yards x 0.9144, truncated), which lose up to a yard: yards made
// again from them are not the card's (6703 yards are 6129 m, and 6129 m are 6702 yards). The
// screens that show a length in yards take it from here, so that every screen and the course's
// description say the same number.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/types.h"
#include "course/course.h"

struct CrsCardYards {
  std::array<u32, kCrsTeeCount> tee{};                                 // the whole course's
  std::array<std::array<u32, kCrsTeeCount>, kCrsHoleCount> holes{};    // hole 1 first
};

// The length in yards, rounded to the yard: the whole course's from the tee (hole 0) or the
// hole's (1..18); 0 outside, or before a course is loaded.
i32 CrsGetLengthYards(u16 hole, u16 tee);
// The current course's card yards (tests set them).
CrsCardYards* CrsGetCardYards();
// CrsParseCourseText that also gives the card's yards.
ErrorCode CrsParseCourseCard(std::string_view text, const char* fileName, CourseRecord* out, CrsCardYards* yards,
                             char* problem, std::size_t problemSize);
