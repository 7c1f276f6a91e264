// The connection screen, the live indicator and the connection results in one process: the
// screen built from GOLFLNK.INI (which panels, what is written back), the network name, the
// hosting flag, the events of an attempt in each stage, the connection-result table and its
// dialogue, and the indicator's frames on the test clock. The whole-program roads (screenshots,
// Back, real time-outs, two machines) are tests/e2e/connscreen_test.cpp.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/settings.h"
#include "core/textids.h"
#include "linkbook.h"
#include "net/netcore.h"
#include "net/netname.h"
#include "net/netstage.h"
#include "net/router.h"
#include "netscreens/connect.h"
#include "netscreens/liveicon.h"
#include "netscreens/netmsgwin.h"
#include "netscreens/tcpipprompt.h"
#include "platform/system.h"
#include "play/game.h"
#include "play/player.h"
#include "screens/screenfixture.h"
#include "support/reset.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/winloop.h"

namespace {

constexpr uint64_t kMs = 1000000;

class ConnScreens : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    nanos_ = 1000 * kMs;
    os::SetTestClock(&nanos_);
    ASSERT_TRUE(MkWriteLinkSettings("."));
  }
  void TearDown() override {
    WinDialogueForget();
    testsupport::ResetAll();
    ScreenTest::TearDown();
  }
  void At(uint64_t ms) { nanos_ = ms * kMs; }
  // Delivers every due delayed message.
  static void Deliver() {
    for (int i = 0; i < 20 && WinCountDelayedMessages() != 0; ++i) WinDeliverDelayedMessages(0);
  }
  static std::string Ini() { return testsupport::ReadFile("GOLFLNK.INI"); }
  static std::string Global(const char* key) {
    char value[kIniValueSize] = {};
    return IniGetString("GOLFLNK.INI", "GLOBAL", key, value) == 1 ? value : "";
  }
  static void SetGlobal(const char* key, const char* value) { IniWriteString("GOLFLNK.INI", "GLOBAL", key, value); }
  // The connection screen built and shown over a stand-in screen 700.
  void ShowConnectionScreen() {
    Create(700);
    ScreenSetCurrentID(700);
    ASSERT_EQ(CnxCreateConnectionScreen(), 0);
    ASSERT_EQ(CnxShowConnectionScreen(), 0);
  }
  static MemHandle ResultBlock(u32 kind, u32 code) {
    MemHandle block = 0;
    u8* p = nullptr;
    EXPECT_EQ(MemAllocateMemory(8, &block, &p, static_cast<MemoryId>(100), 0), 0);
    std::memcpy(p, &kind, 4);
    std::memcpy(p + 4, &code, 4);
    return block;
  }
  static std::string DialogueText() {
    // The dialogue's text label is the frame's first child.
    const WinHandle frame = WinGetWinHandleFromWindowID(kWinDialogueId);
    const WinHandle label = WinGetChildWindow(frame, 0);
    u32 length = 0;
    if (WinGetWindowTextLength(label, &length) != 0 || length == 0) return "";
    std::string text(length, '\0');
    WinGetWindowText(label, text.data());
    text.pop_back();
    return text;
  }
  uint64_t nanos_ = 0;
};

TEST_F(ConnScreens, WithoutConnectWindowsOnlyTheLinkLineAndTheNameAreBuiltAndNothingIsWritten) {
  std::string ini = Ini();
  ini.erase(ini.find("ConnectWindows=31\r\n"), 19);  // the [GLOBAL] one
  testsupport::WriteFile("GOLFLNK.INI", ini);
  ShowConnectionScreen();
  for (WindowID wid : {1120, 1151, 1121, 1122, 1123, 1132, 1131, 1129}) EXPECT_TRUE(WinWindowIDExists(wid)) << wid;
  for (WindowID wid : {1153, 1154, 1156, 1160, 3100, 1103}) EXPECT_FALSE(WinWindowIDExists(wid)) << wid;
  // Nothing of the screen's is written (the link drivers may add their own sections).
  EXPECT_EQ(Ini().substr(0, Ini().find("\r\n[")), ini.substr(0, ini.find("\r\n[")));
  EXPECT_EQ(TextOfWindow(1151), WinGetTextFromID(kTxtDirectLinkName));
  EXPECT_EQ(ScreenGetCurrentID(), kConnectionScreenId);
  EXPECT_FALSE(WinWindowIDExists(700) && WinIsWindowIDVisible(700));
}

