/*
 * Reads the text files that describe a golf course and its holes, and answers questions about the
 * course and hole in play. Loading builds a path, gets the deciphered text and parses it with a
 * bounds-checked cursor into a fresh record, which replaces the one in gCourse only as a whole.
 * The getters then read gCourse, so their answers depend on which course and hole were loaded
 * last. The current course and hole numbers are set separately, and must be set before
 * CrsLoadHoleFile, which builds its file name from them. The list of installed courses lives in
 * its own memory block and is independent of the loaded records.
 */
#include "course/course.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "course/cardyards.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/pending.h"
#include "core/setup.h"
#include "course/landscape.h"
#include "core/utility.h"
#include "course/camera.h"
#include "course/disc.h"
#include "platform/statereset.h"

namespace {

constexpr f64 kYardsToMetres = 0.9144;
// Turns the hole file's degrees into radians: a bearing of 90 becomes 90 * 3.1415927 / 180, about
// 1.5708.
constexpr f64 kPiAsStored = 3.1415927;
// Positions in the hole file are metres; 16.16 holds about +-32767 m, and no hole reaches
// farther than this from its origin.
constexpr f64 kMaxCoordinateMetres = 30000.0;

// The module's state: one struct, which the tests' one reset makes fresh.
struct CourseState {
  // A reload replaces everything here except leading and courseNumber, which CrsLoadCourseFile
  // carries over.
  CourseRecord course;
  HoleRecord hole;
  HoleRecord secondHole;  // only ever zeroed; its photo database handle is read
  // 0 to 18, where 0 means no hole chosen; CrsSetCurrentHole raises a fatal error for more.
  u8 currentHole = 0;
  // Added to a hundred times the tee rating in 16-bit arithmetic, so a value near 65536 acts as a
  // small negative number.
  u16 ratingAdjust = 0;
  MemHandle courseList = 0;
  // Entries of courseList that may be read. CrsGetListedCourse checks its index against this and
  // not against the size of the block.
  u16 courseCount = 0;
  CrsCardYards yards;  // the current course's card, in yards
};
CourseState gCourse;

// ---- paths ----------------------------------------------------------------------------------

// The folder that holds COURSES\: the course data folder as the set-up file gives it,
// "...\coursexx\". Once a course is loaded the live path names that course ("...\course03\"),
// so the root is made from it again: installed-course lists and course files keep being
// found after a course has been loaded.
std::string CoursesRootPath() {
  std::string path = GcfGetDataPath(2);
  // The path ends in two digits and a backslash, so the two characters before the last one are
  // overwritten: "course03\" becomes "coursexx\". A path without the final backslash is left
  // alone.
  if (path.size() >= 3 && path.back() == '\\') path.replace(path.size() - 3, 2, "xx");
  return path;
}

// The installed folder of a course: the root with "xx" replaced by the number.
std::string InstalledFolder(u32 course) {
  std::string path = CoursesRootPath();
  char digits[16];
  // The remainder keeps the number at two digits, so the replacement is as long as the "xx" it
  // overwrites and the rest of the path does not shift.
  std::snprintf(digits, sizeof digits, "%02u", static_cast<unsigned>(course % 100));
  if (path.size() >= 3) path.replace(path.size() - 3, 2, digits);
  return path;
}

// An installed course is read from its own folder under the set-up path; any other falls back to a
// courseNN folder under data path 7.
std::string CourseFolder(u32 course) {
  if (SetupIsCourseInstalled(course)) return InstalledFolder(course);
  char tail[32];
  std::snprintf(tail, sizeof tail, "course%02u\\", static_cast<unsigned>(course % 100));
  return std::string(GcfGetDataPath(7)) + tail;
}

// ---- text scanning ----------------------------------------------------------------------------

// A cursor over a file's text. Every read stays inside the text: the conversions here take
// only what belongs to a number and never run past the end, whatever the bytes are.
struct Scanner {
  std::string_view text;
  // Never passes text.size(). ExpectLineEnd depends on that, because substr throws when its start
  // lies beyond the end.
  size_t at = 0;

