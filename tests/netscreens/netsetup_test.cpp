// The network set-up screen and the link panels in one process: the link lines and the slider,
// the refusal of links other than the direct one, what leaving writes, the direct link's panel
// (connect modes, the address book's entries added, edited and deleted, the default entry that
// follows them, the fixed entries' refusals), the lobby-server panel (the 8-character user, the
// default server), the DirectPlay panels by instance, and bad input (long settings, description
// files missing or huge, damaged books). The whole-program roads are tests/e2e/netsetup_test.cpp.
//
// Expected values come from the rules: the texts are the language lines the rules name (read
// through WinGetTextFromID), the book's order is a case-blind comparison of the names, the
// default index moves with an entry inserted or deleted at or before it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/gamecfg.h"
#include "core/settings.h"
#include "core/textids.h"
#include "display/font.h"
#include "linkbook.h"
#include "net/linkbook.h"
#include "net/router.h"
#include "netscreens/connect.h"
#include "netscreens/dplaypanels.h"
#include "netscreens/lbkcontrols.h"
#include "netscreens/lobbylinkpanel.h"
#include "netscreens/netsetup.h"
#include "netscreens/tcpippanel.h"
#include "platform/dplay.h"
#include "window/winclassids.h"
#include "platform/system.h"
#include "screens/screenfixture.h"
#include "support/reset.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/slider.h"

namespace {

constexpr const char* kIni = "GOLFLNK.INI";

class NetSetup : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    nanos_ = 1000000000;
    os::SetTestClock(&nanos_);
    ASSERT_TRUE(MkWriteLinkSettings("."));
    ASSERT_TRUE(MkWriteLinkBook("."));
    dp::ClearProviders();
  }
  void TearDown() override {
    WinDialogueForget();
    testsupport::ResetAll();
    ScreenTest::TearDown();
  }
  static std::string Key(const char* section, const char* key) {
    char value[kIniValueSize] = {};
    return IniGetString(kIni, section, key, value) == 1 ? value : "<none>";
  }
  static std::string Direct() { return WinGetTextFromID(kTxtDirectLinkName); }
  static std::string Lobby() { return WinGetTextFromID(kTxtLobbyServerLinkName); }
  // The set-up screen over a stand-in screen 700, the network started.
  void Show() {
    if (!WinWindowIDExists(700)) Create(700);
    ScreenSetCurrentID(700);
    if (NETIsStarted() == 0) {
      ASSERT_EQ(NETStartup(), 0);
    }
    ASSERT_EQ(NscShowNetSetupScreen(), 0);
  }
  static void MakeAllAvailable() {
    for (u32 i = 0; NETGetLinkRecord(i) != nullptr; ++i) NETGetLinkRecord(i)->available = 1;
  }
  static void MakeCurrent(u32 driver, u32 instance) {
    for (u32 i = 0; NETGetLinkRecord(i) != nullptr; ++i) {
      if (NETGetLinkRecord(i)->driverId == driver && NETGetLinkRecord(i)->instance == instance) {
        NETEnableLink(i);
        NETSetCurrentLink(i);
      }
    }
  }
  static void Click(WindowID wid) { WinSendMessageToWindowID(wid, kWmLeftUp, 0, 0); }
  // Types into a field as a player does: a click begins editing, what the field holds is rubbed
  // out, then the characters.
  static void Type(WindowID wid, const std::string& text, bool enter = true) {
    Click(wid);
    for (int i = 0; i < 80; ++i) WinSendMessageToWindowID(wid, kWmChar, 8, 0);
    for (const char c : text) WinSendMessageToWindowID(wid, kWmChar, static_cast<u8>(c), 0);
    if (enter) WinSendMessageToWindowID(wid, kWmChar, 13, 0);
  }
  static bool Visible(WindowID wid) { return WinWindowIDExists(wid) && WinIsWindowIDVisible(wid); }
  static std::string DialogueText() {
    if (!WinWindowIDExists(kWinDialogueId)) return "";
    const WinHandle label = WinGetChildWindow(WinGetWinHandleFromWindowID(kWinDialogueId), 0);
    u32 length = 0;
    if (WinGetWindowTextLength(label, &length) != 0 || length == 0) return "";
    std::string text(length, '\0');
    WinGetWindowText(label, text.data());
    text.pop_back();
    return text;
  }
  // The cell texts of a row.
  static std::string Cell(WindowID row, u16 cell) {
    const WinHandle hwnd = WinGetChildWindow(Handle(row), cell);
    u32 length = 0;
    if (WinGetWindowTextLength(hwnd, &length) != 0 || length == 0) return "";
    std::string text(length, '\0');
    WinGetWindowText(hwnd, text.data());
    text.pop_back();
    return text;
  }
  static void WriteBook(const std::vector<MkLinkBookEntry>& entries) {
    const std::vector<uint8_t> bytes = MkEncodeLinkBook(entries);
    testsupport::WriteFile("TKLINKS.LBK", std::string(bytes.begin(), bytes.end()));
    LbkFree();
  }
  static MkLinkBookEntry Guest() { return MkDemoLinkBook()[0]; }
  static MkLinkBookEntry Session() { return MkDemoLinkBook()[2]; }
  uint64_t nanos_ = 0;
};

