// The lobby screen; see lobby.h.
#include "netscreens/lobby.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/settings.h"
#include "core/textids.h"
#include "display/font.h"
#include "net/localserver.h"
#include "net/logonrecord.h"
#include "net/netcore.h"
#include "net/netname.h"
#include "net/netstage.h"
#include "net/router.h"
#include "net/webannounce.h"
#include "netscreens/addrlist.h"
#include "netscreens/chat.h"
#include "netscreens/connect.h"
#include "netscreens/gamecreate.h"
#include "netscreens/gameroom.h"
#include "netscreens/liveicon.h"
#include "netscreens/lobbylists.h"
#include "netscreens/netcontrols.h"
#include "netscreens/netmsgwin.h"
#include "netscreens/netnames.h"
#include "platform/statereset.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

constexpr const char* kLinkFile = "GOLFLNK.INI";
constexpr u16 kKeyEscape = 27;
constexpr u16 kTextClass = kWcText, kPictureClass = kWcPicture, kRadioClass = kWcRadio;
constexpr u16 kScreenClass = kWcLobbyScreen, kLeaveClass = kWcLobbyLeave, kCreateClass = kWcLobbyCreate;
constexpr u16 kUserSliderClass = kWcUserSlider, kLobbySliderClass = kWcLobbyListSlider, kGameSliderClass = kWcLobbyGameSlider;
constexpr u16 kUserLineClass = kWcLobbyUserLine, kLobbyBoxClass = kWcLobbyListBox, kGameBoxClass = kWcLobbyGameBox;
// Each refresh posts the next one this many milliseconds ahead, so a parked event can wait about
// half a second before its line appears or goes.
constexpr u32 kRefreshMs = 500;
constexpr u16 kSliderThickness = 17;

enum class LineKind : u8 { kUser, kMember, kLobby, kGame };

// Shared by the creation functions and the request functions. ResetLobby puts it back to these
// defaults through the state reset registered below, so a new field needs a default that is right
// for a fresh start.
struct LobbyState {
  u16 lineW = 162, lineH = 17;
  MemHandle saved = 0;  // the lobby's children's styles under a request's dialogue
};
LobbyState gLobby;
void ResetLobby() { gLobby = LobbyState{}; }
const StateReset kLobbyReset(kStateLayerScreens, ResetLobby);

// One list of the screen: its queue, table, slider, lines and how many show.
struct ListShape {
  // In the lists below, queue and table have the same number. The table number also serves as the
  // list's identity: ShowList, Drain and ListSliderProc branch on 0 for users, 2 for lobbies and 3
  // for games, so renumbering a table means changing those tests too.
  u16 queue;
  u16 table;
  WindowID slider;
  WindowID firstLine;
  u16 visible;
};
constexpr ListShape kUsers{0, 0, kLobbyUserSlider, kLobbyFirstUserLine, kLobbyUserLines};
constexpr ListShape kLobbies{2, 2, kLobbyLobbySlider, kLobbyFirstLobbyBox, kLobbyBoxes};
constexpr ListShape kGames{3, 3, kLobbyGameSlider, kLobbyFirstGameBox, kLobbyBoxes};

WinHandle Lobby() { return NscWindow(kLobbyScreenId); }

// Enabling goes along with showing because clicks go to enabled windows: a window that was hidden
// but still enabled could take a click meant for what lies there.
void ShowWindow(WindowID wid, bool show) {
  NscSend(wid, show ? kWmShow : kWmHide);
  NscSend(wid, show ? kWmEnable : kWmDisable);
}

// The block's handle travels in the low 16 bits of lParam, and 0 means the event brought none. The
// receiver of an event owns its block, so each handler that takes one has to end here or free it
// some other way.
void FreeBlock(u32 lParam) {
  MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  if (block != 0) MemFreeMemory(&block);
}

// Posts a request with a fresh block holding `size` bytes of `data`; false (nothing sent) when
// the block cannot be had.
bool PostBlock(u16 code, const void* data, u32 size, MemoryId owner) {
  // The window is looked up before allocating, so no block is left over when there is nobody to
  // receive it. Once posted, the block goes with the message and is not freed here. Callers set
  // the net stage only on true, so a request that was not sent leaves the stage as it was.
  const WinHandle requests = NscWindow(kNetRequestWindow);
  if (requests == 0) return false;
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(size, &block, &bytes, owner, 0) != kErrNone) return false;
  std::memcpy(bytes, data, size);
  WinPostDelayedMessage(0, requests, kWmNetEvent, code, block);
  return true;
}

// The slider is the one place where the scroll position is kept. NscSetListSliderSteps fills its
// value table with entry indexes, so the value can be used directly, for vertical sliders too.
// Without a slider the list counts as unscrolled.
u32 ShownIndex(const ListShape& list) {
  const WinHandle slider = NscWindow(list.slider);
  return slider != 0 ? GadGetSliderValue(slider) : 0;
}

// The entry a line stands for.
bool LineEntry(WinHandle line, const ListShape& list, u8* entry) {
  // With the slider at 5, the third line (offset 2) stands for entry 7. The range test comes
  // before the cast, which would otherwise wrap a large index round to a low entry.
  const u32 index = WinGetWindowIDFromWinHandle(line) - list.firstLine + ShownIndex(list);
  return index <= 0xFFFF && LobbyListGet(list.table, entry, static_cast<u16>(index)) == kLobbyListOk;
}

// An entry begins with its address. The bytes are copied because a byte buffer gives no promise of
// alignment.
NetAddress EntryAddress(const u8* entry) {
  NetAddress a;
  std::memcpy(a.data(), entry, a.size());
  return a;
}

// The name field of an entry, terminated.
std::array<char, kLobbyEntryNameBytes + 1> EntryName(const u8* entry) {
  // The array is one byte longer than the field and starts zeroed, so a name that fills the whole
  // field still ends properly.
  std::array<char, kLobbyEntryNameBytes + 1> name{};
  std::memcpy(name.data(), entry + kLobbyEntryNameAt, kLobbyEntryNameBytes);
  return name;
}

// ---- the list lines ---------------------------------------------------------------------------------