  bool AtEnd() const { return at >= text.size(); }
  // Gives a zero byte at the end of the text, so Expect fails there without a test of its own, as
  // long as it is never asked for a zero byte.
  char Peek() const { return AtEnd() ? '\0' : text[at]; }

  // Crosses line ends as well, so a number may stand on a later line than the cursor. Where a line
  // has to end, the parsers call ExpectLineEnd before the next read.
  void SkipSpace() {
    while (!AtEnd() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' ||
                        text[at] == '\n' || text[at] == '\v' || text[at] == '\f')) {
      ++at;
    }
  }
  // Stays on the current line, unlike SkipSpace, so a comma or colon has to stand on the same line
  // as the value before it.
  void SkipBlanks() {
    while (!AtEnd() && (text[at] == ' ' || text[at] == '\t')) ++at;
  }
  bool Expect(char c) {
    SkipBlanks();
    if (Peek() != c) return false;
    ++at;
    return true;
  }
  // A CRLF, after blanks.
  bool ExpectLineEnd() {
    SkipBlanks();
    // substr shortens its result near the end of the text, so a lone CR as the last byte compares
    // unequal instead of being read past. A bare LF is refused too.
    if (text.substr(at, 2) != "\r\n") return false;
    at += 2;
    return true;
  }
  // Moves past the next occurrence of `key`; false (the cursor unchanged) when there is none.
  bool SkipPast(std::string_view key) {
    // Matches the key anywhere after the cursor, even inside a longer word, and ignores whatever
    // lies between. Since the search only goes forward, keys must be asked for in the order the
    // file has them.
    const size_t found = text.find(key, at);
    if (found == std::string_view::npos) return false;
    at = found + key.size();
    return true;
  }
  // A decimal number with an optional sign and fraction (no exponent, no hex, no "inf"):
  // leading white space skipped, at least one digit required.
  bool ReadDecimal(f64* out) {
    SkipSpace();
    size_t i = at;
    bool negative = false;
    // The sign is noted and applied at the end, so the digits build up as a positive number in
    // both cases.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    f64 value = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i++] - '0');
      ++digits;
    }
    if (i < text.size() && text[i] == '.') {
      ++i;
      // Each further digit weighs a tenth of the one before: "12.5" gives 12, then adds 5 * 0.1.
      // Both ".5" and "5." are accepted, but a lone "." has no digit and fails below.
      f64 scale = 0.1;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value += (text[i++] - '0') * scale;
        scale /= 10;
        ++digits;
      }
    }
    // A very long run of digits can grow to infinity, which is refused here. On failure the cursor
    // stays at the start of the number, past any white space.
    if (digits == 0 || !std::isfinite(value)) return false;
    at = i;
    *out = negative ? -value : value;
    return true;
  }
  // A base-10 integer; false when there is none or it does not fit 32 bits.
  bool ReadInteger(i64* out) {
    SkipSpace();
    size_t i = at;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    i64 value = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i++] - '0');
      // Tested after each digit, so the 64-bit value cannot overflow however many digits follow.
      // The limit applies before the sign, so -2147483647 is the lowest number accepted.
      if (value > 0x7FFFFFFFLL) return false;
      ++digits;
    }
    if (digits == 0) return false;
    at = i;
    *out = negative ? -value : value;
    return true;
  }
  // A number outside the range has still been written to *out and passed by the cursor, so a
  // caller must give up on false instead of trying another read.
  bool ReadIntegerIn(i64 lo, i64 hi, i64* out) { return ReadInteger(out) && *out >= lo && *out <= hi; }
  // The rest of the line up to its CR or LF; false when no line end follows.
  bool ReadLine(std::string_view* line) {
    // A last line with no CR or LF after it counts as a failure. On success the cursor stops on
    // the line end, which the caller has to consume.
    const size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return false;
    *line = text.substr(at, end - at);
    at = end;
    return true;
  }
  void SkipLineEnds() {
    while (!AtEnd() && (text[at] == '\r' || text[at] == '\n')) ++at;
  }
};

