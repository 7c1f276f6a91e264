// The front end's common ground: the main menu built from its table, the heading and the
// labelled on/off line, and the Esc, chat-key and network guards of every screen procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/textids.h"
#include "screens/frontend.h"
#include "screens/mainmenu.h"
#include "screens/screenfixture.h"
#include "window/dialogue.h"
#include "window/winclasses.h"

namespace {

using screentest::ScreenTest;

// Adds nothing to ScreenTest but a suite name and a base for ScreenKeys.
class FrontEnd : public ScreenTest {};

// One row of the menu's table. Position, class, text and colours must match exactly; `w` and `h`
// are lower bounds, and `style` is compared with the window's low byte only.
struct Expected {
  WindowID wid;
  u16 classId;
  u16 x, y, w, h;
  u32 style;
  TextID text;
  u8 colour1, colour2;
};

// ---- the main menu ------------------------------------------------------------------------------

TEST_F(FrontEnd, MainMenuStandsAsItsTableSays) {
  ASSERT_EQ(GscCreateMainMenu(), 0);
  EXPECT_EQ(ScrGetFont(), 0);
  const WinHandle menu = Handle(2);
  const WindowRecord& screen = WinGetRecord(menu);
  EXPECT_EQ(screen.classId, 207);
  EXPECT_EQ(screen.x, 0);
  EXPECT_EQ(screen.w, 640);
  EXPECT_EQ(screen.h, 480);
  EXPECT_EQ(screen.parent, kWinRootHandle);
  EXPECT_EQ(PictureOf(2), "MENUBACK.TGA");
  // The entries' places are the table's; their windows grow to their text plus the two pixels
  // of a tight, left-placed text, never shrink below 105 x 16.
  const Expected entries[] = {
      {6000, 171, 93, 289, 105, 16, kWsEnabled, 612, 32, 31},
      {3, 37, 124, 156, 105, 16, kWsEnabled, 114, 32, 31},
      {4, 38, 98, 216, 105, 16, 0, 115, 32, 31},
      {5, 39, 112, 176, 105, 16, 0, 116, 32, 31},
      {6, 40, 91, 254, 105, 16, 0, 117, 32, 31},
      {7, 41, 100, 325, 105, 16, kWsEnabled, 118, 32, 47},
      {8, 42, 111, 345, 105, 16, 0, 119, 32, 47},
      {9, 43, 103, 196, 105, 16, 0, 120, 32, 31},
  };
  // Handles in the table's order, kept for the comparison with the menu's child slots further
  // down.
  std::vector<WinHandle> order;
  for (const Expected& e : entries) {
    SCOPED_TRACE(e.wid);
    const WinHandle hwnd = Handle(e.wid);
    order.push_back(hwnd);
    const WindowRecord& r = WinGetRecord(hwnd);
    EXPECT_EQ(r.classId, e.classId);
    EXPECT_EQ(r.x, e.x);
    EXPECT_EQ(r.y, e.y);
    // The width depends on the text and its font, so only the minimum can be fixed here.
    EXPECT_GE(r.w, e.w);
    EXPECT_GE(r.h, e.h);
    EXPECT_EQ(r.style & 0xFF, e.style);
    EXPECT_EQ(r.parent, menu);
    const TextInfo info = Text(hwnd);
    EXPECT_EQ(info.text, e.text);
    EXPECT_EQ(info.flags, 0x1900);
    EXPECT_EQ(info.colour1, e.colour1);
    EXPECT_EQ(info.colour2, e.colour2);
    EXPECT_EQ(info.font, 6);  // FUTBCN10
  }
  // Created in the table's order: the menu's child slots hold them so, the quit button last.
  std::vector<WinHandle> children = Children(menu);
  // Eight entries and the quit button, which is therefore expected in slot 8.
  ASSERT_GE(children.size(), 9u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(children[i], order[i]) << i;
  const WinHandle quit = Handle(10);
  EXPECT_EQ(children[8], quit);
  const WindowRecord& q = WinGetRecord(quit);
  EXPECT_EQ(q.classId, 44);
  EXPECT_EQ(q.x, 532);
  EXPECT_EQ(q.y, 454);
  // A navigation button of type 3 takes the size of XBUTTUPN.TGA: 60 + 12 x 2 by 22 + 2 x 2.
  EXPECT_EQ(q.w, 84);
  EXPECT_EQ(q.h, 26);
  EXPECT_EQ(Text(quit).text, kTxtQuitGame);
  EXPECT_EQ(Text(quit).flags, 0x1A18);
  // The face was composed over the background: data word 1 holds its picture.
  EXPECT_NE(WinGetBitmapInfoHandle(quit, 1), 0);
}

TEST_F(FrontEnd, MainMenuBuiltAgainReplacesTheOldOne) {
  ASSERT_EQ(GscCreateMainMenu(), 0);
  ASSERT_EQ(GscCreateMainMenu(), 0);
  EXPECT_EQ(Children(kWinRootHandle).size() >= 1, true);
  u16 menus = 0;
  // Counts direct children of the root with the menu's id. Looking the id up would find one window
  // whether or not a second existed. Slots holding 0 are skipped.
  for (WinHandle child : Children(kWinRootHandle)) {
    if (child != 0 && WinGetWindowIDFromWinHandle(child) == 2) ++menus;
  }
  EXPECT_EQ(menus, 1);
}

// ---- heading and on/off line ------------------------------------------------------------------------

TEST_F(FrontEnd, ScreenTitlePutsTheSubtitleEightPixelsRightOfTheTitle) {
  const WinHandle screen = CreateOf(1, 900, 0, 0, 640, 480, kWinRootHandle, 4);
  // The title is given id 0 and the subtitle 950, so one call covers both a generated id and a
  // fixed one.
  ASSERT_EQ(GscCreateScreenTitle(screen, 123, 0, 950, kTxtCourseSelectTitle,
                                 kTxtCourseSelectSubtitle, 73, 58),
            0);
  EXPECT_EQ(ScrGetFont(), 0);
  const std::vector<WinHandle> children = Children(screen);
  ASSERT_GE(children.size(), 2u);
  // The title's generated id cannot be known beforehand, so it is found by its place as the first
  // child created.
  const WinHandle title = children[0];
  // A wid of 0 became a unique id.
  EXPECT_GE(WinGetWindowIDFromWinHandle(title), kWinFirstSharedId);
  const WindowRecord& t = WinGetRecord(title);
  EXPECT_EQ(t.classId, 34);
  EXPECT_EQ(t.x, 73);
  EXPECT_EQ(t.y, 58);
  const TextInfo ti = Text(title);
  EXPECT_EQ(ti.flags, 0x3800);
  EXPECT_EQ(ti.font, 11);  // FUTXB14I
  EXPECT_EQ(ti.colour1, 20);
  EXPECT_EQ(ti.colour2, 89);
  // Sized to its text: the extent in FUTXB14I (capitals, flag 0x2000) plus the tight margins.
  const auto [w, h] = Extent(WinGetTextFromID(kTxtCourseSelectTitle), 11, true);
  // The margins are 12 across and 2 down, added to the measured text.
  EXPECT_EQ(t.w, w + 12);
  EXPECT_EQ(t.h, h + 2);
  const WinHandle subtitle = Handle(950);
  const WindowRecord& s = WinGetRecord(subtitle);
  // The subtitle's place follows from the title's final width: a title 200 wide at 73 puts it at
  // 73 + 200 + 8 = 281. It has to be placed after the title has been sized.
  EXPECT_EQ(s.x, 73 + t.w + 8);
  EXPECT_EQ(s.y, 58);
  EXPECT_EQ(Text(subtitle).font, 9);  // FUTBCN14
  EXPECT_EQ(Text(subtitle).text, kTxtCourseSelectSubtitle);
}

TEST_F(FrontEnd, LabelledToggleLinesUpLabelFrameAndButton) {
  const WinHandle screen = CreateOf(1, 900, 0, 0, 640, 480, kWinRootHandle, 4);
  // The frame's id is 0, so it is looked up below as the second child; the label and button have
  // ids 860 and 862.
  ASSERT_EQ(GscCreateLabelledToggle(screen, 18, 860, 0, 862, 302, 269, 96, 17), 0);
  const WindowRecord& label = WinGetRecord(Handle(860));
  EXPECT_EQ(label.classId, 34);
  EXPECT_EQ(label.x, 302);
  EXPECT_EQ(label.w, 96);
  EXPECT_EQ(label.h, 17);
  const std::vector<WinHandle> children = Children(screen);
  ASSERT_GE(children.size(), 3u);
  const WindowRecord& frame = WinGetRecord(children[1]);
  EXPECT_EQ(frame.classId, 20);
  // The frame starts where the label ends, at 302 + 96 = 398, and the button sits 5 right and 3
  // down inside it, at 403, 272.
  EXPECT_EQ(frame.x, 302 + 96);
  EXPECT_EQ(frame.w, 22);
  EXPECT_EQ(frame.h, 17);
  EXPECT_EQ(GadGetRectColour(children[1]), 12);
  const WinHandle button = Handle(862);
  EXPECT_EQ(WinGetRecord(button).x, 302 + 96 + 5);
  EXPECT_EQ(WinGetRecord(button).y, 269 + 3);
  // A new toggle starts switched off.
  EXPECT_EQ(GadGetRadioState(button), 0);
  EXPECT_GT(WinGetRecord(button).w, 0);  // sized to its picture
}

// ---- Esc, C and the guards ----------------------------------------------------------------------------

struct NetState {
  // What the hooks report to the screens, and counts of what the screens ask of them. The defaults
  // hold nothing back: control 3 is above the limit of 1 and the network has not started, so both
  // kinds of guard let Esc through.
  u16 chat = 0;
  i32 control = 3;
  u16 started = 0;
  u16 gameActive = 0;
  int chatClosed = 0;
  int chatToggled = 0;
};
NetState g_net;
// The entries are matched by position: chat state, close chat, control state, started, game
// active, toggle chat. The lambdas capture nothing, so their state has to live in `g_net`. Closing
// the chat only counts; it does not reset `g_net.chat`.
const GscNetHooksForTests kHooks{
    [] { return g_net.chat; },
    [] { ++g_net.chatClosed; },
    [] { return g_net.control; },
    [] { return g_net.started; },
    [] { return g_net.gameActive; },
    [](WinHandle) {
      ++g_net.chatToggled;
      return i32{1};
    },
};

int g_backClicks = 0;
// Stands in for a screen's back button: counts the left-up message that makes a click and passes
// every message on to the default procedure.
i16 BackButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmLeftUp) ++g_backClicks;
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}
constexpr u16 kBackClass = 302;

