#include "play/slots.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/maths.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/textids.h"
#include "net/router.h"
#include "platform/system.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedrounds.h"
#include "play/gamscreens.h"
#include "play/screenids.h"
#include "window/dialogue.h"
#include "window/listview.h"
#include "window/slider.h"
#include "window/wingeom.h"
#include "window/window.h"
#include "platform/statereset.h"

namespace {

constexpr WindowID kPlayerSelectScreen = 500;
constexpr u16 kRowTextFlags = 0x0801;       // a raw string, left-aligned
constexpr i32 kMaxFilterValue = 120;

// The module's state: one struct, which the tests' one reset makes fresh.
struct SlotsState {
  u32 refusals = 0;
};
SlotsState gSlots;

void Fatal(ErrorCode e) {
  if (e != kErrNone) ErrFatalError(e);
}

bool InTournament() { return MatchGetExtOption(kMoTournament) != 0; }

// Free places show as placeholder rows in a tournament, and in match play outside a network
// session.
bool ShowsPlaceholders() {
  return InTournament() || (MatchGetOption(kMoFormat) == 1 && NETIsStarted() == 0);
}

u8 ColourOf(u16 kind) {
  switch (kind) {
    case kGamSlotRecordedRound: return kPlsRoundColour;
    case kGamSlotComputer: return kPlsComputerColour;
    default: return kPlsHumanColour;
  }
}

void AddRow(WindowID list, u32 key, const char* text, u8 colour, bool enabled, u16 mode) {
  if (!WinWindowIDExists(list)) return;
  ListViewRow row;
  row.key = key;
  row.colours = {35, 20, colour, 6, 52, 54};
  row.state = enabled ? kGadRowEnabled : 0;
  // Every row of a list carries its own string: a row window cannot change between a text id
  // and a string, and the lists mix placeholders with players.
  // A free place reads as one wherever it stands. A tournament's once read as its field, the
  // words of the field's own heading: with the list's heading that made the same words six
  // times over, read as a list of identical entries.
  if (text == nullptr) text = WinGetTextFromID(kTxtFreePlaceRow);
  row.textFlags = kRowTextFlags;
  const std::size_t length = std::strlen(text);
  char* raw = nullptr;
  Fatal(MemAllocateMemory(static_cast<u32>(length + 1), &row.text, &raw, MID_LISTVIEW, 0));
  std::memcpy(raw, text, length + 1);
  MemHandle item = 0;
  u8* data = nullptr;
  Fatal(MemAllocateMemory(kListViewRowSize, &item, &data, MID_LISTVIEW, 0));
  GadEncodeListRow(row, data);
  GadListViewAddItem(list, item, mode);
}

void AddPlaceholder(WindowID list) { AddRow(list, kPlsPlaceholderKey, nullptr, kPlsHumanColour, false, 2); }

bool RemoveRow(WindowID list, u32 key) {
  if (!WinWindowIDExists(list)) return false;
  ListViewRow row;
  if (GadListViewRemoveItem(list, &row, key) != kErrNone) return false;
  if ((row.textFlags & 0x1000) == 0 && row.text != 0) MemFreeMemory(&row.text);
  return true;
}

void Empty(WindowID list) {
  if (WinWindowIDExists(list)) GadListViewRemoveItem(list, nullptr, kGadListAllRows);
}

void Refresh(WindowID list) {
  if (WinWindowIDExists(list)) WinSendMessageToWindowID(list, kWmCommand, kGadListRefresh, 0);
}

void UpdateNextButton() {
  if (!WinWindowIDExists(kPlsNextButton)) return;
  const bool any = PlrGetNumPlayers() != 0 || InTournament();
  WinSendMessageToWindowID(kPlsNextButton, any ? kWmEnable : kWmDisable, 0, 0);
}

std::string RoundPlayerName(u16 number) {
  PlayerRecord record;
  if (SavLoadRoundPlayer(&record, number) != kErrNone) return {};
  return std::string(record.details.name.data(), strnlen(record.details.name.data(), kPlrNameSize));
}

void RefuseWithTone() {
  ++gSlots.refusals;
  SysSpeakerOn(100);
  os::Sleep(150);
  SysSpeakerOff();
}

}  // namespace

u32 GamPlayerRowKey(i16 id, u16 kind) { return (static_cast<u32>(static_cast<u16>(id)) << 16) | kind; }