TEST_F(NetSetup, OpensOnTheDirectLinkWithItsDescriptionAndLeavingUnchangedWritesNothing) {
  // The connection screen first, as a player comes: it completes [GLOBAL] itself.
  Create(700);
  ScreenSetCurrentID(700);
  ASSERT_EQ(CnxCreateConnectionScreen(), 0);
  ASSERT_EQ(CnxShowConnectionScreen(), 0);
  const std::string before = testsupport::ReadFile(kIni);
  ASSERT_EQ(NscShowNetSetupScreen(), 0);
  WinSendMessageToWindowID(kConnectionScreenId, kWmDestroy, 0, 0);
  EXPECT_EQ(ScreenGetCurrentID(), kNscSetupScreenId);
  EXPECT_EQ(TextOfWindow(kNscFirstLinkLine), Direct());
  EXPECT_EQ(PictureOf(kNscSetupScreenId), "NETSETUP.TGA");
  // Only the direct link is offered: one line, no slider.
  EXPECT_EQ(NETCountActiveLinks(), 1);
  EXPECT_FALSE(WinWindowIDExists(kNscFirstLinkLine + 1));
  EXPECT_FALSE(WinWindowIDExists(kNscLinkSlider));
  // The description is the direct link's own file (NDSC0104), its first line first.
  const std::string file = testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/DATA/NDSC0104.ENG");
  EXPECT_EQ(TextOfWindow(kNscDescription).substr(0, 30), file.substr(0, 30));
  // The panel: mode 2 (the demo's ConnectToMode) set, the address book's list away.
  EXPECT_EQ(GadGetRadioState(Handle(kTcpModeAddress)), 1);
  EXPECT_EQ(GadGetRadioState(Handle(kTcpModeBook)), 0);
  EXPECT_FALSE(Visible(kTcpListBox));
  // The set mode's button clicked again writes nothing.
  Click(kTcpModeAddress);
  EXPECT_EQ(testsupport::ReadFile(kIni), before);
  Click(kNscLeaveButton);
  EXPECT_EQ(ScreenGetCurrentID(), kConnectionScreenId);
  EXPECT_FALSE(WinWindowIDExists(kNscSetupScreenId));
  EXPECT_EQ(testsupport::ReadFile(kIni), before);
}

