// The game room and the game creation panel: the rules of their lists and buttons, run in one
// process on the demo data's pictures. Expected flag words, counts and texts come from the rules
// of the room (creator, connected, chosen) worked by hand for each case.
#include "netscreens/gameroom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/memory.h"
#include "core/textids.h"
#include "net/localserver.h"
#include "net/logonrecord.h"
#include "net/netstage.h"
#include "net/router.h"
#include "netscreens/addrlist.h"
#include "netscreens/chat.h"
#include "netscreens/gamecreate.h"
#include "netscreens/lobbylists.h"
#include "netscreens/netnames.h"
#include "screens/screenfixture.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winloop.h"

namespace {

constexpr WindowID kLobby = 1107;
constexpr WindowID kRequests = 3992;

const NetAddress kHost = NetAddrMake(1, 0x0A000001, 3, 0);
const NetAddress kJoiner = NetAddrMake(1, 0x0A000002, 3, 0);

NetAddress Member(int i) { return NetAddrMake(1, 0x0B000000u + static_cast<u32>(i), 3, 0); }

// The lobby's user lines and slider as the lobby registers them: a label and a chat mark.
i16 UserLineStandIn(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCreate) {
    const WindowRecord line = WinGetRecord(hwnd);
    WinHandle label = 0;
    WinCreateWindow(&label, WinGetUniqueWindowID(), 4, 0, line.x, line.y, line.w, line.h, hwnd, 0);
    return 1;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

class Room : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    WinRegisterClass(306, 4, &UserLineStandIn);
    WinRegisterClass(301, 2, &GadSliderBarProc);
    WinHandle requests = 0;
    ASSERT_EQ(WinCreateWindow(&requests, kRequests, wintest::kRecordingClass, kWsHidden, 0, 0, 1, 1, kWinRootHandle, 0),
              0);
    memory_ = MemGetUsage(nullptr);
  }
  void TearDown() override {
    for (WindowID wid : {WindowID{kGrmScreen}, kLobby}) {
      if (WinWindowIDExists(wid)) {
        WinHandle h = WinGetWinHandleFromWindowID(wid);
        WinDestroyWindow(&h);
      }
    }
    for (u16 t = 0; t < 5; ++t) LobbyListClear(t);
    while (NetQGetCount(0) > 0) NetQDropFirst(0);
    ScreenTest::TearDown();
  }