u16 GamIsPlayerInGame(i16 id, u16 kind) {
  for (const GamPlayerSlot& s : GamGetPlayerSlotTable()) {
    if (s.kind == kind && s.id == id) return 1;
  }
  return 0;
}

u16 GamFindFreePlayerSlot() {
  const auto& slots = GamGetPlayerSlotTable();
  for (u16 i = 0; i < kGamPlayerSlotCount; ++i) {
    if (slots[i].kind == kGamSlotFree && slots[i].id == 0) return i;
  }
  return kGamPlayerSlotCount;
}

u32 GamGetRefusalCount() { return gSlots.refusals; }

u32 GamAddPlayerToGame(i16 id, u16 kind) {
  WindowID target = kPlsGameList;
  u8 second = 0;
  const u16 free = GamFindFreePlayerSlot();
  u32 c = PlrGetNumActivePlayers() + 1u;
  u32 m = 0;
  if (!InTournament()) {
    m = MatchGetMaxPlayers();
  } else if (kind == kGamSlotComputer) {
    if (c > static_cast<u32>(MatchGetExtOption(kMoGroupSize))) {
      target = kPlsFieldList;
      second = 1;
    }
    m = static_cast<u32>(MatchGetExtOption(kMoFieldSize));
    c = PlrGetNumPlayers() + 1u;
  } else {
    m = static_cast<u32>(MatchGetExtOption(kMoGroupSize));
    if (c > m) {
      // The group grows by one place when the slider can step on and the field still has room.
      if (WinWindowIDExists(kPlsGroupSlider)) {
        WinSendMessageToWindowID(kPlsGroupSlider, kWmCommand, kGadSliderStepUp, 0);
      }
      m = static_cast<u32>(MatchGetExtOption(kMoGroupSize));
    }
  }
  if (c > m || free >= kGamPlayerSlotCount) {
    RefuseWithTone();
    return 0;
  }
  if (NETIsStarted() != 0 && PlrGetNumPlayers() != 0) {
    const WinHandle screen = WinWindowIDExists(kPlayerSelectScreen) ? WinGetWinHandleFromWindowID(kPlayerSelectScreen)
                                                                     : kWinRootHandle;
    WinCreateMessageDialog(screen, 4, WinGetTextFromID(kTxtNetAddRefused));
    return 0;
  }
  PlayerRecord record;
  PlrAiRecord ai{};
  char name[kPlrNameSize] = {};
  if (kind == kGamSlotRecordedRound) {
    Fatal(SavLoadRoundPlayer(&record, static_cast<u16>(id)));
    std::memcpy(name, record.details.name.data(), kPlrNameSize);
    name[kPlrNameSize - 1] = 0;
  } else {
    const u8 type = kind == kGamSlotComputer ? kPlrTypeComputer : kPlrTypeHuman;
    PlrReadSavedPlayerName(static_cast<u16>(id), name, type);
    Fatal(PlrLoadPlayerRecord(&record, &ai, static_cast<u16>(id), type));
    NETGetOwnAddress(&record.address);
  }
  record.group = second;
  u16 slot = kPlrFirstFreeSlot;
  Fatal(PlrAddPlayer(&record, kind == kGamSlotComputer ? ai.data() : nullptr, &slot));
  // The player table and the slot table fill their first free places alike.
  GamGetPlayerSlotTable()[slot] = GamPlayerSlot{kind, id};
  if (ShowsPlaceholders()) {
    RemoveRow(target, kPlsPlaceholderKey);
  } else {
    Fatal(SavRefreshRoundFilter());
  }
  // Mode 1 puts the player before the placeholders.
  AddRow(target, GamPlayerRowKey(id, kind), name, ColourOf(kind), true, 1);
  Refresh(target);
  UpdateNextButton();
  return 1;
}

i16 GamRemovePlayerFromGame(i16 id, u16 kind) {
  auto& slots = GamGetPlayerSlotTable();
  u16 index = kPlrSlotCount;
  for (u16 i = 0; i < kPlrSlotCount; ++i) {
    if (slots[i].kind == kind && slots[i].id == id) {
      index = i;
      break;
    }
  }
  const PlayerRecord* record = index < kPlrSlotCount ? PlrGetSlotRecord(index) : nullptr;
  if (record == nullptr || record->state == 0) {
    ErrFatalMessage("Trying to access a player which doesn't exist");
    return 0;
  }
  const WindowID list = record->group != 0 ? kPlsFieldList : kPlsGameList;
  slots[index] = GamPlayerSlot{};
  PlrSelectPlayer(index);
  PlrRemoveCurrentPlayer();
  PlrCompactTable();
  // The slot table closes up with the player table (the freed entry is skipped).
  for (u16 i = index; i + 1 < kGamPlayerSlotCount; ++i) slots[i] = slots[i + 1];
  slots[kGamPlayerSlotCount - 1] = GamPlayerSlot{};
  // The game's players changed: the round filter follows them (and may take a round out).
  Fatal(SavRefreshRoundFilter());
  GamFillPlayerList(kind);
  if (kind != kGamSlotComputer) GamFillPlayerList(kGamSlotComputer);
  if (RemoveRow(list, GamPlayerRowKey(id, kind)) && ShowsPlaceholders()) AddPlaceholder(list);
  Refresh(list);
  UpdateNextButton();
  return 0;
}