TEST_F(ConnScreens, MissingSettingsAreWrittenBackAndTheNameIsCutTo23) {
  std::string ini = Ini();
  ini.erase(ini.find("ConnectTimeOut=60\r\n"), 19);
  ini.erase(ini.find("HostingGame=NO\r\n"), 16);
  testsupport::WriteFile("GOLFLNK.INI", ini);
  SetGlobal("ConnectedID", "A name far longer than the twenty-three bytes");
  ShowConnectionScreen();
  EXPECT_EQ(Global("ConnectTimeOut"), "60");
  EXPECT_EQ(Global("HostingGame"), "NO");
  EXPECT_EQ(Global("DESCRIPTION"), WinGetTextFromID(kTxtDefaultLinkDescription));
  EXPECT_EQ(Global("LINKNAME"), os::ComputerName());
  EXPECT_EQ(std::string(CnxGetConnectedID()), "A name far longer than ");
  EXPECT_EQ(TextOfWindow(1123), "A name far longer than ");
  // Joining: the join choice set, the announce box away, the link name shown.
  EXPECT_EQ(GadGetRadioState(Handle(kCnxJoinRadio)), 1);
  EXPECT_EQ(GadGetRadioState(Handle(kCnxHostRadio)), 0);
  EXPECT_FALSE(WinIsWindowIDVisible(1160));
  EXPECT_TRUE(WinIsWindowIDVisible(3100));
  // Choosing to host writes YES and swaps the panels.
  WinSendMessageToWindowID(kCnxHostRadio, kWmLeftUp, 0, 0);
  EXPECT_EQ(Global("HostingGame"), "YES");
  EXPECT_EQ(GadGetRadioState(Handle(kCnxHostRadio)), 1);
  EXPECT_EQ(GadGetRadioState(Handle(kCnxJoinRadio)), 0);
  EXPECT_TRUE(WinIsWindowIDVisible(1160));
  EXPECT_FALSE(WinIsWindowIDVisible(3100));
  // A second click on the set choice changes nothing.
  WinSendMessageToWindowID(kCnxHostRadio, kWmLeftUp, 0, 0);
  EXPECT_EQ(GadGetRadioState(Handle(kCnxHostRadio)), 1);
  WinSendMessageToWindowID(kCnxAnnounceBox, kWmLeftUp, 0, 0);
  EXPECT_EQ(Global("AnnounceOnWeb"), "YES");
}

// The account's own name as the system gives it: the full name's first comma-separated part,
// else the login name (read here straight from the password database).
std::string AccountNameFromSystem() {
  const struct passwd* entry = getpwuid(getuid());
  if (entry == nullptr) return "";
  std::string name = entry->pw_gecos != nullptr ? entry->pw_gecos : "";
  name = name.substr(0, name.find(','));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty() && entry->pw_name != nullptr) name = entry->pw_name;
  return name.substr(0, 23);
}

// Saved human players made in the test's folder by the game's own player-file code, in order.
void SavePlayers(std::initializer_list<const char*> names) {
  std::filesystem::create_directories("SAVED/PLAYERS");
  PlrFreeSavedPlayerLists();
  for (const char* name : names) {
    PlrNewPlayerDetails(kPlrTypeHuman);
    PlrSetPlayerName(name);
    const u16 number = static_cast<u16>(PlrGetDetailsBuffer().fileNumber);
    ASSERT_EQ(PlrSavePlayerDetails(number, kPlrTypeHuman), 0);
    PlrFreeSavedPlayerLists();
  }
}

// Without a stored name "Your name" starts as the player's own, never the machine's: the first
// player made in the game (file 1, whoever was made after him), else the account's name. Typed
// empty, the field comes back to the same name.
class DefaultName : public ConnScreens {
 protected:
  void Check(std::initializer_list<const char*> players, const std::string& expected) {
    SavePlayers(players);
    SetGlobal("ConnectedID", "");
    ASSERT_FALSE(expected.empty());
    if (expected == os::ComputerName()) GTEST_SKIP() << "the machine bears its player's name: nothing to tell apart";
    ShowConnectionScreen();
    EXPECT_EQ(std::string(CnxGetConnectedID()), expected);
    EXPECT_EQ(TextOfWindow(kCnxNameField), expected);
    // Emptied and taken with Enter: the same name again, now stored.
    const WinHandle field = Handle(kCnxNameField);
    WinSendMessage(field, kWmLeftUp, 0, 0);
    for (int i = 0; i < 30; ++i) WinSendMessage(field, kWmChar, 8, 0);
    WinSendMessage(field, kWmChar, 13, 0);
    EXPECT_EQ(std::string(CnxGetConnectedID()), expected);
    EXPECT_EQ(TextOfWindow(kCnxNameField), expected);
    EXPECT_EQ(Global("ConnectedID"), expected);
    PlrFreeSavedPlayerLists();
  }
};

TEST_F(DefaultName, IsTheFirstPlayerMadeInTheGame) { Check({"Morgan Ames", "Kit Lowe"}, "Morgan Ames"); }

TEST_F(DefaultName, IsTheAccountsNameWhenNoPlayerIsMade) { Check({}, AccountNameFromSystem()); }

TEST_F(ConnScreens, TheNameTypedStopsAt23Characters) {
  ShowConnectionScreen();
  const WinHandle field = Handle(kCnxNameField);
  WinSendMessage(field, kWmLeftUp, 0, 0);
  for (int i = 0; i < 30; ++i) WinSendMessage(field, kWmChar, 8, 0);
  for (int i = 0; i < 30; ++i) WinSendMessage(field, kWmChar, 'a' + i % 26, 0);
  WinSendMessage(field, kWmChar, 13, 0);
  EXPECT_EQ(std::string(CnxGetConnectedID()), "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(Global("ConnectedID"), "abcdefghijklmnopqrstuvw");
}

// The direct link disabled in GOLFLNK.INI: no link is current, so Connect is hidden and the
// screen asks about the missing link with text 543 in a message dialogue; Back still leaves.
TEST_F(ConnScreens, WithTheDirectLinkDisabledConnectIsHiddenAndText543Asks) {
  std::string ini = Ini();
  const size_t section = ini.find("[Direct TCP/IP]");
  ASSERT_NE(section, std::string::npos);
  const size_t enabled = ini.find("ENABLED=YES", section);
  ASSERT_NE(enabled, std::string::npos);
  ini.replace(enabled, 11, "ENABLED=NO");
  testsupport::WriteFile("GOLFLNK.INI", ini);
  ShowConnectionScreen();
  EXPECT_EQ(NETGetCurrentLink(), kNoLink);
  ASSERT_TRUE(WinWindowIDExists(kCnxConnectButton));
  EXPECT_FALSE(WinIsWindowIDVisible(kCnxConnectButton));
  ASSERT_EQ(WinIsMessageDialogOpen(), 1);
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtNoLinkQuestion));
  EXPECT_EQ(TextOfWindow(1151), WinGetTextFromID(kTxtNoLinkName));
}

