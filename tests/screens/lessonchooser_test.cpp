// The practice screen's player chooser: one line per saved player under the chooser entry, six at
// most with a slider beyond, a click on a line makes that player the lessons' guest, and the
// guest is loaded (or forgotten) when a lesson hole is entered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "play/player.h"
#include "screens/lesson.h"
#include "screens/screenfixture.h"
#include "window/slider.h"
#include "window/wingeom.h"

namespace {

class LessonChooser : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directories("SAVED/PLAYERS");
  }
  void TearDown() override {
    LesCloseChooser();
    if (WinWindowIDExists(kLesPracticeScreen) != 0) {
      WinHandle h = WinGetWinHandleFromWindowID(kLesPracticeScreen);
      WinDestroyWindow(&h);
    }
    PlrFreeSavedPlayerLists();
    ScreenTest::TearDown();
  }
  // Saves a new player; players are listed in the order they were saved (file numbers rise).
  static u16 Save(const std::string& name) {
    PlrNewPlayerDetails(kPlrTypeHuman);
    PlrSetPlayerName(name.c_str());
    const u16 number = PlrGetDetailsBuffer().fileNumber;
    EXPECT_EQ(PlrSavePlayerDetails(number, kPlrTypeHuman), 0);
    PlrBuildSavedPlayerList(kPlrTypeHuman);
    return number;
  }
  static bool Exists(WindowID wid) { return WinWindowIDExists(wid) != 0; }
  static bool Enabled(WindowID wid) { return (WinGetRecord(Handle(wid)).style & kWsEnabled) != 0; }
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (WindowID wid = 1268; wid <= 1273 && Exists(wid); ++wid) lines.push_back(TextOfWindow(wid));
    return lines;
  }
};

// The practice map's eight lesson spots (1201 to 1208) each name their lesson while the pointer
// rests on them: the name (1212) stands shown just above the spot with the words of that spot's
// lesson (texts 844 to 851, one for each spot's group of the lessons: the drive, the rough, four
// putts, the chip, the bunker), never takes the pointer from the spot it stands over, and goes
// when the pointer leaves.
TEST_F(LessonChooser, EachLessonSpotNamesItsLessonUnderThePointer) {
  ASSERT_EQ(LesCreatePracticeScreen(), 0);
  const auto shown = [](WindowID wid) { return (WinGetRecord(Handle(wid)).style & kWsHidden) == 0; };
  ASSERT_FALSE(shown(kLesSpotName));
  std::set<std::string> names;
  for (WindowID spot = kLesFirstCourseLesson; spot < kLesFirstCourseLesson + 8; ++spot) {
    SCOPED_TRACE(spot);
    WinSendMessage(Handle(spot), kWmPointerEnter, 0, 0);
    ASSERT_TRUE(shown(kLesSpotName));
    EXPECT_EQ(TextOfWindow(kLesSpotName), WinGetTextFromID(static_cast<TextID>(844 + (spot - kLesFirstCourseLesson))));
    names.insert(TextOfWindow(kLesSpotName));
    const WindowRecord& ring = WinGetRecord(Handle(spot));
    const WindowRecord& name = WinGetRecord(Handle(kLesSpotName));
    EXPECT_LE(name.y + name.h, ring.y);
    EXPECT_LT(name.x, ring.x + ring.w);
    EXPECT_GT(name.x + name.w, ring.x);
    WinHandle hit = 0;
    WinFindWindowAtPoint(kWinRootHandle, &hit, WinMakePoint(static_cast<u16>(name.x + name.w / 2), static_cast<u16>(name.y + name.h / 2)));
    EXPECT_NE(hit, Handle(kLesSpotName));
    WinSendMessage(Handle(spot), kWmPointerLeave, 0, 0);
    EXPECT_FALSE(shown(kLesSpotName));
  }
  EXPECT_EQ(names.size(), 8u);
  EXPECT_EQ(names.count("Lesson: the drive"), 1u);
}

TEST_F(LessonChooser, WithoutSavedPlayersTheChooserIsGreyed) {
  ASSERT_EQ(LesCreatePracticeScreen(), 0);
  EXPECT_FALSE(Enabled(1210));
  EXPECT_TRUE(Enabled(1209));
}

