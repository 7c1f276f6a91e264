/*
 * Turns a finished course model into the text files the game reads and lays them out under the
 * start folder. The course and hole texts are built in memory first, then enciphered and written
 * twice, once for the installed course and once for the disc; the loader and description texts go
 * out plain, once per language. Writing stops at the first failure and leaves what was already
 * written in place.
 */
#include "coursefiles.h"

#include <cstdio>
#include <span>
#include <vector>

#include "cipher.h"
#include "files.h"
#include "groundfx.h"
#include "materials.h"

namespace {

// The result is cut to 255 characters, so names and titles of free length are appended by the
// callers instead of passing through here. The arguments go to a C variadic call: their types must
// match the format, and a std::string cannot be passed.
std::string Format(const char* format, auto... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

bool WriteEnciphered(const std::string& path, const std::string& text) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (!MkWriteEncipheredFile(path, bytes)) {
    std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

std::string Position(const char* key, const MkPoint& p) {
  return Format("%s%.3f,%.3f\r\n", key, p.x, p.z);
}

std::string LoaderText(const MkCourseModel& course) {
  return course.name + "\nLoading the course...\n";
}

// Par is added up from the holes; for the demo course this gives 72, the same figure the model
// puts on each tee card.
std::string DescriptionText(const MkCourseModel& course) {
  int par = 0;
  for (const MkHoleModel& hole : course.holes) par += hole.par;
  std::string text = course.name + "\n\n";
  // The length stands beside the box in the player's units: a figure here could only be in
  // one unit.
  text += Format("18 holes, par %d, played from four tees.\n", par);
  // The course select's box shows six lines of 46 characters: the name, a blank line, two
  // lines of figures and two of words. Anything longer is cut off mid-sentence.
  text += "Rolling links: bunkers guard the greens, and ponds wait on some holes.\n";
  return text;
}

// These serve as the file extensions of the loader and description texts; the wording is the same
// in each.
constexpr const char* kLanguages[] = {"ENG", "GER", "FRE", "SPA", "ITA"};

}  // namespace

std::string MkCourseFileText(const MkCourseModel& course) {
  std::string text = course.name + "\r\n" + course.shortName + "\r\n";
  for (const MkTeeCard& card : course.teeCards) {
    text += Format("%d,%d,%.1f,%d\r\n", card.yards, card.par, card.rating, card.slope);
  }
  for (const MkHoleModel& hole : course.holes) {
    text += Format("HOLE %d:", hole.number);
    // Par and stroke index repeat for each tee because the model holds one of each per hole; only
    // the length changes. Every group ends in a comma, so the disc number can follow directly.
    for (int tee = 0; tee < 4; ++tee) {
      text += Format("%d,%d,%d,", hole.par, hole.strokeIndex, hole.LengthYards(tee));
    }
    // Integer division: holes 1 to 9 give 1, holes 10 to 18 give 2.
    text += Format("%d\r\n", hole.number / 10 + 1);  // the disc the hole's photographs are on
  }
  return text;
}

std::string MkHoleFileText(const MkHoleModel& hole) {
  std::string text = hole.title + "\r\n";
  text += Format("BEARING:%.2f\r\n", hole.bearingDegrees);
  text += Format("WIND:%.0f\r\n", hole.windDegrees);
  text += Format("WATERCOL:%d\r\n", hole.waterColour);
  text += Format("FWAYCOL:%d\r\n", hole.fairwayColour);
  text += Position("PIN:", hole.pin);
  // The tees run from the back forward, the reverse of their order in the model, where index 3 is
  // the back tee.
  text += Position("CHM:", hole.tees[3]);
  text += Position("MDL:", hole.tees[2]);
  text += Position("MEN:", hole.tees[1]);
  text += Position("WOM:", hole.tees[0]);
  text += Format("%d,%d\r\n", kMkOrdinaryPhotoLimit, 0);
  return text;
}

bool MkWriteCourseFiles(const std::string& start, const MkCourseModel& course) {
  // Two digits with a leading zero, so course 3 becomes "03" in folder and file names alike.
  const std::string number = Format("%02d", course.number);
  const std::string courses = start + "/coursexx/COURSES";
  const std::string cd = start + "/cd/TEEMARK";
  const std::string installed = start + "/course" + number;
  const std::string disc = cd + "/course" + number;
  if (!MkMakeFolder(courses) || !MkMakeFolder(cd + "/COURSES") || !MkMakeFolder(installed + "/GENERAL") ||
      !MkMakeFolder(disc + "/GENERAL")) {
    return false;
  }
  const std::string card = MkCourseFileText(course);
  const std::string cardName = "/COURSE" + number + ".INF";
  if (!WriteEnciphered(courses + cardName, card) || !WriteEnciphered(cd + "/COURSES" + cardName, card)) {
    return false;
  }
  for (const char* language : kLanguages) {
    if (!MkWriteTextFile(courses + "/CRSLDR" + number + "." + language, LoaderText(course)) ||
        !MkWriteTextFile(courses + "/CRSDSC" + number + "." + language, DescriptionText(course))) {
      return false;
    }
  }
  for (const MkHoleModel& hole : course.holes) {
    const std::string hh = Format("%02d", hole.number);
    const std::string text = MkHoleFileText(hole);
    if (!WriteEnciphered(installed + "/GENERAL/HOLE" + hh + ".INF", text) ||
        !WriteEnciphered(disc + "/GENERAL/HOLE" + hh + ".INF", text) ||
        !MkMakeFolder(disc + "/HOLE" + hh)) {
      return false;
    }
  }
  // The course's materials and ground effects stand beside its hole files.
  return MkWriteMaterialsFile(installed + "/GENERAL") && MkWriteMaterialsFile(disc + "/GENERAL") &&
         MkWriteGroundEffectsFile(installed + "/GENERAL", true) &&
         MkWriteGroundEffectsFile(disc + "/GENERAL", true);
}