  // This machine as the game's creator (its own address is the logon's external one) or not.
  static void BeThe(bool creator) {
    NETSetOwnAddress(creator ? kHost : kJoiner);
    NETSetLoggedOn(1);
    NETSetLogonExtAddress(kHost);
  }
  static std::array<u8, 60> Record(const NetAddress& a, const char* name, u32 flags = 0) {
    std::array<u8, 60> r{};
    std::memcpy(r.data(), a.data(), 10);
    std::snprintf(reinterpret_cast<char*>(r.data() + 14), 32, "%s", name);
    std::memcpy(r.data() + kGrmFlagsAt, &flags, 4);
    return r;
  }
  static void Add(const NetAddress& a, const char* name, u32 flags) {
    const auto r = Record(a, name, flags);
    u16 position = 0;
    ASSERT_EQ(LobbyListInsert(1, r.data(), &position), kLobbyListAdded);
  }
  static u32 FlagsOf(u16 index) {
    GrmRecord r{};
    EXPECT_EQ(LobbyListGet(1, r.data(), index), 0u);
    return GrmFlags(r);
  }
  static MemHandle Block(const void* bytes, u32 size) {
    MemHandle block = 0;
    u8* p = nullptr;
    EXPECT_EQ(MemAllocateMemory(size, &block, &p, static_cast<MemoryId>(106), 0), 0);
    std::memcpy(p, bytes, size);
    return block;
  }
  static void Event(u16 code, u32 lParam) { WinSendMessageToWindowID(kGrmScreen, kWmNetEvent, code, lParam); }
  void OpenRoom() {
    WinHandle lobby = 0;
    ASSERT_EQ(WinCreateWindow(&lobby, kLobby, 1, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 40), 0);
    ScreenSetCurrentID(kLobby);
    ASSERT_EQ(ChtCreateChatPanel(lobby, kChtStripRows), 0);
    ASSERT_EQ(GrmOpenGameRoom(), 0);
    ASSERT_EQ(ScreenGetCurrentID(), kGrmScreen);
    ASSERT_FALSE(WinWindowIDExists(kLobby));
  }
  // The codes the room posted to the request window (their blocks freed).
  static std::vector<u16> TakeRequests(std::vector<std::vector<u8>>* blocks = nullptr) {
    for (int i = 0; i < 40 && WinCountDelayedMessages() > 0; ++i) WinDeliverDelayedMessages(0);
    std::vector<u16> codes;
    for (const wintest::Received& r : wintest::g_received) {
      if (r.hwnd != WinGetWinHandleFromWindowID(kRequests) || r.msg != kWmNetEvent) continue;
      codes.push_back(r.wParam);
      MemHandle block = static_cast<MemHandle>(r.lParam);
      u8* p = nullptr;
      if (block != 0 && MemGetPointerFromID(block, &p) == 0) {
        std::vector<u8> bytes(p, p + MemGetSizeofMemoryBlock(block));
        if (r.wParam == 12) {
          // The start request's list of machines goes with it.
          MemHandle list = 0;
          std::memcpy(&list, p, 2);
          u8* rows = nullptr;
          if (list != 0 && MemGetPointerFromID(list, &rows) == 0) {
            bytes.insert(bytes.end(), rows, rows + MemGetSizeofMemoryBlock(list));
            MemFreeMemory(&list);
          }
        }
        if (blocks != nullptr) blocks->push_back(bytes);
        MemFreeMemory(&block);
      }
    }
    wintest::g_received.clear();
    return codes;
  }
  // The dialogue's words, its rows joined by blanks (the room breaks its texts into the frame's
  // rows of 40 characters).
  static std::string DialogueText() {
    std::string all = DialogueRows();
    for (char& c : all) c = c == '\n' ? ' ' : c;
    return all;
  }
  static size_t LongestDialogueRow() {
    size_t longest = 0;
    std::string rows = DialogueRows() + "\n";
    for (size_t at = 0, end = rows.find('\n'); end != std::string::npos; at = end + 1, end = rows.find('\n', at)) {
      longest = std::max(longest, end - at);
    }
    return longest;
  }
  static std::string DialogueRows() {
    if (!WinIsMessageDialogOpen()) return "";
    std::string all;
    for (WinHandle child : Children(WinGetWinHandleFromWindowID(kWinDialogueId))) {
      if (child == 0 || WinGetWindowClass(child) != 4) continue;
      u32 length = 0;
      if (WinGetWindowTextLength(child, &length) != 0 || length == 0) continue;
      std::string text(length, '\0');
      WinGetWindowText(child, text.data());
      all += text.c_str();
    }
    return all;
  }

  u32 memory_ = 0;
};

// ---- the creation panel ------------------------------------------------------------------------------