TEST_F(ConnScreens, BackShutsTheNetworkDownAndEntersTheMainMenu) {
  ShowConnectionScreen();
  ASSERT_EQ(NETIsStarted(), 1);
  WinSendMessageToWindowID(kCnxBackButton, kWmLeftUp, 0, 0);
  EXPECT_EQ(NETIsStarted(), 0);
  EXPECT_FALSE(WinWindowIDExists(kConnectionScreenId));
  EXPECT_EQ(ScreenGetCurrentID(), 2);  // the main menu
  EXPECT_TRUE(WinIsWindowIDVisible(2));
}

TEST_F(ConnScreens, HostingMeansExactlyYes) {
  ShowConnectionScreen();
  for (WindowID wid : {1153, 1155, 1154, 1156}) EXPECT_TRUE(WinIsWindowIDVisible(wid)) << wid;
  WinSendMessageToWindowID(kCnxConnectButton, kWmLeftUp, 0, 0);
  for (WindowID wid : {1153, 1155, 1154, 1156}) EXPECT_TRUE(WinIsWindowIDVisible(wid)) << wid;
  WinRemoveDelayedMessages(kWinAny, kWinAny);
  for (const auto& [value, hosting] : {std::pair{"yes", 0}, std::pair{"YES", 1}, std::pair{"NO", 0}}) {
    SetGlobal("HostingGame", value);
    CnxStartConnect();
    EXPECT_EQ(CnxIsHosting(), hosting) << value;
    WinRemoveDelayedMessages(kWinAny, kWinAny);
  }
}

TEST_F(ConnScreens, EventsOfAnAttemptActOnlyInItsStages) {
  ShowConnectionScreen();
  const u32 memory = MemGetUsage(nullptr);
  // Stage 0: a logon and a result are ignored; the result's block is freed all the same.
  WinSendMessageToWindowID(kConnectionScreenId, kWmNetEvent, 6, 0);
  EXPECT_TRUE(WinWindowIDExists(kConnectionScreenId));
  WinSendMessageToWindowID(kConnectionScreenId, kWmNetEvent, 17, ResultBlock(1, 7));
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
  // Lists for a lobby not shown yet are freed, not kept.
  for (u16 code = 0; code <= 5; ++code) {
    WinSendMessageToWindowID(kConnectionScreenId, kWmNetEvent, code, ResultBlock(0, 0));
  }
  EXPECT_EQ(MemGetUsage(nullptr), memory);
  // An attempt times out: stage 3, Connect back, request 10 posted; the connect message gives
  // way to the timed-out result's text (kind 1), which the player closes.
  WinSendMessageToWindowID(kCnxConnectButton, kWmDisable, 0, 0);
  NscSetNetStage(kCnxMessageShown);
  CnxShowConnectMessage();
  EXPECT_EQ(WinIsMessageDialogOpen(), 1);
  WinSendMessageToWindowID(kConnectionScreenId, kWmNetEvent, 23, 0);
  EXPECT_EQ(NscGetNetStage(), kCnxAbandoned);
  ASSERT_EQ(WinIsMessageDialogOpen(), 1);
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtConnectTimedOut));
  WinCloseMessageDialog();
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
  EXPECT_TRUE(WinTestWindowStyle(Handle(kCnxConnectButton), kWsEnabled));
  EXPECT_EQ(WinCountDelayedMessages(), 1u);
  // A late result after the time-out: ignored, its block freed.
  WinSendMessageToWindowID(kConnectionScreenId, kWmNetEvent, 17, ResultBlock(1, 4));
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
  EXPECT_EQ(NscGetNetStage(), kCnxAbandoned);
  WinRemoveDelayedMessages(kWinAny, kWinAny);
  EXPECT_EQ(MemGetUsage(nullptr), memory);
  // In stage 1 a result closes the connect message and shows its text.
  CnxShowConnectMessage();
  WinSendMessageToWindowID(kConnectionScreenId, kWmNetEvent, 17, ResultBlock(0, 216));
  EXPECT_EQ(WinIsMessageDialogOpen(), 1);
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtConnectRefused));
  EXPECT_EQ(NscGetNetStage(), kCnxIdle);
  WinRestoreChildWindows(Handle(kConnectionScreenId));
  EXPECT_EQ(MemGetUsage(nullptr), memory);
}

TEST_F(ConnScreens, TheConnectionResultTable) {
  struct Case {
    u32 kind, code;
    u16 text, mode, button;
  };
  const Case cases[] = {
      {0, 216, kTxtConnectRefused, 4, 0}, {0, 4, kTxtConnectFailed, 4, 0},
      {1, 1, kTxtConnectDone, 4, 0},      {9, 1, kTxtConnectDone, 4, 0},
      {1, 4, kTxtServerGone, 4, 323},     {1, 216, kTxtConnectTimedOut, 4, 0},
      // A host that cannot listen: its code is the port, whatever the port.
      {kNmwResultPortTaken, 2914, kTxtPortTaken, 4, 0}, {kNmwResultPortTaken, 4, kTxtPortTaken, 4, 0},
  };
  for (const Case& c : cases) {
    const NmwConnectionResult r = NmwConnectionResultFor(c.kind, c.code);
    EXPECT_EQ(r.text, c.text) << c.kind << " " << c.code;
    EXPECT_EQ(r.mode, c.mode) << c.kind << " " << c.code;
    EXPECT_EQ(r.buttonClass, c.button) << c.kind << " " << c.code;
  }
}