// Runs the screen procedures against the fake network. State and counters are reset before each
// test, and the hooks are taken out again before the base fixture is torn down, so they never
// reach another suite.
class ScreenKeys : public FrontEnd {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    g_net = NetState{};
    g_backClicks = 0;
    GscSetNetHooksForTests(&kHooks);
    WinRegisterClass(kBackClass, 4, &BackButtonProc);
  }
  void TearDown() override {
    GscSetNetHooksForTests(nullptr);
    FrontEnd::TearDown();
  }
};

// What a key did.
enum Outcome { kNothing, kClosedChat, kClosedDialogue, kClickedBack };

// One screen procedure and what Esc and C should do on it. `back` is the id of the button that Esc
// clicks.
struct Screen {
  u16 classId;
  WindowID wid;
  WindowID back;
  bool chat;      // Esc tests the chat first, and C/c toggle it
  int guard;      // 0 none, 1 control state above 1, 2 network not started
};
// The screen procedures' table.
constexpr Screen kScreens[] = {
    {207, 2, 10, false, 0},     {206, 1000, 1010, true, 1}, {208, 500, 510, true, 2},
    {209, 600, 698, true, 0},   {170, 6030, 6051, true, 0}, {210, 800, 899, true, 1},
    {211, 900, 999, true, 2},   {215, 730, 738, false, 0},  {218, 2000, 2009, false, 0},
    {330, 6300, 6304, false, 0},
};

