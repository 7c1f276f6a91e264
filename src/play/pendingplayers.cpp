// Placeholders of the game's players (the slot table's use and the set-up lists of player
// select); see pending.h. They stand until the saved data's own module takes them.
#include <algorithm>
#include <cstring>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/textids.h"
#include "net/pending.h"
#include "play/game.h"
#include "play/matchsettings.h"
#include "play/pending.h"
#include "play/player.h"
#include "screens/playerselect.h"
#include "screens/plrcreate.h"
#include "screens/plsetup.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/listview.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/window.h"

namespace {

constexpr u16 kNoSlot = 64;

bool InTournament() { return MatchGetExtOption(24) != 0; }

// Free places show as rows in a tournament, and in match play outside a network session.
bool ShowsFreePlaces() {
  return InTournament() || (MatchGetOption(0) == 1 && NETIsStarted() == 0);
}

u8 ColourOfKind(u16 kind) {
  switch (kind) {
    case 1: return 95;
    case 3: return 97;
    default: return 93;
  }
}

void Fatal(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinWindowIDExists(wid) != 0) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

// A row of a list; the raw name goes into a block of its own, which the list then owns.
void AddRow(WindowID list, u32 key, const char* name, u8 colour, bool enabled, u16 mode = 2) {
  if (WinWindowIDExists(list) == 0) return;
  ListViewRow row;
  row.key = key;
  row.state = enabled ? kGadRowEnabled : 0;
  row.colours = {35, 20, colour, 6, 52, 54};
  if (name == nullptr) {
    row.textFlags = 0x1801;
    row.text = kTxtFieldPlayersRow;
  } else {
    row.textFlags = 0x801;
    const u32 size = static_cast<u32>(std::strlen(name) + 1);
    MemHandle text = 0;
    char* data = nullptr;
    Fatal(MemAllocateMemory(size, &text, &data, MID_LISTVIEW, 0));
    std::memcpy(data, name, size);
    row.text = text;
  }
  MemHandle item = 0;
  u8* data = nullptr;
  Fatal(MemAllocateMemory(kListViewRowSize, &item, &data, MID_LISTVIEW, 0));
  GadEncodeListRow(row, data);
  GadListViewAddItem(list, item, mode);
}

// Removes a row (its raw text is the caller's after the removal: freed here).
bool RemoveRow(WindowID list, u32 key) {
  if (WinWindowIDExists(list) == 0) return false;
  ListViewRow row;
  if (GadListViewRemoveItem(list, &row, key) != kErrNone) return false;
  if ((row.textFlags & 0x1000) == 0 && row.text != 0) MemFreeMemory(&row.text);
  return true;
}

u16 RowCount(WindowID list) {
  return WinWindowIDExists(list) != 0 ? GadListViewGetRowCount(WinGetWinHandleFromWindowID(list)) : 0;
}

void ShowRows(WindowID list) { SendTo(list, kWmCommand, kGadListRefresh, 0); }

void FollowNext() {
  const bool on = PlrGetNumPlayers() != 0 || InTournament();
  SendTo(kSelNext, on ? kWmEnable : kWmDisable);
}

// The table slot of the player with this kind and id (file number or round), or 64.
u16 TableSlotOf(i16 id, u16 kind) {
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    const PlayerRecord* r = PlrGetSlotRecord(s);
    if (r == nullptr || r->state == 0) continue;
    const u16 type = r->details.type == 0 ? u16{kPlrTypeHuman} : u16{r->details.type};
    if (type == kind && r->details.fileNumber == static_cast<u16>(id)) return s;
  }
  return kNoSlot;
}

void ClearSlotEntry(i16 id, u16 kind) {
  for (GamPlayerSlot& slot : GamGetPlayerSlotTable()) {
    if (slot.kind == kind && slot.id == id) {
      slot = GamPlayerSlot{};
      return;
    }
  }
}

}  // namespace

u16 GamIsPlayerInGame(i16 id, u16 kind) {
  const auto& table = GamGetPlayerSlotTable();
  return std::any_of(table.begin(), table.end(),
                     [&](const GamPlayerSlot& s) { return s.kind == kind && s.id == id; })
             ? 1
             : 0;
}

u16 GamFindFreePlayerSlot() {
  const auto& table = GamGetPlayerSlotTable();
  for (u16 i = 0; i < table.size(); ++i) {
    if (table[i].kind == 0 && table[i].id == 0) return i;
  }
  return kNoSlot;
}