// A host's listen port held by another program: the message names the port the host wanted.
TEST_F(ConnScreens, APortTakenResultNamesThePort) {
  ShowConnectionScreen();
  NmwShowConnectionResult(kNmwResultPortTaken, 24913);
  ASSERT_EQ(WinIsMessageDialogOpen(), 1);
  EXPECT_NE(DialogueText().find("24913"), std::string::npos) << DialogueText();
  EXPECT_EQ(DialogueText().find("%"), std::string::npos) << DialogueText();
  WinRestoreChildWindows(Handle(kConnectionScreenId));
}

TEST_F(ConnScreens, TheServerGoneButtonClosesTheEditBoxFirstAndGoesBackToTheConnectionScreen) {
  ASSERT_EQ(NscCreateNetMsgWindows(), 0);
  NETStartup();
  const WinHandle screen = Create(700, kWinRootHandle, 0, 0, 640, 480, 4);
  ScreenSetCurrentID(700);
  WinHandle edit = 0;
  ASSERT_EQ(WinCreateWindow(&edit, 701, 24, kWsEnabled, 10, 10, 100, 18, screen, 0), 0);
  ASSERT_EQ(WinSetWindowString(edit, "typed", 0x800), 0);
  WinSendMessage(edit, kWmLeftUp, 0, 0);
  u16 edited = 0;
  ASSERT_EQ(GadGetEditState(&edited), 1);
  NmwShowConnectionResult(1, 4);
  EXPECT_EQ(GadGetEditState(&edited), 0);
  ASSERT_EQ(WinIsMessageDialogOpen(), 1);
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtServerGone));
  // The dialogue's one button is of class 323, and it reads OK: nothing is left to cancel.
  const WinHandle frame = WinGetWinHandleFromWindowID(kWinDialogueId);
  WinHandle button = 0;
  for (u16 i = 0; i < 4 && button == 0; ++i) {
    const WinHandle child = WinGetChildWindow(frame, i);
    if (child != 0 && WinIsValidHandle(child) && WinGetWindowClass(child) == kNmwReconnectClass) button = child;
  }
  ASSERT_NE(button, 0);
  u32 length = 0;
  ASSERT_EQ(WinGetWindowTextLength(button, &length), 0);
  std::string caption(length, '\0');
  WinGetWindowText(button, caption.data());
  EXPECT_STREQ(caption.c_str(), WinGetTextFromID(kTxtDlgOk));
  NscSetNetStage(5);
  WinSendMessage(button, kWmLeftUp, 0, 0);
  EXPECT_EQ(ScreenGetCurrentID(), kConnectionScreenId);
  EXPECT_FALSE(WinWindowIDExists(700));
  EXPECT_EQ(NETIsSessionActive(), 0);
  EXPECT_EQ(NscGetNetStage(), 0u);
  EXPECT_EQ(NscGetControlState(), 2);
}