// No link enabled: the connection screen's no-link message leads here; leaving with the direct
// link chosen enables it and copies its description, name and panel mask into [GLOBAL].
TEST_F(NetSetup, TheNoLinkMessageLeadsHereAndLeavingEnablesTheChosenLink) {
  std::string ini = testsupport::ReadFile(kIni);
  ini.replace(ini.find("ENABLED=YES"), 11, "ENABLED=NO");
  // The link's own mask, to see it copied.
  ini.replace(ini.find("ConnectWindows=31\r\nWebAnnounceAddr"), 17, "ConnectWindows=15");
  testsupport::WriteFile(kIni, ini);
  Create(700);
  ScreenSetCurrentID(700);
  ASSERT_EQ(CnxCreateConnectionScreen(), 0);
  ASSERT_EQ(CnxShowConnectionScreen(), 0);
  ASSERT_EQ(NETGetCurrentLink(), kNoLink);
  ASSERT_TRUE(WinIsMessageDialogOpen());
  // The message's button (the dialogue frame's second child).
  WinSendMessage(WinGetChildWindow(Handle(kWinDialogueId), 1), kWmLeftUp, 0, 0);
  ASSERT_EQ(ScreenGetCurrentID(), kNscSetupScreenId);
  EXPECT_FALSE(WinWindowIDExists(kConnectionScreenId));
  EXPECT_EQ(NscGetSelectedLink(), 0);  // the first link offered
  EXPECT_TRUE(WinWindowIDExists(kTcpModeAddress));
  Click(kNscLeaveButton);
  EXPECT_EQ(ScreenGetCurrentID(), kConnectionScreenId);
  EXPECT_EQ(NETGetLinkName(NETGetCurrentLink()), Direct());
  EXPECT_EQ(Key(Direct().c_str(), "ENABLED"), "YES");
  EXPECT_EQ(Key("GLOBAL", "DESCRIPTION"), WinGetTextFromID(kTxtTcpLinkDescription));
  EXPECT_EQ(Key("GLOBAL", "LINKNAME"), WinGetTextFromID(kTxtChoiceAddress));
  EXPECT_EQ(Key("GLOBAL", "ConnectWindows"), "15");
  EXPECT_FALSE(WinIsMessageDialogOpen());
}

TEST_F(NetSetup, FourLinksGiveASliderOfTwoStepsAndOnlyTheDirectLinkCanBeChosen) {
  // The two TCP/IP links, the INTERNAL loopback and one DirectPlay provider.
  ASSERT_TRUE(dp::RegisterProvider(dp::kGuidProviderIpx, "IPX", dp::Transport::Loopback));
  ASSERT_EQ(NETStartup(), 0);
  MakeAllAvailable();
  ASSERT_EQ(NETCountActiveLinks(), 4);
  Show();
  u16 steps = 0;
  MemHandle table = 0;
  ASSERT_EQ(GadGetSliderSteps(Handle(kNscLinkSlider), &steps, &table), 0);
  EXPECT_EQ(steps, 2);  // four links, three lines: the first line shows link 0 or link 1
  for (u16 i = 0; i < 3; ++i) EXPECT_EQ(TextOfWindow(kNscFirstLinkLine + i), NETGetActiveLink(i)->name);
  // One step of the slider (whichever arrow moves it off the top) shows links 1 to 3.
  WinSendMessageToWindowID(kNscLinkSlider, kWmCommand, kGadSliderStepDown, 0);
  if (GadGetSliderValue(Handle(kNscLinkSlider)) == 0) {
    WinSendMessageToWindowID(kNscLinkSlider, kWmCommand, kGadSliderStepUp, 0);
  }
  ASSERT_EQ(GadGetSliderValue(Handle(kNscLinkSlider)), 1u);
  for (u16 i = 0; i < 3; ++i) EXPECT_EQ(TextOfWindow(kNscFirstLinkLine + i), NETGetActiveLink(i + 1)->name);
  EXPECT_EQ(NscLineToLinkIndex(kNscFirstLinkLine + 2), 3);
  // A click on another link than the direct one: text 550, the choice and the panel kept.
  const WinHandle panel = Handle(kNscPanel);
  Click(kNscFirstLinkLine);  // link 1, the lobby-server link
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtLinkNotUsable));
  EXPECT_EQ(NscGetSelectedLink(), 0);
  EXPECT_EQ(Handle(kNscPanel), panel);
  EXPECT_TRUE(WinWindowIDExists(kTcpModeAddress));
}

