// The connection screen, the live indicator and the connection results in one process: the
// screen built from GOLFLNK.INI (which panels, what is written back), the network name, the
// hosting flag, the events of an attempt in each stage, the connection-result table and its
// dialogue, and the indicator's frames on the test clock. The whole-program roads (screenshots,
// Back, real time-outs, two machines) are tests/e2e/connscreen_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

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
#include "platform/system.h"
#include "screens/screenfixture.h"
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
    NETResetForTests();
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

TEST_F(ConnScreens, AnEmptyNameBecomesTheComputerName) {
  ShowConnectionScreen();
  const WinHandle field = Handle(kCnxNameField);
  WinSendMessage(field, kWmLeftUp, 0, 0);  // editing begins
  for (int i = 0; i < 30; ++i) WinSendMessage(field, kWmChar, 8, 0);
  WinSendMessage(field, kWmChar, 13, 0);
  EXPECT_EQ(std::string(CnxGetConnectedID()), os::ComputerName());
  EXPECT_EQ(TextOfWindow(kCnxNameField), os::ComputerName());
  EXPECT_EQ(Global("ConnectedID"), os::ComputerName());
  // Typing stops at 23 characters.
  WinSendMessage(field, kWmLeftUp, 0, 0);
  for (int i = 0; i < 30; ++i) WinSendMessage(field, kWmChar, 8, 0);
  for (int i = 0; i < 30; ++i) WinSendMessage(field, kWmChar, 'a' + i % 26, 0);
  WinSendMessage(field, kWmChar, 13, 0);
  EXPECT_EQ(std::string(CnxGetConnectedID()), "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(Global("ConnectedID"), "abcdefghijklmnopqrstuvw");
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
  // An attempt times out: stage 3, Connect back, request 10 posted.
  WinSendMessageToWindowID(kCnxConnectButton, kWmDisable, 0, 0);
  NscSetNetStage(kCnxMessageShown);
  CnxShowConnectMessage();
  EXPECT_EQ(WinIsMessageDialogOpen(), 1);
  WinSendMessageToWindowID(kConnectionScreenId, kWmNetEvent, 23, 0);
  EXPECT_EQ(NscGetNetStage(), kCnxAbandoned);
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
      {1, 4, kTxtServerGone, 8, 323},     {1, 216, kTxtConnectionLost, 4, 0},
  };
  for (const Case& c : cases) {
    const NmwConnectionResult r = NmwConnectionResultFor(c.kind, c.code);
    EXPECT_EQ(r.text, c.text) << c.kind << " " << c.code;
    EXPECT_EQ(r.mode, c.mode) << c.kind << " " << c.code;
    EXPECT_EQ(r.buttonClass, c.button) << c.kind << " " << c.code;
  }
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
  // The dialogue's one button is of class 323.
  const WinHandle frame = WinGetWinHandleFromWindowID(kWinDialogueId);
  WinHandle button = 0;
  for (u16 i = 0; i < 4 && button == 0; ++i) {
    const WinHandle child = WinGetChildWindow(frame, i);
    if (child != 0 && WinIsValidHandle(child) && WinGetWindowClass(child) == kNmwReconnectClass) button = child;
  }
  ASSERT_NE(button, 0);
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

}  // namespace