TEST_F(ConnScreens, TheLiveIndicatorAnimatesTenFramesASecondUntilItsDeadline) {
  const WinHandle a = Create(700, kWinRootHandle, 0, 0, 640, 480, 4, wintest::kExtraClass);
  const WinHandle b = Create(701, kWinRootHandle, 0, 0, 640, 480, 4, wintest::kExtraClass);
  EXPECT_EQ(NscCreateLiveIcon(999), 56);
  ASSERT_EQ(NscCreateLiveIcon(700), 0);
  const WinHandle icon = Handle(kLiveIconId);
  EXPECT_EQ(WinGetParent(icon), a);
  EXPECT_EQ(WinIsWindowVisible(icon), 0);
  // Show is swallowed; only the start shows it.
  WinSendMessage(icon, kWmShow, 0, 0);
  EXPECT_EQ(WinIsWindowVisible(icon), 0);
  NscStartLiveIndicator();
  EXPECT_EQ(WinIsWindowVisible(icon), 1);
  u16 frames = 0;
  ASSERT_EQ(WinGetWindowAnimFrame(icon, &frames, 1), 0);
  ASSERT_GT(frames, 1);
  // A second in steps of 10 ms: ten frame changes.
  u16 last = 0, changes = 0;
  WinGetWindowAnimFrame(icon, &last, 0);
  for (u64 ms = 1000; ms <= 2000; ms += 10) {
    At(ms);
    Deliver();
    u16 frame = 0;
    WinGetWindowAnimFrame(icon, &frame, 0);
    if (frame != last) ++changes;
    last = frame;
  }
  EXPECT_EQ(changes, 10);
  // Past the minute: still shown, on frame 0, and nothing more pending.
  At(62000);
  Deliver();
  At(62200);
  Deliver();
  u16 frame = 9;
  WinGetWindowAnimFrame(icon, &frame, 0);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(WinIsWindowVisible(icon), 1);
  EXPECT_EQ(WinCountDelayedMessages(), 0u);
  EXPECT_EQ(NscLiveDeadlinePassed(), 1);
  // Moved to another screen it keeps its corner; a second create makes no second window.
  WinSendMessage(icon, kWmMove, 0, WinMakePoint(300, 200));
  ASSERT_EQ(NscCreateLiveIcon(701), 0);
  EXPECT_EQ(Handle(kLiveIconId), icon);
  EXPECT_EQ(WinGetParent(icon), b);
  u16 x = 0, y = 0;
  WinGetWindowPos(icon, &x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  // A keep-alive's new deadline starts it again.
  NscSetLiveDeadline(1000);
  EXPECT_EQ(NscLiveDeadlinePassed(), 0);
  NscSetLiveStopped(1);
  EXPECT_EQ(NscLiveDeadlinePassed(), 1);
}

// The lamp takes no show but the start's, so a screen hidden with all its children (wParam 1, as
// player select is around player creation) must leave it as it is: shown again with them, the
// lamp is still lit there, and it goes on animating.
TEST_F(ConnScreens, TheLiveIndicatorStaysLitWhenItsScreenIsHiddenAndShownWithItsChildren) {
  WinHandle a = 0;
  ASSERT_EQ(WinCreateWindow(&a, 700, 1, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 40), 0);
  ASSERT_EQ(NscCreateLiveIcon(700), 0);
  const WinHandle icon = Handle(kLiveIconId);
  NscStartLiveIndicator();
  ASSERT_EQ(WinIsWindowVisible(icon), 1);
  WinSendMessage(a, kWmHide, 1, 0);
  WinSendMessage(a, kWmShow, 1, 0);
  EXPECT_EQ(WinIsWindowVisible(icon), 1);
  u16 before = 0, after = 0;
  WinGetWindowAnimFrame(icon, &before, 0);
  At(1000);
  Deliver();
  At(1200);
  Deliver();
  WinGetWindowAnimFrame(icon, &after, 0);
  EXPECT_NE(before, after);
  // Its own hide (wParam 0) still hides it.
  WinSendMessage(icon, kWmHide, 0, 0);
  EXPECT_EQ(WinIsWindowVisible(icon), 0);
}

// A screen destroyed with the lamp on it (the score card, left for the next hole) takes the lamp
// with it; the next screen it is moved to (the next hole's play screen) has it back, lit, in its
// corner. A lamp that was not lit comes back to nothing.
TEST_F(ConnScreens, TheLiveIndicatorComesBackLitAfterItsScreenIsDestroyed) {
  for (const bool lit : {true, false}) {
    SCOPED_TRACE(lit ? "lit" : "hidden");
    WinHandle card = 0, play = 0;
    ASSERT_EQ(WinCreateWindow(&card, 700, 1, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 40), 0);
    ASSERT_EQ(NscCreateLiveIcon(700), 0);
    WinSendMessage(Handle(kLiveIconId), kWmMove, 0, WinMakePoint(0, 45));
    if (lit) NscStartLiveIndicator();
    WinDestroyWindow(&card);
    ASSERT_FALSE(WinWindowIDExists(kLiveIconId));
    ASSERT_EQ(WinCreateWindow(&play, 701, 1, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 40), 0);
    NscMoveLiveIcon(701);
    if (lit) {
      ASSERT_TRUE(WinWindowIDExists(kLiveIconId));
      const WinHandle icon = Handle(kLiveIconId);
      EXPECT_EQ(WinGetParent(icon), play);
      EXPECT_EQ(WinIsWindowVisible(icon), 1);
      u16 x = 9, y = 9;
      WinGetWindowPos(icon, &x, &y);
      EXPECT_EQ(x, 0);
      EXPECT_EQ(y, 45);
    } else {
      EXPECT_FALSE(WinWindowIDExists(kLiveIconId));
    }
    WinDestroyWindow(&play);
  }
}

}  // namespace

#include "netscreens/addrlist.h"
#include "netscreens/lobby.h"
#include "netscreens/lobbylists.h"
#include "net/logonrecord.h"
#include "netscreens/netnames.h"
#include "window/slider.h"
#include "window/wingeom.h"