i16 LineProc(LineKind kind, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Child 0 is the label and child 1 the picture, in the order MakeLine and MakePicture create
  // them; changing that order breaks the lookups here and in ShowList. Messages can reach a line
  // before its children exist, hence the checks on the handles.
  const WinHandle label = WinGetChildWindow(hwnd, 0);
  // The colour a label returns to when the pointer leaves. It has to agree with the ink the
  // NscShow...List functions pass to ShowList, 46 for users and 28 for lobbies and games, or a
  // line would change colour after the first hover.
  const u8 rest = kind == LineKind::kUser || kind == LineKind::kMember ? 46 : 28;
  switch (msg) {
    case kWmCreate:
      return 1;
    case kWmEnable:
      // The line alone: a click finds the deepest enabled window under the pointer, and an
      // enabled label or icon would take the click meant for the line (showing the screen
      // enables every child).
      return WinDefWindowProc(hwnd, msg, 0, lParam);
    case kWmPointerEnter:
    case kWmPointerLeave:
      if (label != 0 && WinIsValidHandle(label)) WinSetTextColour(label, msg == kWmPointerEnter ? 20 : rest);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmHide:
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmSelect:
    case kWmDeselect:
      // The default procedure records the selection first; then, for users, the bubble picture
      // follows it. The bubble is made hidden, so a select message is what brings it up.
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      if (kind == LineKind::kUser) {
        const WinHandle bubble = WinGetChildWindow(hwnd, 1);
        if (bubble != 0 && WinIsValidHandle(bubble)) WinSendMessage(bubble, msg == kWmSelect ? kWmShow : kWmHide, 0, 0);
      }
      return 0;
    case kWmCommand:
      return 1;
    case kWmLeftUp: {
      u8 entry[kLobbyEntryBytes];
      // A click on a user adds the address to address list 1, the chosen chat partners, or takes
      // it out, and the result decides how the line looks. A click on a game asks to join it.
      // Lobby boxes do nothing on a click. A line without an entry falls through both tests.
      if (kind == LineKind::kUser && LineEntry(hwnd, kUsers, entry)) {
        const u16 added = AddrListToggle(1, EntryAddress(entry));
        WinSendMessage(hwnd, added != 0 ? kWmSelect : kWmDeselect, 0, 0);
        WinRepaintWindow(hwnd);
      } else if (kind == LineKind::kGame && LineEntry(hwnd, kGames, entry)) {
        NscRequestJoinGame(EntryAddress(entry));
      }
      return 0;
    }
    case kWmRightUp: {
      u8 entry[kLobbyEntryBytes];
      if (kind == LineKind::kGame && LineEntry(hwnd, kGames, entry)) {
        const NetAddress address = EntryAddress(entry);
        PostBlock(kNetRequestGameNotice, address.data(), 10, MID_NETQUEUES);
        WinResetPointerWindow();
      }
      return 0;
    }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// A window procedure receives no argument for the kind of line, so each class gets its own small
// function that supplies it.
i16 UserLineProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return LineProc(LineKind::kUser, h, m, w, l); }
i16 LobbyBoxProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return LineProc(LineKind::kLobby, h, m, w, l); }
i16 GameBoxProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return LineProc(LineKind::kGame, h, m, w, l); }

// A line window and its label; `picture` (and `second`) at their offsets, keyed.
struct LineLook {
  // The label's offset is measured from the top of the line. The box lines use 40 and 10, which
  // puts the name in the bottom ten pixels of a box 50 high.
  u16 labelDy, labelH, font, flags;
  u8 ink, paper;
};

// The size comes from gLobby, so NscSetListLineSize must have been called for this kind of line
// beforehand. Positions of children are given in the same coordinates as the line's own, not
// relative to it: the label gets the line's x unchanged. The result is written only when
// everything succeeded.
ErrorCode MakeLine(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y, u32 style, const LineLook& look,
                   WinHandle* made) {
  WinHandle line = 0;
  if (const ErrorCode e = WinCreateWindow(&line, wid, classId, style, x, y, gLobby.lineW, gLobby.lineH, parent, 3); e != kErrNone) {
    return e;
  }
  // Neither the label's creation nor the setting of its text takes a font, so the font has to be
  // chosen before them.
  ScrSetFont(look.font);
  WinHandle label = 0;
  if (const ErrorCode e = WinCreateWindow(&label, WinGetUniqueWindowID(), kTextClass, 0, x,
                                          static_cast<u16>(y + look.labelDy), gLobby.lineW, look.labelH, line, 0);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowString(label, "", look.flags); e != kErrNone) return e;
  WinSetTextColours(label, look.ink, look.paper);
  *made = line;
  return kErrNone;
}

// Called after MakeLine, so that the first picture becomes child 1 of the line. The animated kind
// is needed for pictures whose frame is chosen later, as ShowList does for games.
ErrorCode MakePicture(WinHandle parent, u16 x, u16 y, u32 style, const char* name, bool animated) {
  WinHandle picture = 0;
  if (const ErrorCode e = WinCreateWindow(&picture, WinGetUniqueWindowID(), kPictureClass, style, x, y, 0, 0, parent, 0);
      e != kErrNone) {
    return e;
  }
  return animated ? WinSetWindowAnimBitmap(picture, 0, name, 1) : WinSetWindowBitmap(picture, 0, name, 1);
}

// ---- the lists ------------------------------------------------------------------------------------

