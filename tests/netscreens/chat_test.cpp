// The chat: the format of a line, its wrap, the 4096-byte store, the entry's keys, the addressees
// of each screen and radio state, the game panel with its member lines and icon, and received
// blocks from a peer that keeps no rules.
//
// Expected values are worked from the rules, not read back from the code: the wrap's widths are
// chosen as the measured width of the row the rule must keep, so the only blank that may cut is
// known before the call; the store's rows are counted from the lines the test wrote.
#include "netscreens/chat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/memory.h"
#include "display/font.h"
#include "net/logonrecord.h"
#include "net/netcore.h"
#include "net/router.h"
#include "netscreens/addrlist.h"
#include "netscreens/lobbylists.h"
#include "netscreens/netnames.h"
#include "play/dropback.h"
#include "screens/screenfixture.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/wingeom.h"
#include "window/winloop.h"

namespace {

constexpr WindowID kLobby = 1107;
constexpr WindowID kRoom = 3600;
constexpr WindowID kCourseSelect = 1000;
constexpr WindowID kRequests = 3992;

const NetAddress kOwn = NetAddrMake(1, 0x0A000001, 0, 0);
const NetAddress kServer = NetAddrMake(1, 0x0A000009, 4, 1);
const NetAddress kPacket = NetAddrMake(1, 0x0A000008, 1, 7);
const NetAddress kAnn = NetAddrMake(1, 0x0A000002, 3, 0);
const NetAddress kBob = NetAddrMake(1, 0x0A000003, 3, 0);

// A message the chat posted to the request window: the block's fields and its addressees.
struct Sent {
  std::string text;
  NetAddress sender{};
  std::string name;
  std::vector<NetAddress> to;
};

class Chat : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ChtRegisterClasses();
    NETSetOwnAddress(kOwn);
    WinHandle requests = 0;
    ASSERT_EQ(WinCreateWindow(&requests, kRequests, wintest::kRecordingClass, kWsHidden, 0, 0, 1, 1,
                              kWinRootHandle, 0),
              0);
    memory_ = MemGetUsage(nullptr);
  }
  void TearDown() override {
    ChtClearChatText();
    ScreenTest::TearDown();
  }

  // Everything the test made goes: the screens (with the strip on them), the lists, the text.
  static void DestroyScreens() {
    for (WindowID wid : {kLobby, kRoom, kCourseSelect, WindowID{200}}) {
      if (WinWindowIDExists(wid) == 0) continue;
      WinHandle hwnd = WinGetWinHandleFromWindowID(wid);
      WinDestroyWindow(&hwnd);
    }
    AddrListClear(0);
    AddrListClear(1);
    LobbyListClear(1);
    ChtClearChatText();
  }
  static WinHandle Screen(WindowID wid, u16 children = 40) {
    WinHandle hwnd = 0;
    EXPECT_EQ(WinCreateWindow(&hwnd, wid, 1, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, children), 0);
    ScreenSetCurrentID(wid);
    return hwnd;
  }
  static void Member(const NetAddress& address, const char* name) {
    u8 entry[60] = {};
    std::memcpy(entry, address.data(), 10);
    std::snprintf(reinterpret_cast<char*>(entry + 14), 32, "%s", name);
    u16 position = 0;
    ASSERT_EQ(LobbyListInsert(1, entry, &position), kLobbyListAdded);
  }
  static WinHandle Radio(WindowID wid, WinHandle parent, u16 on) {
    WinHandle hwnd = 0;
    EXPECT_EQ(WinCreateWindow(&hwnd, wid, 18, kWsEnabled, 300, 300, 0, 0, parent, 0), 0);
    if (on != 0) WinSendMessage(hwnd, kWmCommand, kGadRadioSetState, 1);
    return hwnd;
  }

  // Delivers what the chat posted and decodes (and frees) each message to the request window.
  static std::vector<Sent> TakeSent() {
    for (int i = 0; i < 20 && WinCountDelayedMessages() > 0; ++i) WinDeliverDelayedMessages(0);
    std::vector<Sent> out;
    for (const wintest::Received& r : wintest::g_received) {
      if (r.msg != kWmNetEvent || r.wParam != 8) continue;
      MemHandle block = static_cast<MemHandle>(r.lParam);
      u8* bytes = nullptr;
      EXPECT_EQ(MemGetPointerFromID(block, &bytes), 0);
      EXPECT_EQ(MemGetSizeofMemoryBlock(block), 172u);
      Sent s;
      s.text.assign(reinterpret_cast<char*>(bytes), strnlen(reinterpret_cast<char*>(bytes), 128));
      std::memcpy(s.sender.data(), bytes + 128, 10);
      s.name.assign(reinterpret_cast<char*>(bytes + 140), strnlen(reinterpret_cast<char*>(bytes + 140), 32));
      MemHandle list = 0;
      std::memcpy(&list, bytes + 138, 2);
      u8* rows = nullptr;
      if (list != 0 && MemGetPointerFromID(list, &rows) == 0) {
        for (u32 k = 0; k < MemGetSizeofMemoryBlock(list) / 10; ++k) {
          NetAddress a{};
          std::memcpy(a.data(), rows + 10 * k, 10);
          s.to.push_back(a);
        }
        MemFreeMemory(&list);
      }
      MemFreeMemory(&block);
      out.push_back(s);
    }
    wintest::g_received.clear();
    return out;
  }

  static void Type(const std::string& keys) {
    for (char c : keys) WinSendMessageToWindowID(kChtEntry, kWmChar, static_cast<u8>(c), 0);
  }
  static void BeginTyping() { WinSendMessageToWindowID(kChtEntry, kWmLeftUp, 0, 0); }
  static std::string EntryText() { return TextOfWindow(kChtEntry); }
  static u16 Width(const std::string& text) {
    u16 w = 0, h = 0;
    EXPECT_EQ(ScrGetTextExtent(text.c_str(), &w, &h), 0);
    return w;
  }

  u32 memory_ = 0;
};

