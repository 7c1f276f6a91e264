// The current course and the current hole.
//
// The module keeps which course and hole are in play, the course's card (names, per-tee
// lengths and ratings, per-hole par, stroke index, lengths and disc) and the hole's description
// (title, bearing, wind, colours, tees and pin). Both come from enciphered text files with CRLF
// line ends:
//   <course data folder>COURSES\COURSEnn.INF    the card
//   <course folder>GENERAL\HOLEhh.INF           one hole
// where the course folder is the installed one (the course data folder with "xx" replaced by
// the number, "course03\") or, on the disc, data folder 7 + "course03\". Every value read is
// checked: a file that is cut short, garbled or holds impossible numbers ends the program with
// a message naming the file, never with a half-read course.
//
// Use: CrsInit at start; CrsLoadCourseData (or CrsOpenCourse of the media module) for a
// course; CrsSetCurrentHole + CrsLoadHole for each hole; CrsFreeHole, CrsUnloadCourse,
// CrsShutdown. Positions are WorldPos in 16.16 metres.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/types.h"

// Tee indices: 0 WOM (forward), 1 MEN, 2 MDL, 3 CHM (back), 4 SPC (a copy of CHM on the card).
inline constexpr int kCrsTeeCount = 5;
inline constexpr int kCrsHoleCount = 18;

// One hole of the card. Per tee: bits 0-4 stroke index, bits 5-6 par minus 3.
struct CourseHoleEntry {
  std::array<u8, kCrsTeeCount> parAndIndex{};
  std::array<u16, kCrsTeeCount> length{};  // metres
  i8 disc = 0;
};

struct CourseRecord {
  u32 leading = 0;
  u32 courseNumber = 0;
  std::array<u16, kCrsTeeCount> teeLength{};  // metres (yards x 0.9144, truncated)
  std::array<u16, kCrsTeeCount> teeValue1{};  // first tee value (the par of the tee)
  std::array<f32, kCrsTeeCount> teeRating{};
  std::array<u16, kCrsTeeCount> teeValue2{};  // second tee value (the slope)
  std::array<CourseHoleEntry, kCrsHoleCount> holes{};  // hole 1 first
  char name[40] = {};
  char shortName[20] = {};
};

// The blocks a hole owns, freed with the hole.
inline constexpr int kCrsHoleBlockCount = 5;
inline constexpr int kCrsHoleBlockPhotoDatabase = 1;
inline constexpr int kCrsHoleBlockLandscape = 3;

struct HoleRecord {
  char title[40] = {};
  f32 bearing = 0;  // radians
  f32 wind = 0;     // radians
  std::array<WorldPos, kCrsTeeCount> tees{};  // WOM, MEN, MDL, CHM, SPC
  WorldPos pin;     // y is the ground height there
  std::array<u16, 2> photoParams{};  // the first is the highest ordinary photo number
  u16 photoCount = 0;
  u8 waterColour = 0;
  u8 fairwayColour = 0;
  std::array<MemHandle, kCrsHoleBlockCount> blocks{};
};

// ---- start and current state --------------------------------------------------------------

// Zeroes the course record and both hole records (program start).
void CrsInit();

u32 CrsGetCurrentCourse();
void CrsSetCurrentCourse(u32 course);
// Fatal for a hole above 18; the needed disc becomes hole / 10 + 1.
void CrsSetCurrentHole(u8 hole);
u8 CrsGetCurrentHole();

// The name (full != 0) or the short name; null when no course is current.
const char* CrsGetCourseName(u16 full);
// 0 tee length; 1 first tee value; 2 rating x 100 + adjustment (16 bits); 3 second tee value;
// 4 the hole's disc; 5 par; 6 stroke index; 7 the hole's length for the tee; other fields 0.
// Hole 1..18 and tee 0..4; values outside answer 0.
i32 CrsGetCourseInfo(u16 field, u16 hole, u16 tee);
// The rating's adjustment for the conditions (field 2), set by CrsSetConditionsAdjust.
void CrsSetRatingAdjust(u16 adjust);

// The folder that holds COURSES\ ("...\coursexx\"), and a course's installed folder in it.
std::string CrsCoursesRoot();
std::string CrsInstalledFolder(u32 course);
// Frees the hole record's blocks; forgets the course and hole records and the current hole;
// frees the installed-course list (the game's loading of a course and a hole, play/courseplay.h, uses these).
void CrsFreeHoleBlocks();
void CrsClearRecords();
void CrsFreeCourseList();

// The records themselves, for the landscape, photo and plan-view modules.
const CourseRecord* CrsGetCourseRecord();
HoleRecord* CrsGetHoleRecord();

// ---- hole data ----------------------------------------------------------------------------

void CrsGetPinPos(WorldPos* out);
i32 CrsDistanceToPin(const WorldPos* position);
i32 CrsHeightAbovePin(const WorldPos* position);
void CrsGetPinScreenPos(i16* x, i16* y);
f32 CrsGetHoleBearing();
f32 CrsGetHoleWind();
void CrsGetHoleColours(u8* water, u8* fairway);
void CrsGetHolePhotoParams(u16* first, u16* second);
MemHandle CrsGetHoleDataHandle(u16 which);

// ---- installed courses --------------------------------------------------------------------

// Lists COURSES\COURSEnn.INF, nn = 01..99, found under the course data folder.
ErrorCode CrsBuildCourseList();
i16 CrsGetCourseCount();
u16 CrsGetListedCourse(u16 index);
MemHandle CrsGetCourseListHandle();
void CrsSetCourseCount(u16 count);

// ---- loading ------------------------------------------------------------------------------

// Reads the course file into the course record; 0 (format failures are fatal). The number
// 0xFFFFFFFE (-2) stands for the media module's course source.
ErrorCode CrsLoadCourseFile(u32 course);
// The data folder of the course (the current one for a negative number), "...GENERAL\".
void CrsBuildDataPath(i32 course, char* buffer, size_t size);
// Reads the current hole's file into the hole record (the landscape must be loaded first, for
// the ground heights); format failures are fatal.
ErrorCode CrsLoadHoleFile();

// ---- parsers (the file readers' checks, callable on text in memory) ----------------------

// Parse a deciphered course or hole file. 0 on success; kErrBadCourseFile (51) or
// kErrBadHoleFile (52) with the fatal message the loader would give written to `problem`.
// `fileName` only goes into the message. The hole parser leaves every y at 0.
ErrorCode CrsParseCourseText(std::string_view text, const char* fileName, CourseRecord* out,
                             char* problem, size_t problemSize);
ErrorCode CrsParseHoleText(std::string_view text, const char* fileName, HoleRecord* out,
                           char* problem, size_t problemSize);

// Loading the scene of a course and of a hole, the tee as the game sees it, the network's
// agreement on the courses and the conditions' rating adjustment are the game's
// (play/courseplay.h): the simulation needs only the records here.
