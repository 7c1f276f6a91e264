// Window-message forwarding through the window system's network table: a message the turn owner
// causes is sent as command 203 (element 193: u16 window, u16 message, u16 wParam, u32 lParam)
// and executed here once; a received one is executed once and not sent again; what a procedure
// sends while a message is executed stays local; 48, 72 and (filter mode 1) 7 within 250 ms of
// a forwarded one stay local; 16 and 18 never run from the network.
#include "net/forward.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "net/netcore.h"
#include "net/support/gamefixture.h"
#include "netscreens/netwindow.h"
#include "window/gadget.h"
#include "window/screenids.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/winclassids.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"

namespace {

using nettest::Bytes;
using nettest::Decoded;

// The player selection (500), one of the screens every machine of a network game shows, with a
// window inside it.
constexpr WindowID kButton = 500;
constexpr WindowID kOther = 501;
// A screen of this machine's own, outside the shared ones, with a child.
constexpr WindowID kStrayScreen = 510;
constexpr WindowID kStrayChild = 511;
constexpr u16 kChainingClass = 302;
// Two commands a player's action sends on from afar, for the tests that need any such message.
constexpr u16 kClick = kCmdBoxClicked;
constexpr u16 kStep = kGadSliderStepUp;

// A procedure that, on a click, sends a command to another window (as a button tells its
// screen).
i16 ChainingProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmLeftUp) WinSendMessageToWindowID(kOther, kWmCommand, 1, 0);
  return wintest::RecordingProc(hwnd, msg, wParam, lParam);
}

Bytes WinMsg(u16 wid, u16 msg, u16 wParam = 0, u32 lParam = 0) {
  Bytes b = nettest::U16(wid);
  for (u8 x : nettest::U16(msg)) b.push_back(x);
  for (u8 x : nettest::U16(wParam)) b.push_back(x);
  for (u8 x : testlink::U32(lParam)) b.push_back(x);
  return b;
}

class Forward : public nettest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    HostGame({peer_});
    NetInstallWindowTable();
    WinRegisterClass(kChainingClass, 0, &ChainingProc);
    Create(kButton, kWinRootHandle, 0, 0, 10, 10, 0, kChainingClass);
    Create(kOther, WinGetWinHandleFromWindowID(kButton));
    NETSetHost(own_);
    NETSetSendWinMsgs(1);
    NETApplySendWinMsgs();
    wintest::g_received.clear();
  }
  u32 Received(WindowID wid, WindowMessage msg) {
    u32 n = 0;
    for (const auto& r : wintest::g_received) {
      n += WinGetWindowIDFromWinHandle(r.hwnd) == wid && r.msg == msg ? 1 : 0;
    }
    return n;
  }
  std::vector<Bytes> Forwarded() {
    std::vector<Bytes> out;
    for (const Decoded& d : ToServer()) {
      if (d.Command() == kGameWinMsg) out.push_back(d.Find(ZAMP_ID_WINDOW_MESSAGE)->data);
    }
    return out;
  }
};

TEST_F(Forward, AForwardedClickRunsOnceHereAndOnceAtThePeer) {
  EXPECT_EQ(NETShouldForward(), 1);
  WinSendMessageToWindowID(kButton, kWmLeftUp, 0, 7);
  const auto sent = Forwarded();
  ASSERT_EQ(sent.size(), 1u);  // the nested command to 501 stayed local
  EXPECT_EQ(sent[0], WinMsg(kButton, kWmLeftUp, 0, 7));
  EXPECT_EQ(Received(kButton, kWmLeftUp), 1u);
  EXPECT_EQ(Received(kOther, kWmCommand), 1u);
  EXPECT_EQ(NETGetCurrentSendWinMsgs(), 1);  // back on once the message ran
  // The game server relays it to the peer only.
  Request(own_, kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, sent[0]}});
  GameServer();
  EXPECT_EQ(Outside().size(), 1u);
  EXPECT_TRUE(OwnClient().empty());
}

TEST_F(Forward, AReceivedMessageRunsOnceAndIsNotSentAgain) {
  Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(kButton, kWmLeftUp)}});
  while (GameClient() != kNetIdle) {
  }
  EXPECT_EQ(Received(kButton, kWmLeftUp), 1u);
  EXPECT_EQ(Received(kOther, kWmCommand), 1u);
  EXPECT_TRUE(Forwarded().empty());
  EXPECT_EQ(NETGetCurrentSendWinMsgs(), 1);
  EXPECT_EQ(NETIsReplaying(), 0);
}

