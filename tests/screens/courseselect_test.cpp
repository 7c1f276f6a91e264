// The course select screen: its windows as the table says, the demo course's pictures, tee-3
// values and description, the list that stops above the buttons, an empty course folder, and
// description files that are missing or too long.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/options.h"
#include "core/textids.h"
#include "coursemodel.h"
#include "display/font.h"
#include "screens/courseselect.h"
#include "screens/screenfixture.h"

namespace {

using screentest::ScreenTest;

class CourseSelect : public ScreenTest {
 protected:
  // A course folder of `count` copies of the demo course's card (numbers 1 to count), with
  // pictures for each in the start folder; its description is `description`.
  void MakeCourses(int count, const std::string& description) {
    const std::filesystem::path folder = std::filesystem::current_path() / "many";
    std::filesystem::create_directories(folder / "COURSES");
    std::filesystem::remove("COURSES");
    std::filesystem::create_directories("COURSES");
    const std::string demo = std::string(TEEMARK_DATA_DIR);
    for (int n = 1; n <= count; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "COURSE%02d.INF", n);
      std::filesystem::copy_file(demo + "/coursexx/COURSES/COURSE03.INF", folder / "COURSES" / name);
      std::snprintf(name, sizeof name, "CRSDSC%02d.ENG", n);
      std::ofstream(folder / "COURSES" / name, std::ios::binary) << description;
      std::snprintf(name, sizeof name, "COURSES/COURSE%02d.TGA", n);
      std::filesystem::copy_file(demo + "/COURSES/COURSE03.TGA", name);
      std::snprintf(name, sizeof name, "COURSES/CSLOGO%02d.TGA", n);
      std::filesystem::copy_file(demo + "/COURSES/CSLOGO03.TGA", name);
    }
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(demo + "/COURSES/COURSE03.TGA", "COURSES/COURSE03.TGA", overwrite);
    std::filesystem::copy_file(demo + "/COURSES/CSLOGO03.TGA", "COURSES/CSLOGO03.TGA", overwrite);
    UseCourseFolder(folder.string() + "/");
  }
};

