// The game layer's roads on the real front-end screens: entering the main menu, its entries
// and exit question, the back action by the current screen, the hand-over to player select and
// leaving it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/automsg.h"
#include "core/input.h"
#include "core/options.h"
#include "core/textids.h"
#include "display/screen.h"
#include "net/netstage.h"
#include "play/game.h"
#include "play/gametexts.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedrounds.h"
#include "play/savefolders.h"
#include "play/shotfiles.h"
#include "play/slots.h"
#include "sim/scoring.h"
#include "screens/screenfixture.h"
#include "support/process.h"
#include "window/dialogue.h"
#include "window/winlooks.h"
#include "window/winloop.h"

namespace {

using wintest::g_received;

class GameFlow : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    PlrResetAll();
    MatchSetExtOption(24, 0);
  }
  void TearDown() override {
    PlrResetAll();
    ScreenTest::TearDown();
  }
  // A stand-in screen that records what it receives, made current.
  WinHandle RecordingScreen(WindowID wid) {
    const WinHandle hwnd = Create(wid, kWinRootHandle, 0, 0, 640, 480, 8);
    ScreenSetCurrentID(wid);
    return hwnd;
  }
  std::vector<WindowMessage> MessagesOf(WinHandle hwnd) const {
    std::vector<WindowMessage> out;
    for (const auto& r : g_received) {
      if (r.hwnd == hwnd && (r.msg == 6 || r.msg == 16 || r.msg == 24 || r.msg == 40 || r.msg == 96)) {
        out.push_back(r.msg);
      }
    }
    return out;
  }
  static std::pair<u16, u16> Pointer() {
    u16 buttons = 0, x = 0, y = 0;
    PtrReadPointer(&buttons, &x, &y);
    return {x, y};
  }
  static std::pair<u16, u16> CentreOf(WindowID wid) {
    u16 x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(WinGetWindowRectFromWindowID(wid, &x, &y, &w, &h), 0) << wid;
    return {static_cast<u16>(x + w / 2), static_cast<u16>(y + h / 2)};
  }
  static void Click(WindowID wid) { WinSendMessageToWindowID(wid, kWmLeftUp, 0, 0); }
  // The dialogue's button of class `classId`, 0 when there is none.
  static WinHandle DialogueButton(u16 classId) {
    for (u16 slot = 1; slot <= kWinTableSize; ++slot) {
      const WinHandle hwnd = slot;
      if (WinIsValidHandle(hwnd) && WinGetWindowClass(hwnd) == classId) return hwnd;
    }
    return 0;
  }
};

// The main menu comes in over the screen being left (disabled and hidden, not destroyed),
// with the pointer on the single-round entry, and becomes current.
TEST_F(GameFlow, EnteringTheMainMenuHidesTheOldScreenAndPointsAtSingleRound) {
  const WinHandle from = RecordingScreen(kScrCourseSelect);
  g_received.clear();
  GamEnterMainMenu();
  EXPECT_EQ(MessagesOf(from), (std::vector<WindowMessage>{24, 40}));
  EXPECT_EQ(ScreenGetCurrentID(), kScrMainMenu);
  EXPECT_TRUE(WinIsWindowIDVisible(kScrMainMenu));
  EXPECT_TRUE(WinIsWindowIDVisible(5));
  // On the entry at its middle height (right of its caption, which it leaves readable).
  u16 ex = 0, ey = 0, ew = 0, eh = 0;
  ASSERT_EQ(WinGetWindowRectFromWindowID(5, &ex, &ey, &ew, &eh), 0);
  EXPECT_EQ(Pointer().second, CentreOf(5).second);
  EXPECT_GE(Pointer().first, CentreOf(5).first);
  EXPECT_LT(Pointer().first, ex + ew);
  EXPECT_EQ(ScrGetCursor(), 0);
  // Entered again (a road came back): built afresh, still one menu.
  GamEnterMainMenu();
  EXPECT_EQ(ScreenGetCurrentID(), kScrMainMenu);
}

// An entry lights up under the pointer (colour 20) and goes back to 32 when it leaves.
TEST_F(GameFlow, AMenuEntryLightsUpUnderThePointer) {
  GamEnterMainMenu();
  for (const WindowID entry : {3, 4, 5, 6, 7, 8, 9, 6000}) {
    SCOPED_TRACE(entry);
    const WinHandle hwnd = Handle(entry);
    WinSendMessage(hwnd, kWmPointerEnter, 0, 0);
    EXPECT_EQ(WinGetTextColour(hwnd), 20);
    WinSendMessage(hwnd, kWmPointerLeave, 0, 0);
    EXPECT_EQ(WinGetTextColour(hwnd), 32);
  }
}