TEST_F(Forward, QuitAndDestroyNeverRunFromTheNetwork) {
  for (u16 msg : {kWmQuit, kWmDestroy}) {
    Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(kButton, msg)}});
  }
  Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(kNetEventWindow, kWmLeftUp)}});  // a local window
  while (GameClient() != kNetIdle) {
  }
  EXPECT_TRUE(wintest::g_received.empty());
  EXPECT_EQ(WinWindowIDExists(kButton), 1);
  EXPECT_EQ(WinGetQuitFlag(), 0);
}

// A network event's lParam is a memory handle of the machine that heard it: the turn owner's
// screen takes it here alone, and one arriving from afar (an older peer's, a forged one) is never
// run, or this machine would free whatever block of its own the number names.
TEST_F(Forward, TheNetworksEventsStayOnTheMachineThatHeardThem) {
  // The window's default answer to an event frees its block, as the network's handler does.
  MemHandle block = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(60, &block, &bytes, MID_NETCOMM, 0), 0);
  EXPECT_EQ(NETShouldForward(), 1);
  WinSendMessageToWindowID(kButton, kWmNetEvent, 1, block);
  EXPECT_TRUE(Forwarded().empty());
  EXPECT_EQ(Received(kButton, kWmNetEvent), 1u);
  wintest::g_received.clear();
  // Another machine's event naming a handle that is in use here.
  MemHandle mine = 0;
  ASSERT_EQ(MemAllocateMemory(60, &mine, &bytes, MID_NETCOMM, 0), 0);
  const u32 inUse = MemGetUsage(nullptr);
  Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(kButton, kWmNetEvent, 1, mine)}});
  while (GameClient() != kNetIdle) {
  }
  EXPECT_EQ(Received(kButton, kWmNetEvent), 0u);
  EXPECT_EQ(MemGetUsage(nullptr), inUse);  // the block is still held
  MemFreeMemory(&mine);
}

TEST_F(Forward, RepeatsWithin250MsStayLocal) {
  GclSetMsgFilterMode(1);
  struct Case {
    WindowMessage msg;
  };
  for (WindowMessage msg : {WindowMessage(kWmLeftHeld), WindowMessage(72), WindowMessage(kWmPointerEnter)}) {
    SCOPED_TRACE(msg);
    WinSendMessageToWindowID(kButton, msg, 0, 0);
    WinSendMessageToWindowID(kButton, msg, 0, 0);
    Advance(kWinMsgLocalMs - 1);
    WinSendMessageToWindowID(kButton, msg, 0, 0);
    EXPECT_EQ(Forwarded().size(), 1u);
    Advance(1);
    WinSendMessageToWindowID(kButton, msg, 0, 0);
    EXPECT_EQ(Forwarded().size(), 1u);
    EXPECT_EQ(Received(kButton, msg), 4u);  // every one ran here
    wintest::g_received.clear();
    Advance(kWinMsgLocalMs);
  }
}

TEST_F(Forward, TheFilterKeepsLocalMessagesLocal) {
  struct Case {
    WindowID wid;
    WindowMessage msg;
    u16 wParam;
    u16 forward;
  };
  const Case cases[] = {
      {kButton, kWmLeftUp, 0, 1},   {kButton, kWmCommand, kClick, 1}, {kButton, kWmCommand, 3, 0},
      {kButton, kWmCommand, 28, 0}, {kButton, kWmChar, 'a', 0},  {kButton, kWmHover, 0, 0},
      {kButton, kWmPaint, 0, 0},    {209, kWmLeftUp, 0, 0},      {206, kWmLeftUp, 0, 0},
      {206, kWmCommand, kStep, 1},  {4001, kWmLeftUp, 0, 0},     {4320, kWmPointerLeave, 0, 0},
      {kButton, kWmPointerLeave, 0, 1},   {kButton, kWmNetEvent, 1, 0},
      // Commands outside the closed list stay here: the broadcast (1), codes nobody names (2, 5),
      // the dialogue's close (4), a face's composing (6).
      {kButton, kWmCommand, kCmdBroadcast, 0}, {kPsScreen, kWmCommand, kCmdBroadcast, 0},
      {kButton, kWmCommand, 2, 0},  {kButton, kWmCommand, 4, 0}, {kButton, kWmCommand, 5, 0},
      {kButton, kWmCommand, 6, 0},  {kButton, kWmCommand, kCmdBoxEntered, 1},
      {kButton, kWmCommand, kGadSliderDragEnd, 1}, {kButton, kWmCommand, kGadRadioSelect, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GclFilterWinMsg(c.wid, c.msg, c.wParam), c.forward) << c.wid << " " << c.msg;
  }
  GclSetMsgFilterMode(0);
  EXPECT_EQ(GclFilterWinMsg(kButton, kWmPointerLeave, 0), 0);
  // Inside the chat panel.
  Create(4000);
  Create(4100, WinGetWinHandleFromWindowID(4000));
  EXPECT_EQ(GclFilterWinMsg(4100, kWmLeftUp, 0), 0);
}