#ifdef TEEMARK_TEST_BUILD
// The whole-program tests read a list's state as the player sees it: "LOBBYLIST <table>
// count=<entries> first=<first shown> slider=<0 hidden, 1 shown> steps=<slider steps>
// partners=<chat partners chosen> name=<this player's network name> shown=<names shown>".
void LogList(const ListShape& list) {
  // Names are read through LineEntry, the same path a click takes, so the output tells which entry
  // each visible line would act on.
  const WinHandle slider = NscWindow(list.slider);
  u16 steps = 0;
  MemHandle table = 0;
  if (slider != 0) GadGetSliderSteps(slider, &steps, &table);
  std::printf("LOBBYLIST %u count=%u first=%u slider=%u steps=%u partners=%u name=%s shown=", list.table,
              LobbyListCount(list.table), ShownIndex(list), slider != 0 ? WinIsWindowVisible(slider) : 0u, steps,
              AddrListCount(1), CnxGetConnectedID());
  const char* comma = "";
  for (u16 i = 0; i < list.visible; ++i) {
    const WinHandle line = NscWindow(static_cast<WindowID>(list.firstLine + i));
    u8 entry[kLobbyEntryBytes];
    if (line == 0 || WinIsWindowVisible(line) == 0 || !LineEntry(line, list, entry)) continue;
    std::printf("%s%s", comma, EntryName(entry).data());
    comma = ",";
  }
  std::printf("\n");
  std::fflush(stdout);
}
// "LOBBYNOTICES nolobbies=<0|1> waiting=<0|1> nogames=<0|1>": which empty-list notices show.
void LogNotices() {
  std::printf("LOBBYNOTICES nolobbies=%u waiting=%u nogames=%u\n", WinIsWindowIDVisible(kLobbyNoLobbies),
              WinIsWindowIDVisible(kLobbyWaiting), WinIsWindowIDVisible(kLobbyNoGames));
  std::fflush(stdout);
}
#else
void LogList(const ListShape&) {}
void LogNotices() {}
#endif

// Fills the fixed set of line windows from the table, starting at the slider's position; scrolling
// moves no windows, it only gives them other entries. The slider must therefore be up to date
// before this runs, which is why Drain sets its steps first.
ErrorCode ShowList(const ListShape& list, u8 ink, u8 paper, bool boxes) {
  const u16 count = LobbyListCount(list.table);
  const u32 index = ShownIndex(list);
  for (u16 i = 0; i < list.visible; ++i) {
    const WindowID wid = static_cast<WindowID>(list.firstLine + i);
    const WinHandle line = NscWindow(wid);
    if (line == 0) continue;
    u8 entry[kLobbyEntryBytes];
    if (index + i < count && LobbyListGet(list.table, entry, static_cast<u16>(index + i)) == kLobbyListOk) {
      const WinHandle label = WinGetChildWindow(line, 0);
      char text[kLobbyEntryNameBytes + 1];
      std::snprintf(text, sizeof text, "%s", EntryName(entry).data());
      ScrSetFont(boxes ? kFontFutL10 : kFontFutBcn10);
      // These flags repeat the ones each kind of line was created with: 0xA00 for games, 0x801 for
      // users and lobbies. Change them in both places.
      if (const ErrorCode e = WinSetWindowString(label, text, boxes ? (list.table == 3 ? 0xA00 : 0x801) : 0x801);
          e != kErrNone) {
        return e;
      }
      WinSetTextColours(label, ink, paper);
      if (list.table == 3) {
        // The entry carries no status: every game shows its first frame.
        if (const WinHandle picture = WinGetChildWindow(line, 1); picture != 0) WinSetWindowAnimFrame(picture, 0);
      }
      WinSendMessage(line, kWmShow, 0, 0);
      WinSendMessage(line, kWmEnable, 0, 0);
      // One of the two messages is sent each time, because after scrolling the line may stand for
      // another user than before and would keep that user's bubble. It comes after the show
      // message, so the bubble's state is settled last.
      if (list.table == 0) {
        const bool chosen = AddrListCount(1) != 0 && AddrListContains(1, EntryAddress(entry)) != 0;
        WinSendMessage(line, chosen ? kWmSelect : kWmDeselect, 0, 0);
      }
    } else {
      WinSendMessage(line, kWmDisable, 0, 0);
      WinSendMessage(line, kWmHide, 0, 0);
    }
  }
  // The slider appears only when there are more entries than lines. When everything fits there is
  // nothing to scroll, and it is disabled along with being hidden.
  ShowWindow(list.slider, count > list.visible);
  ScrSetFont(kFontSmall);
  LogList(list);
  return kErrNone;
}

// The entry listed at this entry's address under another name, taken out of the table (its
// position and bytes kept) so that the entry's insertion takes its place. A lobby or a game
// heard of before it was named is listed under its host's network name and comes again under
// its own: the tables admit by name, and the old line stayed as it was. False when there is no
// such entry (or the same name is listed already).
bool TakeRenamed(u16 table, const u8* entry, u16* position, u8* old) {
  // The scan copies each entry into old, so on success old holds the entry just removed, which
  // Drain needs if it must put it back. The first entry with the same address settles the matter.
  // The name comparison is bounded by the field, since a full field has no terminator.
  const u16 count = LobbyListCount(table);
  for (u16 i = 0; i < count; ++i) {
    if (LobbyListGet(table, old, i) != kLobbyListOk) return false;
    if (std::memcmp(old, entry, sizeof(NetAddress)) != 0) continue;
    if (std::strncmp(reinterpret_cast<const char*>(old + kLobbyEntryNameAt),
                     reinterpret_cast<const char*>(entry + kLobbyEntryNameAt), kLobbyEntryNameBytes) == 0) {
      return false;
    }
    return LobbyListDelete(table, EntryAddress(entry), position) == kLobbyListRemoved;
  }
  return false;
}