TEST_F(Room, TheCreationPanelKeepsTwoToFourPlayersAndANameOfSixteen) {
  WinHandle lobby = 0;
  ASSERT_EQ(WinCreateWindow(&lobby, kLobby, 1, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 40), 0);
  WinHandle createButton = 0;
  ASSERT_EQ(WinCreateWindow(&createButton, kNscLobbyCreateButton, wintest::kRecordingClass, kWsEnabled, 498, 145, 10, 10,
                            lobby, 0),
            0);
  ASSERT_EQ(NscCreateGameCreationPanel(lobby), 0);
  EXPECT_EQ(NscGetPlayerCount(), 2);
  // Clicks as a player might make them: never below 2 nor above 4.
  struct Click {
    WindowID button;
    u16 expected;
  };
  for (const Click& c : {Click{kNscFewerPlayers, 2}, Click{kNscMorePlayers, 3}, Click{kNscMorePlayers, 4},
                         Click{kNscMorePlayers, 4}, Click{kNscMorePlayers, 4}, Click{kNscFewerPlayers, 3},
                         Click{kNscFewerPlayers, 2}, Click{kNscFewerPlayers, 2}}) {
    WinSendMessageToWindowID(c.button, kWmLeftUp, 0, 0);
    EXPECT_EQ(NscGetPlayerCount(), c.expected);
    EXPECT_EQ(TextOfWindow(kNscPlayerCount), std::to_string(c.expected));
  }
  // An empty name: create hidden, and a click on it sends nothing (the panel stays).
  EXPECT_EQ(WinIsWindowIDVisible(kNscCreateButton), 0);
  WinSendMessageToWindowID(kNscCreateButton, kWmLeftUp, 0, 0);
  EXPECT_TRUE(WinWindowIDExists(kNscCreatePanel));
  // The sixteenth character ends the entry by itself; the seventeenth goes nowhere.
  WinSendMessageToWindowID(kNscGameNameField, kWmLeftUp, 0, 0);
  // Typed in the field's dark ink (69 on its light 70, a pair the demo data's contrast check
  // holds readable), not in the highlight gold that vanished into the light field.
  EXPECT_EQ(WinGetTextColour(WinGetWinHandleFromWindowID(kNscGameNameField)), 69);
  for (char c : std::string("ABCDEFGHIJKLMNOPQ")) WinSendMessageToWindowID(kNscGameNameField, kWmChar, static_cast<u8>(c), 0);
  EXPECT_STREQ(NscGetGameName(), "ABCDEFGHIJKLMNOP");
  u16 edited = 0;
  EXPECT_EQ(GadGetEditState(&edited), 0);
  EXPECT_EQ(WinIsWindowIDVisible(kNscCreateButton), 1);
  // The lobby's other windows wait disabled under the panel, and come back with it gone.
  EXPECT_EQ(WinTestWindowStyle(createButton, kWsEnabled), 0);
  WinSendMessageToWindowID(kNscCreateButton, kWmLeftUp, 0, 0);
  EXPECT_FALSE(WinWindowIDExists(kNscCreatePanel));
  EXPECT_EQ(WinIsWindowIDVisible(kNscLobbyCreateButton), 0);
  NscSetGameName("");
}

// ---- the flag words ----------------------------------------------------------------------------------

TEST_F(Room, NewMembersFlagsByCreatorAndOwnRecord) {
  struct Row {
    bool creatorMachine;
    NetAddress member;
    u32 flags;
  };
  const NetAddress other = Member(7);
  for (const Row& row : {Row{true, kHost, 7}, Row{true, kJoiner, 0}, Row{true, other, 0}, Row{false, kHost, 3},
                         Row{false, kJoiner, 0}, Row{false, other, 2}}) {
    BeThe(row.creatorMachine);
    GrmRecord r = Record(row.member, "x", 0xFFFF);
    GrmCheckNewMember(&r);
    EXPECT_EQ(GrmFlags(r), row.flags) << row.creatorMachine << " " << NetAddrH(row.member);
  }
}

TEST_F(Room, ValidationMarksAMemberConnectedAndTheCreatorChoosesIt) {
  BeThe(true);
  Add(kHost, "host", 7);
  Add(kJoiner, "joiner", 0);
  GrmSetMemberConnected(kJoiner, 1);
  EXPECT_EQ(FlagsOf(1), 6u);  // connected and chosen on the creator's machine
  GrmSetMemberConnected(kJoiner, 0);
  EXPECT_EQ(FlagsOf(1), 0u);
  BeThe(false);
  GrmSetMemberConnected(kHost, 1);  // the external address stands for this machine itself
  EXPECT_EQ(FlagsOf(1), 2u);
}