// The exit button asks with text 350; "yes" (class 45) gives the menu its controls back and
// quits; the back action on the main menu is that click and answers 0.
TEST_F(GameFlow, TheExitQuestionAndItsYes) {
  GamEnterMainMenu();
  EXPECT_EQ(GamEscapeScreen(), 0);
  ASSERT_EQ(WinIsMessageDialogOpen(), 1);
  EXPECT_EQ(WinGetSavedScreen(), Handle(kScrMainMenu));
  EXPECT_EQ(WinGetWindowStyle(Handle(5)) & kWsEnabled, 0u) << "the menu waits under the question";
  const WinHandle yes = DialogueButton(45);
  ASSERT_NE(yes, 0);
  EXPECT_EQ(WinGetQuitFlag(), 0);
  WinSendMessage(yes, kWmLeftUp, 0, 0);
  EXPECT_EQ(WinGetQuitFlag(), 1);
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
  EXPECT_NE(WinGetWindowStyle(Handle(5)) & kWsEnabled, 0u);
}

// The tournament road starts afresh: nobody in the game, the slot table and the temporary shot
// files gone, match option 24 on; the course select is current and the menu destroyed.
TEST_F(GameFlow, TheTournamentEntryClearsTheGameAndSetsTheTournamentOn) {
  GamEnterMainMenu();
  PlrAddPlayerFromDetails();
  ASSERT_EQ(PlrGetNumPlayers(), 1);
  GamGetPlayerSlotTable()[7] = {2, 5};
  std::filesystem::create_directories("SAVED/TEMP");
  std::ofstream("SAVED/TEMP/PLR00003.TMP") << "shots";
  Click(6000);
  EXPECT_EQ(PlrGetNumPlayers(), 0);
  EXPECT_EQ(GamGetPlayerSlotTable()[7].kind, 0);
  EXPECT_FALSE(std::filesystem::exists("SAVED/TEMP/PLR00003.TMP"));
  EXPECT_EQ(MatchGetExtOption(24), 1);
  EXPECT_EQ(ScreenGetCurrentID(), kScrCourseSelect);
  EXPECT_TRUE(WinIsWindowIDVisible(kScrCourseSelect));
  EXPECT_FALSE(WinWindowIDExists(kScrMainMenu));
}

TEST_F(GameFlow, TheSingleRoundAndLoadEntriesTurnTheTournamentOff) {
  GamEnterMainMenu();
  MatchSetExtOption(24, 1);
  Click(5);
  EXPECT_EQ(MatchGetExtOption(24), 0);
  EXPECT_EQ(ScreenGetCurrentID(), kScrCourseSelect);
  EXPECT_FALSE(WinWindowIDExists(kScrMainMenu));

  GamEnterMainMenu();
  MatchSetExtOption(24, 1);
  Click(9);
  EXPECT_EQ(MatchGetExtOption(24), 0);
  EXPECT_EQ(ScreenGetCurrentID(), kScrSaveLoad);
  EXPECT_TRUE(WinWindowIDExists(kScrSaveLoad));
  EXPECT_FALSE(WinWindowIDExists(kScrMainMenu));
}

// The back action by current screen (worked from the road each screen came by).
TEST_F(GameFlow, TheBackActionByCurrentScreen) {
  // Player creation: back to player select, which shows again.
  Create(kScrPlayerSelect, kWinRootHandle, 0, 0, 640, 480, 4);
  WinSendMessageToWindowID(kScrPlayerSelect, kWmHide, 0, 0);
  RecordingScreen(kScrPlayerCreate);
  EXPECT_EQ(GamEscapeScreen(), 1);
  EXPECT_EQ(ScreenGetCurrentID(), kScrPlayerSelect);
  EXPECT_TRUE(WinIsWindowIDVisible(kScrPlayerSelect));
  EXPECT_FALSE(WinIsWindowIDVisible(kScrPlayerCreate));

  // Player select: both player screens go, the main menu comes.
  EXPECT_EQ(GamEscapeScreen(), 1);
  EXPECT_FALSE(WinWindowIDExists(kScrPlayerSelect));
  EXPECT_FALSE(WinWindowIDExists(kScrPlayerCreate));
  EXPECT_EQ(ScreenGetCurrentID(), kScrMainMenu);

  // The match screen: on to player select, which remembers where it came from.
  Create(kScrPlayerSelect, kWinRootHandle, 0, 0, 640, 480, 4);
  WinSendMessageToWindowID(kScrPlayerSelect, kWmHide, 0, 0);
  RecordingScreen(kScrMatch);
  EXPECT_EQ(GamEscapeScreen(), 1);
  EXPECT_EQ(ScreenGetCurrentID(), kScrPlayerSelect);
  EXPECT_EQ(ScreenGetPreviousID(), kScrMatch);
  EXPECT_FALSE(WinIsWindowIDVisible(kScrMatch));
}