// Yards to whole metres in a u16; false for a length no hole can have.
bool YardsToMetres(f64 yards, u16* metres) {
  const f64 m = yards * kYardsToMetres;
  // Written as a negated test so that a NaN is refused too. The cast below drops the fraction: 400
  // yards are 365.76 m and become 365, which would turn back into 399 yards, so the card's yards
  // are kept separately.
  if (!(m >= 0) || m >= 65536.0) return false;
  *metres = static_cast<u16>(m);
  return true;
}

// The card's yards to the nearest yard, for the lengths shown in yards; always true (the
// length was checked with its metres).
bool KeepYards(f64 yards, u32* kept) {
  *kept = static_cast<u32>(std::lround(yards));
  return true;
}

// A format that contains %d gets the number first and the string second, so %d must come before %s
// in it. Without %d only the string is passed.
void Problem(char* out, size_t size, const char* format, const char* a, int n = 0) {
  if (out == nullptr || size == 0) return;
  if (std::strstr(format, "%d") != nullptr) {
    std::snprintf(out, size, format, n, a);
  } else {
    std::snprintf(out, size, format, a);
  }
}

bool ReadPosition(Scanner& s, WorldPos* out) {
  f64 x = 0;
  f64 z = 0;
  if (!s.ReadDecimal(&x) || !s.Expect(',') || !s.ReadDecimal(&z)) return false;
  // Checked before the conversion to 16.16: 30000 * 65536 is 1966080000, which still fits a signed
  // 32-bit value.
  if (std::fabs(x) > kMaxCoordinateMetres || std::fabs(z) > kMaxCoordinateMetres) return false;
  const f32 fx = static_cast<f32>(x);
  const f32 fz = static_cast<f32>(z);
  out->x = UtlFloatToFixed(&fx);
  // The file gives only x and z. The height stays 0 until SetGroundHeights asks the landscape for
  // it.
  out->y = 0;
  out->z = UtlFloatToFixed(&fz);
  return s.ExpectLineEnd();
}

// Passes the address of each handle in the record itself, so it has to run before the record is
// overwritten, or the handles are lost.
void FreeHoleBlocks(HoleRecord& hole) {
  for (MemHandle& block : hole.blocks) MemFreeMemory(&block);
}

// Covers all the tees, the special one included, even when that is a copy of the back tee.
void SetGroundHeights(HoleRecord& hole) {
  hole.pin.y = SplGetGroundHeight(&hole.pin);
  for (WorldPos& tee : hole.tees) tee.y = SplGetGroundHeight(&tee);
}

}  // namespace

// ---- parsers ----------------------------------------------------------------------------------

ErrorCode CrsParseCourseText(std::string_view text, const char* fileName, CourseRecord* out,
                             char* problem, size_t problemSize) {
  CrsCardYards yards;
  return CrsParseCourseCard(text, fileName, out, &yards, problem, problemSize);
}