// Three players: three lines in the order saved, no slider; a click on the second makes him the
// guest, closes the chooser and names him on the chooser entry.
TEST_F(LessonChooser, AFewPlayersAreListedAndOneIsChosen) {
  Save("Ann");
  const u16 bob = Save("Bob");
  Save("Cy");
  ASSERT_EQ(LesCreatePracticeScreen(), 0);
  ASSERT_TRUE(Enabled(1210));
  const std::string entry = TextOfWindow(1210);
  LesButtonCommand(1210);
  EXPECT_EQ(LesIsChooserOpen(), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
  EXPECT_FALSE(Exists(1276));
  LesButtonCommand(1269);
  EXPECT_EQ(LesIsChooserOpen(), 0);
  EXPECT_FALSE(Exists(1268));
  EXPECT_EQ(LesGetChosenGuest(), bob);
  EXPECT_EQ(TextOfWindow(1210), "Bob");
  // Opened and closed again, the choice stays.
  LesButtonCommand(1210);
  EXPECT_EQ(Lines().size(), 3u);
  LesButtonCommand(1210);
  EXPECT_FALSE(Exists(1268));
  EXPECT_EQ(LesGetChosenGuest(), bob);
  EXPECT_NE(entry, "Bob");
}

// Eight players: six lines and the slider; one step of the slider shows the list from its second
// player, and the last line then chooses the seventh.
TEST_F(LessonChooser, MoreThanSixPlayersScrollWithTheSlider) {
  std::vector<u16> numbers;
  const std::vector<std::string> names = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
  for (const std::string& name : names) numbers.push_back(Save(name));
  ASSERT_EQ(LesCreatePracticeScreen(), 0);
  LesButtonCommand(1210);
  EXPECT_EQ(Lines(), std::vector<std::string>(names.begin(), names.begin() + 6));
  ASSERT_TRUE(Exists(1276));
  WinSendMessage(Handle(1276), kWmCommand, kGadSliderStepDown, 0);
  EXPECT_EQ(Lines(), std::vector<std::string>(names.begin() + 1, names.begin() + 7));
  LesButtonCommand(1273);
  EXPECT_EQ(LesGetChosenGuest(), numbers[6]);
  EXPECT_FALSE(Exists(1276));
}

// Entering a lesson hole loads the guest: his profile is in the details buffer. A list that moved
// (a player before him deleted) still finds him; when he is deleted himself he is forgotten,
// through the delete's own notice or, without it, at the load.
TEST_F(LessonChooser, TheGuestIsLoadedFoundAgainOrForgotten) {
  const u16 ann = Save("Ann");
  const u16 bob = Save("Bob");
  const u16 cy = Save("Cy");
  EXPECT_EQ(LesLoadGuestPlayer(), 0);  // nobody chosen
  LesChooseGuest(1);
  ASSERT_EQ(LesGetChosenGuest(), bob);
  PlrNewPlayerDetails(kPlrTypeHuman);
  ASSERT_EQ(LesLoadGuestPlayer(), 1);
  EXPECT_EQ(std::string(PlrGetDetailsBuffer().name.data()), "Bob");
  EXPECT_EQ(LesIsGuestLoaded(), 1);

  auto remove = [](u16 number) {
    std::string path = PlrGetPlayerFileName(number, kPlrTypeHuman);
    std::replace(path.begin(), path.end(), '\\', '/');
    ASSERT_TRUE(std::filesystem::remove(path)) << path;
    PlrBuildSavedPlayerList(kPlrTypeHuman);
  };
  remove(ann);
  PlrNewPlayerDetails(kPlrTypeHuman);
  ASSERT_EQ(LesLoadGuestPlayer(), 1);
  EXPECT_EQ(std::string(PlrGetDetailsBuffer().name.data()), "Bob");

  LesForgetGuestPlayer(cy);  // another player's delete changes nothing
  EXPECT_EQ(LesGetChosenGuest(), bob);
  remove(bob);
  EXPECT_EQ(LesLoadGuestPlayer(), 0);
  EXPECT_EQ(LesGetChosenGuest(), 0);
  EXPECT_EQ(LesIsGuestLoaded(), 0);

  LesChooseGuest(0);
  ASSERT_EQ(LesGetChosenGuest(), cy);
  LesForgetGuestPlayer(cy);
  EXPECT_EQ(LesGetChosenGuest(), 0);
  EXPECT_EQ(LesLoadGuestPlayer(), 0);
}

}  // namespace