u32 GamAddPlayerToGame(i16 id, u16 kind) {
  WindowID target = kSelGameList;
  u8 second = 0;
  const u16 free = GamFindFreePlayerSlot();
  u32 count = PlrGetNumActivePlayers() + 1u;
  u32 limit = 0;
  if (!InTournament()) {
    limit = MatchGetMaxPlayers();
  } else if (kind == kPlrTypeComputer) {
    if (count > static_cast<u32>(MatchGetExtOption(29))) {
      target = kSelFieldList;
      second = 1;
    }
    limit = static_cast<u32>(MatchGetExtOption(31));
    count = PlrGetNumPlayers() + 1u;
  } else {
    limit = static_cast<u32>(MatchGetExtOption(29));
    if (count > limit) {
      SendTo(kSelGroupSlider, kWmCommand, kGadSliderStepUp, 0);
      limit = static_cast<u32>(MatchGetExtOption(29));
    }
  }
  // Placeholder: the speaker is not reached yet, so a full game's 100 Hz tone is not sounded.
  if (count > limit || free == kNoSlot) return 0;
  if (NETIsStarted() != 0 && PlrGetNumPlayers() != 0) {
    WinCreateMessageDialog(WinGetCurrentScreenWindow(), 4, WinGetTextFromID(kTxtNetAddRefused));
    return 0;
  }
  // A recorded round's files are not read yet: it cannot be added.
  if (kind != kPlrTypeHuman && kind != kPlrTypeComputer) return 0;
  PlayerRecord record;
  PlrAiRecord ai{};
  if (PlrSavedPlayerExists(static_cast<u16>(id), static_cast<u8>(kind)) == 0) return 0;
  // A damaged file is refused by its reader: nothing is added.
  if (PlrLoadPlayerRecord(&record, &ai, static_cast<u16>(id), static_cast<u8>(kind)) != kErrNone) {
    return 0;
  }
  NETGetOwnAddress(&record.address);
  record.group = second;
  u16 slot = kPlrFirstFreeSlot;
  Fatal(PlrAddPlayer(&record, kind == kPlrTypeComputer ? ai.data() : nullptr, &slot));
  GamGetPlayerSlotTable()[free] = GamPlayerSlot{kind, id};
  if (ShowsFreePlaces()) RemoveRow(target, kSelPlaceholderKey);
  // Before the free places (mode 1 inserts before the first placeholder row).
  AddRow(target, static_cast<u32>(static_cast<u16>(id)) << 16 | kind, record.details.name.data(),
         ColourOfKind(kind), true, 1);
  SendTo(target, kWmCommand, kGadListRefresh, 0);
  if (kind == kPlrTypeComputer) {
    GadListViewUpdateItem(kSelComputerList, static_cast<u16>(id), kWmDisable, 0, 0);
  }
  FollowNext();
  return 1;
}

i16 GamRemovePlayerFromGame(i16 id, u16 kind) {
  const u16 slot = TableSlotOf(id, kind);
  if (slot == kNoSlot) return 1;
  ClearSlotEntry(id, kind);
  const PlayerRecord* record = PlrGetSlotRecord(slot);
  const WindowID list = record != nullptr && record->group != 0 ? kSelFieldList : kSelGameList;
  Fatal(PlrSetCurrentPlayer(slot, 0));
  PlrRemoveCurrentPlayer();
  PlrCompactTable();
  Fatal(GamFillPlayerList(kind == kPlrTypeComputer ? 3 : kind == kPlrTypeReplay ? 1 : 2));
  RemoveRow(list, static_cast<u32>(static_cast<u16>(id)) << 16 | kind);
  if (ShowsFreePlaces()) AddRow(list, kSelPlaceholderKey, nullptr, 97, false);
  ShowRows(list);
  FollowNext();
  return 0;
}

ErrorCode GamFillPlayerList(u16 list) {
  if (list == 2) {
    const WindowID slider = kSelHumanSlider;
    if (WinWindowIDExists(slider) == 0) return kErrNone;
    const u16 first = static_cast<u16>(GadGetSliderValue(WinGetWinHandleFromWindowID(slider)));
    const u16 count = PlrGetNumSavedPlayers(kPlrTypeHuman);
    for (u16 i = 0; i < kSelLinesShown; ++i) {
      const WindowID wid = static_cast<WindowID>(kSelFirstHumanLine + i);
      if (WinWindowIDExists(wid) == 0) continue;
      const WinHandle line = WinGetWinHandleFromWindowID(wid);
      const u16 index = static_cast<u16>(first + i);
      if (index >= count) {
        WinSendMessage(line, kWmHide, 0, 0);
        continue;
      }
      const u16 number = PlrGetSavedPlayerNumber(index, kPlrTypeHuman);
      char name[kPlrNameSize] = "";
      PlrReadSavedPlayerName(number, name, kPlrTypeHuman);
      if (const ErrorCode error = WinSetWindowString(line, name, 0x801); error != kErrNone) {
        return error;
      }
      WinSendMessage(line, kWmShow, 0, 0);
      WinSendMessage(line, GamIsPlayerInGame(static_cast<i16>(number), kPlrTypeHuman) != 0
                               ? kWmDisable
                               : kWmEnable,
                     0, 0);
    }
    return kErrNone;
  }
  if (list == 3) {
    if (WinWindowIDExists(kSelComputerList) == 0) return kErrNone;
    GadListViewRemoveItem(kSelComputerList, nullptr, kGadListAllRows);
    const u16 count = PlrGetNumSavedPlayers(kPlrTypeComputer);
    for (u16 i = 0; i < count; ++i) {
      const u16 number = PlrGetSavedPlayerNumber(i, kPlrTypeComputer);
      char name[kPlrNameSize] = "";
      PlrReadSavedPlayerName(number, name, kPlrTypeComputer);
      AddRow(kSelComputerList, number, name, ColourOfKind(kPlrTypeComputer),
             GamIsPlayerInGame(static_cast<i16>(number), kPlrTypeComputer) == 0);
    }
    ShowRows(kSelComputerList);
    return kErrNone;
  }
  // Recorded rounds: none are read yet, so every line stays hidden.
  for (u16 i = 0; i < kSelLinesShown; ++i) SendTo(static_cast<WindowID>(kSelFirstRoundLine + i), kWmHide);
  return kErrNone;
}