TEST_F(GameFlow, TheSystemOptionsGoBackWhereTheyWereEnteredFrom) {
  // From the play screen: back to it, the options destroyed.
  RecordingScreen(kScrPlay);
  GamEnterSystemOptions();
  EXPECT_EQ(ScreenGetCurrentID(), kScrSystemOptions);
  EXPECT_EQ(ScreenGetPreviousID(), kScrPlay);
  EXPECT_FALSE(WinIsWindowIDVisible(kScrPlay));
  EXPECT_EQ(GamEscapeScreen(), 1);
  EXPECT_EQ(ScreenGetCurrentID(), kScrPlay);
  EXPECT_TRUE(WinIsWindowIDVisible(kScrPlay));
  EXPECT_FALSE(WinWindowIDExists(kScrSystemOptions));

  // From the main menu (its options entry destroys the menu): back to a new main menu.
  GamEnterMainMenu();
  Click(7);
  EXPECT_EQ(ScreenGetCurrentID(), kScrSystemOptions);
  EXPECT_FALSE(WinWindowIDExists(kScrMainMenu));
  EXPECT_EQ(GamEscapeScreen(), 1);
  EXPECT_EQ(ScreenGetCurrentID(), kScrMainMenu);
  EXPECT_TRUE(WinIsWindowIDVisible(kScrMainMenu));
  EXPECT_FALSE(WinWindowIDExists(kScrSystemOptions));
}

// Esc on the play screen abandons the round: the after-shot panel goes, the swing and menu
// buttons hide, nobody is left in the game and the main menu comes.
TEST_F(GameFlow, TheBackActionOnThePlayScreenAbandonsTheRound) {
  const WinHandle play = RecordingScreen(kScrPlay);
  Create(204, play, 10, 10, 20, 20);
  Create(206, play, 40, 10, 20, 20);
  Create(251, play, 80, 10, 20, 20);
  PlrAddPlayerFromDetails();
  EXPECT_EQ(GamEscapeScreen(), 1);
  EXPECT_FALSE(WinWindowIDExists(251));
  EXPECT_FALSE(WinIsWindowIDVisible(204));
  EXPECT_FALSE(WinIsWindowIDVisible(206));
  EXPECT_EQ(PlrGetNumPlayers(), 0);
  EXPECT_EQ(ScreenGetCurrentID(), kScrMainMenu);
}

// The options button opens the in-game menu 239 over the play screen and closes it again; a
// menu entry closes the menu before it acts.
TEST_F(GameFlow, TheInGameMenuOpensClosesAndItsEntriesAct) {
  const WinHandle play = RecordingScreen(kScrPlay);
  WinHandle button = 0;
  ASSERT_EQ(WinCreateWindow(&button, 206, 49, kWsEnabled, 14, 452, 40, 20, play, 2), 0);
  WinSendMessage(button, kWmLeftUp, 0, 0);
  EXPECT_EQ(GamIsGameMenuOpen(), 1);
  ASSERT_TRUE(WinWindowIDExists(239));
  EXPECT_EQ(WinGetParent(Handle(239)), play);
  WinSendMessage(button, kWmLeftUp, 0, 0);
  EXPECT_EQ(GamIsGameMenuOpen(), 0);
  EXPECT_FALSE(WinWindowIDExists(239));

  // Play again from the previous spot: the menu closes, the play window hears 536 with 1.
  WinSendMessage(button, kWmLeftUp, 0, 0);
  WinHandle again = 0;
  ASSERT_EQ(WinCreateWindow(&again, 347, 34, kWsEnabled, 30, 400, 90, 18, Handle(239), 0), 0);
  g_received.clear();
  WinSendMessage(again, kWmLeftUp, 0, 0);
  EXPECT_EQ(GamIsGameMenuOpen(), 0);
  EXPECT_FALSE(WinWindowIDExists(239));
  EXPECT_NE(std::find(g_received.begin(), g_received.end(), wintest::Received{play, 536, 1, 0}),
            g_received.end());

  // Quit: back to the main menu with nobody left in the game.
  PlrAddPlayerFromDetails();
  WinSendMessage(button, kWmLeftUp, 0, 0);
  WinHandle quit = 0;
  ASSERT_EQ(WinCreateWindow(&quit, 241, 34, kWsEnabled, 30, 380, 90, 18, Handle(239), 0), 0);
  WinSendMessage(quit, kWmLeftUp, 0, 0);
  EXPECT_EQ(ScreenGetCurrentID(), kScrMainMenu);
  EXPECT_EQ(PlrGetNumPlayers(), 0);
  EXPECT_EQ(GamIsGameMenuOpen(), 0);
}