// Everything is parsed into local records and copied out only at the very end, so a bad file
// leaves *out and *yards as they were.
ErrorCode CrsParseCourseCard(std::string_view text, const char* fileName, CourseRecord* out, CrsCardYards* yards,
                             char* problem, size_t problemSize) {
  CourseRecord r;
  CrsCardYards y;
  Scanner s{text};
  auto bad = [&]() {
    Problem(problem, problemSize, "Bad course file: %s", fileName);
    return kErrBadCourseFile;
  };
  std::string_view line;
  // The line must be shorter than the field, because the copy writes no terminator and a byte has
  // to remain for it.
  if (!s.ReadLine(&line) || line.size() >= sizeof r.name) return bad();
  std::memcpy(r.name, line.data(), line.size());
  // Lets any number of blank lines stand between the two names; after the short name exactly one
  // CRLF is required.
  s.SkipLineEnds();
  if (!s.ReadLine(&line) || line.size() >= sizeof r.shortName) return bad();
  std::memcpy(r.shortName, line.data(), line.size());
  if (!s.ExpectLineEnd()) return bad();

  for (size_t tee = 0; tee < 4; ++tee) {
    f64 yards = 0;
    i64 first = 0;
    f64 rating = 0;
    i64 second = 0;
    // The order of this chain matters: YardsToMetres refuses negative and huge lengths before
    // KeepYards rounds the same number into an unsigned value.
    if (!s.ReadDecimal(&yards) || !YardsToMetres(yards, &r.teeLength[tee]) || !KeepYards(yards, &y.tee[tee]) ||
        !s.Expect(',') ||
        !s.ReadIntegerIn(0, 65535, &first) || !s.Expect(',') || !s.ReadDecimal(&rating) ||
        rating > 1000.0 || !s.Expect(',') || !s.ReadIntegerIn(0, 65535, &second) ||
        !s.ExpectLineEnd()) {
      return bad();
    }
    r.teeValue1[tee] = static_cast<u16>(first);
    r.teeRating[tee] = static_cast<f32>(rating);
    r.teeValue2[tee] = static_cast<u16>(second);
  }
  // The card has four tee lines. The fifth tee, the special one, takes the values of the fourth,
  // the back tee.
  r.teeLength[4] = r.teeLength[3];
  y.tee[4] = y.tee[3];
  r.teeValue1[4] = r.teeValue1[3];
  r.teeRating[4] = r.teeRating[3];
  r.teeValue2[4] = r.teeValue2[3];

  for (int h = 0; h < kCrsHoleCount; ++h) {
    CourseHoleEntry& entry = r.holes[static_cast<size_t>(h)];
    i64 number = 0;
    // Holes must come in order from 1 to 18. The number after the key is compared with the loop
    // count, so a missing or repeated hole is an error and does not shift the rest.
    bool ok = s.SkipPast("HOLE") && s.ReadInteger(&number) && number == h + 1 && s.Expect(':');
    for (size_t tee = 0; ok && tee < 4; ++tee) {
      i64 par = 0;
      i64 index = 0;
      f64 yards = 0;
      // Par is kept as par - 3 in two bits and the stroke index in five.
      ok = s.ReadIntegerIn(3, 6, &par) && s.Expect(',') &&
           s.ReadIntegerIn(1, kCrsHoleCount, &index) && s.Expect(',') && s.ReadDecimal(&yards) &&
           YardsToMetres(yards, &entry.length[tee]) && KeepYards(yards, &y.holes[static_cast<size_t>(h)][tee]) && s.Expect(',');
      // Par 4 with stroke index 7 gives (1 << 5) | 7 = 39, which CrsGetCourseInfo takes apart
      // again. When a read above failed the byte stored is meaningless, but the whole record is
      // then dropped.
      entry.parAndIndex[tee] = static_cast<u8>(((par - 3) << 5) | index);
    }
    i64 disc = 0;
    // The upper limit of 127 is the largest value the signed byte in the entry can hold.
    ok = ok && s.ReadIntegerIn(0, 127, &disc) && s.ExpectLineEnd();
    if (!ok) {
      Problem(problem, problemSize, "Unable to read hole %d data from %s\n", fileName, h);
      return kErrBadCourseFile;
    }
    entry.parAndIndex[4] = entry.parAndIndex[3];
    entry.length[4] = entry.length[3];
    y.holes[static_cast<size_t>(h)][4] = y.holes[static_cast<size_t>(h)][3];
    entry.disc = static_cast<i8>(disc);
  }
  *out = r;
  *yards = y;
  return 0;
}

