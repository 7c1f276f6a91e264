// The game room; see gameroom.h.
#include "netscreens/gameroom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/textids.h"
#include "display/font.h"
#include "net/localserver.h"
#include "net/lobbyclient.h"
#include "net/logonrecord.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "net/router.h"
#include "net/webannounce.h"
#include "netscreens/addrlist.h"
#include "netscreens/chat.h"
#include "netscreens/gamecreate.h"
#include "netscreens/liveicon.h"
#include "netscreens/lobby.h"
#include "netscreens/lobbylists.h"
#include "netscreens/netcontrols.h"
#include "netscreens/netnames.h"
#include "platform/statereset.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/buttons.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/window.h"
#include "window/winclassids.h"

namespace {

// Builds and runs the room in which the players of a network game gather before it starts. Network
// events reach GrmGameRoomProc; arrivals and departures go through change queue 0, which
// GrmDrainMemberQueue empties into lobby list 1, and GrmShowMemberList copies that list into the
// lines. The flags in a member's record say who is connected and chosen, and GrmStartClicked
// weighs their number against the player count before a start request goes to window 3992. The
// answering event leads to GrmGameStarting. GrmOpenGameRoom clears the lists, builds the room and
// makes it current before it destroys the previous screen.
enum : u16 {
  kScreenClass = kWcRoomScreen,
  kLeaveClass = kWcRoomLeave,
  kStartClass = kWcRoomStart,
  kMemberSliderClass = kWcRoomMemberSlider,
  kMemberLineClass = kWcRoomMemberLine,
  kUserSliderClass = kWcUserSlider,
  kInviteClass = kWcRoomInvite,
  kRemoveClass = kWcRoomRemove,
  kChooseClass = kWcRoomChoose,
  kPairedRadioClass = kWcRoomPairedRadio,
  kGoOnClass = kWcRoomGoOn,
  kLeaveAnywayClass = kWcRoomLeaveAnyway,
  kCommenceClass = kWcRoomCommence,
  kRadioClass = kWcRadio,
  kRectClass = kWcRect,
};

// One command number with three uses, told apart by the window that gets it: the room's regular
// queue check, the end of the leave button's wait, and the moment the commence button appears.
constexpr u16 kCmdRefresh = 42;
constexpr u16 kCmdShowChild = 21;
constexpr u16 kCmdHideChild = 22;
// Queued arrivals and departures therefore show about half a second later at most, unless an event
// drains the queue sooner.
constexpr u32 kRefreshMs = 500;
constexpr u32 kLeaveWaitMs = 20000;
constexpr u32 kCommenceWaitMs = 15000;
constexpr u16 kKeyEscape = 27;
constexpr WindowID kRequestWindow = 3992;
constexpr WindowID kLobbyScreen = 1107;
// Codes posted to window 3992 as network events. Start carries a 4-byte block, invite and remove a
// 10-byte address, and commence no block.
enum : u16 { kRequestStart = 12, kRequestCommence = 13, kRequestInvite = 20, kRequestRemove = 21 };
// The returning stage makes the leave button ignore further clicks. The starting stage sends newly
// listed users to the start panel instead of the room's lines.
enum : u32 { kStageNone = 0, kStageReturning = 6, kStageStarting = 7 };
constexpr MemoryId kRequestId = MID_LOADDRV;
constexpr MemoryId kStartListId = MID_NETLIST;
constexpr size_t kRoomTextMax = 400;        // the dialogue shows no more
constexpr size_t kDialogueLongText = 78;    // longer texts take the big frame

// Colours of the member lines: plain, the creator's, under the pointer, chosen.
constexpr u8 kPlain = 46;
constexpr u8 kCreatorColour = 14;
constexpr u8 kPointed = 20;
constexpr u8 kChosenColour = 28;

constexpr u16 kStartX = 384, kStartY = 446;
// A joiner's note of what his room waits for, under the chat where the creator has Start.
constexpr u16 kNoteX = 84, kNoteY = 420, kNoteW = 300, kNoteH = 18;

// The validations (19) heard on the lobby screen before the room opened: a joiner's own
// connection to the game's creator is validated 4 s after it connects, mostly while the lobby
// still stands, and without a note the joiner's own line would stay "not connected" for good.
constexpr u16 kNotedValidations = 8;

struct GameRoomState {
  // What a click on a member does: 0 switches him as a chat partner, 1 invites, 2 removes, and 3
  // chooses him for the game or drops him again.
  u32 clickMode = 0;
  std::array<NetAddress, kNotedValidations> validated{};
  // Entries below this count are valid, the oldest first. The array itself is not wiped when the
  // count goes back to 0.
  u16 validatedCount = 0;
};
GameRoomState gGameRoom;

void ResetGameRoom() { gGameRoom = GameRoomState{}; }
const StateReset kGameRoomReset(kStateLayerScreens, ResetGameRoom);

// Finds a child by its place in the parent's child table, and gives 0 when the place is empty or
// its handle is no longer valid. Callers test for 0 before they use it.
WinHandle ChildAt(WinHandle hwnd, u16 index) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  return slots != nullptr && index < count && WinIsValidHandle(slots[index]) ? slots[index] : 0;
}

// The first ten bytes of a record are the member's network address, which serves as the key for
// the lobby lists and address lists.
NetAddress AddressOf(const GrmRecord& record) {
  NetAddress a{};
  std::memcpy(a.data(), record.data(), 10);
  return a;
}
NetAddress Own() {
  NetAddress own{};
  NETGetOwnAddress(&own);
  return own;
}
// The creator is known by his address: this machine is the creator's when its own address is the
// external one from the logon reply. Host and joiner rules below both hang on this test.
bool IsCreatorMachine() { return NETIsLogonExtAddress(Own()) != 0; }

bool ReadMember(u16 index, GrmRecord* record) { return LobbyListGet(1, record->data(), index) == kLobbyListOk; }
// ReadMember fills a copy, so changed flags have no effect on the list until they are written back
// here at the same position.
bool WriteMember(u16 index, const GrmRecord& record) { return LobbyListSet(1, record.data(), index) == kLobbyListOk; }

// The room's questions and refusals over the room, broken into the dialogue's rows (40
// characters in the small frame, 64 in the big one): the frame draws a text as given, and a
// line longer than its box would run past it.
void AskOverRoom(u16 mode, TextID text, u16 buttonClass = 0) {
  char copy[kRoomTextMax + 1];
  std::snprintf(copy, sizeof copy, "%s", WinGetTextFromID(text));
  // The wrapping works on the copy, since it changes the text it is given. A text of 78 characters
  // is broken at 40, one of 79 at 64, which follows the frame the dialogue chooses.
  ScrWrapText(copy, std::strlen(copy) > kDialogueLongText ? 64 : 40);
  WinCreateMessageDialog(NscWindow(kGrmScreen), mode, copy, buttonClass);
}

// Takes over the block: it goes along with the posted event, or is freed at once when the request
// window does not exist. The caller must not use or free it afterwards.
void PostRequest(u16 code, MemHandle block) {
  if (!NscExists(kRequestWindow)) {
    MemFreeMemory(&block);
    return;
  }
  WinPostDelayedMessage(0, NscWindow(kRequestWindow), kWmNetEvent, code, block);
}

// A slider that has not been made counts as 0. The member lines rely on this, as they are created
// before their slider and look up their record on creation too.
u16 SliderValue(WindowID wid) { return NscExists(wid) ? static_cast<u16>(GadGetSliderValue(NscWindow(wid))) : 0; }