namespace {

// The lobby screen fed as the network feeds it: entries handed with message 576 and applied by
// the 500 ms refresh (command 42, sent here directly).
class LobbyScreenTest : public ConnScreens {
 protected:
  void SetUp() override {
    ConnScreens::SetUp();
    ASSERT_EQ(NscCreateNetMsgWindows(), 0);
    NETStartup();
    Create(700);
    ScreenSetCurrentID(700);
    ASSERT_EQ(NscCreateLobbyScreen(), 0);
    NscShowLobbyScreen();
    ASSERT_EQ(ScreenGetCurrentID(), kLobbyScreenId);
  }
  static MemHandle EntryBlock(u32 h, const char* name, u8 kind) {
    MemHandle block = 0;
    u8* p = nullptr;
    EXPECT_EQ(MemAllocateMemory(kLobbyEntryBytes, &block, &p, static_cast<MemoryId>(100), 0), 0);
    std::memcpy(p + 1, &h, 4);
    p[5] = kind;
    std::snprintf(reinterpret_cast<char*>(p + kLobbyEntryNameAt), kLobbyEntryNameBytes, "%s", name);
    return block;
  }
  static NetAddress Address(u32 h, u8 kind) {
    NetAddress a{};
    std::memcpy(a.data() + 1, &h, 4);
    a[5] = kind;
    return a;
  }
  static void Event(u16 code, MemHandle block) { WinSendMessageToWindowID(kLobbyScreenId, kWmNetEvent, code, block); }
  static void AddUser(u32 h, const char* name) { Event(1, EntryBlock(h, name, 3)); }
  static void RemoveUser(u32 h) { Event(4, EntryBlock(h, "", 3)); }
  static void Tick() { WinSendMessageToWindowID(kLobbyScreenId, kWmCommand, kLobbyCmdRefresh, 0); }
  static u32 Shown(WindowID slider) { return GadGetSliderValue(WinGetWinHandleFromWindowID(slider)); }
  static u16 Steps(WindowID slider) {
    u16 steps = 0;
    MemHandle table = 0;
    GadGetSliderSteps(WinGetWinHandleFromWindowID(slider), &steps, &table);
    return steps;
  }
};

TEST_F(LobbyScreenTest, TheUserListKeepsItsShownPartSteady) {
  const char* names[] = {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"};
  for (u32 i = 0; i < 8; ++i) AddUser(100 + i, names[i]);
  Tick();
  EXPECT_EQ(LobbyListCount(0), 8);
  EXPECT_FALSE(WinIsWindowIDVisible(kLobbyUserSlider));  // eight fit
  for (WindowID wid = kLobbyFirstUserLine; wid < kLobbyFirstUserLine + 8; ++wid) EXPECT_TRUE(WinIsWindowIDVisible(wid));
  AddUser(200, "c9");
  Tick();
  EXPECT_TRUE(WinIsWindowIDVisible(kLobbyUserSlider));  // the ninth shows it
  EXPECT_EQ(Steps(kLobbyUserSlider), 2);
  EXPECT_EQ(Shown(kLobbyUserSlider), 0u);
  // Scroll down one; a user sorted above the shown part moves the index with it.
  GadSetSliderValue(WinGetWinHandleFromWindowID(kLobbyUserSlider), 1);
  ASSERT_EQ(Shown(kLobbyUserSlider), 1u);
  AddUser(201, "a0");
  Tick();
  EXPECT_EQ(Shown(kLobbyUserSlider), 2u);
  RemoveUser(201);
  Tick();
  EXPECT_EQ(Shown(kLobbyUserSlider), 1u);
  // Removals above it never take it below 0.
  GadSetSliderValue(WinGetWinHandleFromWindowID(kLobbyUserSlider), 0);
  RemoveUser(100);
  Tick();
  EXPECT_EQ(Shown(kLobbyUserSlider), 0u);
  EXPECT_FALSE(WinIsWindowIDVisible(kLobbyUserSlider));  // eight again
}

// A click finds the deepest enabled window under the pointer: a player's line and a game box
// take their own clicks, with their names and icons on them, also after the screen is shown
// again (which enables every child).
TEST_F(LobbyScreenTest, TheLinesTakeTheirOwnClicks) {
  AddUser(100, "pal");
  Event(2, EntryBlock(300, "game", 4));
  Tick();
  NscShowLobbyScreen();
  Tick();
  struct Case {
    WindowID line;
    u16 x, y;  // inside the line: on its name, on its icon
  };
  const Case cases[] = {{kLobbyFirstUserLine, 90, 80}, {kLobbyFirstUserLine, 225, 80},
                        {kLobbyFirstGameBox, 320, 215}, {kLobbyFirstGameBox, 320, 185}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " at " << c.x << "," << c.y);
    ASSERT_TRUE(WinIsWindowIDVisible(c.line));
    WinHandle found = 0;
    WinFindWindowAtPoint(kWinRootHandle, &found, WinMakePoint(c.x, c.y));
    EXPECT_EQ(found, WinGetWinHandleFromWindowID(c.line)) << "found " << WinGetWindowIDFromWinHandle(found);
  }
}

TEST_F(LobbyScreenTest, ChatPartnersOwnNameBoxesAndNotices) {
  AddUser(100, "pal");
  Tick();
  // The word beside the chat's radio (3112) says what its tick does: the line goes only to the
  // players chosen in the list ("Everyone" once stood there, the opposite).
  std::string word = "(none)";
  for (WinHandle child : Children(WinGetWinHandleFromWindowID(kLobbyScreenId))) {
    u16 x = 0, y = 0;
    if (child == 0 || WinGetWindowClass(child) != 4) continue;
    WinGetWindowPos(child, &x, &y);
    if (x == 89 && y == 255) word = TextOfWindow(WinGetWindowIDFromWinHandle(child));
  }
  EXPECT_EQ(word, "Chosen online");
  // A click on the line chooses the partner; the partner's removal drops the choice.
  WinSendMessageToWindowID(kLobbyFirstUserLine, kWmLeftUp, 0, 0);
  EXPECT_EQ(AddrListContains(1, Address(100, 3)), 1);
  RemoveUser(100);
  Tick();
  EXPECT_EQ(AddrListContains(1, Address(100, 3)), 0);
  // This machine's own record renames the player.
  NetAddress own{};
  NETGetOwnAddress(&own);
  MemHandle block = EntryBlock(0, "Renamed", 3);
  u8* p = nullptr;
  MemGetPointerFromID(block, &p);
  std::memcpy(p, own.data(), 10);
  Event(1, block);
  Tick();
  EXPECT_EQ(std::string(CnxGetConnectedID()), "Renamed");
  // Games: the notice follows the count; the slider comes with the fifth box.
  NETGetLogonRecord()->loggedOn = 1;
  NETSetLobbyCounts(0, 0, 0);
  NscUpdateEmptyListNotices();
  EXPECT_TRUE(WinIsWindowIDVisible(kLobbyNoGames));
  for (u32 i = 0; i < 5; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "g%u", i);
    NETSetLobbyCounts(0, 0, static_cast<u16>(i + 1));
    Event(2, EntryBlock(300 + i, name, 4));
    Tick();
    EXPECT_FALSE(WinIsWindowIDVisible(kLobbyNoGames));
    EXPECT_EQ(WinIsWindowIDVisible(kLobbyGameSlider) != 0, i == 4) << i;
  }
  EXPECT_EQ(Steps(kLobbyGameSlider), 2);
  // On the direct link the lobby notices stay hidden.
  NscSetTcpLinkKind(3);
  NscUpdateEmptyListNotices();
  EXPECT_FALSE(WinIsWindowIDVisible(kLobbyNoLobbies));
  EXPECT_FALSE(WinIsWindowIDVisible(kLobbyWaiting));
  NscSetTcpLinkKind(2);
  NscUpdateEmptyListNotices();
  EXPECT_TRUE(WinIsWindowIDVisible(kLobbyNoLobbies));
  // Lobby boxes get their slider at the fifth too.
  for (u32 i = 0; i < 5; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "l%u", i);
    Event(0, EntryBlock(400 + i, name, 1));
  }
  Tick();
  EXPECT_TRUE(WinIsWindowIDVisible(kLobbyLobbySlider));
  // The session closed: back to the connection screen.
  Event(29, 0);
  EXPECT_EQ(ScreenGetCurrentID(), kConnectionScreenId);
  EXPECT_FALSE(WinWindowIDExists(kLobbyScreenId));
}