// Applies one queue to its table, keeping the shown part steady; true when anything changed.
bool Drain(const ListShape& list) {
  // The index is carried along by hand while records are applied, and written to the slider once
  // at the end. The loop is bounded by the count taken at its start, so records arriving meanwhile
  // wait for the next refresh.
  u32 index = ShownIndex(list);
  bool changed = false;
  for (u16 n = NetQGetCount(list.queue); n > 0; --n) {
    u32 kind = 0;
    u8 entry[kNetQRecordSize] = {};
    if (NetQPeekFirst(list.queue, &kind, entry) != 0) break;
    u16 position = 0;
    if (kind == kNetQRecord) {
      u8 old[kLobbyEntryBytes] = {};
      u16 was = 0;
      const bool renamed = TakeRenamed(list.table, entry, &was, old);
      if (renamed) {
        changed = true;
        // Taking out an entry above the first shown one moves the rest up. With index 5 and the
        // entry removed at 2, index 4 keeps the same entry on the first line. If the renamed entry
        // is then inserted at 3, the index goes back to 5.
        if (was <= index && index != 0) --index;
      }
      if (LobbyListInsert(list.table, entry, &position) == kLobbyListAdded) {
        changed = true;
        // An entry inserted at or above the first shown one pushes that one down, so the index
        // follows it: 5 becomes 6 for an insertion at 2. The count test leaves a list that fits
        // entirely at its top.
        if (position <= index && LobbyListCount(list.table) > list.visible) ++index;
        if (list.table == 0 && NETIsOwnAddress(EntryAddress(entry)) != 0) {
          // The lobby server's name for this machine is the player's network name.
          CnxSetConnectedID(EntryName(entry).data());
        }
      } else if (renamed && LobbyListInsert(list.table, old, &position) == kLobbyListAdded) {
        // The new name is another's already: the old line comes back rather than none.
        if (position <= index && LobbyListCount(list.table) > list.visible) ++index;
      }
    } else {
      // A removal record starts with the address that Park split into pieces of 4, 4 and 2 bytes,
      // so it can be read like the start of an entry.
      const NetAddress address = EntryAddress(entry);
      if (LobbyListDelete(list.table, address, &position) == kLobbyListRemoved) {
        changed = true;
        // A user who has gone must also leave the chosen chat partners, or the list would keep an
        // address that no line can deselect any more.
        if (list.table == 0 && AddrListContains(1, address) != 0) AddrListDelete(1, address);
        if (position <= index && index != 0) --index;
      }
    }
    // The record is only peeked at above and dropped here, once it has been applied.
    NetQDropFirst(list.queue);
  }
  if (!changed) return false;
  const u16 count = LobbyListCount(list.table);
  // The last page is the lower limit of scrolling: with 12 entries and 8 lines the first shown
  // entry can be at most 4. Removals can leave the index beyond that, so it is clamped.
  const u32 last = count > list.visible ? count - list.visible : 0;
  NscSetListSliderSteps(list.slider, static_cast<u16>(std::min(index, last)), list.visible, count);
  return true;
}

// Pending commands are removed before the next one is posted. Showing or resuming the screen sends
// this command directly, and without the removal each such call would start another timer chain
// beside the running one.
void Refresh(WinHandle hwnd) {
  WinRemoveDelayedMessages(hwnd, kWmCommand);
  WinPostDelayedMessage(kRefreshMs, hwnd, kWmCommand, kLobbyCmdRefresh, 0);
  bool changed = false;
  bool boxes = false;
  // Each list is drawn again only when its queue changed the table, and the full repaint below is
  // done once for all three. A tick without news draws nothing.
  if (Drain(kUsers)) changed = NscShowUserList() == kErrNone || true;
  if (Drain(kGames)) boxes = changed = NscShowGameList() == kErrNone || true;
  if (Drain(kLobbies)) boxes = changed = NscShowLobbyList() == kErrNone || true;
  // A box that came or went decides the notices again: a notice never stands over a box.
  if (boxes) NscUpdateEmptyListNotices();
  if (changed) WinRepaintAll();
}

// Parks a listed entry (a 60-byte block) or a removal (its address) in a queue.
void Park(u16 queue, bool removal, u32 lParam) {
  // The event handler leaves the tables alone and only queues; Drain is what applies the record.
  // The block is copied from and then freed on each path, also when it is missing or too short to
  // use.
  const MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  const u8* bytes = nullptr;
  if (block != 0 && MemGetPointerFromID(block, &bytes) == 0) {
    const u32 size = MemGetSizeofMemoryBlock(block);
    if (!removal && size >= kLobbyEntryBytes) {
      // Queue records have their own size, so the entry is copied into a zeroed record and any
      // bytes after it have a known value.
      u8 record[kNetQRecordSize] = {};
      std::memcpy(record, bytes, kLobbyEntryBytes);
      NetQPushRecord(queue, record);
    } else if (removal && size >= 10) {
      u32 first = 0, second = 0;
      u16 third = 0;
      std::memcpy(&first, bytes, 4);
      std::memcpy(&second, bytes + 4, 4);
      std::memcpy(&third, bytes + 8, 2);
      NetQPushValues(queue, first, second, third);
    }
  }
  FreeBlock(lParam);
}

// Undoes what a request did to the screen: the dialogue goes first, then the lobby's children get
// their saved styles back. It does nothing when no lobby exists, and each half is skipped when
// there is nothing to undo.
void CloseRequestDialogue() {
  const WinHandle lobby = Lobby();
  if (lobby == 0) return;
  if (WinIsMessageDialogOpen() != 0) WinCloseMessageDialog();
  if (gLobby.saved != 0) WinRestoreSavedChildWindows(lobby, &gLobby.saved);
}

// The same event answers several requests, so the net stage set when the request was posted
// decides what it means. Joining or creating a game opens the game room, and only a creator gets
// the creator's controls, once the room is open.
void Answered() {
  NmwCloseEditBox();
  switch (NscGetNetStage()) {
    case kLobbyJoinGameRoom:
    case kLobbyCreateGame: {
      const bool created = NscGetNetStage() == kLobbyCreateGame;
      CloseRequestDialogue();
      GrmOpenGameRoom();
      if (created) GrmShowCreatorControls(1);
      return;
    }
    // Back in one's own lobby the screen is built afresh. There is no screen to fall back on here,
    // so a failure ends the program.
    case kLobbyReturnOwn:
      if (const ErrorCode e = NscCreateLobbyScreen(); e != kErrNone) ErrFatalError(e);
      NscShowLobbyScreen();
      return;
    case kLobbyJoinOther:
      CloseRequestDialogue();
      // This is another lobby on the same screen: the entries, the chosen partners and the other
      // address list belong to the one just left and must not mix with what the new one announces.
      for (u16 t = 0; t < 4; ++t) LobbyListClear(t);
      AddrListClear(1);
      AddrListClear(0);
      NscSetNetStage(0);
      NscUpdateEmptyListNotices();
      WinRepaintAll();
      return;
    case kLobbyReturnOther:
      NscSetNetStage(0);
      NscUpdateEmptyListNotices();
      WinRepaintAll();
      return;
    default:
      WinSetFocusWindow(0);
      NscUpdateEmptyListNotices();
      WinRepaintAll();
      return;
  }
}