// A vertical list slider: one step per entry past the visible lines, its top step showing the
// first entry; `first` becomes the entry shown first.
void SetListSlider(WindowID wid, u16 first, u16 entries) {
  const WinHandle slider = NscWindow(wid);
  if (slider == 0) return;
  // Lists that fit get a single step. With 4 entries more than the visible lines there are 5
  // steps, for a first entry of 0 to 4.
  const u16 steps = entries > kGrmVisibleLines ? static_cast<u16>(entries - kGrmVisibleLines + 1) : 1;
  first = std::min<u16>(first, static_cast<u16>(steps - 1));
  // The slider's last position is its top, so the wanted entry is counted from the other end. With
  // 5 steps and first = 1 the thumb goes to position 3.
  GadSetSliderSteps(slider, steps, static_cast<u16>(steps - 1 - first));
  u16 count = 0;
  MemHandle table = 0;
  if (GadGetSliderSteps(slider, &count, &table) != kErrNone) return;
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  for (u16 p = 0; data != nullptr && p < count; ++p) {
    // Fills the step table backwards so that the slider's value is the first entry itself: with 5
    // steps, position 3 holds 5 - 1 - 3 = 1 and position 4, the top, holds 0.
    const u32 v = static_cast<u32>(count - 1 - p);
    std::memcpy(data + 4 * p, &v, sizeof v);
  }
  GadUpdateSliderThumb(slider);
}

// Visibility and clicks are switched together, so that a hidden control does not go on taking
// clicks at its place.
void ShowOrHide(WindowID wid, bool show) {
  NscSend(wid, show ? kWmShow : kWmHide);
  NscSend(wid, show ? kWmEnable : kWmDisable);
}

// Setting the string can change the window's size to that of the text, so the old size is kept and
// put back. Labels thus keep their column whatever the name's length.
ErrorCode SetLabel(WinHandle label, const char* text, u16 flags) {
  u16 w = 0, h = 0;
  WinGetWindowSize(label, &w, &h);
  const ErrorCode e = WinSetWindowString(label, text, flags);
  WinSetWindowSize(label, w, h);
  return e;
}

// Needs room for 32 bytes in out. The name field may fill all 31 bytes without a closing zero, so
// one is added. Control characters become spaces, and the unsigned comparison leaves accented
// letters above 127 alone.
void NameOf(const GrmRecord& record, char* out) {
  std::memcpy(out, record.data() + kEntryNameAt, 31);
  out[31] = '\0';
  for (char* c = out; *c != '\0'; ++c) {
    if (static_cast<u8>(*c) < 32) *c = ' ';
  }
}

// A chosen member's line takes the chosen colour, but the creator's keeps its highlight: on the
// creator's own machine its line is always chosen (it plays), and the chosen colour would leave
// the host no mark of the game's creator where every other machine shows one.
u8 ChosenColour(const GrmRecord& record) {
  return (GrmFlags(record) & kGrmCreator) != 0 ? kCreatorColour : kChosenColour;
}

// The colour a line goes back to when the pointer leaves it. The chosen flag is tested first, but
// ChosenColour still gives the creator 14, so his line looks the same either way.
u8 RestColour(const GrmRecord& record) {
  const u32 flags = GrmFlags(record);
  if ((flags & kGrmChosen) != 0) return ChosenColour(record);
  return (flags & kGrmCreator) != 0 ? kCreatorColour : kPlain;
}

// A joiner has nothing to press to play: he is ready once the creator's machine has validated
// its connection to his (it then chooses him), and the creator starts. His own machine does not
// always hear of that validation (two programs on one machine over the direct link may never),
// so his room tells no more than what it waits for: the host. The creator's room has Start there.
void ShowJoinerNote() {
  const WinHandle note = NscWindow(kGrmJoinerNote);
  if (note == 0) return;
  WinSendMessage(note, IsCreatorMachine() ? kWmHide : kWmShow, 0, 0);
}

// The users of the lobby on the lobby's own lines (class 306: label, then the CHATON picture).
void ShowUserList() {
  const u16 first = SliderValue(kGrmUserSlider);
  const u16 count = LobbyListCount(0);
  for (u16 i = 0; i < kGrmVisibleLines; ++i) {
    const WindowID wid = static_cast<WindowID>(kGrmFirstUserLine + i);
    const WinHandle line = NscWindow(wid);
    if (line == 0) continue;
    GrmRecord record{};
    // The range is tested before the list is read. Lines past the end of the list are hidden and
    // disabled below.
    if (first + i < count && LobbyListGet(0, record.data(), static_cast<u16>(first + i)) == kLobbyListOk) {
      char name[32];
      NameOf(record, name);
      if (const WinHandle label = ChildAt(line, 0); label != 0) {
        SetLabel(label, name, 0x801);
        WinSetTextColours(label, kPlain, 6);
      }
      if (AddrListCount(1) != 0) WinSendMessage(line, AddrListContains(1, AddressOf(record)) ? kWmSelect : kWmDeselect, 0, 0);
      ShowOrHide(wid, true);
    } else {
      ShowOrHide(wid, false);
    }
  }
  ShowOrHide(kGrmUserSlider, count >= 9);
}

// ---- the member lines (class 307: label, CHATON, NOCONN) ------------------------------------------

i16 GrmMemberClicked(WinHandle line, GrmRecord* record);