// The "no games" and "no lobbies" notices say a list is empty only while it is: a box listed
// hides its notice whatever the counts say (a count left at none once put "No games" over the
// box, covering its pennant), and the notice comes back when the last box goes.
TEST_F(LobbyScreenTest, AnEmptyListNoticeNeverStandsOverABox) {
  NETGetLogonRecord()->loggedOn = 1;
  struct Case {
    WindowID notice;
    u16 listed, removed;  // the codes of message 576
    u8 kind;              // the address's C
  } cases[] = {{kLobbyNoGames, 2, 5, 4}, {kLobbyNoLobbies, 0, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    NETSetLobbyCounts(0, 0, 0);
    NscUpdateEmptyListNotices();
    ASSERT_TRUE(WinIsWindowIDVisible(c.notice));
    Event(c.listed, EntryBlock(700, "Second round", c.kind));
    Tick();
    EXPECT_FALSE(WinIsWindowIDVisible(c.notice));
    NscUpdateEmptyListNotices();  // the counts read again, still none
    EXPECT_FALSE(WinIsWindowIDVisible(c.notice));
    Event(c.removed, EntryBlock(700, "", c.kind));
    Tick();
    EXPECT_TRUE(WinIsWindowIDVisible(c.notice));
  }
}

// A lobby or a game heard of before it was named is listed under its host's network name; its
// entry comes again from the same address under its own name, and that name takes the old line's
// place (the tables admit by name: the old line once stayed and the new name was never shown). A
// user renamed keeps being the chosen partner. A new name another entry has already leaves the old
// line as it was.
TEST_F(LobbyScreenTest, AnEntryListedAgainUnderANewNameReplacesItsLine) {
  const auto names = [](u16 table) {
    std::vector<std::string> out;
    for (u16 i = 0; i < LobbyListCount(table); ++i) {
      u8 entry[kLobbyEntryBytes] = {};
      EXPECT_EQ(LobbyListGet(table, entry, i), kLobbyListOk);
      out.emplace_back(reinterpret_cast<const char*>(entry + kLobbyEntryNameAt));
    }
    return out;
  };
  struct Case {
    u16 event;  // the listing's code of message 576
    u8 kind;    // the address's C
    u16 table;
  } cases[] = {{2, 4, 3}, {0, 1, 2}, {1, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Event(c.event, EntryBlock(600, "Host", c.kind));
    Event(c.event, EntryBlock(601, "Other", c.kind));
    Tick();
    if (c.table == 0) {
      WinSendMessageToWindowID(kLobbyFirstUserLine, kWmLeftUp, 0, 0);  // "Host", first in order
      ASSERT_EQ(AddrListContains(1, Address(600, c.kind)), 1);
    }
    Event(c.event, EntryBlock(600, "Sunday four", c.kind));
    Tick();
    EXPECT_EQ(names(c.table), (std::vector<std::string>{"Other", "Sunday four"}));
    if (c.table == 0) {
      EXPECT_EQ(AddrListContains(1, Address(600, c.kind)), 1);
    }
    // The same entry again changes nothing; a name already taken leaves the line as it was.
    Event(c.event, EntryBlock(600, "Sunday four", c.kind));
    Event(c.event, EntryBlock(600, "Other", c.kind));
    Tick();
    EXPECT_EQ(names(c.table), (std::vector<std::string>{"Other", "Sunday four"}));
  }
}

TEST_F(LobbyScreenTest, BadEntriesLeaveSaneListsAndNoMemoryBehind) {
  u8* p = nullptr;
  // A line keeps the text of the last name it showed: show the longest once before counting.
  for (int pass = 0; pass < 2; ++pass) {
    MemHandle block = EntryBlock(500, "", 3);
    MemGetPointerFromID(block, &p);
    std::memset(p + kLobbyEntryNameAt, 'x', kLobbyEntryBytes - kLobbyEntryNameAt);
    Event(1, block);
    Tick();
    if (pass == 1) break;
    RemoveUser(500);
    Tick();
    NetNameClear();
  }
  RemoveUser(500);
  Tick();
  NetNameClear();
  const u32 memory = MemGetUsage(nullptr);
  // Short blocks, unterminated 32-byte names, removals of kind 2 and of unknown addresses.
  MemHandle shortBlock = 0;
  ASSERT_EQ(MemAllocateMemory(7, &shortBlock, &p, static_cast<MemoryId>(100), 0), 0);
  Event(1, shortBlock);
  MemHandle longName = EntryBlock(500, "", 3);
  MemGetPointerFromID(longName, &p);
  std::memset(p + kLobbyEntryNameAt, 'x', kLobbyEntryBytes - kLobbyEntryNameAt);
  Event(1, longName);
  Event(4, EntryBlock(999, "", 2));
  Event(5, EntryBlock(999, "", 4));
  Event(3, 0);
  Tick();
  EXPECT_EQ(LobbyListCount(0), 1);
  EXPECT_EQ(TextOfWindow(kLobbyFirstUserLine + 0).size(), 0u);  // the line, not its label
  RemoveUser(500);
  Tick();
  EXPECT_EQ(LobbyListCount(0), 0);
  NetNameClear();
  EXPECT_EQ(MemGetUsage(nullptr), memory);
}

}  // namespace

namespace {

// The address prompt's reading of a dotted address. Worked from the rules by hand: the text is
// cut at dots; each part's leading decimal digits (none read as 0) must come to 0..255 and go to
// the next byte; four parts make the answer 0, and one dot may follow the fourth; fewer parts, a
// fifth part, a number above 255 or an empty text answer 11 with all six bytes zero. The two
// bytes after the address are always zero.
TEST(AddressText, ParsedByTheRulesOfTheAddressPrompt) {
  struct Case {
    const char* text;
    u16 result;
    u8 bytes[4];
  };
  const Case cases[] = {
      {"127.0.0.1", 0, {127, 0, 0, 1}},
      {"0.0.0.0", 0, {0, 0, 0, 0}},
      {"255.255.255.255", 0, {255, 255, 255, 255}},
      {"10.20.30.40.", 0, {10, 20, 30, 40}},       // one dot after the fourth part
      {"007.08.0009.1", 0, {7, 8, 9, 1}},          // leading zeros are only digits
      {"0000000000000127.0.0.1", 0, {127, 0, 0, 1}},
      {"1..2.3", 0, {1, 0, 2, 3}},                 // an empty part has no number: 0
      {"12ab.3x.4.5", 0, {12, 3, 4, 5}},           // only the leading digits count
      {"a.b.c.d", 0, {0, 0, 0, 0}},                // letters have no number: the empty address
      {" 1.2.3.4", 0, {0, 2, 3, 4}},               // a space before the digits: no number
      {"-1.2.3.4", 0, {0, 2, 3, 4}},               // a sign is not a digit
      {"", 11, {}},
      {"localhost", 11, {}},                       // one part
      {"1.2.3", 11, {}},                           // three parts
      {"1.2.3.4.5", 11, {}},                       // a fifth part
      {"1.2.3.4..", 11, {}},                       // an empty fifth part and a dot after it
      {"256.1.1.1", 11, {}},
      {"1.1.1.256", 11, {}},                       // the last part checked too
      {"1.2.999.4", 11, {}},
      {"99999999999999999999999.1.1.1", 11, {}},   // a number past any integer: still only > 255
      {"1.2.3.1000", 11, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    u8 out[6];
    std::memset(out, 0xCC, sizeof out);
    EXPECT_EQ(TCPIPParseAddress(c.text, out), c.result);
    const u8 expected[6] = {c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0)
        << int(out[0]) << "." << int(out[1]) << "." << int(out[2]) << "." << int(out[3]) << " " << int(out[4]) << " "
        << int(out[5]);
  }
  // A null text is an empty one; a text far longer than the field holds is read to its end.
  u8 out[6];
  EXPECT_EQ(TCPIPParseAddress(nullptr, out), 11);
  std::string long_text = "1.2.3.4";
  long_text.append(5000, '7');
  EXPECT_EQ(TCPIPParseAddress(long_text.c_str(), out), 11);  // 47777... is above 255
  std::string padded = "1.2.3.";
  padded.append(5000, '0');
  padded += "9";
  EXPECT_EQ(TCPIPParseAddress(padded.c_str(), out), 0);
  EXPECT_EQ(out[3], 9);
  // The caller's text is left as it was (the dots are not written over).
  char text[] = "192.168.1.2";
  EXPECT_EQ(TCPIPParseAddress(text, out), 0);
  EXPECT_STREQ(text, "192.168.1.2");
}

// "%hu.%hu.%hu.%hu" of the four bytes: no padding, the longest text 15 characters, and what it
// writes reads back to the same bytes.
TEST(AddressText, FormattedAsFourPlainNumbersThatReadBack) {
  struct Case {
    u8 bytes[4];
    const char* text;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, "0.0.0.0"},
      {{127, 0, 0, 1}, "127.0.0.1"},
      {{255, 255, 255, 255}, "255.255.255.255"},
      {{10, 9, 100, 7}, "10.9.100.7"},
  };
  for (const Case& c : cases) {
    char out[20];
    std::memset(out, 'x', sizeof out);
    TCPIPFormatAddress(c.bytes, out);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(out[16], 'x') << "wrote past 16 bytes";
    u8 back[6];
    EXPECT_EQ(TCPIPParseAddress(out, back), 0);
    EXPECT_EQ(std::memcmp(back, c.bytes, 4), 0) << c.text;
  }
}

}  // namespace