// A validation heard on the lobby screen before the room opened (19 comes 4 s after a connection,
// mostly while the lobby still stands) is kept for the members listed later: the joiner's own
// line, its connection to the creator validated, arrives connected (2, not 0); on the creator's
// machine a validated joiner arrives connected and chosen (6). The lobby frees the block; the
// notes go when the session closes.
TEST_F(Room, AValidationHeardOnTheLobbyMarksTheMemberWhenItArrives) {
  struct Row {
    bool creatorMachine;
    NetAddress validated, member;
    u32 flags;
  };
  const NetAddress other = Member(7);
  for (const Row& row : {Row{false, kHost, kJoiner, 2}, Row{false, kHost, other, 2}, Row{true, kJoiner, kJoiner, 6},
                         Row{true, kJoiner, other, 0}}) {
    BeThe(row.creatorMachine);
    std::array<u8, 172> block{};
    std::memcpy(block.data() + 128, row.validated.data(), 10);
    GrmNoteValidation(Block(block.data(), block.size()));
    GrmRecord r = Record(row.member, "x", 0xFFFF);
    GrmCheckNewMember(&r);
    EXPECT_EQ(GrmFlags(r), row.flags) << row.creatorMachine << " " << NetAddrH(row.member);
    GrmForgetValidations();
    r = Record(row.member, "x", 0xFFFF);
    GrmCheckNewMember(&r);
    EXPECT_EQ(GrmFlags(r) & kGrmConnected, NetAddrSameMachine(row.member, other) && !row.creatorMachine ? 2u : 0u);
  }
  EXPECT_EQ(MemGetUsage(nullptr), memory_);
}

TEST_F(Room, TheStartListHoldsTheOtherChosenConnectedMachinesAtMostThree) {
  BeThe(true);
  Add(kHost, "a host", 7);
  Add(Member(1), "b ready", 6);
  Add(Member(2), "c chosen only", 4);
  Add(Member(3), "d connected only", 2);
  Add(Member(4), "e ready", 6);
  Add(Member(5), "f ready", 6);
  Add(Member(6), "g ready", 6);
  EXPECT_EQ(GrmCountReadyMembers(), 5);
  MemHandle list = 0;
  ASSERT_EQ(GrmBuildStartValue(&list), 0);
  ASSERT_NE(list, 0);
  u8* rows = nullptr;
  ASSERT_EQ(MemGetPointerFromID(list, &rows), 0);
  ASSERT_EQ(MemGetSizeofMemoryBlock(list), 15u);
  for (int i = 0; i < 3; ++i) {
    const NetAddress expected = Member(i == 0 ? 1 : i + 3);
    EXPECT_EQ(rows[i * 5], NetAddrD(expected));
    u32 h = 0;
    std::memcpy(&h, rows + i * 5 + 1, 4);
    EXPECT_EQ(h, NetAddrH(expected));
  }
  EXPECT_EQ(NscGetPlayerCount(), 4);
  MemFreeMemory(&list);
  // Only the creator ready: no list, one player.
  LobbyListClear(1);
  Add(kHost, "a host", 7);
  ASSERT_EQ(GrmBuildStartValue(&list), 0);
  EXPECT_EQ(list, 0);
  EXPECT_EQ(NscGetPlayerCount(), 1);
  NscSetPlayerCount(2);
}

// ---- the room on screen ----------------------------------------------------------------------------------