// Handles one member line. The line holds no member of its own: its window ID gives its row, the
// slider's value is added, and the record at that position is read afresh for each message, so
// scrolling needs no change to the line itself.
i16 GrmMemberLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const u16 index = static_cast<u16>(WinGetWindowIDFromWinHandle(hwnd) - kGrmFirstMemberLine);
  GrmRecord record{};
  const bool known = ReadMember(static_cast<u16>(index + SliderValue(kGrmMemberSlider)), &record);
  const WinHandle label = ChildAt(hwnd, 0);
  const auto colour = [label, hwnd](u8 c) {
    if (label == 0) return;
    WinSetTextColour(label, c);
    WinRepaintWindow(hwnd);
  };
  switch (msg) {
    // The label, the chat picture and the no-connection picture must be made in this order, as
    // ChildAt later finds them as children 0, 1 and 2.
    case kWmCreate: {
      const WindowRecord line = WinGetRecord(hwnd);
      WinHandle made = 0;
      if (WinCreateWindow(&made, WinGetUniqueWindowID(), kWcText, 0, line.x, line.y, line.w, line.h, hwnd, 0) == kErrNone) {
        WinSetWindowFont(made, kFontFutBcn10);
        WinSetWindowString(made, "", 0x801);
        WinSetTextColours(made, kPlain, 63);
        WinSetWindowSize(made, line.w, line.h);
      }
      made = 0;
      // Both pictures are placed from the line's right end. A line at x 366 and 181 wide ends at
      // 547, with this picture at 517 and the next at 503.
      if (WinCreateWindow(&made, WinGetUniqueWindowID(), kWcPicture, kWsHidden, static_cast<u16>(line.x - 30 + line.w), line.y,
                          0, 0, hwnd, 0) == kErrNone) {
        WinSetWindowBitmap(made, 0, "CHATON.TGA", 1);
      }
      made = 0;
      if (WinCreateWindow(&made, WinGetUniqueWindowID(), kWcPicture, 0, static_cast<u16>(line.x - 44 + line.w),
                          static_cast<u16>(line.y + 2), 0, 0, hwnd, 0) == kErrNone) {
        WinSetWindowBitmap(made, 0, "NOCONN.TGA", 1);
      }
      return 1;
    }
    case kWmPointerEnter:
      colour(kPointed);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmPointerLeave:
      if (known) colour(RestColour(record));
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    // The creator keeps his own colour even when selected. A line whose record can't be read takes
    // the plain chosen colour.
    case kWmSelect:
      colour(known ? ChosenColour(record) : kChosenColour);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmDeselect:
      if (known) colour((GrmFlags(record) & kGrmCreator) != 0 ? kCreatorColour : kPlain);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmHide:
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmCommand:
      // lParam carries the child's window handle from GrmShowMemberList. It is checked first, and
      // an invalid handle is ignored.
      if ((wParam == kCmdShowChild || wParam == kCmdHideChild) && WinIsValidHandle(static_cast<WinHandle>(lParam))) {
        WinSendMessage(static_cast<WinHandle>(lParam), wParam == kCmdShowChild ? kWmShow : kWmHide, 0, 0);
      }
      return 1;
    case kWmLeftUp:
      if (known) {
        GrmMemberClicked(hwnd, &record);
        // GrmMemberClicked works on the copy, and a change of the chosen flag reaches the list
        // through this line. In the other modes the record goes back as it was.
        WriteMember(static_cast<u16>(index + SliderValue(kGrmMemberSlider)), record);
      }
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Carries out the current click mode on one member. In the choose mode it alters the caller's
// record, which the caller must write back.
i16 GrmMemberClicked(WinHandle line, GrmRecord* record) {
  const NetAddress address = AddressOf(*record);
  switch (gGameRoom.clickMode) {
    case 0: {
      // AddrListToggle gives nonzero when the address has just been added, and the chat picture
      // follows that answer. GrmShowMemberList later shows the picture again from the same address
      // list.
      const u16 added = AddrListToggle(0, address);
      if (const WinHandle chaton = ChildAt(line, 1); chaton != 0) WinSendMessage(chaton, added ? kWmShow : kWmHide, 0, 0);
      WinRepaintWindow(line);
      return 0;
    }
    case 1:
    case 2: {
      MemHandle block = 0;
      u8* bytes = nullptr;
      // When the allocation fails no request is sent, but the mode is still ended below.
      if (MemAllocateMemory(10, &block, &bytes, kRequestId, 0) == kErrNone) {
        std::memcpy(bytes, address.data(), 10);
        PostRequest(gGameRoom.clickMode == 1 ? kRequestInvite : kRequestRemove, block);
      }
      // Invite and remove are good for a single click: the deselect message makes OptionControl
      // set the mode back to 0. It has to follow the request, whose code is picked from the mode.
      NscSend(gGameRoom.clickMode == 1 ? kGrmOptionInvite : kGrmOptionRemove, kWmDeselect);
      WinRepaintAll();
      return 0;
    }
    default: {
      u32 flags = GrmFlags(*record);
      // A member without a connection can't be chosen, so he can't be counted as ready. The player
      // is told and the flags stay as they are.
      if ((flags & kGrmConnected) == 0) {
        AskOverRoom(4, kTxtMemberNotConnected);
        return 0;
      }
      // Turns the chosen flag over and leaves the other flags alone; the line is then selected or
      // deselected to match.
      flags ^= kGrmChosen;
      GrmSetFlags(record, flags);
      WinSendMessage(line, (flags & kGrmChosen) != 0 ? kWmSelect : kWmDeselect, 0, 0);
      return 0;
    }
  }
}

i16 GrmMemberSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  // The list is drawn again when the slider reports a change. Commands from page-down on redraw it
  // even when the slider's result is 0.
  if (msg == kWmCommand && wParam >= kGadSliderStepDown && wParam <= kGadSliderDragEnd &&
      (result != 0 || wParam >= kGadSliderPageDown)) {
    GrmShowMemberList();
    WinRepaintAll();
  }
  return result;
}

// ---- the option controls ---------------------------------------------------------------------------

constexpr WindowID ModeControl(u32 mode) {
  return mode == 1 ? kGrmOptionInvite : mode == 2 ? kGrmOptionRemove : mode == 3 ? kGrmOptionChoose : 0;
}

// The shared procedure of the invite, remove and choose controls. The click mode changes in the
// select and deselect branches alone, so other code can switch a control by sending it one of
// those messages.
i16 OptionControl(u32 mode, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const WinHandle label = ChildAt(hwnd, 0);
  switch (msg) {
    case kWmEnable:
    case kWmDisable:
      // The parameters are dropped, so a request for the whole tree stops at this control and its
      // label keeps its own style, which takes no clicks.
      return WinDefWindowProc(hwnd, msg, 0, 0);
    case kWmPointerEnter:
      if (label != 0) WinSetTextColour(label, 20);
      WinRepaintWindow(hwnd);
      return GadRectProc(hwnd, msg, wParam, lParam);
    case kWmLeftUp: {
      const i16 result = GadRectProc(hwnd, msg, wParam, lParam);
      // Clicking the active control turns its mode off, which puts member clicks back to switching
      // chat partners.
      if (gGameRoom.clickMode == mode) {
        WinSendMessage(hwnd, kWmDeselect, 0, 0);
      } else {
        if (const WindowID current = ModeControl(gGameRoom.clickMode); current != 0 && NscExists(current)) {
          // The old control is deselected before the new one is selected, because deselecting sets
          // the mode to 0. In the other order the new mode would be lost at once.
          NscSend(current, kWmDeselect);
          WinRepaintWindow(NscWindow(current));
        }
        WinSendMessage(hwnd, kWmSelect, 0, 0);
      }
      WinRepaintWindow(hwnd);
      return result;
    }
    case kWmPointerLeave:
      if (label != 0) WinSetTextColour(label, 58);
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, WinTestWindowStyle(hwnd, kWsSelected) != 0 ? 33 : 58);
      WinRepaintWindow(hwnd);
      return GadRectProc(hwnd, msg, wParam, lParam);
    case kWmSelect:
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 33);
      gGameRoom.clickMode = mode;
      return GadRectProc(hwnd, msg, wParam, lParam);
    case kWmDeselect:
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 58);
      gGameRoom.clickMode = 0;
      return GadRectProc(hwnd, msg, wParam, lParam);
    case kWmRightUp:
      // A right click on the choose control chooses the connected members in one go, without
      // changing the click mode.
      if (mode == 3) {
        GrmChooseConnectedMembers();
        WinRepaintAll();
        return 0;
      }
      return GadRectProc(hwnd, msg, wParam, lParam);
    default:
      return GadRectProc(hwnd, msg, wParam, lParam);
  }
}
i16 GrmInviteProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return OptionControl(1, h, m, w, l); }
i16 GrmRemoveProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return OptionControl(2, h, m, w, l); }
i16 GrmChooseProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return OptionControl(3, h, m, w, l); }

// The chat's audience: the lobby (3128) or the game room (3124), one of the two.
i16 GrmPairedRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // A click does not go to the ordinary radio procedure. This button is set on and its partner
  // off, so one of the two stays on even when the lit one is clicked again.
  if (msg != kWmLeftUp) return GadRadioButtonProc(hwnd, msg, wParam, lParam);
  const WindowID own = WinGetWindowIDFromWinHandle(hwnd);
  const WindowID other = own == kGrmOptionLobby ? kGrmOptionRoom : kGrmOptionLobby;
  WinSendMessage(hwnd, kWmCommand, kGadRadioSetState, 1);
  NscSend(other, kWmCommand, kGadRadioSetState, 0);
  WinRepaintAll();
  return 0;
}

// ---- start and leave -------------------------------------------------------------------------------

void SendStartRequest() {
  MemHandle list = 0;
  // Comes before the block is filled, since it also sets the player count to the number really
  // taking part, and that count goes into byte 3.
  if (const ErrorCode e = GrmBuildStartValue(&list); e != kErrNone) ErrFatalError(e);
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (const ErrorCode e = MemAllocateMemory(4, &block, &bytes, kRequestId, 0); e != kErrNone) ErrFatalError(e);
  // Bytes 0 and 1 hold the handle of the address list, byte 2 the value 2, byte 3 the player
  // count. A creator with two ready joiners sends a count of 3; a creator alone sends handle 0 and
  // a count of 1.
  std::memcpy(bytes, &list, 2);
  bytes[2] = 2;
  bytes[3] = static_cast<u8>(NscGetPlayerCount());
  PostRequest(kRequestStart, block);
}