// The play view opens: aim marker and ball shown, the pointer on the swing button; the play
// window hears 520, the wind indicator command 3, and the aim marker and the flag's timer are
// told later (two delayed messages).
TEST_F(GameFlow, RevealingThePlayViewShowsItsWindowsAndStartsItsTimers) {
  const WinHandle play = RecordingScreen(kScrPlay);
  WinHandle marker = Create(250, play, 300, 200, 20, 20);
  WinHandle ball = Create(246, play, 310, 300, 8, 8);
  WinSendMessage(marker, kWmHide, 0, 0);
  WinSendMessage(ball, kWmHide, 0, 0);
  Create(204, play, 560, 440, 60, 30);
  const WinHandle wind = Create(207, play, 10, 10, 40, 40);
  Create(342, play, 320, 80, 20, 10);
  PlrAddPlayerFromDetails();
  const u16 delayedBefore = WinCountDelayedMessages();
  g_received.clear();
  GamRevealPlayView();
  EXPECT_TRUE(WinIsWindowIDVisible(250));
  EXPECT_TRUE(WinIsWindowIDVisible(246));
  EXPECT_EQ(Pointer(), CentreOf(204));
  EXPECT_NE(std::find(g_received.begin(), g_received.end(), wintest::Received{play, 520, 0, 0}),
            g_received.end());
  EXPECT_NE(std::find(g_received.begin(), g_received.end(), wintest::Received{wind, kWmCommand, 3, 0}),
            g_received.end());
  EXPECT_EQ(WinCountDelayedMessages(), delayedBefore + 2);
}

// Player select without anybody in the game: the pointer goes to the new-player button and the
// next button is disabled outside a tournament; with a player, the next button is the target.
TEST_F(GameFlow, PlayerSelectPointsWhereTheGameStands) {
  RecordingScreen(kScrMatch);
  const WinHandle select = Create(kScrPlayerSelect, kWinRootHandle, 0, 0, 640, 480, 4);
  WinSendMessage(select, kWmHide, 0, 0);
  Create(506, select, 100, 100, 40, 20);
  Create(508, select, 300, 400, 40, 20);
  Create(521, select, 200, 100, 40, 20);
  GamEnterPlayerSelect();
  EXPECT_EQ(Pointer(), CentreOf(506));
  EXPECT_EQ(WinGetWindowStyle(Handle(508)) & kWsEnabled, 0u);
  EXPECT_EQ(ScreenGetPreviousID(), kScrMatch);

  PlrAddPlayerFromDetails();
  GamEnterPlayerSelect();
  EXPECT_EQ(Pointer(), CentreOf(508));
  EXPECT_NE(WinGetWindowStyle(Handle(508)) & kWsEnabled, 0u);
}

// Leaving player select forward with nobody in the game only beeps: nothing is built, nothing
// goes; back, the match screen comes and the player screens go.
TEST_F(GameFlow, LeavingPlayerSelectForwardWithNobodyStays) {
  RecordingScreen(kScrPlayerSelect);
  EXPECT_EQ(GamLeavePlayerSelect(1), 0);
  EXPECT_EQ(ScreenGetCurrentID(), kScrPlayerSelect);
  EXPECT_TRUE(WinWindowIDExists(kScrPlayerSelect));
  EXPECT_FALSE(WinWindowIDExists(kScrPlayOptions));

  EXPECT_EQ(GamLeavePlayerSelect(0), 0);
  EXPECT_EQ(ScreenGetCurrentID(), kScrMatch);
  EXPECT_FALSE(WinWindowIDExists(kScrPlayerSelect));
}

// Leaving player select forward: a recorded round in the game gets its temporary shot file
// made afresh from its round file, and the match preset is left alone (the round's own
// settings stand); without one, changed settings take the preset (which clears the changed
// flag) and no shot file is made.
TEST_F(GameFlow, LeavingPlayerSelectForwardRemakesARecordedRoundsShotFile) {
  ASSERT_EQ(SavCreateFolders(), kErrNone);
  // A round saved by a human with one stored shot on hole 1: a shot header (magic 769) and
  // a little recorded data after it.
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrSetPlayerName("Ann Example");
  PlrAddPlayerFromDetails();
  ASSERT_EQ(PlrSetCurrentPlayer(0, 0), 0);
  ShotHeader header;
  header.hole = 1;
  std::vector<u8> shot(kShotHeaderSize + 24, 0x5A);
  EncodeShotHeader(header, std::span<u8, kShotHeaderSize>(shot.data(), kShotHeaderSize));
  ASSERT_EQ(SavAppendShotEntry(0, 1, 0, shot), kErrNone);
  const std::string temp = testsupport::ReadFile("SAVED/TEMP/PLR00000.TMP");
  ASSERT_EQ(SavSaveRound(), kErrNone);
  const i16 round = static_cast<i16>(SavGetLastSavedRound());

  for (const bool recorded : {true, false}) {
    SCOPED_TRACE(recorded);
    PlrResetAll();
    GamClearPlayerSlotTable();
    std::filesystem::remove("SAVED/TEMP/PLR00000.TMP");
    if (recorded) {
      ASSERT_EQ(GamAddPlayerToGame(round, kGamSlotRecordedRound), 1u);
      ASSERT_EQ(PlrAnyReplayPlayers(), 1);
    } else {
      PlrAddPlayerFromDetails();
    }
    RecordingScreen(kScrPlayerSelect);
    MatchSetChangedFlag(1);
    EXPECT_EQ(GamLeavePlayerSelect(1), 0);
    EXPECT_EQ(ScreenGetCurrentID(), kScrPlayOptions);
    EXPECT_FALSE(WinWindowIDExists(kScrPlayerSelect));
    EXPECT_EQ(MatchGetChangedFlag(), recorded ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists("SAVED/TEMP/PLR00000.TMP"), recorded);
    if (recorded) {
      EXPECT_EQ(testsupport::ReadFile("SAVED/TEMP/PLR00000.TMP"), temp);
    }
    WinHandle options = Handle(kScrPlayOptions);
    WinDestroyWindow(&options);
  }
  GamClearPlayerSlotTable();
}