ErrorCode CrsParseHoleText(std::string_view text, const char* fileName, HoleRecord* out,
                           char* problem, size_t problemSize) {
  HoleRecord r;
  Scanner s{text};
  auto bad = [&]() {
    Problem(problem, problemSize, "Bad hole file: %s", fileName);
    return kErrBadHoleFile;
  };
  std::string_view line;
  if (!s.ReadLine(&line) || line.size() >= 32) return bad();
  std::memcpy(r.title, line.data(), line.size());
  if (!s.ExpectLineEnd()) return bad();

  f64 bearing = 0;
  f64 wind = 0;
  i64 water = 0;
  i64 fairway = 0;
  // The four settings must appear in this order, each closed by a CRLF. Other text may stand
  // between them, since SkipPast jumps to the next key.
  if (!s.SkipPast("BEARING:") || !s.ReadDecimal(&bearing) || std::fabs(bearing) > 36000.0 ||
      !s.ExpectLineEnd() || !s.SkipPast("WIND:") || !s.ReadDecimal(&wind) ||
      std::fabs(wind) > 36000.0 || !s.ExpectLineEnd() || !s.SkipPast("WATERCOL:") ||
      !s.ReadIntegerIn(0, 255, &water) || !s.ExpectLineEnd() || !s.SkipPast("FWAYCOL:") ||
      !s.ReadIntegerIn(0, 255, &fairway) || !s.ExpectLineEnd()) {
    return bad();
  }
  r.bearing = static_cast<f32>(bearing * kPiAsStored / 180.0);
  r.wind = static_cast<f32>(wind * kPiAsStored / 180.0);
  r.waterColour = static_cast<u8>(water);
  r.fairwayColour = static_cast<u8>(fairway);

  struct Key {
    const char* key;
    const char* name;
    WorldPos* at;
  };
  // The table follows the order of the keys in the file, pin first and then from the back tee,
  // index 3, down to index 0. Reordering it would make the forward search miss keys.
  const Key keys[] = {{"PIN:", "PIN", &r.pin},
                      {"CHM:", "CHM", &r.tees[3]},
                      {"MDL:", "MDL", &r.tees[2]},
                      {"MEN:", "MEN", &r.tees[1]},
                      {"WOM:", "WOM", &r.tees[0]}};
  for (const Key& k : keys) {
    if (!s.SkipPast(k.key) || !ReadPosition(s, k.at)) {
      if (problem != nullptr && problemSize > 0) {
        std::snprintf(problem, problemSize, "Unable to read %s floats from %s\n", k.name,
                      fileName);
      }
      return kErrBadHoleFile;
    }
  }
  // The special tee is optional; without it the back tee serves.
  Scanner spc = s;
  // The search runs on a copy of the cursor, which becomes the real one only after a position was
  // read. Without the key, the two photo numbers are read straight after the WOM line.
  if (spc.SkipPast("SPC:")) {
    if (!ReadPosition(spc, &r.tees[4])) return bad();
    s = spc;
  } else {
    r.tees[4] = r.tees[3];
  }
  i64 first = 0;
  i64 second = 0;
  if (!s.ReadIntegerIn(0, 65535, &first) || !s.Expect(',') ||
      !s.ReadIntegerIn(0, 65535, &second)) {
    return bad();
  }
  r.photoParams = {static_cast<u16>(first), static_cast<u16>(second)};
  *out = r;
  return 0;
}

// ---- start and current state ------------------------------------------------------------------

void CrsInit() {
  // Resets the records but leaves the list of installed courses alone. The block handles in the
  // hole record are overwritten and not freed, so blocks still held must be released with
  // CrsFreeHoleBlocks first.
  gCourse.course = CourseRecord{};
  gCourse.hole = HoleRecord{};
  gCourse.secondHole = HoleRecord{};
  gCourse.currentHole = 0;
  gCourse.ratingAdjust = 0;
  gCourse.yards = CrsCardYards{};
}

u32 CrsGetCurrentCourse() { return gCourse.course.courseNumber; }
// Sets only the number. The names and card of the course loaded before stay in place until
// CrsLoadCourseFile runs.
void CrsSetCurrentCourse(u32 course) { gCourse.course.courseNumber = course; }