TEST_F(ScreenKeys, EscClosesChatThenDialogueThenClicksBackWithinTheGuard) {
  // The four conditions set before each key press. Control values 1 and 2 lie on either side of
  // the first guard's limit.
  struct State {
    u16 chat;
    bool dialogue;
    i32 control;
    u16 started;
  };
  // Every combination of the four conditions on every screen; the expected outcome is worked
  // from the rules: chat (where tested) first, then the dialogue, then the guard.
  for (const Screen& s : kScreens) {
    // Nine states on ten screens, 90 presses of Esc. Each round builds its own windows, so one
    // outcome cannot affect the next.
    for (const State state : {State{0, false, 3, 0}, State{1, false, 3, 0}, State{0, true, 3, 0},
                              State{1, true, 3, 0}, State{0, false, 1, 0}, State{0, false, 2, 0},
                              State{0, false, 3, 1}, State{0, false, 1, 1}, State{0, true, 1, 1}}) {
      SCOPED_TRACE(testing::Message() << "class " << s.classId << " chat " << state.chat
                                      << " dialogue " << state.dialogue << " control "
                                      << state.control << " started " << state.started);
      WinHandle screen = 0;
      ASSERT_EQ(WinCreateWindow(&screen, s.wid, s.classId, kWsEnabled, 0, 0, 640, 480,
                                kWinRootHandle, 4),
                0);
      // A counting window takes the real back button's id, so the procedure finds it by that id
      // and the test sees the click without leaving the screen.
      CreateOf(kBackClass, s.back, 500, 400, 40, 20, screen);
      ScreenSetCurrentID(s.wid);
      if (state.dialogue) {
        ASSERT_EQ(WinCreateMessageDialog(screen, 4, "Note"), 0);
      }
      g_net.chat = state.chat;
      g_net.control = state.control;
      g_net.started = state.started;
      g_net.chatClosed = 0;
      g_backClicks = 0;

      // The order of these branches is the rule under test. With control 1 and nothing open, class
      // 206 does nothing, while class 208, which looks only at whether the network has started,
      // clicks back. An open dialogue is closed even where the guard would stop the click.
      Outcome expected;
      if (s.chat && state.chat != 0) {
        expected = kClosedChat;
      } else if (state.dialogue) {
        expected = kClosedDialogue;
      } else if ((s.guard == 1 && state.control <= 1) || (s.guard == 2 && state.started != 0)) {
        expected = kNothing;
      } else {
        expected = kClickedBack;
      }
      WinSendMessage(screen, kWmChar, 27, 0);
      EXPECT_EQ(g_net.chatClosed, expected == kClosedChat ? 1 : 0);
      // With chat and dialogue both open on a chat screen, one Esc closes the chat only and the
      // dialogue must stay. Where no dialogue was opened, none may have appeared.
      EXPECT_EQ(WinIsMessageDialogOpen() == 0, state.dialogue ? expected == kClosedDialogue : true);
      EXPECT_EQ(g_backClicks, expected == kClickedBack ? 1 : 0);
      // Closes a dialogue that Esc rightly left open, before its screen is destroyed and the same
      // ids are used again.
      if (WinIsMessageDialogOpen() != 0) WinCloseMessageDialog();
      WinDestroyWindow(&screen);
    }
  }
}