TEST_F(Room, MembersComingAndGoingAboveTheShownPartKeepItSteady) {
  BeThe(true);
  OpenRoom();
  for (int i = 0; i < 12; ++i) {
    const auto r = Record(Member(i), ("m" + std::to_string(10 + i)).c_str(), 2);
    NetQPushRecord(0, r.data());
  }
  GrmDrainMemberQueue(1);
  ASSERT_EQ(LobbyListCount(1), 12);
  const WinHandle slider = Handle(kGrmMemberSlider);
  EXPECT_EQ(WinIsWindowVisible(slider), 1);
  GadSetSliderValue(slider, 3);
  ASSERT_EQ(GadGetSliderValue(slider), 3u);
  GrmShowMemberList();
  // One arrives above (sorting first) and one leaves above: the first shown line stays "m13".
  auto top = [] {
    u16 count = 0;
    const u16* slots = WinGetChildSlots(WinGetWinHandleFromWindowID(kGrmFirstMemberLine), &count);
    u32 length = 0;
    WinGetWindowTextLength(slots[0], &length);
    std::string text(length, '\0');
    WinGetWindowText(slots[0], text.data());
    return std::string(text.c_str());
  };
  EXPECT_EQ(top(), "m13");
  const auto early = Record(Member(40), "a first", 2);
  NetQPushRecord(0, early.data());
  GrmDrainMemberQueue(1);
  EXPECT_EQ(GadGetSliderValue(slider), 4u);
  EXPECT_EQ(top(), "m13");
  u32 first = 0, second = 0;
  u16 third = 0;
  const NetAddress gone = Member(0);  // "m10", above the shown part
  std::memcpy(&first, gone.data(), 4);
  std::memcpy(&second, gone.data() + 4, 4);
  std::memcpy(&third, gone.data() + 8, 2);
  NetQPushValues(0, first, second, third);
  GrmDrainMemberQueue(1);
  EXPECT_EQ(GadGetSliderValue(slider), 3u);
  EXPECT_EQ(top(), "m13");
}

TEST_F(Room, WrongCountsExplainThemselvesAndSendNothingButTheGoOnButtonSends) {
  BeThe(true);
  OpenRoom();
  GrmShowCreatorControls(1);
  EXPECT_EQ(WinIsWindowIDVisible(kGrmStartButton), 1);
  EXPECT_EQ(WinIsWindowIDVisible(kGrmOptionChoose), 1);
  NscSetPlayerCount(2);
  struct Case {
    std::vector<u32> flags;  // of the members after the host (ready: 6)
    u16 players;
    TextID text;
  };
  const std::vector<Case> cases = {
      {{}, 2, kTxtOnePlayerReady},          // only the host
      {{6, 6}, 2, kTxtTooManyReady},        // three ready for two
      {{6}, 3, kTxtNotAllReady},            // two ready for three
  };
  for (const Case& c : cases) {
    LobbyListClear(1);
    Add(kHost, "a host", 7);
    for (size_t i = 0; i < c.flags.size(); ++i) Add(Member(static_cast<int>(i)), ("m" + std::to_string(i)).c_str(), c.flags[i]);
    NscSetPlayerCount(c.players);
    GrmStartClicked();
    EXPECT_EQ(DialogueText(), WinGetTextFromID(c.text));
    EXPECT_LE(LongestDialogueRow(), 40u) << DialogueRows();
    EXPECT_TRUE(TakeRequests().empty());
    WinCloseMessageDialog();
  }
  // Nobody ready at all (not even the host's own record).
  LobbyListClear(1);
  Add(kHost, "a host", 1);
  GrmStartClicked();
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtNoPlayersReady));
  WinCloseMessageDialog();
  // Two ready for three: the dialogue's left button starts with them all the same.
  LobbyListClear(1);
  Add(kHost, "a host", 7);
  Add(Member(1), "b", 6);
  NscSetPlayerCount(3);
  GrmStartClicked();
  ASSERT_TRUE(WinIsMessageDialogOpen());
  WinHandle goOn = 0;
  for (WinHandle child : Children(WinGetWinHandleFromWindowID(kWinDialogueId))) {
    if (child != 0 && WinGetWindowClass(child) == 312) goOn = child;
  }
  ASSERT_NE(goOn, 0);
  WinSendMessage(goOn, kWmLeftUp, 0, 0);
  std::vector<std::vector<u8>> blocks;
  EXPECT_EQ(TakeRequests(&blocks), std::vector<u16>{12});
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].size(), 4u + 5u);
  EXPECT_EQ(blocks[0][2], 2);
  EXPECT_EQ(blocks[0][3], 2);  // the players as the list made them: the host and one more
  EXPECT_EQ(blocks[0][4], NetAddrD(Member(1)));
  // The right count sends at once.
  NscSetPlayerCount(2);
  GrmStartClicked();
  EXPECT_FALSE(WinIsMessageDialogOpen());
  EXPECT_EQ(TakeRequests(), std::vector<u16>{12});
}