void CrsSetCurrentHole(u8 hole) {
  if (hole > 18) ErrFatalMessage("Illegal Hole number (%d) in CrsSetCurrentHole()", hole);
  // The integer division puts holes 0 to 9 on disc 1 and 10 to 18 on disc 2: 9 / 10 + 1 is 1, 10 /
  // 10 + 1 is 2.
  CrsSetNeededDisc(static_cast<u16>(hole / 10 + 1));
  gCourse.currentHole = hole;
}

u8 CrsGetCurrentHole() { return gCourse.currentHole; }

const char* CrsGetCourseName(u16 full) {
  // Course number 0 means no course is chosen, so callers must be ready for null. Otherwise the
  // pointer leads into the live record, and its text changes with the next load.
  if (gCourse.course.courseNumber == 0) return nullptr;
  return full != 0 ? gCourse.course.name : gCourse.course.shortName;
}

// Fields 0 to 3 belong to the whole course and ignore the hole; 4 to 7 need a hole from 1 to 18.
// The tee is checked first, so a bad one gives 0 even for the disc, which does not depend on it.
i32 CrsGetCourseInfo(u16 field, u16 hole, u16 tee) {
  if (tee >= kCrsTeeCount) return 0;
  switch (field) {
    case 0: return gCourse.course.teeLength[tee];
    case 1: return gCourse.course.teeValue1[tee];
    case 2:
      // A rating of 72.5 becomes 7250. With an adjustment of 65436, which stands for -100, the sum
      // 72686 wraps to 7150 in 16 bits.
      return static_cast<u16>(static_cast<i32>(gCourse.course.teeRating[tee] * 100.0f) + gCourse.ratingAdjust);
    case 3: return gCourse.course.teeValue2[tee];
    default: break;
  }
  if (hole < 1 || hole > kCrsHoleCount) return 0;
  const CourseHoleEntry& entry = gCourse.course.holes[hole - 1u];
  switch (field) {
    case 4: return entry.disc;
    // Undoes the packing of the parser: for 39, (39 >> 5) & 3 is 1, and adding 3 gives par 4. The
    // low five bits hold the stroke index, 7.
    case 5: return ((entry.parAndIndex[tee] >> 5) & 3) + 3;
    case 6: return entry.parAndIndex[tee] & 31;
    case 7: return entry.length[tee];
    default: return 0;
  }
}

void CrsSetRatingAdjust(u16 adjust) { gCourse.ratingAdjust = adjust; }

// Hands out the live card for writing; changes show at once in CrsGetLengthYards but not in the
// metre lengths of CrsGetCourseInfo.
CrsCardYards* CrsGetCardYards() { return &gCourse.yards; }

i32 CrsGetLengthYards(u16 hole, u16 tee) {
  if (tee >= kCrsTeeCount || hole > kCrsHoleCount) return 0;
  // Hole 0 asks for the tee's length over the whole course, other numbers for that one hole.
  return static_cast<i32>(hole == 0 ? gCourse.yards.tee[tee] : gCourse.yards.holes[hole - 1u][tee]);
}

const CourseRecord* CrsGetCourseRecord() { return &gCourse.course; }
HoleRecord* CrsGetHoleRecord() { return &gCourse.hole; }

std::string CrsCoursesRoot() { return CoursesRootPath(); }
std::string CrsInstalledFolder(u32 course) { return InstalledFolder(course); }

void CrsFreeHoleBlocks() { FreeHoleBlocks(gCourse.hole); }

// Unlike CrsInit, this keeps the rating adjustment and the card in yards. It too overwrites the
// hole's block handles without freeing them.
void CrsClearRecords() {
  gCourse.currentHole = 0;
  gCourse.course = CourseRecord{};
  gCourse.hole = HoleRecord{};
  gCourse.secondHole = HoleRecord{};
}

