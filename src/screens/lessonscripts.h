// The lesson scripts: compiled tables of 26-byte steps that the lesson interpreter walks.
//
// A step, packed little-endian:
//   0  u32  argument (a level-table index for kind 7, a picture index for kinds 8 and 9,
//           go-on-at-once for kind 4)
//   4  u8   kind (0/1 demonstration, 2/3 the player swings, 4 talk, 5 video, 6 name the next
//           video, 7 chapter start, 8 mouse picture, 9 topic picture, 10 end, 11 idle)
//   5  u16  panel-buttons flag (step buttons and the 3-D view enabled)
//   7  u16  gauges flag (power, curve and loft gauges shown)
//   9  u16  mouse-pictures flag
//  11  15 bytes name, NUL-padded: the stem of the step's recorded swing, video or text section
//
// Every script ends with a kind-10 step, so walking forward never leaves its table; the
// interpreter never moves back before a script's first step. The names agree with the lesson
// files mkdata writes: a text section per step name in "Player.", a recorded swing per
// demonstration ("<name>.rec") and a video per kind-6 name.
#pragma once

#include <array>
#include <span>
#include <string>

#include "core/types.h"

inline constexpr u32 kLesRecordSize = 26;
inline constexpr u32 kLesNameSize = 15;

enum : u8 {
  kLesKindDemo = 0,
  kLesKindDemoFlight = 1,
  kLesKindCapture = 2,
  kLesKindSwing = 3,
  kLesKindTalk = 4,
  kLesKindVideo = 5,
  kLesKindVideoName = 6,
  kLesKindChapter = 7,
  kLesKindMousePicture = 8,
  kLesKindTopic = 9,
  kLesKindEnd = 10,
  kLesKindIdle = 11,
};

struct LessonRecord {
  std::array<u8, kLesRecordSize> bytes{};
};

// The fields of a step.
u32 LesRecordArgument(const LessonRecord* r);
u8 LesRecordKind(const LessonRecord* r);
u16 LesRecordPanelButtons(const LessonRecord* r);
u16 LesRecordGauges(const LessonRecord* r);
u16 LesRecordMousePictures(const LessonRecord* r);
std::string LesRecordName(const LessonRecord* r);

// The single steps of the intro screen and the lesson hole.
const LessonRecord* LesGetNamedStep(const char* name);  // "NEWINTRO", "NEWHANDED", "intro1"
// The introductory script: one for players whose detail 7 is 1, another for the rest.
std::span<const LessonRecord> LesGetIntroScript(u16 detail7IsOne);
// A practice part's script (lesson 5 to 28) by variant (bit 0: detail 7 is not 1; bit 1: not
// right-handed); empty for another number.
std::span<const LessonRecord> LesGetPracticeScript(u16 lesson, u16 variant);
// The script that holds a step, for stepping back; empty when no script holds it.
std::span<const LessonRecord> LesFindScriptOf(const LessonRecord* step);