TEST_F(NetSetup, AFileWithoutTheDirectLinksKeysGetsThemAtTheFirstBuild) {
  testsupport::WriteFile(kIni, "[GLOBAL]\r\nConnectWindows=31\r\n[" + Direct() + "]\r\nENABLED=YES\r\n");
  Show();
  EXPECT_EQ(Key(Direct().c_str(), "ConnectToMode"), "2");
  EXPECT_EQ(Key(Direct().c_str(), "DESCRIPTION"), WinGetTextFromID(kTxtTcpLinkDescription));
  EXPECT_EQ(Key(Direct().c_str(), "ConnectWindows"), "31");
  EXPECT_EQ(GadGetRadioState(Handle(kTcpModeAddress)), 1);
}

// Mode 0 with an empty book, then the book filled through the editor: the default follows.
TEST_F(NetSetup, TheAddressBookIsEditedThroughTheEditorAndTheDefaultFollowsItsEntries) {
  WriteBook({Guest(), Session()});
  IniWriteString(kIni, Direct().c_str(), "ConnectToMode", "0");
  Show();
  EXPECT_EQ(TextOfWindow(kTcpDefaultName), WinGetTextFromID(kTxtNoDefaultEntry));
  EXPECT_FALSE(Visible(kNscLeaveButton));
  // New: the editor with OK hidden until the entry is valid.
  Click(kLbkNewButton);
  ASSERT_TRUE(WinWindowIDExists(kTcpEditor));
  EXPECT_FALSE(Visible(kTcpEditorOk));
  Type(kTcpNameField, "office");
  EXPECT_FALSE(Visible(kTcpEditorOk));  // no host nor address yet
  Type(kTcpHostField, "localhost");
  EXPECT_TRUE(Visible(kTcpEditorOk));
  Type(kTcpPortField, "");  // empty: the standard port, shown as text 483
  EXPECT_EQ(TextOfWindow(kTcpPortField), WinGetTextFromID(kTxtDefaultPort));
  Type(kTcpPortField, "70000");  // refused: the field shows the port it had
  EXPECT_EQ(TextOfWindow(kTcpPortField), WinGetTextFromID(kTxtDefaultPort));
  Click(kTcpEditorOk);
  EXPECT_FALSE(WinWindowIDExists(kTcpEditor));
  LinkBookEntry e;
  ASSERT_EQ(LbkGetEntry(1, 0, &e), 0);
  EXPECT_STREQ(e.name, "office");
  EXPECT_EQ(LbkEntryPort(e), 2914);
  // The first entry is the default, and the screen can be left again.
  EXPECT_EQ(Key(Direct().c_str(), "DEFAULTSERVERUSER"), "0");
  EXPECT_EQ(TextOfWindow(kTcpDefaultName), "office");
  EXPECT_TRUE(Visible(kNscLeaveButton));
  EXPECT_EQ(Key(Direct().c_str(), "LINKNAME"), "office");
  // "alpha" sorts before "office" without regard to case: the default moves with "office".
  Click(kLbkNewButton);
  Type(kTcpNameField, "alpha");
  Type(kTcpAddressField, "10.1.2.3.");  // four numbers and one dot parse
  Click(kTcpEditorOk);
  ASSERT_EQ(LbkGetEntry(1, 0, &e), 0);
  EXPECT_STREQ(e.name, "alpha");
  EXPECT_EQ(e.data[64], 10);
  EXPECT_EQ(e.data[67], 3);
  EXPECT_EQ(Key(Direct().c_str(), "DEFAULTSERVERUSER"), "1");
  EXPECT_EQ(Cell(kTcpFirstRow, 0), "alpha");
  EXPECT_EQ(Cell(kTcpFirstRow, 1), "    -");
  EXPECT_EQ(Cell(kTcpFirstRow, 2), "10.1.2.3");
  // Edit: the toggle, the row; the name the field shows; a new host.
  Click(kLbkEditToggle);
  EXPECT_EQ(LbkGetEditMode(), kLbkModeEdit);
  Click(kTcpFirstRow);
  ASSERT_TRUE(WinWindowIDExists(kTcpEditor));
  EXPECT_EQ(TextOfWindow(kTcpNameField), "alpha");
  Type(kTcpHostField, "alpha.example");
  Click(kTcpEditorOk);
  ASSERT_EQ(LbkGetEntry(1, 0, &e), 0);
  char host[64];
  LbkEntryHost(e, host);
  EXPECT_STREQ(host, "alpha.example");
  EXPECT_EQ(LbkCount(1), 2);
  EXPECT_EQ(LbkGetEditMode(), kLbkModeSelect);
  // Delete the default ("office", 1) with its confirmation: the default falls to 0.
  Click(kLbkDeleteToggle);
  Click(kTcpFirstRow + 1);
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtDeleteEntryQuestion));
  WinSendMessage(WinGetChildWindow(Handle(kWinDialogueId), 1), kWmLeftUp, 0, 0);
  EXPECT_FALSE(WinIsMessageDialogOpen());
  EXPECT_EQ(LbkCount(1), 1);
  EXPECT_EQ(Key(Direct().c_str(), "DEFAULTSERVERUSER"), "0");
  // And the last: none is default, and mode 0 cannot be left.
  Click(kLbkDeleteToggle);
  Click(kTcpFirstRow);
  WinSendMessage(WinGetChildWindow(Handle(kWinDialogueId), 1), kWmLeftUp, 0, 0);
  EXPECT_EQ(LbkCount(1), 0);
  EXPECT_EQ(Key(Direct().c_str(), "DEFAULTSERVERUSER"), "-1");
  EXPECT_FALSE(Visible(kNscLeaveButton));
  // Mode 1 gives the leave button back and names the link by the mode.
  Click(kTcpModeSearch);
  EXPECT_TRUE(Visible(kNscLeaveButton));
  EXPECT_EQ(Key(Direct().c_str(), "ConnectToMode"), "1");
  EXPECT_EQ(Key(Direct().c_str(), "LINKNAME"), WinGetTextFromID(kTxtChoiceBroadcast));
}