// ---- the line and its wrap ------------------------------------------------------------------------

TEST_F(Chat, AFormattedLineCarriesTheNameColourTheColumnAndTheTextMark) {
  char line[kChtLineSize];
  ChtFormatLine(line, "ann", 75, 42, "hello there");
  EXPECT_EQ(std::string(line), std::string("\x02") + "K" + "6ann :\x03" "42\x02" "06\x01hello there");
  // Control bytes from a peer are blanks; longer names and texts stop at 31 and 127 bytes.
  ChtFormatLine(line, std::string(40, 'n').c_str(), 25, 7, ("a\nb\x02" + std::string(200, 'x')).c_str());
  const std::string s(line);
  EXPECT_EQ(s.substr(3, 31), std::string(31, 'n'));
  EXPECT_EQ(s.substr(34, 2), " :");
  const size_t text = s.find('\x01') + 1;
  EXPECT_EQ(s.substr(text, 4), "a b ");
  EXPECT_EQ(s.size() - text, kChtTextMax);
}

TEST_F(Chat, ALongLineBreaksOnceAtTheLastBlankThatLetsTheFirstRowFit) {
  ScrSetFont(12);
  char line[kChtLineSize];
  ChtFormatLine(line, "ann", 75, 30, "one two three four five six");
  const std::string formatted(line);
  const std::string head = formatted.substr(0, formatted.find(" four"));
  // The window is exactly as wide as the row up to "three": later blanks give wider rows.
  ChtWrapLine(line, Width(head));
  EXPECT_EQ(std::string(line), head + "\n      four five six\n");

  // A short line only gains its newline.
  ChtFormatLine(line, "ann", 75, 30, "hi");
  ChtWrapLine(line, 400);
  EXPECT_EQ(std::string(line).back(), '\n');
  EXPECT_EQ(std::string(line).find("\n      "), std::string::npos);
}

TEST_F(Chat, AWordWithoutBlanksBreaksInsideAndABlankOfTheNameNeverBreaks) {
  ScrSetFont(12);
  char line[kChtLineSize];
  ChtFormatLine(line, "big ann", 75, 60, "abcdefghijklmnopqrstuvwxyz");
  const std::string formatted(line);
  const size_t text = formatted.find('\x01') + 1;
  // Wide enough for the text's first ten letters: the cut falls after them, and the name's blank
  // (which would give a narrower row) is not used.
  const u16 width = Width(formatted.substr(0, text + 10));
  ChtWrapLine(line, width);
  EXPECT_EQ(std::string(line), formatted.substr(0, text + 10) + "\n      klmnopqrstuvwxyz\n");
}