i16 GrmStartButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp) GrmStartClicked();
  return result;
}

// The dialogue's left button that goes on all the same: the start request.
i16 GrmGoOnButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinDialogButtonProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp) {
    WinResetPointerWindow();
    WinRepaintAll();
    SendStartRequest();
  }
  return result;
}

void AskToReturn() {
  NetAddress packet{};
  // If the lobby's address can't be had, the request goes out with an address of zeros.
  if (NETGetLobbyPktAddress(&packet) != 0) packet = NetAddress{};
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  NscRequestReturnToLobby(packet);
  if (NscExists(kGrmLeaveButton)) {
    // If the room still stands after 20 seconds, the command comes back to the leave button, which
    // clears the stage so that the player can ask again.
    WinPostDelayedMessage(kLeaveWaitMs, NscWindow(kGrmLeaveButton), kWmCommand, kCmdRefresh, 0);
  }
}

// The creator's question's left button: the host leaves all the same.
i16 GrmLeaveAnywayProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinDialogButtonProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp) AskToReturn();
  return result;
}

i16 GrmLeaveButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPointerEnter:
    case kWmPointerLeave:
      WinSetTextColour(hwnd, msg == kWmPointerEnter ? 20 : 32);
      WinRepaintWindow(hwnd);
      return WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
    case kWmCommand:
      if (wParam == kCmdRefresh) {
        NscSetNetStage(kStageNone);
        return 0;
      }
      return WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
    case kWmLeftUp: {
      const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
      // A return is already under way, so a second click sends nothing and asks nothing.
      if (NscGetNetStage() == kStageReturning) return result;
      // A joiner leaves at once. The creator is asked first, and his yes comes back through
      // GrmLeaveAnywayProc.
      if (!IsCreatorMachine()) {
        AskToReturn();
      } else {
        AskOverRoom(1, kTxtHostLeaveQuestion, kLeaveAnywayClass);
      }
      return result;
    }
    default:
      return WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  }
}

i16 GrmCommenceButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmLeftUp: {
      const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
      WinResetPointerWindow();
      // This request has no data, so the block handle is 0. The button is disabled after it to
      // keep a second click from sending the request again.
      PostRequest(kRequestCommence, 0);
      WinSendMessage(hwnd, kWmDisable, 0, 0);
      return result;
    }
    case kWmCommand:
      if (wParam == kCmdRefresh) {
        // The delayed command from GrmUpdateStartPanel arrives here. The panel is enabled before
        // the button in it, and only then is the button shown.
        if (const WinHandle parent = WinGetParent(hwnd); parent != 0) WinSendMessage(parent, kWmEnable, 0, 0);
        WinSendMessage(hwnd, kWmEnable, 0, 0);
        WinSendMessage(hwnd, kWmShow, 0, 0);
        WinRepaintAll();
        return 0;
      }
      return WinNavButtonProc(hwnd, msg, wParam, lParam);
    case kWmDestroy:
      // The wait may still be running when the button goes, so its message is taken back.
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinNavButtonProc(hwnd, msg, wParam, lParam);
    default:
      return WinNavButtonProc(hwnd, msg, wParam, lParam);
  }
}

// An edit box with the caret (the chat's entry) is closed before the screen changes.
void CloseEditBox() {
  u16 edited = kGadNoEditWindow;
  if (GadGetEditState(&edited) != 0 && WinIsValidHandle(edited)) {
    // Network polling is held while the edit box handles Escape and let go straight after it, so
    // the two calls must stay paired.
    NETSuspendPolling(1);
    WinSendMessage(edited, kWmChar, kKeyEscape, 0);
    NETSuspendPolling(0);
  }
}

// Turns the room into the start display. The user and member lists are emptied first, and the
// members listed from then on are collected afresh for the start panel.
void GrmGameStarting() {
  // A question still open over the room (a refusal, the creator's leave) is answered No: the
  // start panel takes over, and the room's children keep the styles they had.
  WinCloseMessageDialog();
  CloseEditBox();
  LobbyListClear(0);
  LobbyListClear(1);
  AddrListClear(1);
  // Must be set before further users are listed, as Event looks at the stage to decide whether a
  // record goes to the start panel.
  NscSetNetStage(kStageStarting);
  NscSend(kGrmStartPanel, kWmShow);
  // Nothing of the room takes a click while the game starts (an enable of the whole tree again
  // would wake hidden buttons): only the start panel, on the creator's machine.
  NscSend(kGrmScreen, kWmDisable, 1);
  NscSend(kGrmScreen, kWmEnable, 0);
  WinResetPointerWindow();
  if (IsCreatorMachine()) {
    NscSend(kGrmStartPanel, kWmEnable);
    char value[kIniValueSize] = {};
    const bool announce = IniGetString("GOLFLNK.INI", "GLOBAL", "AnnounceOnWeb", value) == 1 &&
                          std::strcmp(value, "YES") == 0;
    i32 windows = 3;
    // A missing setting counts as 3, which lacks bit 8. The web announcement is therefore made
    // only when the settings file asks for that panel and AnnounceOnWeb is exactly "YES".
    if (IniGetLong("GOLFLNK.INI", "GLOBAL", "ConnectWindows", &windows) != 0) windows = 3;
    if (announce && (windows & 8) != 0) NETWebAnnounce(2, 0);
  }
  GrmUpdateStartPanel();
  WinRepaintAll();
}

// The event parameter carries the block's handle in its low 16 bits. Events without a block have 0
// there, and nothing is freed.
void FreeBlock(u32 lParam) {
  MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  if (block != 0) MemFreeMemory(&block);
}

// A block of the event as a record of 60 bytes (shorter blocks are refused).
bool BlockRecord(u32 lParam, GrmRecord* record) {
  const MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  const u8* bytes = nullptr;
  // The size is tested before a byte is read. Longer blocks are accepted and their first 60 bytes
  // used; the caller still has to free the block.
  if (block == 0 || MemGetSizeofMemoryBlock(block) < record->size() ||
      MemGetPointerFromID(block, const_cast<u8**>(&bytes)) != 0) {
    return false;
  }
  std::memcpy(record->data(), bytes, record->size());
  return true;
}

// Reads the ten bytes of an address at the given offset. An offset of 128 needs a block of at
// least 138 bytes, and a shorter one leaves address untouched.
bool BlockAddress(u32 lParam, u32 at, NetAddress* address) {
  const MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  const u8* bytes = nullptr;
  if (block == 0 || MemGetSizeofMemoryBlock(block) < at + 10 ||
      MemGetPointerFromID(block, const_cast<u8**>(&bytes)) != 0) {
    return false;
  }
  std::memcpy(address->data(), bytes + at, 10);
  return true;
}

// Splits the ten bytes into 4, 4 and 2 for the queue's value entry. GrmDrainMemberQueue reads them
// back as one address.
void PushRemoval(const NetAddress& address) {
  u32 first = 0, second = 0;
  u16 third = 0;
  std::memcpy(&first, address.data(), 4);
  std::memcpy(&second, address.data() + 4, 4);
  std::memcpy(&third, address.data() + 8, 2);
  NetQPushValues(0, first, second, third);
}