ErrorCode GamFillPlayerList(u16 which) {
  WindowID list = 0;
  switch (which) {
    case kGamSlotRecordedRound: list = kPlsRoundList; break;
    case kGamSlotHuman: list = kPlsHumanList; break;
    case kGamSlotComputer: list = kPlsComputerList; break;
    default: return kErrNone;
  }
  if (!WinWindowIDExists(list)) return kErrNone;
  Empty(list);
  if (which == kGamSlotRecordedRound) {
    const u16 count = SavCountMatchingRounds();
    for (u16 n = 0; n < count; ++n) {
      const u16 number = SavGetMatchingRound(n);
      const std::string name = RoundPlayerName(number);
      const i16 id = static_cast<i16>(number);
      AddRow(list, GamPlayerRowKey(id, which), name.c_str(), kPlsRoundColour,
             GamIsPlayerInGame(id, which) == 0, 2);
    }
  } else {
    const u8 type = which == kGamSlotComputer ? kPlrTypeComputer : kPlrTypeHuman;
    const u16 count = PlrGetNumSavedPlayers(type);
    for (u16 n = 0; n < count; ++n) {
      const u16 number = PlrGetSavedPlayerNumber(n, type);
      char name[kPlrNameSize] = {};
      PlrReadSavedPlayerName(number, name, type);
      const i16 id = static_cast<i16>(number);
      AddRow(list, GamPlayerRowKey(id, which), name, ColourOf(which), GamIsPlayerInGame(id, which) == 0, 2);
    }
  }
  Refresh(list);
  return kErrNone;
}

ErrorCode GamFillGamePlayerLists() {
  Empty(kPlsGameList);
  Empty(kPlsFieldList);
  const auto& slots = GamGetPlayerSlotTable();
  u16 inGroup = 0, inField = 0;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    const PlayerRecord* r = PlrGetSlotRecord(s);
    if (r == nullptr || r->state == 0) continue;
    const u16 kind = slots[s].kind;
    const WindowID list = r->group != 0 ? kPlsFieldList : kPlsGameList;
    (r->group != 0 ? inField : inGroup) += 1;
    const std::string name(r->details.name.data(), strnlen(r->details.name.data(), kPlrNameSize));
    AddRow(list, GamPlayerRowKey(slots[s].id, kind), name.c_str(), ColourOf(kind), true, 2);
  }
  if (ShowsPlaceholders()) {
    const i32 group = MatchGetExtOption(kMoGroupSize);
    for (i32 n = inGroup; n < group; ++n) AddPlaceholder(kPlsGameList);
    if (InTournament()) {
      const i32 field = MatchGetExtOption(kMoFieldSize) - group;
      for (i32 n = inField; n < field; ++n) AddPlaceholder(kPlsFieldList);
    }
  }
  Refresh(kPlsGameList);
  Refresh(kPlsFieldList);
  return kErrNone;
}

ErrorCode SavRefreshRoundFilter() {
  if (InTournament()) return kErrNone;
  i32 value = kMaxFilterValue;
  for (const GamPlayerSlot& s : GamGetPlayerSlotTable()) {
    if (s.kind != kGamSlotHuman) continue;
    value = std::min<i32>(value, PlrReadSavedPlayerHandicap(static_cast<u16>(s.id), kPlrTypeHuman));
  }
  // Kept as the i16 it is (a player better than scratch has a negative handicap).
  const u16 stored = static_cast<u16>(static_cast<i16>(value));
  if (stored == SavGetRoundFilterValue()) return kErrNone;
  SavSetRoundFilterValue(stored);
  for (bool removed = true; removed;) {
    removed = false;
    for (const GamPlayerSlot& s : GamGetPlayerSlotTable()) {
      if (s.kind == kGamSlotRecordedRound && SavIsRoundMatching(static_cast<u16>(s.id)) == 0) {
        GamRemovePlayerFromGame(s.id, kGamSlotRecordedRound);
        removed = true;
        break;
      }
    }
  }
  GamFillPlayerList(kGamSlotRecordedRound);
  GamFillPlayerList(kGamSlotHuman);
  GamFillPlayerList(kGamSlotComputer);
  return kErrNone;
}