// ---- the store --------------------------------------------------------------------------------------

TEST_F(Chat, AFullStoreDropsWholeOldestRowsAndKeepsTheNewestLineWhole) {
  // Lines of 100 bytes (99 and a newline) and wrapped ones of two rows, numbered.
  std::vector<std::string> written;
  for (int i = 0; i < 120; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", i);
    std::string line = number + std::string(i % 3 == 0 ? 60 : 96, 'a' + i % 26);
    if (i % 3 == 0) line += "\n      tail" + std::string(number);
    line += "\n";
    ASSERT_EQ(ChtStoreLine(line.c_str()), 1);
    written.push_back(line);
    const u32 used = (ChtGetStoreHead() + kChtStoreSize - ChtGetStoreTail()) % kChtStoreSize;
    ASSERT_LT(used, kChtStoreSize);
  }
  // What is kept is a run of whole rows ending with the whole newest line.
  const std::string kept = ChtGetRows(0, 1000);
  std::string all;
  for (const std::string& w : written) all += w;
  ASSERT_GE(all.size(), kept.size());
  EXPECT_EQ(all.substr(all.size() - kept.size()), kept);
  EXPECT_EQ(all[all.size() - kept.size() - 1], '\n');  // the oldest kept row starts a row
  EXPECT_GE(kept.size(), kChtStoreSize - 1 - 170);      // no more dropped than one line needs
  EXPECT_LE(kept.size(), kChtStoreSize - 1);
  u16 rows = 0;
  for (char c : kept) rows += c == '\n';
  EXPECT_EQ(ChtCountRows(), rows);
  // Asking for more rows than there are stops at the head.
  EXPECT_EQ(ChtGetRows(rows - 1, 5), kept.substr(kept.rfind('\n', kept.size() - 2) + 1));
  ChtClearChatText();
  EXPECT_EQ(ChtCountRows(), 0);
  EXPECT_EQ(ChtGetRows(0, 5), "");
}

// ---- the strip: slider and screens ------------------------------------------------------------------

TEST_F(Chat, TheSliderShowsTheNewestRowsAfterALineAndMovingScreensEmptiesTheText) {
  const WinHandle lobby = Screen(kLobby);
  ASSERT_EQ(ChtCreateChatPanel(lobby, kChtStripRows), 0);
  for (int i = 0; i < 8; ++i) ChtShowReceivedLine(kAnn, ("line " + std::to_string(i)).c_str(), "ann");
  EXPECT_EQ(ChtCountRows(), 8);
  const WinHandle slider = Handle(kChtSlider);
  EXPECT_EQ(WinIsWindowVisible(slider), 1);
  u16 steps = 0;
  MemHandle table = 0;
  ASSERT_EQ(GadGetSliderSteps(slider, &steps, &table), 0);
  EXPECT_EQ(steps, 8 - 5 + 1);
  EXPECT_EQ(GadGetSliderValue(slider), 3u);  // rows 3..7 shown: the newest
  std::string shown = TextOfWindow(kChtText);
  EXPECT_NE(shown.find("line 7"), std::string::npos);
  EXPECT_EQ(shown.find("line 2"), std::string::npos);

  // The player goes to the game room: the same windows, emptied.
  const WinHandle room = Screen(kRoom);
  ASSERT_EQ(ChtCreateChatPanel(room, kChtStripRows), 0);
  EXPECT_EQ(WinGetParent(Handle(kChtEntry)), room);
  EXPECT_EQ(WinGetParent(Handle(kChtText)), room);
  EXPECT_EQ(ChtCountRows(), 0);
  EXPECT_EQ(TextOfWindow(kChtText), "");
  EXPECT_EQ(WinIsWindowVisible(slider), 0);
  // The strip's text window ends before its slider.
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(Handle(kChtText), &x, &y, &w, &h);
  u16 sx = 0;
  WinGetWindowRect(slider, &sx, &y, &w, &h);
  WinGetWindowRect(Handle(kChtText), &x, &y, &w, &h);
  EXPECT_LE(x + w, sx);
}