void CrsFreeCourseList() {
  MemFreeMemory(&gCourse.courseList);
  gCourse.courseCount = 0;
}

// ---- hole data --------------------------------------------------------------------------------

void CrsGetPinPos(WorldPos* out) { *out = gCourse.hole.pin; }

i32 CrsDistanceToPin(const WorldPos* position) {
  const i32 a[3] = {position->x, position->y, position->z};
  const i32 b[3] = {gCourse.hole.pin.x, gCourse.hole.pin.y, gCourse.hole.pin.z};
  const f64 d = UtlDistance3D(a, b);
  // The negated test also turns a NaN into 0. The cap on the next line is needed because
  // converting a double beyond the 32-bit range to an integer is undefined.
  if (!(d > 0)) return 0;
  return d >= 2147483647.0 ? 2147483647 : static_cast<i32>(d);
}

i32 CrsHeightAbovePin(const WorldPos* position) {
  // Subtracted as unsigned, so that a difference too large for 32 bits wraps instead of being a
  // signed overflow.
  const i32 dy = static_cast<i32>(static_cast<u32>(position->y) - static_cast<u32>(gCourse.hole.pin.y));
  // Clears the low 12 bits, leaving steps of 4096, a sixteenth of a metre in 16.16. It rounds
  // downward: 5000 becomes 4096 and -1 becomes -4096.
  return dy & ~0xFFF;
}

void CrsGetPinScreenPos(i16* x, i16* y) {
  CamScreenPoint s;
  // The projected pin carries the ground height that CrsLoadHoleFile gave it, so the hole has to
  // be loaded first.
  CamProjectPoint(&gCourse.hole.pin, &s, 0);
  *x = s.x;
  *y = s.y;
}

f32 CrsGetHoleBearing() { return gCourse.hole.bearing; }
f32 CrsGetHoleWind() { return gCourse.hole.wind; }

void CrsGetHoleColours(u8* water, u8* fairway) {
  *water = gCourse.hole.waterColour;
  *fairway = gCourse.hole.fairwayColour;
}

void CrsGetHolePhotoParams(u16* first, u16* second) {
  *first = gCourse.hole.photoParams[0];
  *second = gCourse.hole.photoParams[1];
}

MemHandle CrsGetHoleDataHandle(u16 which) {
  return which == 1 ? gCourse.secondHole.blocks[kCrsHoleBlockPhotoDatabase]
                    : gCourse.hole.blocks[kCrsHoleBlockPhotoDatabase];
}

// ---- installed courses ------------------------------------------------------------------------

ErrorCode CrsBuildCourseList() {
  MemFreeMemory(&gCourse.courseList);
  gCourse.courseCount = 0;
  const std::string root = CoursesRootPath() + "COURSES\\";
  auto exists = [&root](u32 n) {
    char name[32];
    std::snprintf(name, sizeof name, "COURSE%02u.INF", static_cast<unsigned>(n));
    return FilAccess((root + name).c_str(), 4) == 0;
  };
  u16 count = 0;
  for (u32 n = 1; n <= 99; ++n) count = static_cast<u16>(count + (exists(n) ? 1 : 0));
  // Finding no course is not an error: the call succeeds with a count of 0 and allocates nothing.
  if (count == 0) return 0;
  void* data = nullptr;
  const ErrorCode code = MemAllocateMemory(count * 2u, &gCourse.courseList, &data, MID_COURSE, 0);
  if (code != 0) return code;
  u16* numbers = static_cast<u16*>(data);
  u16 stored = 0;
  // A file that appears between the two passes must not overrun the list.
  for (u32 n = 1; n <= 99 && stored < count; ++n) {
    if (exists(n)) numbers[stored++] = static_cast<u16>(n);
  }
  // The number actually stored is kept, which is lower than the block's room when a file vanished
  // between the passes.
  gCourse.courseCount = stored;
  return 0;
}

i16 CrsGetCourseCount() { return static_cast<i16>(gCourse.courseCount); }