TEST_F(Room, ChoosingPlayersOnlyConnectedOnesAndTheRightClickChoosesThemAll) {
  BeThe(true);
  OpenRoom();
  GrmShowCreatorControls(1);
  Add(kHost, "a host", 7);
  Add(Member(1), "b waiting", 0);
  Add(Member(2), "c there", 2);
  GrmShowMemberList();
  // Mode 3 by a click on the choose control.
  WinSendMessageToWindowID(kGrmOptionChoose, kWmLeftUp, 0, 0);
  EXPECT_EQ(GrmGetClickMode(), 3u);
  WinSendMessageToWindowID(kGrmFirstMemberLine + 1, kWmLeftUp, 0, 0);
  EXPECT_EQ(DialogueText(), WinGetTextFromID(kTxtMemberNotConnected));
  EXPECT_EQ(FlagsOf(1), 0u);
  WinCloseMessageDialog();
  WinSendMessageToWindowID(kGrmFirstMemberLine + 2, kWmLeftUp, 0, 0);
  EXPECT_EQ(FlagsOf(2), 6u);
  WinSendMessageToWindowID(kGrmFirstMemberLine + 2, kWmLeftUp, 0, 0);
  EXPECT_EQ(FlagsOf(2), 2u);
  // Clicking the control again returns member clicks to choosing chat partners.
  WinSendMessageToWindowID(kGrmOptionChoose, kWmLeftUp, 0, 0);
  EXPECT_EQ(GrmGetClickMode(), 0u);
  WinSendMessageToWindowID(kGrmFirstMemberLine + 1, kWmLeftUp, 0, 0);
  EXPECT_EQ(AddrListContains(0, Member(1)), 1);
  // The right click on 3614: every connected member chosen, the others not.
  WinSendMessageToWindowID(kGrmOptionChoose, kWmRightUp, 0, 0);
  EXPECT_EQ(FlagsOf(0), 7u);
  EXPECT_EQ(FlagsOf(1), 0u);
  EXPECT_EQ(FlagsOf(2), 6u);
  EXPECT_EQ(WinTestWindowStyleFromWindowID(kGrmFirstMemberLine + 2, kWsSelected), 1);
  // The two other option controls post their requests, freed by the request window.
  GrmSetClickMode(1);
  WinSendMessageToWindowID(kGrmFirstMemberLine + 2, kWmLeftUp, 0, 0);
  GrmSetClickMode(2);
  WinSendMessageToWindowID(kGrmFirstMemberLine + 2, kWmLeftUp, 0, 0);
  EXPECT_EQ(TakeRequests(), (std::vector<u16>{20, 21}));
}

// The creator's line is highlighted (14) on every machine, its own too, where it is always chosen
// to play; another chosen member's line takes the chosen colour (28), an unchosen one plain (46).
// The pointer passing over a line lights it (20) and leaving it puts the same colour back.
TEST_F(Room, TheCreatorsLineKeepsItsHighlightWhenChosenOnItsOwnMachine) {
  struct Row {
    bool creatorMachine;
    u32 hostFlags, joinerFlags;
    u8 hostColour, joinerColour;
  };
  for (const Row& row : {Row{true, 7, 6, 14, 28}, Row{true, 7, 0, 14, 46}, Row{false, 3, 0, 14, 46}}) {
    BeThe(row.creatorMachine);
    OpenRoom();
    Add(kHost, "a host", row.hostFlags);
    Add(kJoiner, "b joiner", row.joinerFlags);
    GrmShowMemberList();
    for (u16 i = 0; i < 2; ++i) {
      const WindowID line = static_cast<WindowID>(kGrmFirstMemberLine + i);
      const u8 expected = i == 0 ? row.hostColour : row.joinerColour;
      auto label = [line] { return Text(Children(WinGetWinHandleFromWindowID(line))[0]).colour1; };
      EXPECT_EQ(label(), expected) << row.creatorMachine << " line " << i;
      WinSendMessageToWindowID(line, kWmPointerEnter, 0, 0);
      EXPECT_EQ(label(), 20);
      WinSendMessageToWindowID(line, kWmPointerLeave, 0, 0);
      EXPECT_EQ(label(), expected) << row.creatorMachine << " line " << i << " after the pointer";
    }
    WinHandle room = WinGetWinHandleFromWindowID(kGrmScreen);
    WinDestroyWindow(&room);
    LobbyListClear(1);
  }
}