TEST_F(Chat, OwnLinesTakeColour25OthersColour75AndALineWithoutATextWindowIsDropped) {
  ChtShowReceivedLine(kAnn, "nobody hears", "ann");
  EXPECT_EQ(ChtCountRows(), 0);
  const WinHandle lobby = Screen(kLobby);
  ASSERT_EQ(ChtCreateChatPanel(lobby, kChtStripRows), 0);
  ChtShowReceivedLine(kAnn, "from ann", "ann");
  ChtShowReceivedLine(kOwn, "from me", "me");
  const std::string rows = ChtGetRows(0, 2);
  ASSERT_EQ(rows[0], '\x02');
  EXPECT_EQ(static_cast<u8>(rows[1]), kChtOtherColour);
  const size_t second = rows.find('\n') + 1;
  EXPECT_EQ(static_cast<u8>(rows[second + 1]), kChtOwnColour);
}

// ---- the entry --------------------------------------------------------------------------------------

TEST_F(Chat, TheEntrysKeys) {
  const WinHandle lobby = Screen(kLobby);
  ASSERT_EQ(ChtCreateChatPanel(lobby, kChtStripRows), 0);
  NETGetLogonRecord()->serverAddr = kServer;

  // Enter on blanks sends nothing and empties the entry.
  BeginTyping();
  Type("   \r");
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(EntryText(), "");

  // Esc throws the line away.
  BeginTyping();
  Type("never mind\x1b");
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(EntryText(), "");

  // Enter sends the line to the lobby server (no chosen users): sender C 3.
  BeginTyping();
  Type("hello all\r");
  std::vector<Sent> sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "hello all");
  EXPECT_EQ(sent[0].to, std::vector<NetAddress>{kServer});
  NetAddress own = kOwn;
  own[5] = 3;
  EXPECT_EQ(sent[0].sender, own);
  EXPECT_EQ(EntryText(), "");

  // Typing until the text is 20 pixels short of the box: the next character sends the line and
  // is itself lost.
  BeginTyping();
  u16 w = 0, h = 0;
  WinGetWindowSize(Handle(kChtEntry), &w, &h);
  std::string typed;
  ScrSetFont(6);
  while (Width(typed) + 20 <= w) typed += "w";
  // Each of these went in while the text before it was short enough.
  Type(typed);
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(EntryText(), typed);
  Type("Z");
  sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text.find('Z'), std::string::npos);
  EXPECT_EQ(sent[0].text.substr(0, typed.size()), typed);
  EXPECT_EQ(EntryText(), "");
  DestroyScreens();
  EXPECT_EQ(MemGetUsage(nullptr), memory_);
}

// ---- the addressees ---------------------------------------------------------------------------------

TEST_F(Chat, TheAddresseesOfEachScreenAndOption) {
  NETGetLogonRecord()->serverAddr = kServer;
  NETSetLoggedOn(1);
  NETSetLobbyPktAddress(kPacket);
  AddrListInsert(1, kAnn);  // a lobby user chosen
  AddrListInsert(0, kBob);  // a game member chosen
  struct Row {
    WindowID screen;
    int o3112, o3116, o3128;  // -1: no such window
    std::vector<NetAddress> to;
  };
  const std::vector<Row> rows = {
      {kLobby, 0, -1, -1, {kServer}},
      {kLobby, 1, -1, -1, {kAnn}},
      {kRoom, 0, 0, 0, {kServer}},
      {kRoom, 0, 1, 0, {kBob}},
      {kRoom, 0, 0, 1, {kPacket}},
      {kRoom, 1, 0, 1, {kAnn}},
      {kCourseSelect, -1, -1, -1, {kBob}},
  };
  for (const Row& row : rows) {
    const WinHandle screen = Screen(row.screen);
    if (row.o3112 >= 0) Radio(3112, screen, static_cast<u16>(row.o3112));
    if (row.o3116 >= 0) Radio(3116, screen, static_cast<u16>(row.o3116));
    if (row.o3128 >= 0) Radio(3128, screen, static_cast<u16>(row.o3128));
    ChtSendTypedLine("hi");
    const std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u) << row.screen;
    EXPECT_EQ(sent[0].to, row.to) << row.screen << " " << row.o3112 << row.o3116 << row.o3128;
    WinHandle gone = screen;
    WinDestroyWindow(&gone);
  }
  // A game screen with no member chosen: the lobby server.
  AddrListClear(0);
  Screen(kCourseSelect);
  ChtSendTypedLine("hi");
  std::vector<Sent> sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, std::vector<NetAddress>{kServer});
  // The room's lobby audience without a packet address, and a chosen list that is empty: nothing.
  NETSetLobbyPktAddress(NetAddress{});
  NETSetLoggedOn(0);
  const WinHandle room = Screen(kRoom, 40);
  Radio(3128, room, 1);
  ChtSendTypedLine("hi");
  AddrListClear(1);
  Radio(3112, room, 1);
  ChtSendTypedLine("hi");
  EXPECT_TRUE(TakeSent().empty());
  DestroyScreens();
  EXPECT_EQ(MemGetUsage(nullptr), memory_);
}