TEST_F(ScreenKeys, ChatKeyActsOnlyInANetworkGameOnChatScreens) {
  for (const Screen& s : kScreens) {
    for (const u16 active : {u16{0}, u16{1}}) {
      // Both cases of the letter must work; 'd' shows that other keys do not toggle the chat.
      for (const u16 key : {u16{'C'}, u16{'c'}, u16{'d'}}) {
        SCOPED_TRACE(testing::Message() << "class " << s.classId << " active " << active
                                        << " key " << key);
        WinHandle screen = 0;
        ASSERT_EQ(WinCreateWindow(&screen, s.wid, s.classId, kWsEnabled, 0, 0, 640, 480,
                                  kWinRootHandle, 4),
                  0);
        g_net.gameActive = active;
        g_net.chatToggled = 0;
        WinSendMessage(screen, kWmChar, key, 0);
        // Exactly one toggle, and only when the screen has a chat, a game is active and the key is
        // C or c.
        EXPECT_EQ(g_net.chatToggled, s.chat && active != 0 && key != 'd' ? 1 : 0);
        WinDestroyWindow(&screen);
      }
    }
  }
}

TEST_F(ScreenKeys, CourseSelectGoesBackToTheLobbyOnTheNetworksOrder) {
  WinHandle screen = 0;
  ASSERT_EQ(WinCreateWindow(&screen, 1000, 206, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 4), 0);
  // A window outside the screen, to show that going back to the lobby destroys the course screen
  // and not its neighbours.
  const WinHandle chat = CreateOf(kBackClass, 4000, 160, 120, 10, 10);
  WinSendMessage(screen, kWmNetEvent, 5, 0);  // another event: nothing
  EXPECT_TRUE(WinWindowIDExists(1000));
  WinSendMessage(screen, kWmNetEvent, kNetEventReturnToLobby, 0);
  EXPECT_FALSE(WinWindowIDExists(1000));
  EXPECT_TRUE(WinIsValidHandle(chat));
}

TEST_F(ScreenKeys, EscOnTheMainMenuWithoutItsQuitButtonDoesNothing) {
  WinHandle screen = 0;
  // Created directly and not through GscCreateMainMenu, so the menu has no window 10 for Esc to
  // click. The key must still be answered with 0 and leave the menu standing.
  ASSERT_EQ(WinCreateWindow(&screen, 2, 207, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 4), 0);
  EXPECT_EQ(WinSendMessage(screen, kWmChar, 27, 0), 0);
  EXPECT_TRUE(WinWindowIDExists(2));
}

}  // namespace