// The new screen is made and shown before the lobby is destroyed, so a failure to make it leaves
// the lobby standing. The lobby goes by message, which lets its procedure cancel the pending
// refresh.
void BackToConnectionScreen() {
  NmwCloseEditBox();
  if (CnxCreateConnectionScreen() != kErrNone) return;
  CnxShowConnectionScreen();
  if (WinHandle lobby = Lobby(); lobby != 0) WinSendMessage(lobby, kWmDestroy, 0, 0);
}

// ---- the screen's controls ----------------------------------------------------------------------------

i16 ListSliderProc(const ListShape& list, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The slider's own procedure runs first, because the redraw reads the new position from the
  // slider. An arrow step redraws only when the procedure reports a non-zero result; the paging
  // and dragging commands redraw each time. The range test relies on those commands having
  // consecutive numbers from page down to drag end.
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (msg != kWmCommand) return result;
  const bool arrow = wParam == kGadSliderStepDown || wParam == kGadSliderStepUp;
  const bool always = wParam >= kGadSliderPageDown && wParam <= kGadSliderDragEnd;
  if ((arrow && result != 0) || always) {
    if (list.table == 0) NscShowUserList();
    if (list.table == 2) NscShowLobbyList();
    if (list.table == 3) NscShowGameList();
    WinRepaintAll();
  }
  return result;
}
i16 UserSliderProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return ListSliderProc(kUsers, h, m, w, l); }
i16 LobbySliderProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return ListSliderProc(kLobbies, h, m, w, l); }
i16 GameSliderProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return ListSliderProc(kGames, h, m, w, l); }

i16 LeaveButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (i16 result = 0; !NscWayOutClicked(hwnd, msg, wParam, lParam, &result)) return result;
  NscLeaveLobby();
  return 0;
}

// The button's own handling comes first for all messages, including the release that opens the
// creation panel.
i16 CreateGameButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  if (const ErrorCode e = NscCreateGameCreationPanel(Lobby()); e != kErrNone) ErrFatalError(e);
  WinRepaintAll();
  return 0;
}

// Made hidden, since ShowList decides whether it is needed. The length runs along the slider's
// direction and the fixed thickness across it. The steps are taken from the table as it stands,
// which may already hold entries when the screen is made again.
ErrorCode MakeSlider(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y, u16 length, bool vertical,
                     const ListShape& list) {
  WinHandle slider = 0;
  const u16 w = vertical ? kSliderThickness : length, h = vertical ? length : kSliderThickness;
  if (const ErrorCode e = WinCreateWindow(&slider, wid, classId, kWsHidden, x, y, w, h, parent, 4); e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = GadDefineSliderBar(slider, vertical ? kGadSliderVertical : 0, 1, 0); e != kErrNone) return e;
  return NscSetListSliderSteps(wid, 0, list.visible, LobbyListCount(list.table));
}

}  // namespace

void NscRegisterListLineClasses() {
  WinRegisterClass(kUserLineClass, 4, &UserLineProc);
  WinRegisterClass(kGameBoxClass, 4, &GameBoxProc);
  WinRegisterClass(kLobbyBoxClass, 4, &LobbyBoxProc);
}

void NscRegisterLobbyClasses() {
  WinRegisterClass(kScreenClass, 4, &NscLobbyScreenProc);
  WinRegisterClass(kLeaveClass, 4, &LeaveButtonProc);
  WinRegisterClass(kCreateClass, 4, &CreateGameButtonProc);
  WinRegisterClass(kUserSliderClass, 2, &UserSliderProc);
  WinRegisterClass(kGameSliderClass, 2, &GameSliderProc);
  WinRegisterClass(kLobbySliderClass, 2, &LobbySliderProc);
  NscRegisterGameCreationClasses();
  NscRegisterListLineClasses();
}

// The size stays in force for all lines made after the call, also for the picture offsets of user
// and member lines, so set it before each group of lines of another size.
void NscSetListLineSize(u16 width, u16 height) {
  gLobby.lineW = width;
  gLobby.lineH = height;
}

// The bubble is placed 30 pixels in from the line's right edge: for x 77 and width 162 that is
// 209, with the edge at 239. It starts hidden and appears when the line is selected.
ErrorCode NscCreateUserLine(WinHandle parent, WindowID wid, u16 x, u16 y, u32 style) {
  WinHandle line = 0;
  if (const ErrorCode e = MakeLine(parent, wid, kUserLineClass, x, y, style, {0, gLobby.lineH, 6, 0x801, 46, 63}, &line);
      e != kErrNone) {
    return e;
  }
  return MakePicture(line, static_cast<u16>(x - 30 + gLobby.lineW), y, kWsHidden, "CHATON.TGA", false);
}

// The caller supplies the window class, and with it the behaviour. The second picture becomes
// child 2 and stands 14 pixels to the left of the bubble, so the two can show side by side.
ErrorCode NscCreateMemberLine(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y, u32 style) {
  WinHandle line = 0;
  if (const ErrorCode e = MakeLine(parent, wid, classId, x, y, style, {0, gLobby.lineH, 6, 0x801, 46, 63}, &line);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = MakePicture(line, static_cast<u16>(x - 30 + gLobby.lineW), y, kWsHidden, "CHATON.TGA", false);
      e != kErrNone) {
    return e;
  }
  return MakePicture(line, static_cast<u16>(x - 44 + gLobby.lineW), static_cast<u16>(y + 2), 0, "NOCONN.TGA", false);
}

ErrorCode NscCreateLobbyBox(WinHandle parent, WindowID wid, u16 x, u16 y, u32 style) {
  WinHandle box = 0;
  if (const ErrorCode e = MakeLine(parent, wid, kLobbyBoxClass, x, y, style, {40, 10, 12, 0x801, 46, 63}, &box);
      e != kErrNone) {
    return e;
  }
  return MakePicture(box, static_cast<u16>(x + 14), static_cast<u16>(y + 2), 0, "LOBBYICN.TGA", false);
}