// A received message for a window this machine has not built yet waits for it, and the messages
// after it wait behind it so that they run in the order they were sent; one that can never run
// here is refused on arrival and holds nothing up.
class ForwardWaiting : public Forward {
 protected:
  void Receive(u16 wid, u16 msg, u16 wParam = 0, u32 lParam = 0) {
    Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(wid, msg, wParam, lParam)}});
    for (int i = 0; i < 50 && GameClient() != kNetIdle; ++i) {
    }
  }
  // The windows the messages reached, in order.
  std::vector<WindowID> Reached() {
    std::vector<WindowID> out;
    for (const auto& r : wintest::g_received) {
      if (r.msg == kWmCommand) out.push_back(WinGetWindowIDFromWinHandle(r.hwnd));
    }
    return out;
  }
  static constexpr WindowID kLate = 502;  // built after its message came
};

TEST_F(ForwardWaiting, AMessageThatCanNeverRunHoldsNothingUp) {
  struct Case {
    const char* name;
    u16 wid, msg, wParam;
  };
  const Case cases[] = {
      {"window id 0", 0, kWmCommand, kClick},
      {"destroy of a window not built", kLate, kWmDestroy, 0},
      {"a local message to a window not built", kLate, kWmPaint, 0},
      {"the network's own window", kNetEventWindow, kWmCommand, kClick},
      {"a broadcast to a window not built", kLate, kWmCommand, kCmdBroadcast},
      {"a message no player's action makes", kLate, kWmSendSelf, kWmDestroy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wintest::g_received.clear();
    Receive(c.wid, c.msg, c.wParam);
    Receive(kOther, kWmCommand, kStep);
    EXPECT_EQ(Reached(), std::vector<WindowID>{kOther});
    EXPECT_EQ(GclWaitingWinMsgCount(), 0u);
  }
}

TEST_F(ForwardWaiting, MessagesWaitInOrderForALateWindow) {
  Receive(kLate, kWmCommand, kClick);
  Receive(kOther, kWmCommand, kStep);
  Receive(kLate, kWmCommand, kClick);
  EXPECT_TRUE(Reached().empty());
  EXPECT_EQ(GclWaitingWinMsgCount(), 3u);
  Advance(1000);
  GclRunWaitingWinMsgs();
  EXPECT_TRUE(Reached().empty());
  Create(kLate, WinGetWinHandleFromWindowID(kButton));
  GclRunWaitingWinMsgs();
  EXPECT_EQ(Reached(), (std::vector<WindowID>{kLate, kOther, kLate}));
  EXPECT_EQ(GclWaitingWinMsgCount(), 0u);
}

// A window that never comes: its message waits 30000 ms from its arrival on the test clock, then
// gives way, and those behind it run in their order at once.
TEST_F(ForwardWaiting, AWindowThatNeverComesGivesWayAfter30s) {
  Receive(kLate, kWmCommand, kClick);
  Advance(10000);
  Receive(kOther, kWmCommand, kStep);
  Advance(19999);
  GclRunWaitingWinMsgs();
  EXPECT_TRUE(Reached().empty());
  Advance(1);
  GclRunWaitingWinMsgs();
  EXPECT_EQ(Reached(), std::vector<WindowID>{kOther});
  EXPECT_EQ(GclWaitingWinMsgCount(), 0u);
}

// A flood of messages for a window that never comes keeps at most 32, the newest.
TEST_F(ForwardWaiting, TheWaitingListStaysBounded) {
  for (u32 i = 0; i < 100; ++i) Receive(kLate, kWmCommand, kClick, i);
  EXPECT_EQ(GclWaitingWinMsgCount(), 32u);
  Create(kLate, WinGetWinHandleFromWindowID(kButton));
  GclRunWaitingWinMsgs();
  std::vector<u32> ran;
  for (const auto& r : wintest::g_received) {
    if (r.msg == kWmCommand) ran.push_back(r.lParam);
  }
  ASSERT_EQ(ran.size(), 32u);
  EXPECT_EQ(ran.front(), 68u);
  EXPECT_EQ(ran.back(), 99u);
}

// What a peer may make this machine do: the player's actions (pointer, buttons, commands, the
// in-game menu's actions) on the screens every machine shows together and on what lies inside
// them; everything else is refused, runs nowhere and leaves nothing waiting. The rows come from
// the rule, not from the code: a window is allowed when it is, or lies inside, the play screen,
// the score card, the player selection, the match set-up, the play options or the course select.
TEST_F(Forward, APeerMayOnlyActOnTheSharedScreens) {
  constexpr WindowID kStray = 503;   // a window of this machine's own, outside every shared screen
  constexpr WindowID kInPlay = 504;  // a control inside the play screen
  Create(kStray);
  Create(kPsScreen);
  Create(kInPlay, WinGetWinHandleFromWindowID(kPsScreen));
  Create(kChtPanel, WinGetWinHandleFromWindowID(kPsScreen));
  Create(kGscCourseSelect);
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1);
  constexpr WindowMessage kNoSuchMessage = 600;
  wintest::g_received.clear();
  struct Case {
    WindowID wid;
    WindowMessage msg;
    u16 wParam;
    bool runs;
  };
  const Case cases[] = {
      // The player's actions on the shared screens and inside them.
      {kOther, kWmPointerEnter, 0, true},    {kOther, kWmLeftDown, 0, true},
      {kOther, kWmLeftHeld, 0, true},        {kOther, kWmLeftUp, 0, true},
      {kOther, kWmPointerLeave, 0, true},    {kOther, kWmRightDown, 0, true},
      {kOther, kWmRightHeld, 0, true},       {kOther, kWmRightUp, 0, true},
      {kOther, kWmCommand, kClick, true},    {kPsScreen, kWmInGameAction, 2, true},
      {kOther, kWmCommand, kStep, true},     {kInPlay, kWmCommand, kGadSliderPageDown, true},
      {kButton, kWmLeftUp, 0, true},         {kInPlay, kWmLeftUp, 0, true},
      {kGscCourseSelect, kWmLeftUp, 0, true},
      // Messages no player's action makes from afar.
      {kOther, kWmDestroy, 0, false},        {kOther, kWmQuit, 0, false},
      {kOther, kWmHide, 0, false},           {kOther, kWmShow, 0, false},
      {kOther, kWmDisable, 0, false},        {kOther, kWmEnable, 0, false},
      {kOther, kWmCreate, 0, false},         {kOther, kWmMove, 0, false},
      {kInPlay, kWmSendSelf, kWmDestroy, false}, {kInPlay, kWmSetCursor, 1, false},
      {kInPlay, kWmRepaintBalls, 0, false},  {kPsScreen, kWmAfterShot, 4, false},
      {kOther, kWmNetEvent, 1, false},       {kOther, kWmChar, 'a', false},
      {kOther, kNoSuchMessage, 0, false},
      // Commands no player's action sends on: the broadcast, a frame, a face, the screens' own.
      {kOther, kWmCommand, kCmdBroadcast, false}, {kInPlay, kWmCommand, kCmdSelectFrame, false},
      {kInPlay, kWmCommand, kCmdCloseDialog, false}, {kInPlay, kWmCommand, kCmdComposeFace, false},
      {kInPlay, kWmCommand, 2, false},       {kInPlay, kWmCommand, 28, false},
      {kInPlay, kWmCommand, 0xFFFF, false},
      // Windows outside the shared screens.
      {kStray, kWmLeftUp, 0, false},         {kWinRootId, kWmPointerLeave, 0, false},
      {kNetEventWindow, kWmLeftUp, 0, false}, {kChtPanel, kWmLeftUp, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wid << " " << c.msg << " " << c.wParam);
    wintest::g_received.clear();
    Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(c.wid, c.msg, c.wParam)}});
    for (int i = 0; i < 50 && GameClient() != kNetIdle; ++i) {
    }
    EXPECT_EQ(Received(c.wid, c.msg), c.runs ? 1u : 0u);
    EXPECT_EQ(GclWaitingWinMsgCount(), 0u);
    EXPECT_EQ(WinWindowIDExists(c.wid), 1);
  }
  EXPECT_EQ(WinGetQuitFlag(), 0);
}