u16 CrsGetListedCourse(u16 index) {
  // Returns 0 for no such entry, which cannot be mistaken for a course because listed numbers
  // start at 1.
  if (gCourse.courseList == 0 || index >= gCourse.courseCount) return 0;
  void* data = nullptr;
  if (MemGetPointerFromID(gCourse.courseList, &data) != 0) return 0;
  return static_cast<const u16*>(data)[index];
}

MemHandle CrsGetCourseListHandle() { return gCourse.courseList; }

void CrsSetCourseCount(u16 count) {
  // The network hands over a count for a list it wrote into our block: never more than fits.
  const u32 capacity = gCourse.courseList != 0 ? MemGetSizeofMemoryBlock(gCourse.courseList) / 2 : 0;
  // Each entry takes two bytes, so a block of 10 bytes holds 5 courses and a count of 8 is cut to
  // 5. With no list the count becomes 0.
  gCourse.courseCount = static_cast<u16>(std::min<u32>(count, capacity));
}

// ---- loading ----------------------------------------------------------------------------------

ErrorCode CrsLoadCourseFile(u32 course) {
  std::string folder = CoursesRootPath();
  // This special value asks for the course on the disc, whose number CrsGetDiscInfo writes over
  // the argument. Courses 1 and 2 are still read from the installed root, the others from data
  // path 7.
  if (course == 0xFFFFFFFEu) {
    u16 disc = 0;
    CrsGetDiscInfo(&disc, &course);
    if (course != 1 && course != 2) folder = GcfGetDataPath(7);
  }
  char tail[48];
  std::snprintf(tail, sizeof tail, "COURSES\\COURSE%02lu.INF", static_cast<unsigned long>(course));
  const std::string name = folder + tail;
  std::string text;
  UtlLoadDecipheredText(name.c_str(), false, &text);
  CourseRecord parsed;
  CrsCardYards yards;
  char problem[512];
  if (CrsParseCourseCard(text, name.c_str(), &parsed, &yards, problem, sizeof problem) != 0) {
    ErrFatalMessage("%s", problem);
  }
  // The parser does not fill these two fields, so they are carried over before the record is
  // replaced. The number passed in is not stored either: loading a file does not change the
  // current course.
  parsed.leading = gCourse.course.leading;
  parsed.courseNumber = gCourse.course.courseNumber;
  gCourse.course = parsed;
  gCourse.yards = yards;
  return 0;
}

void CrsBuildDataPath(i32 course, char* buffer, size_t size) {
  // A negative course means the current one. Course 3, when installed, gives a path ending in
  // "course03\GENERAL\".
  const u32 number = course < 0 ? gCourse.course.courseNumber : static_cast<u32>(course);
  std::snprintf(buffer, size, "%sGENERAL\\", CourseFolder(number).c_str());
}

ErrorCode CrsLoadHoleFile() {
  char folder[512];
  CrsBuildDataPath(-1, folder, sizeof folder);
  char name[600];
  std::snprintf(name, sizeof name, "%sHOLE%02u.INF", folder, static_cast<unsigned>(gCourse.currentHole));
  std::string text;
  UtlLoadDecipheredText(name, true, &text);
  HoleRecord parsed;
  char problem[700];
  if (CrsParseHoleText(text, name, &parsed, problem, sizeof problem) != 0) {
    ErrFatalMessage("%s", problem);
  }
  parsed.photoCount = gCourse.hole.photoCount;
  // The hole file says nothing about the loaded blocks. Without this copy their handles would be
  // lost on the next line, and CrsFreeHoleBlocks could no longer release them.
  parsed.blocks = gCourse.hole.blocks;
  gCourse.hole = parsed;
  // Comes after the copy because it fills in the live record, replacing the zero heights left by
  // the parser.
  SetGroundHeights(gCourse.hole);
  return 0;
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kCourseReset(kStateLayerCourse, [] { gCourse = CourseState{}; });