// ---- the game panel -----------------------------------------------------------------------------------

class ChatPanel : public Chat {
 protected:
  void SetUp() override {
    Chat::SetUp();
    ASSERT_EQ(ChtCreatePanelWindow(kWinRootHandle), 0);
    NETSetGameActive(1);
    screen_ = Screen(kCourseSelect);
  }
  void TearDown() override {
    NETSetGameActive(0);
    Chat::TearDown();
  }
  WinHandle screen_ = 0;
};

TEST_F(ChatPanel, OpeningWithNoMembersDoesNothing) {
  ASSERT_EQ(ChtCreateChatWindows(kCourseSelect), 0);
  ChtStartGameChat();
  EXPECT_EQ(ChtToggleChat(screen_), 1);
  EXPECT_EQ(ChtIsChatVisible(), 0);
  EXPECT_EQ(WinTestWindowStyleFromWindowID(kChtPanel, kWsSelected), 0);
}

TEST_F(ChatPanel, ToggledMembersChosenAndTheIconOfALineWhileClosed) {
  Member(kOwn, "me");
  Member(kAnn, "ann");
  ASSERT_EQ(ChtCreateChatWindows(kCourseSelect), 0);
  ChtStartGameChat();
  ChtPlaceChatPanel(kCourseSelect, 0);
  u16 x = 0, y = 0;
  WinGetWindowPos(Handle(kChtPanel), &x, &y);
  EXPECT_EQ(x, 94);
  EXPECT_EQ(y, 354);
  // The contents moved with the panel.
  WinGetWindowPos(Handle(kChtEntry), &x, &y);
  EXPECT_EQ(x, 94 + 30);
  EXPECT_EQ(y, 354 + 99);

  // A line while the panel is closed shows the icon; opening hides it.
  ChtShowReceivedLine(kAnn, "psst", "ann");
  EXPECT_EQ(WinIsWindowIDVisible(kChtIcon), 1);
  EXPECT_EQ(ChtToggleChat(screen_), 1);
  EXPECT_EQ(ChtIsChatVisible(), 1);
  EXPECT_EQ(WinIsWindowIDVisible(kChtIcon), 0);
  // Members present shown, the others hidden; member names on their lines ("ann" sorts first).
  EXPECT_EQ(WinIsWindowIDVisible(kChtFirstMemberLine + 1), 1);
  EXPECT_EQ(WinIsWindowIDVisible(kChtFirstMemberLine + 2), 0);
  // A line while open: no icon.
  ChtShowReceivedLine(kAnn, "again", "ann");
  EXPECT_EQ(WinIsWindowIDVisible(kChtIcon), 0);

  // A click on ann's line chooses her: the line selected, she alone is addressed.
  AddrListClear(0);
  WinSendMessageToWindowID(kChtFirstMemberLine, kWmLeftUp, 0, 0);
  EXPECT_EQ(AddrListContains(0, kAnn), 1);
  EXPECT_EQ(WinTestWindowStyleFromWindowID(kChtFirstMemberLine, kWsSelected), 1);
  ChtSendTypedLine("to ann");
  std::vector<Sent> sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, std::vector<NetAddress>{kAnn});
  WinSendMessageToWindowID(kChtFirstMemberLine, kWmLeftUp, 0, 0);
  EXPECT_EQ(AddrListContains(0, kAnn), 0);

  // Closing gives the input back to the screen.
  EXPECT_EQ(ChtToggleChat(screen_), 1);
  EXPECT_EQ(ChtIsChatVisible(), 0);
  EXPECT_EQ(WinTestWindowStyleFromWindowID(kChtPanel, kWsSelected), 0);
  // Outside a network game the key does nothing.
  NETSetGameActive(0);
  EXPECT_EQ(ChtToggleChat(screen_), 0);
  EXPECT_EQ(ChtIsChatVisible(), 0);
}