TEST_F(Room, EventsOfTheRoomAndBlocksItDoesNotUse) {
  BeThe(true);
  OpenRoom();
  // Lobbies and games listed or removed: nothing for the room, every block freed.
  const std::array<u8, 60> anything{};
  for (u16 code : {0, 2, 3, 5}) Event(code, Block(anything.data(), 60));
  // A member arrives (code 1), is validated (19), then leaves (4).
  const auto joiner = Record(kJoiner, "joiner");
  Event(1, Block(joiner.data(), 60));
  WinSendMessageToWindowID(kGrmScreen, kWmCommand, 42, 0);
  ASSERT_EQ(LobbyListCount(1), 1);
  EXPECT_EQ(FlagsOf(0), 0u);
  u16 count = 0;
  const u16* slots = WinGetChildSlots(Handle(kGrmFirstMemberLine), &count);
  ASSERT_GE(count, 3);
  EXPECT_EQ(WinIsWindowVisible(slots[2]), 1);  // NOCONN while not connected
  std::array<u8, 172> validation{};
  std::memcpy(validation.data() + 128, kJoiner.data(), 10);
  Event(19, Block(validation.data(), 172));
  EXPECT_EQ(FlagsOf(0), 6u);
  EXPECT_EQ(WinIsWindowVisible(slots[2]), 0);
  Event(4, Block(kJoiner.data(), 10));
  WinSendMessageToWindowID(kGrmScreen, kWmCommand, 42, 0);
  EXPECT_EQ(LobbyListCount(1), 0);
  // A peer's bad blocks: records with names that never end, short ones, none at all.
  std::array<u8, 60> garbage{};
  garbage.fill('Z');
  Event(1, Block(garbage.data(), 60));
  Event(1, Block(garbage.data(), 20));
  Event(19, Block(garbage.data(), 20));
  Event(1, 0);
  WinSendMessageToWindowID(kGrmScreen, kWmCommand, 42, 0);
  EXPECT_EQ(LobbyListCount(1), 1);
  WinRemoveDelayedMessages(kWinAny, kWinAny);
  WinHandle room = Handle(kGrmScreen);
  WinDestroyWindow(&room);
  LobbyListClear(1);
  ChtClearChatText();
  NetNameClear();  // the name book keeps every name it saw, by design
  EXPECT_EQ(MemGetUsage(nullptr), memory_);
}

TEST_F(Room, TheStartPanelNamesThePlayers) {
  BeThe(false);
  OpenRoom();
  Event(7, 0);
  EXPECT_EQ(NscGetNetStage(), 7u);
  EXPECT_EQ(WinIsWindowIDVisible(kGrmStartPanel), 1);
  for (const auto& r : {Record(kHost, "host"), Record(kJoiner, "joiner")}) Event(1, Block(r.data(), 60));
  EXPECT_EQ(TextOfWindow(kGrmStartText), std::string(WinGetTextFromID(kTxtGameStarting)) + "\n   host\n   joiner");
  NscSetNetStage(0);
}

struct Box {
  int x, y, w, h;
};
Box BoxOf(WinHandle hwnd) {
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(hwnd, &x, &y, &w, &h);
  return {x, y, w, h};
}
bool Meet(const Box& a, const Box& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
         b.y < a.y + a.h;
}