TEST_F(CourseSelect, StandsAsItsTableSaysWithTheDemoCourseChosen) {
  ASSERT_EQ(GscCreateCourseSelectScreen(), 0);
  EXPECT_EQ(ScrGetFont(), 0);
  const WindowRecord& screen = WinGetRecord(Handle(1000));
  EXPECT_EQ(screen.classId, 206);
  EXPECT_EQ(screen.style & kWsHidden, kWsHidden);
  EXPECT_EQ(PictureOf(1000), "CRSSEL.TGA");
  EXPECT_EQ(Text(Handle(1016)).text, kTxtCourseSelectTitle);
  EXPECT_EQ(Text(Handle(1017)).text, kTxtCourseSelectSubtitle);
  const TextInfo heading = Text(Handle(1024));
  EXPECT_EQ(heading.text, kTxtCourseListHeading);
  EXPECT_EQ(heading.font, 8);
  EXPECT_EQ(WinGetRecord(Handle(1024)).x, 73);

  const WindowRecord& picture = WinGetRecord(Handle(1030));
  EXPECT_EQ(picture.x, 265);
  EXPECT_EQ(picture.y, 106);
  EXPECT_EQ(PictureOf(1030), "COURSES\\COURSE03.TGA");
  EXPECT_EQ(WinGetRecord(Handle(1032)).x, 460);
  EXPECT_EQ(WinGetRecord(Handle(1032)).y, 105);
  EXPECT_EQ(PictureOf(1032), "COURSES\\CSLOGO03.TGA");

  // The demo course's back-tee card, worked from the course model: the par "%02u", the rating
  // in hundredths as whole.hundredths, the slope "%3u", the length in yards as the card gives
  // it (the course description says the same number), or in metres the card's yards x 0.9144,
  // truncated, as the formatter writes it without its unit.
  const MkTeeCard& card = MkGetDemoCourse().teeCards[3];
  char expected[32];
  std::snprintf(expected, sizeof expected, "%02d", card.par);
  EXPECT_EQ(TextOfWindow(1037), expected);
  char written[16];
  std::snprintf(written, sizeof written, "%.1f", card.rating);  // as the card file holds it
  const int hundredths = static_cast<int>(std::strtof(written, nullptr) * 100.0f);
  std::snprintf(expected, sizeof expected, "%d.%02d", hundredths / 100, hundredths % 100);
  EXPECT_EQ(TextOfWindow(1039), expected);
  std::snprintf(expected, sizeof expected, "%3d", card.slope);
  EXPECT_EQ(TextOfWindow(1040), expected);
  const int metres = static_cast<int>(card.yards * 0.9144);
  // The length carries its unit: a figure alone beside the description's words read as either.
  if (OptGetOption(11) == 1) {
    std::snprintf(expected, sizeof expected, "%3d yds", card.yards);
  } else {
    std::snprintf(expected, sizeof expected, "%d m", metres);
  }
  EXPECT_EQ(TextOfWindow(1041), expected);

  // The description: the course's file, its first line the course's name, cut to the box.
  const std::string description = TextOfWindow(1034);
  EXPECT_EQ(description.rfind("Demo Links\n", 0), 0u) << description;
  EXPECT_EQ(WinGetRecord(Handle(1034)).x, 270);
  EXPECT_EQ(Text(Handle(1034)).font, 12);
  EXPECT_EQ(Text(Handle(1034)).colour1, 20);

  // One course, one line, chosen.
  const WindowRecord& list = WinGetRecord(Handle(1059));
  EXPECT_EQ(list.classId, 22);
  EXPECT_EQ(list.h, 20);
  const WindowRecord& line = WinGetRecord(Handle(1060));
  EXPECT_EQ(line.classId, 68);
  EXPECT_EQ(line.x, 73);
  EXPECT_EQ(line.y, 126);
  EXPECT_EQ(line.style & kWsSelected, kWsSelected);
  EXPECT_EQ(TextOfWindow(1060), "Demo Links");
  // The chosen line is written in 22 on the row colour 6 (48 when not chosen).
  EXPECT_EQ(Text(Handle(1060)).colour1, 22);
  EXPECT_EQ(Text(Handle(1060)).colour2, 6);
  EXPECT_FALSE(WinWindowIDExists(1061));

  // The buttons: three-state types 1 and 2 (NAV1A 96 x 26, NAV2A 120 x 28).
  const WindowRecord& back = WinGetRecord(Handle(1010));
  EXPECT_EQ(back.classId, 69);
  EXPECT_EQ(back.x, 382);
  EXPECT_EQ(back.y, 389);
  EXPECT_EQ(back.w, 96);
  EXPECT_EQ(Text(Handle(1010)).text, kTxtBack);
  const WindowRecord& next = WinGetRecord(Handle(1012));
  EXPECT_EQ(next.x, 492);
  EXPECT_EQ(next.w, 120);
  EXPECT_EQ(next.h, 28);
  EXPECT_EQ(Text(Handle(1012)).text, kTxtNext);
  EXPECT_EQ(CrsGetCurrentCourse(), 3u);
}

// Back and Next stand on a plate that is a picture of its own (so that a follower in a network
// game, shown neither button, is shown no empty plate either): the plate 250 x 42 at 372, 382
// with its soft shadow, 4 pixels to the left and 3 above it and 12 to the right and 13 below, so
// 266 x 58 at 368, 379. It lies under the buttons in the painting order and on the second hit
// layer, so that a click on either button reaches the button.
TEST_F(CourseSelect, BackAndNextStandOnAPlateOfTheirOwnThatTakesNoClick) {
  ASSERT_EQ(GscCreateCourseSelectScreen(), 0);
  u16 count = 0;
  const u16* slots = WinGetChildSlots(Handle(1000), &count);
  int plateAt = -1, backAt = -1, nextAt = -1;
  WinHandle plate = 0;
  for (u16 i = 0; i < count; ++i) {
    if (slots[i] == 0 || WinIsValidHandle(slots[i]) == 0) continue;
    const WindowID wid = WinGetRecord(slots[i]).wid;
    BitmapInfo info;
    if (WinGetWindowImage(slots[i], &info) == 0 && std::string(info.fileName.data()) == "CRSPLATE.TGA") {
      plateAt = i;
      plate = slots[i];
    }
    if (wid == 1010) backAt = i;
    if (wid == 1012) nextAt = i;
  }
  ASSERT_GE(plateAt, 0);
  EXPECT_LT(plateAt, backAt);
  EXPECT_LT(plateAt, nextAt);
  const WindowRecord& r = WinGetRecord(plate);
  EXPECT_EQ(r.x, 368);
  EXPECT_EQ(r.y, 379);
  EXPECT_EQ(r.w, 266);
  EXPECT_EQ(r.h, 58);
  EXPECT_EQ(r.style & kWsHidden, 0u);
  EXPECT_EQ(WinGetWindowLayer(plate), 1);
  // Even enabled with the whole screen, the plate leaves the buttons their clicks.
  WinSendMessage(Handle(1000), kWmEnable, 1, 0);
  WinHandle found = 0;
  WinFindWindowAtPoint(kWinRootHandle, &found, WinMakePoint(430, 402));
  EXPECT_EQ(found, Handle(1010));
  WinFindWindowAtPoint(kWinRootHandle, &found, WinMakePoint(550, 402));
  EXPECT_EQ(found, Handle(1012));
}