// A screen hidden and shown again with all its children (wParam 1: player select is, around
// player creation, while the chat windows stand on it) neither opens nor closes the chat: the
// chat window's own hidden style is what says whether it is open, so after it a closed chat is
// still closed and C opens it, and an open one is still open and C closes it.
TEST_F(ChatPanel, AScreenHiddenAndShownWithItsChildrenLeavesTheChatAsItWas) {
  Member(kAnn, "ann");
  ASSERT_EQ(ChtCreateChatWindows(kCourseSelect), 0);
  ChtStartGameChat();
  const auto hideAndShowWithChildren = [this] {
    WinSendMessage(screen_, kWmHide, 1, 0);
    WinSendMessage(screen_, kWmShow, 1, 0);
  };
  hideAndShowWithChildren();
  EXPECT_EQ(ChtIsChatVisible(), 0);
  EXPECT_EQ(ChtToggleChat(screen_), 1);
  EXPECT_EQ(ChtIsChatVisible(), 1);
  EXPECT_NE(WinTestWindowStyleFromWindowID(kChtPanel, kWsSelected), 0);
  hideAndShowWithChildren();
  EXPECT_EQ(ChtIsChatVisible(), 1);
  EXPECT_EQ(ChtToggleChat(screen_), 1);
  EXPECT_EQ(ChtIsChatVisible(), 0);
  EXPECT_EQ(WinTestWindowStyleFromWindowID(kChtPanel, kWsSelected), 0);
  // The chat windows made on the next screen keep the closed state.
  hideAndShowWithChildren();
  Screen(kLobby);
  ASSERT_EQ(ChtCreateChatWindows(kLobby), 0);
  EXPECT_EQ(ChtIsChatVisible(), 0);
}

TEST_F(ChatPanel, TheOpenPanelStepsAsideForASwingAndComesBack) {
  Member(kAnn, "ann");
  ASSERT_EQ(ChtCreateChatWindows(kCourseSelect), 0);
  ChtStartGameChat();
  for (int i = 0; i < 7; ++i) ChtShowReceivedLine(kAnn, ("row " + std::to_string(i)).c_str(), "ann");
  ChtToggleChat(screen_);
  // Opening shows the oldest rows.
  EXPECT_EQ(GadGetSliderValue(Handle(kChtSlider)), 0u);
  EXPECT_NE(TextOfWindow(kChtText).find("row 0"), std::string::npos);
  WinSendMessageToWindowID(kChtPanel, kWmMark, 0, 0);
  EXPECT_EQ(ChtIsChatVisible(), 0);
  WinSendMessageToWindowID(kChtPanel, kWmUnmark, 0, 0);
  EXPECT_EQ(ChtIsChatVisible(), 1);
  // New windows on the next screen stay open as the old ones were.
  Screen(200);
  ASSERT_EQ(ChtCreateChatWindows(200), 0);
  EXPECT_EQ(ChtIsChatVisible(), 1);
  ChtCloseChatPanel();
  ASSERT_EQ(ChtCreateChatWindows(kCourseSelect), 0);
  EXPECT_EQ(ChtIsChatVisible(), 0);
}