// The club text: " name " for every club but the putter, whose text 155 stands without the
// blanks; the club picture shows the club's class (woods 0-6: 0, irons and wedge 7-16: 1, sand
// wedge 17: 2, putter 18: 3).
TEST_F(GameFlow, TheClubTextAndPicture) {
  const WinHandle panel = Create(212, kWinRootHandle, 0, 0, 100, 40, 2, 2);
  // Any strip of four frames or more stands for the club picture.
  ASSERT_EQ(WinSetWindowAnimBitmap(panel, 0, "FLAGTOP.EGB", 0), 0);
  u16 frames = 0;
  ASSERT_EQ(WinGetWindowAnimFrame(panel, &frames, 1), 0);
  ASSERT_GE(frames, 4);
  ScrSetFont(6);
  WinHandle text = 0;
  ASSERT_EQ(WinCreateWindow(&text, 213, 34, kWsEnabled, 0, 50, 100, 16, kWinRootHandle, 0), 0);
  ScrSetFont(0);
  PlrAddPlayerFromDetails();
  struct Case {
    u8 club;
    u16 frame;
  };
  for (const Case c : {Case{0, 0}, Case{6, 0}, Case{7, 1}, Case{16, 1}, Case{17, 2}, Case{18, 3}}) {
    SCOPED_TRACE(c.club);
    PlrSetClub(c.club);
    ASSERT_EQ(GamUpdateClubText(), 0);
    const std::string name = WinGetTextFromID(static_cast<TextID>(c.club == 18 ? 155 : 136 + c.club));
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(TextOfWindow(213), c.club == 18 ? name : " " + name + " ");
    u16 frame = 99;
    ASSERT_EQ(WinGetWindowAnimFrame(panel, &frame, 0), 0);
    EXPECT_EQ(frame, c.frame);
  }
}

// The shot-setting button turns the player's flag over; the button and the club text's colour
// (14 on, 20 off) follow it.
TEST_F(GameFlow, TheShotSettingButtonTurnsTheFlagAndTheClubTextColour) {
  WinHandle text = 0;
  ASSERT_EQ(WinCreateWindow(&text, 213, 34, kWsEnabled, 0, 50, 100, 16, kWinRootHandle, 0), 0);
  ASSERT_EQ(WinSetWindowString(text, " 9 ", 0), 0);
  WinHandle button = 0;
  ASSERT_EQ(WinCreateWindow(&button, 325, 91, kWsEnabled, 200, 50, 0, 0, kWinRootHandle, 0), 0);
  PlrAddPlayerFromDetails();
  PlrSetClub(12);  // the flag holds only for the clubs 10 to 17
  const u16 before = PlrGetDetail(15, 0);
  for (const u16 expected : {static_cast<u16>(before ^ 1), before}) {
    WinSendMessage(button, kWmLeftUp, 0, 0);
    EXPECT_EQ(PlrGetDetail(15, 0), expected);
    EXPECT_EQ(GadGetRadioState(button), expected);
    EXPECT_EQ(WinGetTextColour(text), expected != 0 ? 14 : 20);
  }
}