// The window system's broadcast makes a window send a message of the sender's choice to every
// child: from a partner's machine, destroy (16) to the play screen would take down every window
// of this machine's play screen, and quit (18) would end the program. Neither runs: the screen
// keeps its children, no quit is set, and the refusal is traced. (The play screen here is a
// picture window, whose class carries out the broadcast.)
TEST_F(Forward, APartnersBroadcastToThePlayScreenIsRefused) {
  Create(kPsScreen, kWinRootHandle, 0, 0, 640, 480, 4, kWcPicture);
  constexpr WindowID kChildren[] = {kPsSwingButton, kPsOptionsButton, kPsView};
  for (WindowID child : kChildren) Create(child, WinGetWinHandleFromWindowID(kPsScreen));
  // The class does what the refusal guards against, when this machine itself asks it.
  Create(kStrayScreen, kWinRootHandle, 0, 0, 10, 10, 1, kWcPicture);
  Create(kStrayChild, WinGetWinHandleFromWindowID(kStrayScreen));
  NETSetHost(peer_);  // the partner owns the turn: nothing of ours is forwarded
  WinSendMessageToWindowID(kStrayScreen, kWmCommand, kCmdBroadcast, kWmDestroy);
  ASSERT_EQ(WinWindowIDExists(kStrayChild), 0);
  wintest::g_received.clear();
  const std::filesystem::path trace = std::filesystem::temp_directory_path() / "forward_broadcast_trace.txt";
  std::filesystem::remove(trace);
  setenv("TEEMARK_NET_TRACE", trace.c_str(), 1);
  for (u32 message : {u32{kWmDestroy}, u32{kWmQuit}}) {
    Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(kPsScreen, kWmCommand, kCmdBroadcast, message)}});
    for (int i = 0; i < 50 && GameClient() != kNetIdle; ++i) {
    }
  }
  unsetenv("TEEMARK_NET_TRACE");
  for (WindowID child : kChildren) {
    EXPECT_EQ(WinWindowIDExists(child), 1) << child;
    EXPECT_EQ(Received(child, kWmDestroy), 0u) << child;
    EXPECT_EQ(Received(child, kWmQuit), 0u) << child;
  }
  EXPECT_EQ(Received(kPsScreen, kWmCommand), 0u);
  EXPECT_EQ(WinGetQuitFlag(), 0);
  EXPECT_EQ(GclWaitingWinMsgCount(), 0u);
  std::ifstream in(trace);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Message 273, command 1, to the play screen (200): twice.
  const std::string refusal = "refused message 273 (1) to 200";
  const size_t first = text.find(refusal);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(refusal, first + 1), std::string::npos) << text;
  std::filesystem::remove(trace);
}