TEST_F(CourseSelect, ManyCoursesListOnlyTheLinesThatFitAboveTheButtons) {
  MakeCourses(12, "A course\n");
  ASSERT_EQ(CrsGetCourseCount(), 12);
  ASSERT_EQ(GscCreateCourseSelectScreen(), 0);
  // From y 126, 20 apart, down to the data-management button at 310: 9 lines.
  for (WindowID wid = 1060; wid < 1069; ++wid) EXPECT_TRUE(WinWindowIDExists(wid)) << wid;
  EXPECT_FALSE(WinWindowIDExists(1069));
  EXPECT_FALSE(WinWindowIDExists(1100));  // the connection screen's id stays free
  EXPECT_EQ(WinGetRecord(Handle(1059)).h, 9 * 20);
  EXPECT_LE(WinGetRecord(Handle(1068)).y + 18, 310);
  // Course 3 (the first choice) is the third line and is shown.
  EXPECT_EQ(WinGetRecord(Handle(1062)).style & kWsSelected, kWsSelected);
  EXPECT_EQ(WinGetRecord(Handle(1060)).style & kWsSelected, 0u);
  EXPECT_EQ(CrsGetCurrentCourse(), 3u);
}

TEST_F(CourseSelect, TheFirstListedCourseIsChosenWhenTheFirstChoiceIsNotListed) {
  MakeCourses(2, "Two\n");
  ASSERT_EQ(GscCreateCourseSelectScreen(), 0);
  EXPECT_EQ(WinGetRecord(Handle(1060)).style & kWsSelected, kWsSelected);
  EXPECT_EQ(CrsGetCurrentCourse(), 1u);
  EXPECT_EQ(PictureOf(1030), "COURSES\\COURSE01.TGA");
}

TEST_F(CourseSelect, WithoutCoursesThereIsNoListButTheButtonsStand) {
  std::filesystem::create_directories("none/COURSES");
  UseCourseFolder((std::filesystem::current_path() / "none").string() + "/");
  ASSERT_EQ(GscCreateCourseSelectScreen(), 0);
  EXPECT_FALSE(WinWindowIDExists(1059));
  EXPECT_FALSE(WinWindowIDExists(1060));
  EXPECT_TRUE(WinWindowIDExists(1010));
  EXPECT_TRUE(WinWindowIDExists(1012));
  // The description box keeps its placeholder (text 700, wrapped into the box).
  std::string waiting = TextOfWindow(1034);
  for (char& c : waiting) {
    if (c == '\n') c = ' ';
  }
  EXPECT_EQ(waiting, WinGetTextFromID(kTxtCourseDescriptionWaiting));
}

TEST_F(CourseSelect, DescriptionsThatAreMissingEmptyOrTooLongNeverFail) {
  struct Case {
    const char* name;
    std::string text;  // empty name: no file at all
  };
  const std::string longLine(900, 'x');
  std::string manyLines;
  for (int i = 0; i < 40; ++i) manyLines += "A line of a long description that goes on\n";
  for (const Case& c : {Case{"missing", ""}, Case{"empty", ""}, Case{"long line", longLine},
                        Case{"many lines", manyLines}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("many");
    std::filesystem::remove_all("COURSES");
    MakeCourses(1, c.text);
    if (std::string(c.name) == "missing") std::filesystem::remove("many/COURSES/CRSDSC01.ENG");
    ASSERT_EQ(GscCreateCourseSelectScreen(), 0);
    const std::string shown = TextOfWindow(1034);
    if (c.text.empty()) {
      EXPECT_EQ(shown, "");
    }
    // Cut to the box: at most 6 lines, each no wider than 288 pixels in FUTL10.
    int lines = 0;
    size_t start = 0;
    ScrSetFont(12);
    while (start <= shown.size() && !shown.empty()) {
      const size_t end = shown.find('\n', start);
      const std::string line = shown.substr(start, end == std::string::npos ? end : end - start);
      u16 w = 0, h = 0;
      ASSERT_EQ(ScrGetTextExtent(line.c_str(), &w, &h), 0);
      EXPECT_LE(w, 288);
      ++lines;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    ScrSetFont(0);
    EXPECT_LE(lines, 6);
  }
}

}  // namespace