u16 GamGroupSliderStepped(WinHandle slider, u16 step, u32 value) {
  if (InTournament()) {
    if (step == kGadSliderStepUp) {
      // The field is full when no free place is left beyond the group.
      if (!WinWindowIDExists(kPlsFieldList) ||
          GadListViewHasItem(kPlsFieldList, kPlsPlaceholderKey) == 0) {
        GadSliderBarProc(slider, kWmCommand, kGadSliderStepDown, 0);
        return 0;
      }
    } else if (PlrGetNumActivePlayers() > value) {
      GadSliderBarProc(slider, kWmCommand, kGadSliderStepUp, 0);
      return 0;
    }
    const WindowID from = step == kGadSliderStepUp ? kPlsFieldList : kPlsGameList;
    const WindowID to = step == kGadSliderStepUp ? kPlsGameList : kPlsFieldList;
    if (RemoveRow(from, kPlsPlaceholderKey)) AddPlaceholder(to);
    Refresh(from);
    Refresh(to);
    if (WinWindowIDExists(kPlsFieldList)) {
      WinSendMessageToWindowID(kPlsFieldList, kWmCommand, kGadListGroupSize, value);
    }
    if (WinWindowIDExists(kPlsFieldDivider)) {
      // The frame moves to follow the group's last row with its heading and the field's list,
      // at the size it was built; moved alone and shrunk (to 11 rows of pixels for a group of
      // four) it left the heading and the list where they stood, drawn over the group's rows.
      const u32 y = PlsFieldFrameY(value);
      WinSendMessageToWindowID(kPlsFieldDivider, kWmMove, 1, kPlsFieldFrameX | (y << 16));
      if (WinWindowIDExists(kPlsFieldList)) {
        WinSendMessageToWindowID(kPlsFieldList, kWmMove, 1, kPlsFieldListX | ((y + kPlsFieldListDrop) << 16));
      }
      WinRepaintAll();
    }
  }
  MatchSetExtOption(kMoGroupSize, value);
  if (WinWindowIDExists(kPlsGameList)) {
    WinSendMessageToWindowID(kPlsGameList, kWmCommand, kGadListGroupSize, value);
  }
  return 1;
}

i16 GamEditPlayer(i16 id, u16 kind) {
  GamScreens().sendToPlayerSetup(kind == kGamSlotComputer ? kSelEditComputer : kSelEditHuman, kWmLeftUp, 0, 0);
  if (kind == kGamSlotComputer) {
    GamScreens().setPlayerSetupTitles(kTxtEditComputerTitle, kTxtEditComputerSubtitle);
  } else {
    GamScreens().setPlayerSetupTitles(kTxtEditPlayerTitle, kTxtPlayerCreateSubtitle);
  }
  // A damaged file cannot be edited: it stays on the list as its reader reports it.
  if (PlrLoadPlayerDetails(static_cast<u16>(id), static_cast<u8>(kind)) != kErrNone) return 1;
  GamScreens().setPlayerSetupEditFlag(1);
  GamActivatePlrCreateWindow(kind);
  return 0;
}

void GamActivatePlrCreateWindow(u16 kind) {
  if (PlrGetBufferDetail(kPlrDetailType) != kind) ErrFatalMessage("Player type mismatch in GamActivatePlrCreateWindow");
  GamScreens().sendToPlayerSetup(kSelScreen, kWmDisable, 1, 0);
  GamScreens().sendToPlayerSetup(kSelScreen, kWmHide, 1, 0);
  GamScreens().sendToPlayerSetup(kPcScreen, kWmEnable, 1, 0);
  GamScreens().sendToPlayerSetup(kPcScreen, kWmShow, 1, 0);
  GamScreens().fillPlayerCreateScreen(kind);
  if (WinWindowIDExists(kPcAccept) != 0) WinCentrePointerOnWindow(kPcAccept);
  ScreenSetCurrentID(kPcScreen);
  WinRepaintAll();
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSlotsReset(kStateLayerPlay, [] { gSlots = SlotsState{}; });