// Sorts the network events for the room. The branches that read a block free it after use, and the
// connection reports hand theirs on with the message.
i16 Event(WinHandle hwnd, u16 code, u32 lParam) {
  switch (code) {
    case kNetEventUserListed: {
      GrmRecord record{};
      if (BlockRecord(lParam, &record)) {
        if (NscGetNetStage() == kStageStarting) {
          NetQPushRecord(0, record.data());
          // While the game starts, the queue is emptied at once and without a redraw of the room's
          // lines, because the start panel shows the names instead.
          GrmDrainMemberQueue(0);
          GrmUpdateStartPanel();
        } else {
          // The flags are set before the record is queued, since they travel inside it into the
          // member list.
          GrmCheckNewMember(&record);
          NetQPushRecord(0, record.data());
          u16 position = 0;
          // Someone who joins the game stops being a plain user, so the address leaves list 0 and
          // the user lines are drawn again.
          LobbyListDelete(0, AddressOf(record), &position);
          ShowUserList();
        }
      }
      WinRepaintAll();
      FreeBlock(lParam);
      return 0;
    }
    case kNetEventUserRemoved: {
      NetAddress address{};
      // Queued, not carried out at once, so that it stays behind an arrival of the same member
      // that may still be waiting.
      if (BlockAddress(lParam, 0, &address)) PushRemoval(address);
      FreeBlock(lParam);
      return 0;
    }
    case kNetEventGameRemoved:
      FreeBlock(lParam);
      return 0;
    case kNetEventReturnToLobby: {
      // A question of the room still open goes first: its restore belongs to the room.
      WinCloseMessageDialog();
      CloseEditBox();
      // The lobby is built and shown before the room is destroyed, so there is a screen to take
      // over. If it can't be built the program stops with the error.
      if (const ErrorCode e = NscCreateLobbyScreen(); e != kErrNone) ErrFatalError(e);
      NscShowLobbyScreen();
      WinHandle room = hwnd;
      WinDestroyWindow(&room);
      return 0;
    }
    case kNetEventGameStart:
      GrmGameStarting();
      return 0;
    case kNetEventValidateAddress: {
      // The validated member may still be waiting in the queue. Draining it first puts his record
      // in the list, where GrmSetMemberConnected can find it.
      GrmDrainMemberQueue(0);
      NetAddress address{};
      if (BlockAddress(lParam, kMessageSenderAt, &address)) GrmSetMemberConnected(address, 1);
      FreeBlock(lParam);
      GrmShowMemberList();
      WinRepaintAll();
      return 0;
    }
    case kNetEventConnectionBroken:
    case kNetEventConnectionResult:
      // A connection broken or a connection's result: the default procedure reports it and
      // frees the block.
      return WinBitmapWindowProc(hwnd, kWmNetEvent, code, lParam);
    default:
      // The lobby's other events (lobbies and games listed or removed) are no business of the
      // room: their blocks go.
      if (code == 0 || code == 2 || code == 3) FreeBlock(lParam);
      WinRepaintAll();
      return 0;
  }
}

i16 GrmGameRoomProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmNetEvent:
      NscLogEvent(kGrmScreen, wParam, lParam);
      return Event(hwnd, wParam, lParam);
    case kWmCommand:
      if (wParam == kCmdRefresh) {
        // A waiting refresh is removed before the next is posted, so a refresh sent directly, as
        // on opening the room, does not start a second chain of timers.
        WinRemoveDelayedMessagesParam(hwnd, kWmCommand, kCmdRefresh);
        WinPostDelayedMessage(kRefreshMs, hwnd, kWmCommand, kCmdRefresh, 0);
        GrmDrainMemberQueue(1);
        return 0;
      }
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmChar:
      if (wParam == kKeyEscape) {
        // Escape is passed to the leave button, so leaving by key goes by way of that button too.
        NscEscape(kGrmLeaveButton);
        return 0;
      }
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmDestroy:
      // Delayed messages, such as the next refresh, must not outlive their window. The member list
      // is left as it is here; GrmOpenGameRoom empties it for the next room.
      WinRemoveDelayedMessages(hwnd, kWinAny);
      LobbyListClear(0);
      AddrListClear(1);
      AddrListClear(0);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

// ---- building ------------------------------------------------------------------------------------------

ErrorCode Text(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, TextID text, u16 flags, u8 c1, u8 c2,
               WinHandle* made = nullptr) {
  WinHandle hwnd = 0;
  // A text takes no clicks (style 0): the controls under and beside it get them.
  if (const ErrorCode e = WinCreateWindow(&hwnd, wid != 0 ? wid : WinGetUniqueWindowID(), kWcText, 0, x, y, w, h, parent, 0);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowText(hwnd, text, static_cast<u16>(flags | kTxfTextId)); e != kErrNone) return e;
  WinSetTextColours(hwnd, c1, c2);
  // Setting the text may have changed the size, so a given width and height are put back. Callers
  // pass 0 by 0 to let the text keep its own size.
  if (w != 0 && h != 0) WinSetWindowSize(hwnd, w, h);
  if (made != nullptr) *made = hwnd;
  return kErrNone;
}

ErrorCode Slider(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y) {
  WinHandle slider = 0;
  if (const ErrorCode e = WinCreateWindow(&slider, wid, classId, kWsHidden, x, y, 17, 152, parent, 4); e != kErrNone) {
    return e;
  }
  // Starts with a single step at position 0. SetListSlider gives it the real number of steps once
  // the list is known.
  return GadDefineSliderBar(slider, kGadSliderVertical, 1, 0);
}

ErrorCode Radio(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y, TextID text, u16 on) {
  WinHandle radio = 0;
  if (const ErrorCode e = WinCreateWindow(&radio, wid, classId, kWsEnabled, x, y, 0, 0, parent, 0); e != kErrNone) {
    return e;
  }
  // The lamp's picture gives the button its size: made 0 by 0 it took no clicks, and its word,
  // placed after its width, stood over the lamp.
  GadSetRadioState(radio, 0);
  if (on != 0) WinSendMessage(radio, kWmCommand, kGadRadioSetState, 1);
  u16 w = 0, h = 0;
  WinGetWindowSize(radio, &w, &h);
  // The word stands 4 pixels right of the lamp, which is why the lamp's size is read after its
  // state has been set.
  return Text(parent, 0, static_cast<u16>(x + w + 4), static_cast<u16>(y + 1), 0, 0, text, 0x1800, 81, 36);
}

ErrorCode Button(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, TextID text, u16 flags, u8 c1,
                 u8 c2, bool three) {
  WinHandle hwnd = 0;
  // Made 0 by 0: the face composed from the caption below gives the button its size.
  if (const ErrorCode e = WinCreateWindow(&hwnd, wid, classId, style, x, y, 0, 0, parent, 0); e != kErrNone) return e;
  const ErrorCode e = three ? WinSetThreeStateButtonText(hwnd, text, flags) : WinSetNavButtonText(hwnd, text, flags);
  if (e != kErrNone) return e;
  WinSetTextColours(hwnd, c1, c2);
  WinSendMessage(hwnd, kWmCommand, kCmdComposeFace, 1);
  return kErrNone;
}