// Entering the play screen from the main menu: the menu goes with its children (24 and 40
// with 1); the play window, the plate, wind, lie, club and distance panels, the golfer and his
// ball show; the swing and options buttons show enabled; the bag, chip bar and stance panel
// are hidden and disabled, the button back from the plan view too; a menu left open goes; the
// plan view shows only with system option 3; the view opens at once (no preview, no match).
TEST_F(GameFlow, EnteringThePlayScreenShowsTheAddressWindows) {
  const WinHandle menu = RecordingScreen(kScrMainMenu);
  const WinHandle play = Create(kScrPlay, kWinRootHandle, 0, 0, 640, 480, 40);
  WinSendMessage(play, kWmHide, 0, 0);
  WinSendMessage(play, kWmDisable, 0, 0);
  const WindowID shown[] = {204, 206, 207, 212, 215, 284, 201, 224, 269, 277, 242, 246, 250, 4300};
  const WindowID hidden[] = {214, 350, 216, 266};
  for (const WindowID wid : shown) {
    Create(wid, play, 10, 10, 20, 20);
    WinSendMessageToWindowID(wid, kWmHide, 0, 0);
    WinSendMessageToWindowID(wid, kWmDisable, 0, 0);
  }
  for (const WindowID wid : hidden) Create(wid, play, 100, 100, 20, 20);
  Create(218, play, 520, 100, 100, 200);
  Create(230, play, 0, 60, 640, 360);
  WinHandle menuRow = Create(239, play, 14, 300, 100, 100);
  (void)menuRow;
  GamSetGameMenuOpen(1);
  PlrAddPlayerFromDetails();
  PlrSetLie(0x8004);  // fairway
  OptSetOption(3, 0);
  g_received.clear();
  GamEnterPlayScreen();
  EXPECT_NE(std::find(g_received.begin(), g_received.end(), wintest::Received{menu, 24, 1, 0}), g_received.end());
  EXPECT_NE(std::find(g_received.begin(), g_received.end(), wintest::Received{menu, 40, 1, 0}), g_received.end());
  EXPECT_FALSE(WinIsWindowIDVisible(kScrMainMenu));
  EXPECT_EQ(ScreenGetCurrentID(), kScrPlay);
  EXPECT_TRUE(WinIsWindowIDVisible(kScrPlay));
  for (const WindowID wid : shown) EXPECT_TRUE(WinIsWindowIDVisible(wid)) << wid;
  for (const WindowID wid : {204, 206, 212, 230}) {
    EXPECT_NE(WinGetWindowStyle(Handle(wid)) & kWsEnabled, 0u) << wid;
  }
  for (const WindowID wid : hidden) {
    EXPECT_FALSE(WinIsWindowIDVisible(wid)) << wid;
    EXPECT_EQ(WinGetWindowStyle(Handle(wid)) & kWsEnabled, 0u) << wid;
  }
  EXPECT_FALSE(WinIsWindowIDVisible(218));
  EXPECT_FALSE(WinWindowIDExists(239));
  EXPECT_EQ(GamIsGameMenuOpen(), 0);
  EXPECT_EQ(GamIsRevealPending(), 0);
  EXPECT_EQ(Pointer(), CentreOf(204)) << "the view opened: the pointer on the swing button";

  // On the green the club button is shown but takes no click; with option 3 the plan view shows.
  PlrSetLie(0x8001);
  OptSetOption(3, 1);
  GamEnterPlayScreen();
  EXPECT_TRUE(WinIsWindowIDVisible(212));
  EXPECT_EQ(WinGetWindowStyle(Handle(212)) & kWsEnabled, 0u);
  EXPECT_TRUE(WinIsWindowIDVisible(218));
  OptSetOption(3, 0);
}

// The hole preview ends with a click on the button back from the plan view: while the view
// waits for it, that click enters the play screen again and opens the view.
TEST_F(GameFlow, ThePreviewsEndOpensTheViewItHeldBack) {
  const WinHandle play = RecordingScreen(kScrPlay);
  Create(204, play, 560, 440, 60, 30);
  Create(250, play, 300, 200, 20, 20);
  WinSendMessageToWindowID(204, kWmHide, 0, 0);
  WinHandle back = 0;
  ASSERT_EQ(WinCreateWindow(&back, 266, 55, kWsEnabled, 248, 440, 60, 20, play, 0), 0);
  ASSERT_EQ(WinSetWindowText(back, 23, 0x1208), 0);
  PlrAddPlayerFromDetails();
  GamSetRevealPending(1);
  WinSendMessage(back, kWmLeftUp, 0, 0);
  EXPECT_EQ(GamIsRevealPending(), 0);
  EXPECT_TRUE(WinIsWindowIDVisible(204));
  EXPECT_TRUE(WinIsWindowIDVisible(250));
  EXPECT_FALSE(WinIsWindowIDVisible(266));
  EXPECT_EQ(Pointer(), CentreOf(204));
}

// The play window's own messages: 516 sets the cursor, 524 sends itself the message in wParam,
// 520 repaints; its pointer shows the arrow over the play window.
TEST_F(GameFlow, ThePlayWindowCarriesOutItsDelayedMessages) {
  WinHandle play = 0;
  ASSERT_EQ(WinCreateWindow(&play, kScrPlay, 32, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 4), 0);
  ScrSetCursor(8);
  WinSendMessage(play, 516, 2, 0);
  EXPECT_EQ(ScrGetCursor(), 2);
  WinSendMessage(play, kWmPointerEnter, 0, 0);
  EXPECT_EQ(ScrGetCursor(), 0);
  WinSendMessage(play, 524, kWmHide, 0);
  EXPECT_FALSE(WinIsWindowIDVisible(kScrPlay));
  WinSendMessage(play, 524, kWmShow, 0);
  EXPECT_TRUE(WinIsWindowIDVisible(kScrPlay));
  EXPECT_EQ(WinSendMessage(play, 520, 0, 0), 0);
}