TEST_F(NetSetup, FixedEntriesRefuseEditAndDelete) {
  MkLinkBookEntry fixed = MkDemoLinkBook()[1];
  fixed.flags = 6;
  WriteBook({Guest(), fixed, Session()});
  IniWriteString(kIni, Direct().c_str(), "ConnectToMode", "0");
  Show();
  Click(kLbkEditToggle);
  Click(kTcpFirstRow);
  EXPECT_FALSE(WinWindowIDExists(kTcpEditor));
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtEntryNotEditable));
  WinCloseMessageDialog();
  Click(kLbkDeleteToggle);
  Click(kTcpFirstRow);
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtEntryFixed));
  EXPECT_EQ(LbkCount(1), 1);
}

TEST(NetSetupRules, TheEntryEditorsRulesAndTheDefaultsShift) {
  // Valid: a name, a host text or an address, a port.
  struct Valid {
    const char* name;
    const char* host;
    u8 address0;
    u16 port;
    bool valid;
  };
  const Valid valid[] = {{"a", "h", 0, 2914, true},   {"a", "", 1, 1, true},     {"", "h", 1, 2914, false},
                         {"a", "", 0, 2914, false},   {"a", "h", 0, 0, false}};
  for (const Valid& v : valid) {
    LinkBookEntry e;
    e.kind = 1;
    std::snprintf(e.name, sizeof e.name, "%s", v.name);
    LbkSetEntryPartner(&e, v.host, 0, v.port);
    e.data[64] = v.address0;
    EXPECT_EQ(TCPIPIsEditBufferValid(e), v.valid) << v.name << "/" << v.host << "/" << v.port;
  }
  // Ports: the leading number; none is the standard 2914; above 65535 refused.
  struct Port {
    const char* text;
    bool taken;
    u16 port;
  };
  const Port ports[] = {{"", true, 2914}, {"0", true, 2914}, {"80x", true, 80}, {"65535", true, 65535},
                        {"65536", false, 0}, {"x1", true, 2914}};
  for (const Port& p : ports) {
    u16 port = 0;
    EXPECT_EQ(TCPIPReadPort(p.text, &port), p.taken) << p.text;
    if (p.taken) {
      EXPECT_EQ(port, p.port) << p.text;
    }
  }
  // The default (at 2 of 5 entries) against an insertion or deletion before, at and after it.
  struct Shift {
    i32 current;
    u16 index, change, remaining;
    i32 expected;
  };
  const Shift shifts[] = {
      {2, 1, 0, 6, 3}, {2, 2, 0, 6, 3}, {2, 3, 0, 6, 2},   // insertions: before and at move it
      {2, 1, 1, 4, 1}, {2, 2, 1, 4, 1}, {2, 3, 1, 4, 2},   // deletions: before and at move it down
      {0, 0, 1, 4, 0}, {0, 0, 1, 0, -1},                   // the first deleted: 0 while any remain
      {-1, 0, 0, 1, 0},                                    // the first entry added becomes the default
  };
  for (const Shift& s : shifts) {
    EXPECT_EQ(LbkShiftedDefault(s.current, s.index, s.change, s.remaining), s.expected)
        << s.current << " " << s.index << " " << s.change;
  }
}