ErrorCode NscCreateGameBox(WinHandle parent, WindowID wid, u16 x, u16 y, u32 style) {
  WinHandle box = 0;
  if (const ErrorCode e = MakeLine(parent, wid, kGameBoxClass, x, y, style, {40, 10, 12, 0xA00, 28, 67}, &box);
      e != kErrNone) {
    return e;
  }
  return MakePicture(box, static_cast<u16>(x + 14), static_cast<u16>(y + 2), 0, "NETGAME.EGB", true);
}

// There is one step for each possible first entry: 12 entries on 8 lines give 5 steps, for indexes
// 0 to 4. A list that fits gets a single step. On a vertical slider index 1 becomes step 3, since
// 5 - 1 - 1 = 3. A missing slider counts as success, so callers need not check for it.
ErrorCode NscSetListSliderSteps(WindowID wid, u16 index, u16 visible, u16 entries) {
  const WinHandle slider = NscWindow(wid);
  if (slider == 0) return kErrNone;
  const u16 steps = entries > visible ? static_cast<u16>(entries - visible + 1) : 1;
  const bool vertical = GadIsSliderHorizontal(slider) == 0;
  const u16 at = std::min<u16>(index, static_cast<u16>(steps - 1));
  if (const ErrorCode e = GadSetSliderSteps(slider, steps, vertical ? static_cast<u16>(steps - 1 - at) : at);
      e != kErrNone) {
    return e;
  }
  // The step count and the table are read back after the steps were set, because it is the
  // slider's own table of 32-bit values that gets overwritten here. In the example above step 3
  // receives 5 - 1 - 3 = 1, which is the index asked for.
  u16 count = 0;
  MemHandle table = 0;
  if (const ErrorCode e = GadGetSliderSteps(slider, &count, &table); e != kErrNone) return e;
  u8* values = nullptr;
  if (MemGetPointerFromID(table, &values) == 0) {
    // A vertical slider counts upward: its top step shows the first entries.
    for (u16 i = 0; i < count; ++i) {
      const u32 v = vertical ? static_cast<u32>(count - 1 - i) : i;
      std::memcpy(values + 4u * i, &v, sizeof v);
    }
  }
  GadUpdateSliderThumb(slider);
  return kErrNone;
}

// Both the network's counts and the tables are consulted, since entries reach the tables only at a
// refresh and the counts can differ until then. With link kind 3 neither lobby notice is shown,
// while the notice about games follows the same rule for each kind.
void NscUpdateEmptyListNotices() {
  u16 users = 0, lobbies = 0, games = 0;
  NETGetLobbyCounts(&users, &lobbies, &games);
  if (NscGetTcpLinkKind() == 3) {
    NscSend(kLobbyWaiting, kWmHide);
    NscSend(kLobbyNoLobbies, kWmHide);
  } else {
    NscSend(kLobbyNoLobbies, lobbies == 0 && LobbyListCount(kLobbies.table) == 0 ? kWmShow : kWmHide);
    NscSend(kLobbyWaiting, kWmHide);
  }
  // The notices say a list is empty only while it is: whatever the counts, a listed box hides them.
  NscSend(kLobbyNoGames, games == 0 && LobbyListCount(kGames.table) == 0 ? kWmShow : kWmHide);
  LogNotices();
}

ErrorCode NscShowUserList() { return ShowList(kUsers, 46, 6, false); }
ErrorCode NscShowLobbyList() { return ShowList(kLobbies, 28, 6, true); }
ErrorCode NscShowGameList() { return ShowList(kGames, 28, 67, true); }