// The plate's score: level par is text 171, over par "+%-3d", under "%-3d"; in match play the
// holes up (426) or down (427) after "%2d", all square 428. In the points format the total is
// points won, shown with its unit (text 771): a par scores 2 points (par - net + 2), which must
// not read "+2", and a double bogey 0, which must not read "Level". A short buffer cuts the text.
TEST_F(GameFlow, TheScoreTextByFormat) {
  struct Case {
    u16 format;
    i16 score;
    std::string text;
  };
  const std::string up = WinGetTextFromID(kTxtHolesUp), down = WinGetTextFromID(kTxtHolesDown);
  const Case cases[] = {
      {kFormatStroke, 0, WinGetTextFromID(kTxtLevelPar)},
      {kFormatStroke, 2, "+2  "},
      {kFormatStroke, -1, "-1 "},  // "%-3d": three characters with the sign
      {kFormatStroke, 12, "+12 "},
      {kFormatPoints, 2, "2 pts"},   // one hole, a net par
      {kFormatPoints, 0, "0 pts"},   // one hole, a net double bogey
      {kFormatPoints, 7, "7 pts"},   // a net birdie (3) and two net pars (2 each)
      {kFormatMatch, 2, " 2 " + up},
      {kFormatMatch, -3, " 3 " + down},
      {kFormatMatch, 0, WinGetTextFromID(kTxtAllSquare)},
  };
  for (const Case& c : cases) {
    char text[64];
    GamFormatScoreText(text, sizeof text, c.format, c.score);
    EXPECT_EQ(std::string(text), c.text) << c.format << " " << c.score;
  }
  char narrow[4] = {'x', 'x', 'x', 'x'};
  GamFormatScoreText(narrow, 3, kFormatMatch, 5);
  EXPECT_EQ(std::string(narrow), " 5");
  EXPECT_EQ(narrow[3], 'x');
}

// The plate's match status moves only with a recorded hole. A match on hole 1: the person has
// played two strokes (his counter 3), the computer golfer none (her counter 1). Nothing is
// decided, so both plates read all square; once he holes in 3 against her ball still out after
// four strokes, he has won the hole: he stands 1 up, she 1 down. (Counting the hole in play as
// a result put her "1 up" on the tee, the leader of a hole nobody had finished.)
TEST_F(GameFlow, TheMatchStatusCountsOnlyDecidedHoles) {
  // A finished hole is counted in the player's file at once: the folder it is written in.
  std::filesystem::create_directories("SAVED/PLAYERS");
  MatchSetOption(0, kFormatMatch);
  PlrAddPlayerFromDetails();
  PlrAddPlayerFromDetails();
  PlayerRecord& him = *PlrGetSlotRecord(0);
  PlayerRecord& her = *PlrGetSlotRecord(1);
  for (PlayerRecord* r : {&him, &her}) {
    r->holeWord = static_cast<u16>((r->holeWord & ~0x1F) | 1);
    r->lie = 0x8404;
  }
  him.strokes = 3;
  her.strokes = 1;
  const auto plate = [](u16 slot) {
    PlrSelectPlayer(slot);
    char text[64];
    GamFormatScoreText(text, sizeof text, kFormatMatch, GamGetPlateScore());
    return std::string(text);
  };
  const std::string square = WinGetTextFromID(kTxtAllSquare);
  EXPECT_EQ(plate(1), square);
  EXPECT_EQ(plate(0), square);
  // With handicap strokes: she receives a stroke on every hole (handicap 30.0 against 0.0),
  // and no unplayed hole counts for her.
  MatchSetOption(11, 1);
  her.details.handicap = 300;
  him.details.handicap = 0;
  EXPECT_EQ(plate(1), square);
  MatchSetOption(11, 0);
  // He holes his third stroke; she has played four and is still out: his hole is won and
  // decided, her ball is put in the hole and both holes are recorded.
  her.strokes = 5;
  PlrSelectPlayer(0);
  PlrSetHoleStatus(1);
  ASSERT_EQ(PlrGetMatchHoleResult(1, 1), kMatchHoleWon);
  PlrHoleOut(1);
  PlrRecordHoleScore();
  EXPECT_EQ(plate(0), " 1 " + std::string(WinGetTextFromID(kTxtHolesUp)));
  EXPECT_EQ(plate(1), " 1 " + std::string(WinGetTextFromID(kTxtHolesDown)));
  MatchSetOption(0, kFormatStroke);
}