// The chat's four choices each show their lamp (a button of the lamp's size, which a click can
// hit) with its word beside it, never over it; the creator's Start stands clear of every lamp
// and word and of the plates of the room's picture (mkdata's GAMEROOM.TGA: users, option
// controls, members, chat, the leave button's plate), inside the screen.
TEST_F(Room, TheChatChoicesAndStartStandClearOfEachOther) {
  BeThe(true);
  OpenRoom();
  GrmShowCreatorControls(1);
  const WinHandle room = WinGetWinHandleFromWindowID(kGrmScreen);
  std::vector<Box> lamps, words;
  for (WindowID wid : {kGrmOptionChosenOnline, kGrmOptionChosenInGame, kGrmOptionRoom, kGrmOptionLobby}) {
    const Box lamp = BoxOf(Handle(wid));
    EXPECT_GT(lamp.w, 0) << wid;
    EXPECT_GT(lamp.h, 0) << wid;
    lamps.push_back(lamp);
  }
  for (WinHandle child : Children(room)) {
    if (child != 0 && WinGetWindowClass(child) == 4 && WinIsWindowVisible(child)) words.push_back(BoxOf(child));
  }
  ASSERT_GE(words.size(), 4u);
  for (const Box& lamp : lamps) {
    for (const Box& word : words) {
      EXPECT_FALSE(Meet(lamp, word)) << "lamp at " << lamp.x << "," << lamp.y << " under the word at " << word.x << "," << word.y;
    }
  }
  ASSERT_TRUE(WinIsWindowIDVisible(kGrmStartButton));
  const Box start = BoxOf(Handle(kGrmStartButton));
  EXPECT_LE(start.x + start.w, 640);
  EXPECT_LE(start.y + start.h, 480);
  for (const Box& other : lamps) EXPECT_FALSE(Meet(start, other)) << other.x << "," << other.y;
  for (const Box& other : words) EXPECT_FALSE(Meet(start, other)) << other.x << "," << other.y;
  for (const Box& plate : {Box{68, 46, 198, 184}, Box{280, 62, 82, 146}, Box{360, 46, 212, 184}, Box{76, 228, 492, 184},
                           Box{510, 446, 120, 34}}) {
    EXPECT_FALSE(Meet(start, plate)) << "the plate at " << plate.x << "," << plate.y;
  }
}

// A joiner sees what his room waits for, the host ("Waiting for the host...", text 568), whether
// or not his own line is marked connected yet; the creator's room has Start there and no note.
TEST_F(Room, AJoinersNoteSaysItWaitsForTheHost) {
  BeThe(false);
  OpenRoom();
  Add(kHost, "host", kGrmCreator | kGrmConnected);
  Add(kJoiner, "joiner", 0);
  GrmShowMemberList();
  EXPECT_EQ(WinIsWindowIDVisible(kGrmJoinerNote), 1);
  EXPECT_EQ(TextOfWindow(kGrmJoinerNote), WinGetTextFromID(kTxtWaitForHost));
  // The creator's validation names the creator's address, which stands for this machine.
  GrmSetMemberConnected(kHost, 1);
  GrmShowMemberList();
  EXPECT_EQ(WinIsWindowIDVisible(kGrmJoinerNote), 1);
  EXPECT_EQ(TextOfWindow(kGrmJoinerNote), WinGetTextFromID(kTxtWaitForHost));
  WinHandle h = WinGetWinHandleFromWindowID(kGrmScreen);
  WinDestroyWindow(&h);
  for (u16 t = 0; t < 5; ++t) LobbyListClear(t);

  BeThe(true);
  OpenRoom();
  Add(kHost, "host", kGrmCreator | kGrmConnected | kGrmChosen);
  Add(kJoiner, "joiner", kGrmConnected | kGrmChosen);
  GrmShowMemberList();
  EXPECT_EQ(WinIsWindowIDVisible(kGrmJoinerNote), 0);
}

}  // namespace