// Builds the whole screen hidden or empty and stops at the first error, which the caller must
// handle. NscShowLobbyScreen then decides what is seen.
ErrorCode NscCreateLobbyScreen() {
  WinHandle lobby = 0;
  if (const ErrorCode e = NscMakeScreen(kLobbyScreenId, kScreenClass, "LOBBY.TGA", 40, &lobby); e != kErrNone) return e;
  if (const ErrorCode e = NscMakeTitle(lobby, kTxtLobbyTitle, kTxtLobbySubtitle); e != kErrNone) return e;
  const NscControl headings[] = {
      {1105, kTextClass, NscKind::kText, 0, 70, 51, 0, 0, 0, kFontFutBcn10, kTxtUsersHeading, 0x1800, 28, 89},
      {0, kTextClass, NscKind::kText, 0, 293, 54, 0, 0, 0, kNscKeepFont, kTxtLobbiesHeading, 0x1800, 28, 89},
      {0, kTextClass, NscKind::kText, kWsHidden, 293, 54, 0, 0, 0, kNscKeepFont, kTxtLobbyHeading, 0x1800, 28, 89},
      {0, kTextClass, NscKind::kText, 0, 293, 149, 0, 0, 0, kNscKeepFont, kTxtGamesHeading, 0x1800, 28, 89},
      {kLobbyCreateButton, kCreateClass, NscKind::kPush, kWsHidden, 498, 145, 0, 0, 0, kFontFutBcn10, kTxtCreateGame, 0x1A18, 32, 33},
      {kLobbyLeaveButton, kLeaveClass, NscKind::kThreeState, kWsEnabled, 527, 454, 0, 0, 0, kFontFutBcn10, kTxtBack, 0x1A08, 32,
       47},
  };
  if (const ErrorCode e = NscMakeControls(lobby, headings); e != kErrNone) return e;
  // A panel left from an earlier screen is destroyed first, because windows are found by id and a
  // second one under the same id would make the lookup ambiguous.
  if (WinHandle old = NscWindow(kLobbyUserPanel); old != 0) WinDestroyWindow(&old);
  WinHandle panel = 0;
  if (const ErrorCode e = WinCreateWindow(&panel, kLobbyUserPanel, kWcPanel, kWsEnabled, 77, 72, 182, 152, lobby, 10);
      e != kErrNone) {
    return e;
  }
  // User lines are 17 high and set 19 apart, which leaves a gap of two pixels: the first starts at
  // 72, the second at 91.
  NscSetListLineSize(162, 17);
  for (u16 i = 0; i < kLobbyUserLines; ++i) {
    if (const ErrorCode e = NscCreateUserLine(panel, static_cast<WindowID>(kLobbyFirstUserLine + i), 77,
                                              static_cast<u16>(72 + 19 * i), kWsHidden);
        e != kErrNone) {
      return e;
    }
  }
  if (const ErrorCode e = MakeSlider(panel, kLobbyUserSlider, kUserSliderClass, 240, 72, 152, true, kUsers);
      e != kErrNone) {
    return e;
  }
  // From here on the boxes need their own size. At 60 wide and 62 apart they start at 293, 355 and
  // so on. The call must stay after the user lines and before both loops of boxes.
  NscSetListLineSize(60, 50);
  for (u16 i = 0; i < kLobbyBoxes; ++i) {
    if (const ErrorCode e = NscCreateLobbyBox(lobby, static_cast<WindowID>(kLobbyFirstLobbyBox + i),
                                              static_cast<u16>(293 + 62 * i), 73, kWsHidden);
        e != kErrNone) {
      return e;
    }
  }
  if (const ErrorCode e = MakeSlider(lobby, kLobbyLobbySlider, kLobbySliderClass, 293, 126, 248, false, kLobbies);
      e != kErrNone) {
    return e;
  }
  for (u16 i = 0; i < kLobbyBoxes; ++i) {
    if (const ErrorCode e = NscCreateGameBox(lobby, static_cast<WindowID>(kLobbyFirstGameBox + i),
                                             static_cast<u16>(293 + 62 * i), 170, kWsHidden);
        e != kErrNone) {
      return e;
    }
  }
  if (const ErrorCode e = MakeSlider(lobby, kLobbyGameSlider, kGameSliderClass, 293, 223, 248, false, kGames);
      e != kErrNone) {
    return e;
  }
  // The strip's audience radio is the game room's first chat option, under the same id, so the
  // chat reads it on either screen.
  for (const WindowID wid : {WindowID{kLobbyChatRow}, WindowID{kGrmOptionChosenOnline}}) {
    if (WinHandle old = NscWindow(wid); old != 0) WinDestroyWindow(&old);
  }
  if (const ErrorCode e = ChtCreateChatPanel(lobby, 5); e != kErrNone) return e;
  const NscControl chat[] = {
      {0, kTextClass, NscKind::kText, 0, 89, 255, 164, 19, 0, kFontFutBcn10, kTxtChatChosenOnline, 0x1C00, 81, 36},
  };
  if (const ErrorCode e = NscMakeControls(lobby, chat); e != kErrNone) return e;
  WinHandle radio = 0;
  if (const ErrorCode e = WinCreateWindow(&radio, kGrmOptionChosenOnline, kRadioClass, kWsEnabled, 263, 257, 0, 0, lobby, 0);
      e != kErrNone) {
    return e;
  }
  GadSetRadioState(radio, 0);
  const NscControl notices[] = {
      {kLobbyNoLobbies, kTextClass, NscKind::kText, 0, 293, 73, 0, 0, 0, kFontFutBcn10, kTxtNoLobbies, 0x1801, 46, 63},
      {kLobbyWaiting, kTextClass, NscKind::kText, kWsHidden, 293, 73, 0, 0, 0, kFontFutBcn10, kTxtLobbyWaiting, 0x1801, 46, 63},
      {kLobbyNoGames, kTextClass, NscKind::kText, 0, 293, 170, 0, 0, 0, kFontFutBcn10, kTxtNoGames, 0x1801, 46, 63},
  };
  if (const ErrorCode e = NscMakeControls(lobby, notices); e != kErrNone) return e;
  ScrSetFont(kFontSmall);
  // An indicator that already exists is moved under this screen rather than made again, so
  // building the lobby a second time is harmless to it. It comes last, and its error is the
  // function's result.
  return NscCreateLiveIcon(kLobbyScreenId);
}

void NscShowLobbyScreen() {
  const WinHandle lobby = Lobby();
  if (lobby == 0) return;
  // This has to come before the hiding below: done the other way round, the hand-over would bring
  // the empty lines and notices back.
  NscHandOverTo(kLobbyScreenId);
  // Showing the screen showed every child: what stands for nothing yet goes again.
  NscShowUserList();
  NscShowLobbyList();
  NscShowGameList();
  NscUpdateEmptyListNotices();
  NscSend(kLobbyWaiting, kWmHide);
  const bool hosting = CnxIsHosting() != 0;
  ShowWindow(kLobbyCreateButton, hosting);
  // The heading of a lobby of one's own stays hidden (text 526 under 524).
  u16 count = 0;
  const u16* slots = WinGetChildSlots(lobby, &count);
  for (u16 i = 0; slots != nullptr && i < count; ++i) {
    // The heading was created with id 0, so it cannot be addressed by id and is found by its text.
    // The text number is compared only when flag 0x1000 is set, as it is in the 0x1800 the heading
    // was made with. Empty child slots are skipped.
    TextInfo info;
    if (slots[i] != 0 && WinReadTextInfo(WinGetTextInfoHandle(slots[i], 0), &info) && (info.flags & 0x1000) != 0 &&
        info.text == kTxtLobbyHeading) {
      WinSendMessage(slots[i], kWmHide, 0, 0);
    }
  }
  // A lamp whose time has run out, or that was stopped, would otherwise stand lit on the new
  // screen.
  if (WinWindowIDExists(kLiveIconId) != 0 && NscLiveDeadlinePassed() != 0) NscSend(kLiveIconId, kWmHide);
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  WinRepaintAll();
  ScreenSetCurrentID(kLobbyScreenId);
  NscLogScreen(kLobbyScreenId);
  // Starts the refresh chain, which then keeps itself going. It also applies at once whatever was
  // queued while the screen was not up.
  WinSendMessage(lobby, kWmCommand, kLobbyCmdRefresh, 0);
}