// A screen's labelled control and a screen's slider, as the game's screens extend the window
// layer's classes: each records what it is handed, then does what the class does.
constexpr u16 kScreenControlClass = 303;
constexpr u16 kScreenSliderClass = 304;
i16 ScreenControlProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmPaint) wintest::g_received.push_back({hwnd, msg, wParam, lParam});
  return WinLabelledControlProc(hwnd, msg, wParam, lParam);
}
i16 ScreenSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmPaint) wintest::g_received.push_back({hwnd, msg, wParam, lParam});
  return GadSliderBarProc(hwnd, msg, wParam, lParam);
}

// The slider's thumb wears a picture of the data folder: the demo data's, while a test needs one.
struct DemoDataFolder {
  DemoDataFolder() { GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str()); }
  ~DemoDataFolder() { GcfSetDataPath(0, ""); }
};

// What the allowed messages do when they come from the partner: each reaches its window inside
// the play screen and does there what the player's own action does, handed over unchanged and
// once, and nothing of it is sent back. The expected effects are the window layer's documented
// behaviour, not read from a run:
// - a group's choice (the club panel's lines are such a group) selects the chosen button and
//   deselects the others; the chosen one is named by its handle, as the sender's group names it;
// - a labelled control's box codes reach the screen's control as they were sent; the label turns
//   the pointed colour (20) on "entered" and the normal one (32) on "left", and the other codes
//   leave its colour to the screen (the colour set before the row stays);
// - a slider of 12 steps at step 5 steps itself one down or up (4, 6), pages a quarter of its
//   steps down or up (2, 8), and leaves the end of a drag to the screen that extends it (5);
//   a click on its track pages it towards the click: at its right end (past the thumb) up to 8,
//   at its left end down to 2;
// - the pointer's and the buttons' messages and the in-game menu's action reach their window
//   with their parameters (the point, the action) as they were sent.
TEST_F(Forward, ThePartnersAllowedCommandsActHere) {
  const DemoDataFolder demoData;
  Create(kPsScreen, kWinRootHandle, 0, 0, 640, 480, 6);
  const WinHandle screen = WinGetWinHandleFromWindowID(kPsScreen);
  constexpr WindowID kGroup = 506;
  const WinHandle group = Create(kGroup, screen, 100, 10, 60, 60, 3, kWcRadioGroup);
  std::array<WinHandle, 3> buttons{};
  for (u16 i = 0; i < 3; ++i) buttons[i] = Create(static_cast<WindowID>(507 + i), group);
  NETSetHost(peer_);
  struct Case {
    const char* what;
    u16 code;
    u32 lParam;
    int selected;  // the index of the one selected button, -1 for none
  };
  const Case cases[] = {
      {"the third button chosen", kGadRadioSelect, buttons[2], 2},
      {"the first button chosen", kGadRadioSelect, buttons[0], 0},
      {"a window not in the group: none chosen", kGadRadioSelect, screen, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(kGroup, kWmCommand, c.code, c.lParam)}});
    for (int i = 0; i < 50 && GameClient() != kNetIdle; ++i) {
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ((WinGetWindowStyle(buttons[i]) & kWsSelected) != 0, i == c.selected) << "button " << i;
    }
  }

  // A labelled control with a label of its own text (type 2), a horizontal slider of 12 steps
  // 200 pixels long, and a window of the screen's that takes the pointer and the buttons.
  WinRegisterClass(kScreenControlClass, 4, &ScreenControlProc);
  WinRegisterClass(kScreenSliderClass, 2, &ScreenSliderProc);
  constexpr WindowID kControl = 520;
  constexpr WindowID kSlider = 521;
  constexpr WindowID kTarget = 522;
  WinHandle control = 0;
  ASSERT_EQ(WinCreateWindow(&control, kControl, kScreenControlClass, kWsEnabled, 300, 200, 0, 0, screen, 0), 0);
  MemHandle text = 0;
  char* letters = nullptr;
  ASSERT_EQ(MemAllocateMemory(4, &text, &letters, MID_WIN, 0), 0);
  std::memcpy(letters, "Aim", 4);
  ASSERT_EQ(WinSetLabelledControlText(control, text, kTxfTight | (2u << kTxfTypeShift)), 0);
  const WinHandle label = WinGetChildWindow(control, 1);
  ASSERT_NE(label, 0);
  const WinHandle slider = Create(kSlider, screen, 100, 300, 200, 17, 4, kScreenSliderClass);
  ASSERT_EQ(GadDefineSliderBar(slider, 0, 12, 5), 0);
  Create(kTarget, screen, 400, 300, 40, 20);
  constexpr u8 kColourBefore = 5;
  constexpr u8 kPointed = 20;
  constexpr u8 kNormal = 32;
  constexpr u16 kStepBefore = 5;
  const u32 rightEnd = WinMakePoint(299, 308);
  const u32 leftEnd = WinMakePoint(100, 308);
  const u32 point = WinMakePoint(410, 305);
  struct Row {
    const char* what;
    WindowID wid;
    WindowMessage msg;
    u16 wParam;
    u32 lParam;
    u8 colour;  // the label's colour after
    u16 step;   // the slider's step after
  };
  const Row rows[] = {
      {"box pressed", kControl, kWmCommand, kCmdBoxPressed, 0, kColourBefore, kStepBefore},
      {"box clicked", kControl, kWmCommand, kCmdBoxClicked, 0, kColourBefore, kStepBefore},
      {"box right click", kControl, kWmCommand, kCmdBoxRightClick, 0, kColourBefore, kStepBefore},
      {"box right up", kControl, kWmCommand, kCmdBoxRightUp, 0, kColourBefore, kStepBefore},
      {"box entered", kControl, kWmCommand, kCmdBoxEntered, 0, kPointed, kStepBefore},
      {"box left", kControl, kWmCommand, kCmdBoxLeft, 0, kNormal, kStepBefore},
      {"slider step down", kSlider, kWmCommand, kGadSliderStepDown, 0, kColourBefore, 4},
      {"slider step up", kSlider, kWmCommand, kGadSliderStepUp, 0, kColourBefore, 6},
      {"slider page down", kSlider, kWmCommand, kGadSliderPageDown, 0, kColourBefore, 2},
      {"slider page up", kSlider, kWmCommand, kGadSliderPageUp, 0, kColourBefore, 8},
      {"slider drag end", kSlider, kWmCommand, kGadSliderDragEnd, 0, kColourBefore, kStepBefore},
      {"track clicked past the thumb", kSlider, kWmLeftUp, 0, rightEnd, kColourBefore, 8},
      {"track clicked before the thumb", kSlider, kWmLeftUp, 0, leftEnd, kColourBefore, 2},
      {"pointer enters", kTarget, kWmPointerEnter, 0, point, kColourBefore, kStepBefore},
      {"pointer leaves", kTarget, kWmPointerLeave, 0, point, kColourBefore, kStepBefore},
      {"left button down", kTarget, kWmLeftDown, 0, point, kColourBefore, kStepBefore},
      {"left button held", kTarget, kWmLeftHeld, 0, point, kColourBefore, kStepBefore},
      {"left button up", kTarget, kWmLeftUp, 0, point, kColourBefore, kStepBefore},
      {"right button down", kTarget, kWmRightDown, 0, point, kColourBefore, kStepBefore},
      {"right button held", kTarget, kWmRightHeld, 0, point, kColourBefore, kStepBefore},
      {"right button up", kTarget, kWmRightUp, 0, point, kColourBefore, kStepBefore},
      {"the in-game menu's action", kPsScreen, kWmInGameAction, 2, 0x00010002, kColourBefore, kStepBefore},
  };
  Forwarded();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    WinSetTextColour(label, kColourBefore);
    GadSetSliderPosition(slider, kStepBefore);
    ASSERT_EQ(GadGetSliderPosition(slider), kStepBefore);
    wintest::g_received.clear();
    Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(r.wid, r.msg, r.wParam, r.lParam)}});
    for (int i = 0; i < 50 && GameClient() != kNetIdle; ++i) {
    }
    const WinHandle hwnd = WinGetWinHandleFromWindowID(r.wid);
    std::vector<wintest::Received> handed;
    for (const auto& got : wintest::g_received) {
      if (got.hwnd == hwnd && got.msg == r.msg) handed.push_back(got);
    }
    EXPECT_EQ(handed, (std::vector<wintest::Received>{{hwnd, r.msg, r.wParam, r.lParam}}));
    EXPECT_EQ(WinGetTextColour(label), r.colour);
    EXPECT_EQ(GadGetSliderPosition(slider), r.step);
    EXPECT_EQ(GclWaitingWinMsgCount(), 0u);
    EXPECT_TRUE(Forwarded().empty());
  }
}