// The keys that follow C go into the panel's line: a "c" in it is a letter, not the key that
// closes the panel. Enter sends the line and gives the keys back to the screen (a "c" there
// toggles again); Esc throws the line away and closes the panel as Esc on the screen would. A
// panel that stepped aside for a swing opens afresh with a line ready.
TEST_F(ChatPanel, KeysAfterOpeningGoIntoTheLine) {
  Member(kOwn, "me");
  Member(kAnn, "ann");
  const WinHandle play = Screen(200);
  ASSERT_EQ(ChtCreateChatWindows(200), 0);
  ChtStartGameChat();
  AddrListClear(0);
  ASSERT_TRUE(AddrListInsert(0, kAnn) == kAddrListOk);
  wintest::g_received.clear();
  struct Case {
    const char* typed;
    const char* sent;  // nullptr: nothing sent
    bool open;         // the panel after the line's last key
  };
  for (const Case& c : {Case{"chip close\r", "chip close", true}, Case{"C c\r", "C c", true},
                        Case{"cancel this\x1b", nullptr, false}, Case{"\r", nullptr, true}}) {
    SCOPED_TRACE(c.typed);
    if (ChtIsChatVisible() != 0) ChtCloseChatPanel();
    EXPECT_EQ(ChtToggleChat(play), 1);
    ASSERT_EQ(ChtIsChatVisible(), 1);
    // The entry takes the keys and is being edited.
    EXPECT_EQ(WinGetInputWindow(), Handle(kChtEntry));
    u16 edited = 0;
    EXPECT_EQ(GadGetEditState(&edited), 1);
    EXPECT_EQ(edited, Handle(kChtEntry));
    for (const char* k = c.typed; *k != '\0'; ++k) {
      WinSendMessage(WinGetInputWindow(), kWmChar, static_cast<u8>(*k), 0);
      if (k[1] != '\0') {
        ASSERT_EQ(ChtIsChatVisible(), 1) << "after " << *k;
      }
    }
    const std::vector<Sent> sent = TakeSent();
    if (c.sent == nullptr) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].text, c.sent);
      EXPECT_EQ(sent[0].to, std::vector<NetAddress>{kAnn});
    }
    EXPECT_EQ(ChtIsChatVisible(), c.open ? 1 : 0);
    EXPECT_EQ(EntryText(), "");
    // The line is over: no box is edited and the keys go to the screen again.
    EXPECT_EQ(GadGetEditState(nullptr), 0);
    EXPECT_EQ(WinGetInputWindow(), play);
  }
  // A line typed to the full (20 pixels short of the box): the next character sends it and is
  // itself lost, and the typing goes on in a new line.
  if (ChtIsChatVisible() != 0) ChtCloseChatPanel();
  ChtToggleChat(play);
  u16 w = 0, h = 0;
  WinGetWindowSize(Handle(kChtEntry), &w, &h);
  std::string full;
  ScrSetFont(6);
  while (Width(full) + 20 <= w) full += "c";
  for (const char k : full + "Z") WinSendMessage(WinGetInputWindow(), kWmChar, static_cast<u8>(k), 0);
  std::vector<Sent> sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, full);
  EXPECT_EQ(ChtIsChatVisible(), 1);
  EXPECT_EQ(WinGetInputWindow(), Handle(kChtEntry));
  EXPECT_EQ(GadGetEditState(nullptr), 1);
  for (const char k : std::string("cc\r")) WinSendMessage(WinGetInputWindow(), kWmChar, static_cast<u8>(k), 0);
  sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "cc");
  EXPECT_EQ(WinGetInputWindow(), play);

  // Stepped aside for a swing while open (chosen, not shown): C shows it again with its line.
  ChtCloseChatPanel();
  ChtToggleChat(play);
  WinSendMessageToWindowID(kChtPanel, kWmMark, 0, 0);
  ASSERT_EQ(ChtIsChatVisible(), 0);
  EXPECT_EQ(GadGetEditState(nullptr), 0);
  EXPECT_EQ(ChtToggleChat(play), 1);
  EXPECT_EQ(ChtIsChatVisible(), 1);
  EXPECT_EQ(WinGetInputWindow(), Handle(kChtEntry));
  EXPECT_EQ(GadGetEditState(nullptr), 1);
  ChtCloseChatPanel();
  EXPECT_EQ(GadGetEditState(nullptr), 0);
  EXPECT_EQ(WinGetInputWindow(), play);
  WinSendMessageToWindowID(kChtPanel, kWmUnmark, 0, 0);
  DestroyScreens();
}