TEST_F(NetSetup, TheLobbyServerPanelKeepsItsDefaultServerAndAnEightCharacterUser) {
  std::string ini = testsupport::ReadFile(kIni);
  ini.erase(ini.find("DEFAULTSERVERUSER=0\r\n"), 21);
  testsupport::WriteFile(kIni, ini);
  ASSERT_EQ(NETStartup(), 0);
  MakeAllAvailable();
  MakeCurrent(1, 5);
  Show();
  // Without DEFAULTSERVERUSER the first server is the default.
  EXPECT_EQ(TextOfWindow(kCwnDefaultName), "Guest");
  EXPECT_EQ(Cell(kCwnFirstRow, 0), "Guest");
  EXPECT_EQ(Cell(kCwnFirstRow, 1), "GUEST");
  // A new server whose user reaches a ninth character: 8 stored, no terminator in them.
  Click(kLbkNewButton);
  ASSERT_TRUE(WinWindowIDExists(kCwnEditor));
  Type(kCwnNameField, "Zed");
  Type(kCwnUserField, "ninechars", false);
  EXPECT_EQ(TextOfWindow(kCwnUserField), "ninechar");
  Type(kCwnPasswordField, "secret");
  const LinkBookEntry& buffer = CwnEditBuffer();
  EXPECT_EQ(std::memcmp(buffer.data, "ninechar", 8), 0);
  EXPECT_EQ(std::memcmp(buffer.data + 8, "secret", 7), 0);
  EXPECT_TRUE(Visible(kCwnEditorOk));
  Click(kCwnEditorOk);
  // An entry that sorts before the default keeps the same server as default.
  Click(kLbkNewButton);
  Type(kCwnNameField, "Aaron");
  Type(kCwnUserField, "a");
  Type(kCwnPasswordField, "b");
  Click(kCwnEditorOk);
  EXPECT_EQ(Key(Lobby().c_str(), "DEFAULTSERVERUSER"), "1");
  EXPECT_EQ(TextOfWindow(kCwnDefaultName), "Guest");
  // Aaron chosen (row 0), then deleted: the default stays 0.
  Click(kCwnFirstRow);
  EXPECT_EQ(Key(Lobby().c_str(), "DEFAULTSERVERUSER"), "0");
  Click(kLbkDeleteToggle);
  Click(kCwnFirstRow);
  WinSendMessage(WinGetChildWindow(Handle(kWinDialogueId), 1), kWmLeftUp, 0, 0);
  EXPECT_EQ(Key(Lobby().c_str(), "DEFAULTSERVERUSER"), "0");
  EXPECT_EQ(Cell(kCwnFirstRow, 0), "Guest");
  // Guest cannot be deleted.
  Click(kLbkDeleteToggle);
  Click(kCwnFirstRow);
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtEntryFixed));
  // The book read back holds what was edited, the user by its length.
  LbkFree();
  ASSERT_EQ(LbkLoad(), 0);
  ASSERT_EQ(LbkCount(0), 2);
  LinkBookEntry zed;
  ASSERT_EQ(LbkGetEntry(0, 1, &zed), 0);
  EXPECT_STREQ(zed.name, "Zed");
  char user[9], password[64];
  LbkEntryUser(zed, user);
  LbkEntryPassword(zed, password);
  EXPECT_STREQ(user, "ninechar");
  EXPECT_STREQ(password, "secret");
}