// Windows no honest sender forwards, though they stand on the shared play screen: this machine's
// in-game menu (239) with its rows (238 system options, 241 quit, 346 drop, 347 play again, 348
// chat), open here while the partner plays on (the turn owner's menu holds the network; a
// watcher's forwards nothing), and a window under a bare unique id (32768 and above: a slider's
// thumb, whose press confines the pointer to the slider's track), which a sender forwards only
// under the network id both machines gave it (49152 and above). A partner's click or press on
// any of them runs nowhere, leaves nothing waiting, quits nothing and is traced; the screen and
// the menu stay as they were.
TEST_F(Forward, APartnersClickOnThisMachinesMenuOrOnAThumbIsRefused) {
  Create(kPsScreen, kWinRootHandle, 0, 0, 640, 480, 8);
  const WinHandle menu = Create(kPsMenu, WinGetWinHandleFromWindowID(kPsScreen), 0, 0, 640, 480, 8);
  const WinHandle strip = Create(WinGetUniqueWindowID(), menu, 14, 420, 120, 25, 8);
  constexpr WindowID kRows[] = {238, 241, 346, 347, 348};
  for (WindowID row : kRows) Create(row, strip);
  const WindowID thumb = WinGetUniqueWindowID();
  Create(thumb, WinGetWinHandleFromWindowID(kPsScreen));
  ASSERT_GE(thumb, kWinFirstSharedId);
  ASSERT_LT(thumb, kNetworkIdBase);
  NETSetHost(peer_);  // the partner plays; this machine's player watches with his menu open
  Forwarded();        // what building the windows here sent while this machine owned the turn
  const std::filesystem::path trace = std::filesystem::temp_directory_path() / "forward_menu_trace.txt";
  std::filesystem::remove(trace);
  setenv("TEEMARK_NET_TRACE", trace.c_str(), 1);
  struct Case {
    WindowID wid;
    WindowMessage msg;
  };
  std::vector<Case> cases;
  for (WindowID row : kRows) {
    for (WindowMessage msg : {kWmLeftDown, kWmLeftUp}) cases.push_back({row, msg});
  }
  for (WindowMessage msg : {kWmPointerEnter, kWmLeftDown, kWmLeftHeld, kWmLeftUp}) cases.push_back({thumb, msg});
  cases.push_back({kPsMenu, kWmLeftUp});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wid << " " << c.msg);
    wintest::g_received.clear();
    Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(c.wid, c.msg)}});
    for (int i = 0; i < 50 && GameClient() != kNetIdle; ++i) {
    }
    EXPECT_TRUE(wintest::g_received.empty()) << WinGetWindowIDFromWinHandle(wintest::g_received[0].hwnd);
    EXPECT_EQ(GclWaitingWinMsgCount(), 0u);
    EXPECT_EQ(WinWindowIDExists(c.wid), 1);
  }
  unsetenv("TEEMARK_NET_TRACE");
  EXPECT_EQ(WinGetQuitFlag(), 0);
  EXPECT_TRUE(Forwarded().empty());
  std::ifstream in(trace);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The quit row's click and the thumb's press, each traced as refused.
  EXPECT_NE(text.find("refused message 52 to 241"), std::string::npos) << text;
  EXPECT_NE(text.find("refused message 44 (0) to " + std::to_string(thumb)), std::string::npos) << text;
  std::filesystem::remove(trace);
}