// On the play screen the chat panel stands clear of the drop panel (after a swing, where a drop
// begins), of the hole's plan view (112 x 200 at 520,100, or 10,100 when the golfer stands
// on the right) and of the bottom row's controls (the Options button at 14,452, the lie box,
// 120 x 22 at 83,452, the Swing button at 248,440, or 248,425 over the swing bar), and whole on
// the 640 x 480 screen, in both its places. Expected: rectangles that do not meet, from the
// windows' own rectangles and the play screen's places of the others.
TEST_F(ChatPanel, OnThePlayScreenThePanelLeavesTheDropPanelAndThePlanViewClear) {
  const WinHandle play = Screen(200);
  ASSERT_EQ(DrpCreateDropBackWindows(play), 0);
  struct Rect {
    int x, y, w, h;
  };
  const auto rectOf = [](WindowID wid) {
    u16 x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(WinGetWindowRectFromWindowID(wid, &x, &y, &w, &h), 0) << wid;
    return Rect{x, y, w, h};
  };
  const auto meet = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  std::vector<std::pair<const char*, Rect>> others{{"plan view on the right", {520, 100, 112, 200}},
                                                   {"plan view on the left", {10, 100, 112, 200}},
                                                   {"the Options button", {14, 452, 60, 22}},
                                                   {"the lie box", {83, 452, 120, 22}},
                                                   {"the Swing button", {248, 425, 132, 50}}};
  for (const WindowID wid : {kDrpPanel, kDrpForward, kDrpBackward, kDrpConfirm, kDrpCancel}) {
    others.push_back({"drop panel", rectOf(wid)});
  }
  for (const u16 mode : {u16{0}, u16{2}}) {
    ChtPlaceChatPanel(200, mode);
    const Rect chat = rectOf(kChtPanel);
    SCOPED_TRACE(mode);
    EXPECT_GT(chat.w, 200);
    EXPECT_LE(chat.x + chat.w, 640);
    EXPECT_LE(chat.y + chat.h, 480);
    for (const auto& [what, r] : others) EXPECT_FALSE(meet(chat, r)) << what << " at " << r.x << "," << r.y;
  }
  DestroyScreens();
}

// ---- a peer that keeps no rules -----------------------------------------------------------------------

TEST_F(Chat, BlocksWithUnterminatedTextsAndNamesShowSaneLines) {
  const WinHandle room = Screen(kRoom);
  ASSERT_EQ(ChtCreateChatPanel(room, kChtStripRows), 0);
  for (u8 fill : {u8{'W'}, u8{'\n'}, u8{2}, u8{0xFF}}) {
    MemHandle block = 0;
    u8* bytes = nullptr;
    ASSERT_EQ(MemAllocateMemory(172, &block, &bytes, static_cast<MemoryId>(109), 0), 0);
    std::memset(bytes, fill, 172);
    ChtShowReceivedBlock(block);
    MemFreeMemory(&block);
  }
  // A block too short for the layout is dropped.
  MemHandle shortBlock = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(60, &shortBlock, &bytes, static_cast<MemoryId>(109), 0), 0);
  std::memset(bytes, 'x', 60);
  ChtShowReceivedBlock(shortBlock);
  MemFreeMemory(&shortBlock);
  // Each bad line is one line of at most two rows, with a 127-byte text at most.
  const u16 rows = ChtCountRows();
  EXPECT_GE(rows, 4);
  EXPECT_LE(rows, 8);
  const std::string all = ChtGetRows(0, 100);
  size_t texts = 0;
  for (size_t at = all.find('\x01'); at != std::string::npos; at = all.find('\x01', at + 1)) {
    ++texts;
    size_t end = all.find('\n', at);
    EXPECT_LE(end - at - 1, kChtTextMax);
  }
  EXPECT_EQ(texts, 4u);
  // The next good line shows whole.
  ChtShowReceivedLine(kAnn, "good line", "ann");
  EXPECT_NE(TextOfWindow(kChtText).find("good line"), std::string::npos);
  DestroyScreens();
  EXPECT_EQ(MemGetUsage(nullptr), memory_);
}

}  // namespace