// Builds the room and its children hidden or at rest, and replaces a room that still exists. It
// returns at the first failing call and leaves what has been made so far in place.
ErrorCode GrmCreateGameRoom() {
  if (NscExists(kGrmScreen)) {
    WinHandle old = NscWindow(kGrmScreen);
    WinDestroyWindow(&old);
  }
  WinHandle room = 0;
  if (const ErrorCode e = WinCreateWindow(&room, kGrmScreen, kScreenClass, kWsHidden, 0, 0, 640, 480, kWinRootHandle, 64);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(room, 0, "GAMEROOM.TGA", 0); e != kErrNone) return e;
  ScrSetFont(kFontFutXb14Italic);
  WinHandle title = 0;
  if (const ErrorCode e = Text(room, 0, 67, 10, 0, 0, kTxtGameRoomTitle, 0x1000, 20, 89, &title); e != kErrNone) return e;
  u16 tx = 0, ty = 0, tw = 0, th = 0;
  // The subtitle is placed 8 pixels after the title's right edge, so the title must have its text
  // and thus its width first.
  WinGetWindowRect(title, &tx, &ty, &tw, &th);
  ScrSetFont(kFontFutBcn14);
  if (const ErrorCode e = Text(room, 0, static_cast<u16>(tx + tw + 8), 10, 0, 0, kTxtGameRoomSubtitle, 0x1000, 20, 89);
      e != kErrNone) {
    return e;
  }
  ScrSetFont(kFontFutBcn10);
  if (const ErrorCode e = Text(room, 0, 70, 51, 180, 18, kTxtUsersHeading, 0x1000, 28, 89); e != kErrNone) return e;
  if (const ErrorCode e = Text(room, 0, 380, 51, 180, 18, kTxtGameRoomMembers, 0x1C00, 28, 89); e != kErrNone) return e;
  // The start button's text: the game's own word for starting (line 116 reads "Single round").
  // It stands at the foot beside Back: under the choose control it lay over the chat panel's
  // top and its "Everyone" choice.
  if (const ErrorCode e = Button(room, kGrmStartButton, kStartClass, kWsHidden, kStartX, kStartY, kTxtStart, 0x1230, 32,
                                 33, false);
      e != kErrNone) {
    return e;
  }
  if (NscExists(kGrmUserPanel)) {
    WinHandle old = NscWindow(kGrmUserPanel);
    WinDestroyWindow(&old);
  }
  WinHandle users = 0;
  if (const ErrorCode e = WinCreateWindow(&users, kGrmUserPanel, kWcPanel, kWsEnabled, 77, 72, 182, 152, room, 10);
      e != kErrNone) {
    return e;
  }
  // The lobby's own user lines: their label and chat mark are made by the lobby's maker.
  NscSetListLineSize(162, 17);
  for (u16 i = 0; i < kGrmVisibleLines; ++i) {
    if (const ErrorCode e = NscCreateUserLine(users, static_cast<WindowID>(kGrmFirstUserLine + i), 77,
                                              static_cast<u16>(72 + 19 * i), kWsHidden);
        e != kErrNone) {
      return e;
    }
  }
  if (const ErrorCode e = Slider(users, kGrmUserSlider, kUserSliderClass, 240, 72); e != kErrNone) return e;
  for (u16 i = 0; i < kGrmVisibleLines; ++i) {
    WinHandle line = 0;
    if (const ErrorCode e = WinCreateWindow(&line, static_cast<WindowID>(kGrmFirstMemberLine + i), kMemberLineClass,
                                            kWsHidden, 366, static_cast<u16>(72 + 19 * i), 181, 17, room, 3);
        e != kErrNone) {
      return e;
    }
  }
  if (const ErrorCode e = Slider(room, kGrmMemberSlider, kMemberSliderClass, 548, 72); e != kErrNone) return e;
  constexpr WindowID kOptions[] = {kGrmOptionInvite, kGrmOptionRemove, kGrmOptionChoose};
  constexpr u16 kOptionClasses[] = {kInviteClass, kRemoveClass, kChooseClass};
  constexpr TextID kOptionTexts[] = {kTxtRoomOptionInvite, kTxtRoomOptionRemove, kTxtRoomOptionChoose};
  for (u16 i = 0; i < 3; ++i) {
    WinHandle option = 0;
    // The three controls stand at y 69, 115 and 161. Each is 38 high, which leaves 8 pixels
    // between them.
    const u16 y = static_cast<u16>(69 + 46 * i);
    if (const ErrorCode e = WinCreateWindow(&option, kOptions[i], kOptionClasses[i], kWsHidden, 286, y, 70, 38, room, 1);
        e != kErrNone) {
      return e;
    }
    GadSetRectInfo(option, kGadRectBevelled, 52, 48);
    WinHandle label = 0;
    if (const ErrorCode e = Text(option, 0, 286, static_cast<u16>(y + 1), 70, 36, kOptionTexts[i], 0x1A00, 58, 52, &label);
        e != kErrNone) {
      return e;
    }
  }
  if (const ErrorCode e = ChtCreateChatPanel(room, kChtStripRows); e != kErrNone) return e;
  // Windows that already carry these two IDs are destroyed first, so that the radios made below
  // are the ones found by ID.
  for (WindowID wid : {kGrmOptionChosenOnline, kGrmOptionChosenInGame}) {
    if (NscExists(wid)) {
      WinHandle old = NscWindow(wid);
      WinDestroyWindow(&old);
    }
  }
  if (const ErrorCode e = Radio(room, kGrmOptionChosenOnline, kRadioClass, 253, 234, kTxtChatChosenOnline, 0); e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = Radio(room, kGrmOptionChosenInGame, kRadioClass, 368, 234, kTxtChatChosenInGame, 0); e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = Text(room, 0, 252, 257, 128, 19, kTxtChatToLabel, 0x1A00, 81, 36); e != kErrNone) return e;
  if (const ErrorCode e = Radio(room, kGrmOptionLobby, kPairedRadioClass, 125, 259, kTxtChatLobby, 0); e != kErrNone) {
    return e;
  }
  // Made switched on, while the lobby radio above is made off, so chat goes to the game room until
  // the player changes it.
  if (const ErrorCode e = Radio(room, kGrmOptionRoom, kPairedRadioClass, 440, 259, kTxtChatGameRoom, 1); e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = Button(room, kGrmLeaveButton, kLeaveClass, kWsEnabled, 527, 454, kTxtBack, 0x1A08, 32, 47, true);
      e != kErrNone) {
    return e;
  }
  WinHandle note = 0;
  if (const ErrorCode e = WinCreateWindow(&note, kGrmJoinerNote, kWcText, kWsHidden, kNoteX, kNoteY, kNoteW, kNoteH, room, 0);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = SetLabel(note, WinGetTextFromID(kTxtWaitForHost), 0x900); e != kErrNone) return e;
  WinSetTextColours(note, 28, 89);
  WinHandle panel = 0;
  if (const ErrorCode e = WinCreateWindow(&panel, kGrmStartPanel, kWcPicture, kWsHidden, 200, 100, 0, 0, room, 4); e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(panel, 11, "GAMECRT.TGA", 0); e != kErrNone) return e;
  WinHandle startText = 0;
  if (const ErrorCode e = WinCreateWindow(&startText, kGrmStartText, kWcText, kWsEnabled, 220, 122, 200, 120, panel, 0);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowString(startText, "", 0x900); e != kErrNone) return e;
  WinSetTextColours(startText, 28, 89);
  // Stays hidden when the start panel opens. It appears when the delayed command posted by
  // GrmUpdateStartPanel reaches GrmCommenceButtonProc.
  if (const ErrorCode e = Button(panel, kGrmCommenceButton, kCommenceClass, kWsHidden, 298, 215, kTxtStart, 0x1230, 32, 33,
                                 false);
      e != kErrNone) {
    return e;
  }
  ScrSetFont(kFontSmall);
  return kErrNone;
}

}  // namespace

// ---- the room's rules --------------------------------------------------------------------------------

u32 GrmGetClickMode() { return gGameRoom.clickMode; }
// Sets the bare value and leaves the option controls' frames as they are. Selecting a control by
// message changes both together.
void GrmSetClickMode(u32 mode) { gGameRoom.clickMode = mode; }

// The flags are copied out byte by byte, as the record is a plain byte array with no promise of
// alignment.
u32 GrmFlags(const GrmRecord& record) {
  u32 flags = 0;
  std::memcpy(&flags, record.data() + kGrmFlagsAt, 4);
  return flags;
}
void GrmSetFlags(GrmRecord* record, u32 flags) { std::memcpy(record->data() + kGrmFlagsAt, &flags, 4); }

namespace {

// The member a validation names: this machine itself when it names the game's creator (the
// external address of the logon reply), else the machine named.
NetAddress ValidatedMember(const NetAddress& given) { return NETIsLogonExtAddress(given) != 0 ? Own() : given; }
u32 ConnectedBits() {
  // On the creator's machine a validated connection also chooses the member, so he counts as ready
  // without a click. Joiners' machines mark him as connected only.
  return IsCreatorMachine() ? static_cast<u32>(kGrmConnected | kGrmChosen) : static_cast<u32>(kGrmConnected);
}

}  // namespace