TEST_F(Forward, NothingIsForwardedWhileTheTurnIsElsewhere) {
  NETSetHost(peer_);
  wintest::g_received.clear();
  WinSendMessageToWindowID(kButton, kWmLeftUp, 0, 0);
  EXPECT_TRUE(Forwarded().empty());
  EXPECT_EQ(Received(kButton, kWmLeftUp), 1u);
}

// The in-game menu's button (206) at the turn owner opens the menu on this machine alone and
// holds the network while it is open (polling suspended, so the menu's rows stay local): once
// however often it is pressed, and the menu's close gives the hold back once. Before, nothing
// gave it back and the machine heard nothing of the game again.
TEST_F(Forward, TheMenuButtonHoldsTheNetworkOnceUntilTheMenuGivesItBack) {
  constexpr WindowID kMenuButton = 206;
  Create(kMenuButton);
  Forwarded();  // its making went out as any window's does
  ASSERT_EQ(NETIsSessionActive(), 1);
  const u32 depth = NETGetSuspensionDepth();
  WinSendMessageToWindowID(kMenuButton, kWmLeftUp, 0, 0);
  EXPECT_EQ(Received(kMenuButton, kWmLeftUp), 1u);
  EXPECT_EQ(GclIsMenuHeld(), 1);
  EXPECT_EQ(NETGetSuspensionDepth(), depth + 1);
  EXPECT_EQ(NETIsSessionActive(), 0);
  // While held, a row's click stays here and the button's next press holds nothing more.
  WinSendMessageToWindowID(kButton, kWmLeftUp, 0, 0);
  WinSendMessageToWindowID(kMenuButton, kWmLeftUp, 0, 0);
  EXPECT_TRUE(Forwarded().empty());
  EXPECT_EQ(NETGetSuspensionDepth(), depth + 1);
  // The menu closes: the network goes on, and forwarding with it.
  GclReleaseMenuHold();
  EXPECT_EQ(GclIsMenuHeld(), 0);
  EXPECT_EQ(NETGetSuspensionDepth(), depth);
  EXPECT_EQ(NETIsSessionActive(), 1);
  GclReleaseMenuHold();
  EXPECT_EQ(NETGetSuspensionDepth(), depth);
  WinSendMessageToWindowID(kButton, kWmLeftUp, 0, 0);
  EXPECT_EQ(Forwarded().size(), 1u);
  // At the watcher (the turn elsewhere) the button holds nothing: nothing of his is forwarded.
  NETSetHost(peer_);
  WinSendMessageToWindowID(kMenuButton, kWmLeftUp, 0, 0);
  EXPECT_EQ(GclIsMenuHeld(), 0);
  EXPECT_EQ(NETGetSuspensionDepth(), depth);
}

}  // namespace