ErrorCode GamFillGamePlayerLists() {
  for (const WindowID list : {kSelGameList, kSelFieldList}) {
    if (WinWindowIDExists(list) != 0) GadListViewRemoveItem(list, nullptr, kGadListAllRows);
  }
  const u16 count = PlrGetNumPlayers();
  for (u16 n = 1; n <= count; ++n) {  // player numbers count from 1
    const u16 slot = PlrGetIndexFromNumber(n);
    const PlayerRecord* r = PlrGetSlotRecord(slot);
    if (r == nullptr || r->state == 0) continue;
    const u16 kind = r->details.type == 0 ? u16{kPlrTypeHuman} : u16{r->details.type};
    AddRow(r->group != 0 ? kSelFieldList : kSelGameList,
           static_cast<u32>(r->details.fileNumber) << 16 | kind, r->details.name.data(),
           ColourOfKind(kind), true);
  }
  if (ShowsFreePlaces()) {
    const u16 group = static_cast<u16>(std::max<i32>(0, MatchGetExtOption(29)));
    while (RowCount(kSelGameList) < group && WinWindowIDExists(kSelGameList) != 0) {
      AddRow(kSelGameList, kSelPlaceholderKey, nullptr, 97, false);
    }
    if (InTournament()) {
      const u16 field = static_cast<u16>(std::max<i32>(0, MatchGetExtOption(31) - group));
      while (RowCount(kSelFieldList) < field && WinWindowIDExists(kSelFieldList) != 0) {
        AddRow(kSelFieldList, kSelPlaceholderKey, nullptr, 97, false);
      }
    }
  }
  ShowRows(kSelGameList);
  ShowRows(kSelFieldList);
  FollowNext();
  return kErrNone;
}

i16 GamEditPlayer(i16 id, u16 kind) {
  SendTo(kind == kPlrTypeComputer ? kSelEditComputer : kSelEditHuman, kWmLeftUp);
  if (kind == kPlrTypeComputer) {
    PlsSetTitles(kTxtEditComputerTitle, kTxtEditComputerSubtitle);
  } else {
    PlsSetTitles(kTxtEditPlayerTitle, kTxtPlayerCreateSubtitle);
  }
  // A damaged file cannot be edited: it stays on the list as its reader reports it.
  if (PlrLoadPlayerDetails(static_cast<u16>(id), static_cast<u8>(kind)) != kErrNone) return 1;
  PlsSetEditFlag(1);
  GamActivatePlrCreateWindow(kind);
  return 0;
}

void GamActivatePlrCreateWindow(u16 kind) {
  if (PlrGetBufferDetail(6) != kind) ErrFatalMessage("Player type mismatch in GamActivatePlrCreateWindow");
  SendTo(kSelScreen, kWmDisable, 1);
  SendTo(kSelScreen, kWmHide, 1);
  SendTo(kPcScreen, kWmEnable, 1);
  SendTo(kPcScreen, kWmShow, 1);
  GscFillPlayerCreateScreen(kind);
  if (WinWindowIDExists(kPcAccept) != 0) WinCentrePointerOnWindow(kPcAccept);
  ScreenSetCurrentID(kPcScreen);
  WinRepaintAll();
}

u16 SavCountMatchingRounds() { return 0; }
u16 SavGetMatchingRound(u16 /*index*/) { return 0; }
ErrorCode SavOpenRound(u16 /*round*/) { return kErrOpenFile; }
void SavSetRoundToDelete(u16 /*round*/) {}
void SavCommitRoundDelete(u16 /*confirm*/) {}