// Works out a new member's flags from scratch and overwrites those that came in the record. It
// depends on whose machine this is, on whether the record is the creator's, and on the validations
// noted so far.
void GrmCheckNewMember(GrmRecord* record) {
  const NetAddress address = AddressOf(*record);
  const bool creatorsRecord = NETIsLogonExtAddress(address) != 0;
  u32 flags = 0;
  if (!IsCreatorMachine()) {
    // On a joiner's machine the others count as connected at once. His own line waits for a
    // validation, which may already be among the notes read below.
    flags = NetAddrSameMachine(address, Own()) ? 0u : static_cast<u32>(kGrmConnected);
  } else {
    // On the creator's machine his own record is ready from the start, and each joiner begins with
    // neither flag until his connection is validated.
    flags = creatorsRecord ? static_cast<u32>(kGrmConnected | kGrmChosen) : 0u;
  }
  if (creatorsRecord) flags |= kGrmCreator;
  for (u16 i = 0; i < gGameRoom.validatedCount; ++i) {
    if (NetAddrSameMachine(address, ValidatedMember(gGameRoom.validated[i]))) flags |= ConnectedBits();
  }
  GrmSetFlags(record, flags);
}

// Keeps the address found at byte 128 of the block for GrmCheckNewMember to use later. The block
// is freed whether or not an address could be read.
void GrmNoteValidation(u32 lParam) {
  NetAddress address{};
  if (BlockAddress(lParam, 128, &address)) {
    // The oldest note gives way when the table is full.
    if (gGameRoom.validatedCount == kNotedValidations) {
      // Moves the notes down one place. With 8 stored, notes 1 to 7 become 0 to 6 and the new one
      // goes in at index 7.
      std::copy(gGameRoom.validated.begin() + 1, gGameRoom.validated.end(), gGameRoom.validated.begin());
      --gGameRoom.validatedCount;
    }
    gGameRoom.validated[gGameRoom.validatedCount++] = address;
  }
  FreeBlock(lParam);
}

void GrmForgetValidations() { gGameRoom.validatedCount = 0; }

// Sets or clears the connection of the first member on the named machine and writes the record
// back. A machine that is not in the list changes nothing.
void GrmSetMemberConnected(const NetAddress& given, u16 connected) {
  const NetAddress address = ValidatedMember(given);
  const u32 bits = ConnectedBits();
  const u16 count = LobbyListCount(1);
  for (u16 i = 0; i < count; ++i) {
    GrmRecord record{};
    if (!ReadMember(i, &record)) return;
    if (!NetAddrSameMachine(AddressOf(record), address)) continue;
    const u32 flags = GrmFlags(record);
    // A lost connection on the creator's machine takes away the chosen flag too, so the member no
    // longer counts as ready.
    GrmSetFlags(&record, connected != 0 ? flags | bits : flags & ~bits);
    WriteMember(i, record);
    return;
  }
}

u16 GrmCountReadyMembers() {
  u16 ready = 0;
  const u16 count = LobbyListCount(1);
  for (u16 i = 0; i < count; ++i) {
    GrmRecord record{};
    // Both flags are needed: someone connected but not chosen is not counted. The creator's own
    // record counts like the rest.
    if (ReadMember(i, &record) && (GrmFlags(record) & (kGrmChosen | kGrmConnected)) == (kGrmChosen | kGrmConnected)) {
      ++ready;
    }
  }
  return ready;
}

void GrmChooseConnectedMembers() {
  const u16 count = LobbyListCount(1);
  for (u16 i = 0; i < count; ++i) {
    GrmRecord record{};
    if (!ReadMember(i, &record)) return;
    const u32 flags = GrmFlags(record);
    // Sets the choice to match the connection in both directions, so a member without one loses an
    // earlier choice.
    GrmSetFlags(&record, (flags & kGrmConnected) != 0 ? flags | kGrmChosen : flags & ~kGrmChosen);
    if (!WriteMember(i, record)) return;
  }
  // The lines show the new choice, wherever the list stands.
  GrmShowMemberList();
}

ErrorCode GrmBuildStartValue(MemHandle* handle) {
  *handle = 0;
  // The creator is one of the ready members but gets no row. With 3 ready there are 2 others and
  // the block takes 2 * 5 = 10 bytes; with 0 or 1 ready no block is made and the handle stays 0.
  const int ready = std::min<int>(GrmCountReadyMembers(), 4);
  const int others = std::max(ready - 1, 0);
  u16 rows = 0;
  if (others != 0) {
    u8* bytes = nullptr;
    if (const ErrorCode e = MemAllocateMemory(static_cast<u32>(others) * 5, handle, &bytes, kStartListId, 0);
        e != kErrNone) {
      return e;
    }
    const u16 count = LobbyListCount(1);
    for (u16 i = 0; i < count && rows < others; ++i) {
      GrmRecord record{};
      if (!ReadMember(i, &record)) break;
      const u32 flags = GrmFlags(record);
      // Skips the creator and those not ready. The loop also ends once the block's rows are used
      // up, so a fifth ready member can't write past its end.
      if ((flags & kGrmCreator) != 0 || (flags & (kGrmChosen | kGrmConnected)) != (kGrmChosen | kGrmConnected)) continue;
      // The pointer is fetched again for each row, after the list has been read, and not kept
      // across those calls.
      MemGetPointerFromID(*handle, &bytes);
      // A row is the first five bytes of the member's address: byte 0, then bytes 1 to 4.
      bytes[rows * 5] = record[0];
      std::memcpy(bytes + rows * 5 + 1, record.data() + 1, 4);
      ++rows;
    }
  }
  // A side effect callers depend on: the count chosen for the game becomes the number of rows and
  // the creator. Two rows give 3 players.
  NscSetPlayerCount(static_cast<u16>(rows + 1));
  return kErrNone;
}

// Starts at once when the ready members match the player count. With fewer than two it refuses,
// and otherwise it asks: a count of 4 with 3 ready brings up the "not all ready" question, a count
// of 2 with 3 ready the "too many" one.
void GrmStartClicked() {
  const u16 ready = GrmCountReadyMembers();
  const u16 players = NscGetPlayerCount();
  if (ready == players) {
    SendStartRequest();
    return;
  }
  if (ready < 2) {
    AskOverRoom(4, ready == 1 ? kTxtOnePlayerReady : kTxtNoPlayersReady);
    return;
  }
  AskOverRoom(1, ready < players ? kTxtNotAllReady : kTxtTooManyReady, kGoOnClass);
}

// Applies the waiting changes to the member list in the order they came, and keeps the view on the
// same members. The slider is set even when redraw is 0.
void GrmDrainMemberQueue(u16 redraw) {
  u16 first = SliderValue(kGrmMemberSlider);
  bool changed = false;
  // The number is taken once, so the loop ends even if more entries arrive meanwhile; those wait
  // for the next call.
  for (u16 n = NetQGetCount(0); n > 0; --n) {
    u32 kind = 0;
    u8 entry[kNetQRecordSize] = {};
    if (NetQPeekFirst(0, &kind, entry) != 0) break;
    u16 position = 0;
    if (kind == kNetQRecord) {
      if (LobbyListInsert(1, entry, &position) == kLobbyListAdded) {
        changed = true;
        if (position <= first) ++first;  // the shown lines stay where they were
      }
    } else {
      NetAddress address{};
      std::memcpy(address.data(), entry, 10);
      if (LobbyListDelete(1, address, &position) == kLobbyListRemoved) {
        changed = true;
        // Someone who has left must not stay a chat partner, so the address leaves that list as
        // well.
        AddrListDelete(0, address);
        // The mirror of the insertion above. With first = 3, removing position 1 moves the view to
        // 2, and the same members stay on the lines.
        if (position <= first && first > 0) --first;
      }
    }
    NetQDropFirst(0);
  }
  // Most calls come from the half-second refresh and find nothing new. Leaving here spares the
  // screen a redraw each time.
  if (!changed) return;
  SetListSlider(kGrmMemberSlider, first, LobbyListCount(1));
  if (redraw != 0) {
    GrmShowMemberList();
    WinRepaintAll();
  }
}