TEST_F(NetSetup, TheDirectPlayPanelsByInstance) {
  const struct {
    dp::Guid guid;
    const char* name;
  } providers[] = {{dp::kGuidProviderIpx, "IPX"},       {dp::kGuidProviderTcpip, "TCP/IP"},
                   {dp::kGuidProviderModem, "Modem"},   {dp::kGuidProviderSerial, "Serial"},
                   {dp::kGuidProviderLoopback, "LOOPBACK"}};
  for (const auto& p : providers) ASSERT_TRUE(dp::RegisterProvider(p.guid, p.name, dp::Transport::Loopback));
  ASSERT_EQ(NETStartup(), 0);
  MakeAllAvailable();
  // Instance 0: the link name, the computer's when none is set, and what Enter confirms.
  // The name field's class is its own: the play options' hole-count box, registered before any
  // panel opens (as the game registers it at start-up), keeps its procedure once the panel has
  // registered the field's.
  const WindowProc holeCountBox = [](WinHandle, WindowMessage, u16, u32) -> i16 { return 7; };
  WinRegisterClass(kWcHoleCountBox, 2, holeCountBox);
  MakeCurrent(3, 0);
  Show();
  WinHandle box = 0;
  ASSERT_EQ(WinCreateWindow(&box, 3999, kWcHoleCountBox, kWsEnabled, 0, 0, 20, 20, kWinRootHandle, 0), 0);
  EXPECT_EQ(WinGetWindowProc(box), holeCountBox);
  EXPECT_EQ(Key("IPX", "LINKNAME"), os::ComputerName().substr(0, 23));
  EXPECT_EQ(TextOfWindow(kDpNameField), os::ComputerName().substr(0, 23));
  Type(kDpNameField, "Mine");
  EXPECT_EQ(Key("IPX", "LINKNAME"), "Mine");
  // Instance 2: the session book with "Fill in"; its first entry names the link and [GLOBAL].
  MakeCurrent(3, 2);
  Show();
  const std::string session = WinGetTextFromID(kTxtDefaultDirectPlayEntry);
  EXPECT_EQ(Cell(kDpFirstRow, 0), session);
  EXPECT_EQ(Cell(kDpFirstRow, 1), "Fill in");
  EXPECT_EQ(Key("Modem", "LINKNAME"), session);
  EXPECT_EQ(Key("GLOBAL", "LINKNAME"), session);
  // Instances 1, 3 and another: the notes.
  const std::pair<u32, TextID> notes[] = {{1, kTxtDirectPlayNote1}, {3, kTxtDirectPlayNote3},
                                          {0xFFFFFFFFu, kTxtDirectPlayNote4}};
  for (const auto& [instance, text] : notes) {
    MakeCurrent(3, instance);
    Show();
    EXPECT_EQ(TextOfWindow(kDpNote), WinGetTextFromID(text)) << instance;
  }
}