// The round message joins text 666, the round and text 667, and is cut to its buffer.
TEST_F(GameFlow, TheTournamentRoundMessage) {
  char text[128];
  GamFormatRoundMessage(text, sizeof text, 2);
  EXPECT_EQ(std::string(text), std::string(WinGetTextFromID(kTxtTournamentRoundStart)) + " 2 " +
                                   WinGetTextFromID(kTxtTournamentRoundStartTail));
  char narrow[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  GamFormatRoundMessage(narrow, 6, 3);
  EXPECT_EQ(std::string(narrow), std::string(WinGetTextFromID(kTxtTournamentRoundStart)).substr(0, 5));
  EXPECT_EQ(narrow[6], 'x');
}

// The in-game menu's rows: quit, options, plan view, photograph look and preview always (2, 8,
// 16, 32, 256 = 314); play again and drop (64, 128) once the player has played a stroke on
// the hole; concede (512) in match play.
TEST_F(GameFlow, TheInGameMenuRowsFollowThePlayersState) {
  EXPECT_EQ(GamGetGameMenuMask(), 314u);
  PlrAddPlayerFromDetails();
  PlrAddPlayerFromDetails();
  PlrSetStrokes(1);
  EXPECT_EQ(GamGetGameMenuMask(), 314u);
  PlrSetStrokes(2);
  EXPECT_EQ(GamGetGameMenuMask(), 314u | 64u | 128u);
  MatchSetOption(0, kFormatMatch);
  EXPECT_EQ(GamGetGameMenuMask(), 314u | 64u | 128u | 512u);
  PlrSetStrokes(1);
  EXPECT_EQ(GamGetGameMenuMask(), 314u | 512u);
  // The machine that watches another machine's turn: quit, options, plan view and photograph
  // look (2, 8, 16, 32 = 58) whatever the player's state; never play again, drop, concede or the
  // preview, which act on a turn played elsewhere.
  PlrSetStrokes(2);
  NscSetControlState(kNscTurnElsewhere);
  EXPECT_EQ(GamGetGameMenuMask(), 58u);
  MatchSetOption(0, kFormatStroke);
  EXPECT_EQ(GamGetGameMenuMask(), 58u);
  NscSetControlState(kNscControlsOn);
  EXPECT_EQ(GamGetGameMenuMask(), 314u | 64u | 128u);
}

// A hidden options button (the swing's flight hides it, and a screen that does not offer it)
// still takes the pointer where it stands: a click there opens no menu. Shown, it does.
TEST_F(GameFlow, AHiddenOptionsButtonOpensNoMenu) {
  const WinHandle play = RecordingScreen(kScrPlay);
  WinHandle button = 0;
  ASSERT_EQ(WinCreateWindow(&button, 206, 49, kWsEnabled | kWsHidden, 14, 452, 40, 20, play, 2), 0);
  WinSendMessage(button, kWmLeftUp, 0, 0);
  EXPECT_EQ(GamIsGameMenuOpen(), 0);
  EXPECT_FALSE(WinWindowIDExists(239));
  WinSendMessage(button, kWmShow, 0, 0);
  WinSendMessage(button, kWmLeftUp, 0, 0);
  EXPECT_EQ(GamIsGameMenuOpen(), 1);
  // Hidden while the menu stands (the flight), its click still closes it.
  WinSendMessage(button, kWmHide, 0, 0);
  WinSendMessage(button, kWmLeftUp, 0, 0);
  EXPECT_EQ(GamIsGameMenuOpen(), 0);
  EXPECT_FALSE(WinWindowIDExists(239));
}

// The in-game menu's upper rows reach into the plan view: the view steps aside while the menu
// is open and comes back when it closes (system option 3 on).
TEST_F(GameFlow, ThePlanViewStepsAsideForTheInGameMenu) {
  const WinHandle play = RecordingScreen(kScrPlay);
  Create(218, play, 10, 100, 112, 200);
  WinHandle button = 0;
  ASSERT_EQ(WinCreateWindow(&button, 206, 49, kWsEnabled, 14, 452, 40, 20, play, 2), 0);
  OptSetOption(3, 1);
  WinSendMessage(button, kWmLeftUp, 0, 0);
  ASSERT_EQ(GamIsGameMenuOpen(), 1);
  EXPECT_FALSE(WinIsWindowIDVisible(218));
  WinSendMessage(button, kWmLeftUp, 0, 0);
  EXPECT_TRUE(WinIsWindowIDVisible(218));
  // Not shown before, it stays away.
  WinSendMessageToWindowID(218, kWmHide, 0, 0);
  WinSendMessage(button, kWmLeftUp, 0, 0);
  WinSendMessage(button, kWmLeftUp, 0, 0);
  EXPECT_FALSE(WinIsWindowIDVisible(218));
}

}  // namespace