i16 NscLobbyScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmNetEvent:
      NscLogEvent(kLobbyScreenId, wParam, lParam);
      switch (wParam) {
        // Lobby and game events look at the notices right away, since the network's counts may
        // have changed before the table does. User events do not, as there is no notice for an
        // empty user list.
        case kNetEventLobbyListed: Park(2, false, lParam); NscUpdateEmptyListNotices(); return 0;
        case kNetEventUserListed: Park(0, false, lParam); return 0;
        case kNetEventGameListed: Park(3, false, lParam); NscUpdateEmptyListNotices(); return 0;
        case kNetEventLobbyRemoved: Park(2, true, lParam); NscUpdateEmptyListNotices(); return 0;
        case kNetEventUserRemoved: Park(0, true, lParam); return 0;
        case kNetEventGameRemoved: Park(3, true, lParam); NscUpdateEmptyListNotices(); return 0;
        case kNetEventReturnToLobby: Answered(); return 0;
        case kNetEventConnectionBroken: FreeBlock(lParam); BackToConnectionScreen(); return 0;
        case kNetEventConnectionResult: return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
        case kNetEventLinkError: return 0;
        case kNetEventValidateAddress: GrmNoteValidation(lParam); return 0;
        case kNetEventSessionClosed: BackToConnectionScreen(); return 0;
        // Other events also give the children their styles back, so that a request which ends in
        // one of them does not leave the screen disabled.
        default:
          if (gLobby.saved != 0) WinRestoreSavedChildWindows(hwnd, &gLobby.saved);
          WinRepaintAll();
          return 0;
      }
    case kWmCommand:
      if (wParam == kLobbyCmdRefresh) {
        Refresh(hwnd);
        return 0;
      }
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmChar:
      if (wParam == kKeyEscape) {
        NscEscape(kLobbyLeaveButton);
        return 0;
      }
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmDestroy:
      // The refresh posts itself again each time, so a command is normally pending; it must not
      // outlive the window it is addressed to.
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The direct refresh catches up on queued events and restarts the timer. The live indicator gets a
// new minute, or nothing happens to it when its window does not exist.
void NscResumeLobbyScreen() {
  const WinHandle lobby = Lobby();
  if (lobby == 0) return;
  WinSendMessage(lobby, kWmCommand, kLobbyCmdRefresh, 0);
  NscStartLiveIndicator();
}

// Without a dialogue frame no request is sent. The stage is set only after a successful post, and
// it records which kind of answer Answered should expect: a game room, or a move to another lobby.
void NscRequestJoinGame(const NetAddress& address) {
  const WinHandle lobby = Lobby();
  if (lobby == 0) return;
  const bool room = address[5] == 4;  // the address's kind byte C: a game lobby
  WinHandle frame = 0;
  if (WinCreateDialogueFrame(lobby, &frame, WinGetTextFromID(room ? kTxtContactingServer : kTxtJoiningGame)) !=
      kErrNone) {
    return;
  }
  // Saving is skipped while an earlier save is outstanding. A second save would record the
  // children as already disabled, and restoring it would leave them so.
  if (gLobby.saved == 0) WinSaveAndDisableChildWindows(lobby, &gLobby.saved);
  WinRepaintAll();
  if (PostBlock(kNetRequestJoinLobby, address.data(), 10, MID_LOADDRV)) NscSetNetStage(room ? kLobbyJoinGameRoom : kLobbyJoinOther);
}

void NscRequestCreateGame() {
  const char* name = NscGetGameName();
  const u8 players = static_cast<u8>(NscGetPlayerCount());
  const WinHandle lobby = Lobby();
  if (lobby == 0) return;
  WinHandle frame = 0;
  if (WinCreateDialogueFrame(lobby, &frame, WinGetTextFromID(kTxtContactingServer)) != kErrNone) return;
  if (gLobby.saved == 0) WinSaveAndDisableChildWindows(lobby, &gLobby.saved);
  // The name takes the first 32 bytes, cut to 31 characters and a terminator, with the player
  // count in byte 32. The remaining bytes stay zero. A null name is sent as an empty one.
  u8 request[37] = {};
  std::snprintf(reinterpret_cast<char*>(request), 32, "%s", name != nullptr ? name : "");
  request[32] = players;
  WinRepaintAll();
  if (PostBlock(kNetRequestCreateLobby, request, sizeof request, MID_LOADDRV)) NscSetNetStage(kLobbyCreateGame);
}

// Opens no dialogue, so there is nothing to restore when the answer comes. The kind byte of the
// server address in the logon record decides whether Answered rebuilds the screen or keeps it;
// without a record the screen is kept.
void NscRequestReturnToLobby(const NetAddress& address) {
  const LobbyLogon* logon = NETGetLogonRecord();
  const bool own = logon != nullptr && logon->serverAddr[5] == 4;
  WinRepaintAll();
  if (PostBlock(kNetRequestJoinLobby, address.data(), 10, MID_LOADDRV)) NscSetNetStage(own ? kLobbyReturnOwn : kLobbyReturnOther);
}

// Leaves in one of two ways. With a lobby packet address at hand and one set in the logon record,
// it asks to return to that lobby and the session goes on. Otherwise it closes the network
// session. The tables and the chosen partners are cleared in both cases.
void NscLeaveLobby() {
  for (u16 t : {0, 3, 2, 4}) LobbyListClear(t);
  AddrListClear(1);
  NetAddress packet{};
  const LobbyLogon* logon = NETGetLogonRecord();
  if (NETGetLobbyPktAddress(&packet) == 0 && logon != nullptr && logon->pktAddress != NetAddress{}) {
    NscRequestReturnToLobby(packet);
    return;
  }
  // One's own lobby: leaving it ends network play, and a game announced on the web goes.
  i32 mask = 0;
  char announce[kIniValueSize] = {};
  // The two settings calls are tested against different values, 0 for the number and 1 for the
  // string. The withdrawal needs bit 8 of the number and the exact text YES; the comparison is
  // case-sensitive.
  if (IniGetLong(kLinkFile, "GLOBAL", "ConnectWindows", &mask) == 0 && (mask & 8) != 0 &&
      IniGetString(kLinkFile, "GLOBAL", "AnnounceOnWeb", announce) == 1 && std::strcmp(announce, "YES") == 0) {
    NETWebAnnounce(kWebRemove, 0);
  }
  // The saved styles are freed here, not restored, because the session is ending and the lobby's
  // children are not to be used again.
  if (gLobby.saved != 0) MemFreeMemory(&gLobby.saved);
  CnxCloseNetworkSession();
}