TEST_F(NetSetup, LongSettingsAndDamagedBooksShowCutAndNothingBreaks) {
  const std::string v64(64, 'w');
  std::string ini = "[GLOBAL]\r\n";
  for (const char* key : {"ConnectWindows", "DESCRIPTION", "LINKNAME", "ConnectTimeOut"}) ini += std::string(key) + "=" + v64 + "\r\n";
  ini += "[" + Direct() + "]\r\n";
  for (const char* key : {"ENABLED", "ConnectToMode", "DEFAULTSERVERUSER", "SpecificAddress", "DESCRIPTION",
                          "ConnectWindows", "LINKNAME"}) {
    ini += std::string(key) + "=" + v64 + "\r\n";
  }
  testsupport::WriteFile(kIni, ini);
  // Every truncation of a sound book gives the default book, and the screen builds on it.
  const std::vector<uint8_t> sound = MkEncodeLinkBook(MkDemoLinkBook());
  for (size_t length = 0; length < sound.size(); length += 37) {
    testsupport::WriteFile("TKLINKS.LBK", std::string(sound.begin(), sound.begin() + length));
    LbkFree();
    if (NETIsStarted()) NETShutdown();
    ASSERT_EQ(NETStartup(), 0);
    MakeAllAvailable();
    Show();
    EXPECT_EQ(LbkCount(0), 1) << length;
    EXPECT_EQ(LbkCount(1), 0) << length;
    EXPECT_TRUE(WinWindowIDExists(kNscPanel));
    // A mode that is not a number reads as 2 and is written back so.
    EXPECT_EQ(Key(Direct().c_str(), "ConnectToMode"), "2");
    EXPECT_EQ(GadGetRadioState(Handle(kTcpModeAddress)), 1);
  }
}

TEST_F(NetSetup, DescriptionsFallBackToTheGeneralFileAndAreCutToTheirBox) {
  // A data folder with only the general description: the direct link shows it.
  std::filesystem::create_directory("data0");
  const std::string data = std::string(TEEMARK_DATA_DIR) + "/DATA/";
  std::filesystem::copy_file(data + "NETSETUP.TGA", "data0/NETSETUP.TGA");
  testsupport::WriteFile("data0/NDSCXXXX.ENG", "General text");
  Show();
  GcfSetDataPath(0, (std::filesystem::current_path().string() + "/data0/").c_str());
  ASSERT_EQ(NscShowLinkDescription(1, 4), 0);
  EXPECT_EQ(TextOfWindow(kNscDescription), "General text");
  // An empty file, and one of 64 KB of long lines: the box holds what fits, within its size.
  testsupport::WriteFile("data0/NDSC0104.ENG", "");
  ASSERT_EQ(NscShowLinkDescription(1, 4), 0);
  EXPECT_EQ(TextOfWindow(kNscDescription), "");
  std::string huge;
  while (huge.size() < 65536) huge += std::string(300, 'M') + "\r\n";
  testsupport::WriteFile("data0/NDSC0104.ENG", huge);
  ASSERT_EQ(NscShowLinkDescription(1, 4), 0);
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(Handle(kNscDescription), &x, &y, &w, &h);
  EXPECT_LE(w, 440);
  EXPECT_LE(h, 60);
  EXPECT_LT(y + h, 230);  // above the panel
  EXPECT_FALSE(TextOfWindow(kNscDescription).empty());
  GcfSetDataPath(0, data.c_str());
}

}  // namespace