void GrmShowMemberList() {
  const u16 first = SliderValue(kGrmMemberSlider);
  const u16 count = LobbyListCount(1);
  for (u16 i = 0; i < kGrmVisibleLines; ++i) {
    const WindowID wid = static_cast<WindowID>(kGrmFirstMemberLine + i);
    const WinHandle line = NscWindow(wid);
    if (line == 0) continue;
    GrmRecord record{};
    // Lines past the end of the list, or whose record can't be read, are hidden and disabled.
    if (first + i >= count || !ReadMember(static_cast<u16>(first + i), &record)) {
      ShowOrHide(wid, false);
      continue;
    }
    const u32 flags = GrmFlags(record);
    char name[32];
    NameOf(record, name);
    if (const WinHandle label = ChildAt(line, 0); label != 0) {
      SetLabel(label, name, 0x801);
      WinSetTextColours(label, (flags & kGrmCreator) != 0 ? kCreatorColour : kPlain, 6);
    }
    const bool partner = AddrListCount(0) != 0 && AddrListContains(0, AddressOf(record)) != 0;
    if (const WinHandle chaton = ChildAt(line, 1); chaton != 0) {
      // The picture is switched through the line's own command, with the child's handle as the
      // parameter, and not by a message straight to the child.
      WinSendMessage(line, kWmCommand, partner ? kCmdShowChild : kCmdHideChild, chaton);
    }
    if (const WinHandle noconn = ChildAt(line, 2); noconn != 0) {
      WinSendMessage(line, kWmCommand, (flags & kGrmConnected) == 0 ? kCmdShowChild : kCmdHideChild, noconn);
    }
    // Sent after the label's colours are set, since the line's procedure recolours the label to
    // match the choice.
    WinSendMessage(line, (flags & kGrmChosen) != 0 ? kWmSelect : kWmDeselect, 0, 0);
    WinSendMessage(line, kWmShow, 0, 0);
    WinSendMessage(line, kWmEnable, 0, 0);
  }
  ShowOrHide(kGrmMemberSlider, count >= 9);
  ShowJoinerNote();
}

// Writes the starting text with one indented name per line below it. It is called again for each
// member listed during the start, so the panel grows with the arrivals.
void GrmUpdateStartPanel() {
  const WinHandle text = NscWindow(kGrmStartText);
  if (text == 0) return;
  std::string all = WinGetTextFromID(kTxtGameStarting);
  const u16 count = LobbyListCount(1);
  for (u16 i = 0; i < count; ++i) {
    GrmRecord record{};
    if (!ReadMember(i, &record)) break;
    char name[32];
    NameOf(record, name);
    all += "\n   ";
    all += name;
  }
  SetLabel(text, all.c_str(), 0x900);
  // With a single member listed on the creator's machine, the commence button is brought up after
  // 15 seconds, so that the host has a way on if nobody else appears.
  if (count == 1 && IsCreatorMachine() && NscExists(kGrmCommenceButton)) {
    WinPostDelayedMessage(kCommenceWaitMs, NscWindow(kGrmCommenceButton), kWmCommand, kCmdRefresh, 0);
  }
}

// ---- classes and the hand-over ------------------------------------------------------------------------

void GrmRegisterClasses() {
  // The creation panel that leads here is registered with the room (the lobby may do so too).
  NscRegisterGameCreationClasses();
  WinRegisterClass(kScreenClass, 4, &GrmGameRoomProc);
  WinRegisterClass(kLeaveClass, 4, &GrmLeaveButtonProc);
  WinRegisterClass(kStartClass, 4, &GrmStartButtonProc);
  WinRegisterClass(kMemberSliderClass, 2, &GrmMemberSliderProc);
  WinRegisterClass(kMemberLineClass, 6, &GrmMemberLineProc);
  WinRegisterClass(kInviteClass, 2, &GrmInviteProc);
  WinRegisterClass(kRemoveClass, 2, &GrmRemoveProc);
  WinRegisterClass(kChooseClass, 2, &GrmChooseProc);
  WinRegisterClass(kPairedRadioClass, 2, &GrmPairedRadioProc);
  WinRegisterClass(kGoOnClass, 4, &GrmGoOnButtonProc);
  WinRegisterClass(kLeaveAnywayClass, 4, &GrmLeaveAnywayProc);
  WinRegisterClass(kCommenceClass, 4, &GrmCommenceButtonProc);
}

// Takes over from the screen now showing. If building the room fails, the error is returned before
// the current screen is changed or destroyed, though the lists are already empty.
ErrorCode GrmOpenGameRoom() {
  LobbyListClear(1);
  LobbyListClear(2);
  LobbyListClear(3);
  // The lobby's changes to its lobbies and games still waiting in their queues go with the lists
  // (nothing drains them in the room): the next lobby, after the game, starts from what its
  // server tells it then, not from a record of the game just played.
  NetQClear(2);
  NetQClear(3);
  AddrListClear(1);
  AddrListClear(0);
  const WindowID previous = ScreenGetCurrentID();
  // Delayed commands of the old screen are taken back first, so that none of them runs while the
  // room is being built.
  if (previous != 0 && NscExists(previous)) WinRemoveDelayedMessages(NscWindow(previous), kWmCommand);
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  gGameRoom.clickMode = 0;
  if (const ErrorCode e = GrmCreateGameRoom(); e != kErrNone) return e;
  // The live icon is moved to the room before the old screen goes, so that it is not destroyed
  // with it.
  NscMoveLiveIcon(kGrmScreen);
  NscSetNetStage(kStageNone);
  ScreenSetCurrentID(kGrmScreen);
  NscLogScreen(kGrmScreen);
  // Skipped when the previous screen was itself a room: the ID then belongs to the room just
  // built.
  if (previous != 0 && previous != kGrmScreen && NscExists(previous)) {
    WinHandle old = NscWindow(previous);
    WinDestroyWindow(&old);
  }
  // The room alone: its children keep the styles they were made with (an enable of the whole
  // tree would make hidden buttons and plain texts take clicks).
  NscSend(kGrmScreen, kWmEnable, 0);
  NscSend(kGrmScreen, kWmShow, 0);
  // The first refresh empties the queue of members who arrived before the room opened, then keeps
  // itself going every half second.
  NscSend(kGrmScreen, kWmCommand, kCmdRefresh);
  // This machine is a member now, no longer a plain user of the lobby.
  NetAddress own = Own();
  u16 position = 0;
  // If this machine is not in the list under its own address, the removal is tried once more with
  // byte 5 set to 3.
  if (LobbyListDelete(0, own, &position) != kLobbyListRemoved) {
    own[5] = 3;
    LobbyListDelete(0, own, &position);
  }
  // Follows the removal above, so the steps are counted from the shortened list.
  SetListSlider(kGrmUserSlider, 0, LobbyListCount(0));
  ShowUserList();
  ShowJoinerNote();
  WinRepaintAll();
  return kErrNone;
}

// Flag 0 hides the choose control alone and leaves the start button in the state it has. Another
// value shows both and lets them take clicks.
void GrmShowCreatorControls(u16 flag) {
  if (flag == 0) {
    NscSend(kGrmOptionChoose, kWmHide);
    NscSend(kGrmOptionChoose, kWmDisable);
    return;
  }
  ShowOrHide(kGrmOptionChoose, true);
  ShowOrHide(kGrmStartButton, true);
  WinRepaintAll();
}
