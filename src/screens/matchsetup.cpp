/*
 * Builds the match setup and tournament screens and handles the input on them. The creators fill
 * lists, spinners and buttons from the current match options, and the row, spinner and button
 * procedures write each choice back to those options. Windows are looked up by id when needed, so
 * no handle is kept between calls. A new format or team size goes through MatchRefreshFormatLists,
 * which brings the two into agreement. When a navigation button changes screens, the next one is
 * created before the old one is destroyed.
 */
#include "screens/matchsetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/setup.h"
#include "core/textids.h"
#include "course/course.h"
#include "play/divot.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/router.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/savedrounds.h"
#include "play/slots.h"
#include "play/player.h"
#include "play/savefolders.h"
#include "screens/courseselect.h"
#include "screens/frontend.h"
#include "screens/playerselect.h"
#include "screens/savescreen.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/listview.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "window/winclassids.h"
#include "play/courseplay.h"

namespace {

constexpr u16 kFontScreen = kFontFutBcn10;
constexpr u16 kFontHeading = kFontFutBcn12;
constexpr u16 kFontDescription = kFontFutL10;
constexpr u16 kBusyCursor = 8;
constexpr u16 kRowFlags = 0x1801;
constexpr u16 kHeadingFlags = 0x1800;
constexpr u16 kLabelFlags = 0x1801;
constexpr u16 kValueFlags = 0xA01;
constexpr u16 kSpinnerClass = kWcPlayerCountSlider;
constexpr u16 kSpinnerFlags = 12;  // vertical, no thumb: two arrows beside the value
// Tall enough for its two 17-pixel arrows one above the other (23 left the track no room).
constexpr u16 kSpinnerHeight = 34;
constexpr std::array<u8, 6> kRowColours = {35, 20, 46, 6, 52, 54};

// The description box holds what fits in it: a few lines, each cut to the box's width.
constexpr u32 kDescriptionMaxBytes = 1024;
constexpr u16 kDescriptionColumns = 56;
constexpr u16 kDescriptionMaxLines = 5;
constexpr u16 kDescriptionWidth = 334;

// True for a follower in a network game: the network runs and this machine is not the host.
bool ButtonsHidden() { return NETIsStarted() != 0 && NETIsHost() == 0; }
bool InTournament() { return MatchGetExtOption(kMoTournament) != 0; }

void Fatal(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

// ---- building -------------------------------------------------------------------------------------

void AddRow(WindowID list, u32 key, TextID text, bool enabled) {
  ListViewRow row;
  row.key = key;
  row.textFlags = kRowFlags;
  row.text = text;
  row.state = enabled ? kGadRowEnabled : 0;
  row.colours = kRowColours;
  MemHandle item = 0;
  u8* data = nullptr;
  // A row that cannot be allocated ends the program at once.
  Fatal(MemAllocateMemory(kListViewRowSize, &item, &data, MID_LISTVIEW, 0));
  // The row is packed into its memory block before the list receives the block's handle.
  GadEncodeListRow(row, data);
  GadListViewAddItem(list, item, 2);
}

// The row windows take the rows from the first one.
void ShowRows(WindowID list) { WinSendMessageToWindowID(list, kWmCommand, kGadListRefresh, 0); }

ErrorCode CreateList(WinHandle screen, WindowID wid, u16 left, u16 top, u16 right, u16 bottom,
                     ListRowProc rowProc, u32 style) {
  ListViewHeader header;
  // A row takes 20 pixels and a remainder is dropped: the format list from 98 to 216 has 118
  // pixels, so 5 rows; the level list from 212 to 300 has 88, so 4.
  header.visibleRows = static_cast<u16>((bottom - top) / 20);
  header.rowProc = rowProc;
  header.rowFont = static_cast<u8>(kFontScreen);
  WinHandle list = 0;
  if (const ErrorCode error = GadCreateListView(wid, &list, screen, left, top, right, bottom,
                                                &header, header.visibleRows,
                                                static_cast<u16>(header.visibleRows + 1));
      error != kErrNone) {
    return error;
  }
  // The list is created first and then disabled by a message, so a style other than kWsEnabled
  // means a list that cannot be used.
  if (style != kWsEnabled) WinSendMessage(list, kWmDisable, 1, 0);
  return kErrNone;
}

ErrorCode CreateHeading(WinHandle screen, u16 x, u16 y, u16 w, u16 h, TextID text) {
  ScrSetFont(kFontHeading);
  const ErrorCode error =
      GscCreateTextControl(screen, {0, 4, x, y, w, h, 0, 0, text, kHeadingFlags, 53, 89});
  // Sets the screen font, not the font found on entry, so callers must be building under the
  // screen font.
  ScrSetFont(kFontScreen);
  return error;
}

ErrorCode CreateNavButtons(WinHandle screen, WindowID next, WindowID back, u16 nextX, u16 y) {
  // A follower's buttons are still created, only hidden, so both window ids exist on each machine.
  const u32 style = ButtonsHidden() ? kWsHidden : kWsEnabled;
  // The buttons' frame is the screen's picture: a follower reads there whose choice it waits for.
  if (ButtonsHidden()) {
    if (const ErrorCode error = GscCreateFollowerNote(screen, 376, static_cast<u16>(y + 5), 240); error != kErrNone) {
      return error;
    }
  }
  if (const ErrorCode error = GscCreateButton(
          screen, {next, 161, nextX, y, 0, 0, style, 0, kTxtNext, 0x1210, 32, 47},
          GscButtonKind::kThreeState);
      error != kErrNone) {
    return error;
  }
  return GscCreateButton(screen, {back, 161, 382, y, 0, 0, style, 0, kTxtBack, 0x1208, 32, 47},
                         GscButtonKind::kThreeState);
}

ErrorCode BuildMatch() {
  WinHandle screen = 0;
  if (const ErrorCode error = GscCreateScreenWindow(kGscMatchScreen, 210, kWsHidden, 31,
                                                    "MATCH2.TGA", &screen);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = GscCreateScreenTitle(screen, 850, 852, 854, kTxtMatchSetupTitle,
                                                   kTxtMatchSetupSubtitle, 73, 27);
      error != kErrNone) {
    return error;
  }
  // The box has to exist before GwpShowDescription is called below, since that function returns
  // without a word when it finds no box.
  if (const ErrorCode error = GscCreateMatchDescriptionBox(screen); error != kErrNone) return error;
  // A recorded round in the game fixes the settings: the lists cannot be used.
  const u32 listStyle = PlrAnyReplayPlayers() != 0 ? 0u : u32{kWsEnabled};
  if (const ErrorCode error = CreateHeading(screen, 398, 71, 205, 18, kTxtTeamSizeHeading);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = CreateList(screen, kGscTeamSizeList, 398, 98, 603, 216,
                                         &GwpTeamSizeRowProc, listStyle);
      error != kErrNone) {
    return error;
  }
  AddRow(kGscTeamSizeList, 0, kTxtTeamSizeSingles, listStyle == kWsEnabled);
  GscFeedSound();
  if (const ErrorCode error = CreateHeading(screen, 74, 71, 206, 18, kTxtFormatHeading);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = CreateList(screen, kGscFormatList, 74, 98, 280, 216,
                                         &GwpFormatRowProc, listStyle);
      error != kErrNone) {
    return error;
  }
  // The key is both the row's number and the format value stored when it is chosen. The text ids
  // follow one another, so key 2 shows kTxtGameFormatFirst + 2.
  for (u32 key = 0; key < 3; ++key) {
    AddRow(kGscFormatList, key, static_cast<TextID>(kTxtGameFormatFirst + key),
           listStyle == kWsEnabled);
  }
  ShowRows(kGscTeamSizeList);
  ShowRows(kGscFormatList);
  // Left out when replay players fix the settings, because the refresh would enable rows that were
  // just created disabled.
  if (listStyle == kWsEnabled) MatchRefreshFormatLists(0);
  // The marks are set after the refresh, which may enable rows and so take their marks away.
  GadListViewUpdateItem(kGscFormatList, MatchGetFormat(), kWmSelect, 0, 0);
  GadListViewUpdateItem(kGscTeamSizeList, MatchGetOption(kMoTeamSize), kWmSelect, 0, 0);
  // The box says what the chosen format is from the start, before any row is pointed at.
  GwpShowDescription(1, MatchGetFormat());
  GscFeedSound();
  return CreateNavButtons(screen, kGscMatchNext, kGscMatchBack, 494, 348);
}

// A spinner (a vertical slider without a thumb: two arrows) whose steps carry `values`.
ErrorCode CreateSpinner(WinHandle screen, WindowID wid, u16 x, u16 y, const u32* values,
                        u16 count, u16 position) {
  WinHandle slider = 0;
  if (const ErrorCode error =
          WinCreateWindow(&slider, wid, kSpinnerClass, kWsEnabled, x, y, 0, kSpinnerHeight, screen, 4);
      error != kErrNone) {
    return error;
  }
  // `position` is the index of the starting step, not its value: with the round values 1 to 4,
  // position 2 stands for 3 rounds.
  if (const ErrorCode error = GadDefineSliderBar(slider, kSpinnerFlags, count, position);
      error != kErrNone) {
    return error;
  }
  u16 steps = 0;
  MemHandle table = 0;
  // The slider has its own step table, reached through a memory handle; the caller's values are
  // copied into it, so they may be local arrays.
  if (const ErrorCode error = GadGetSliderSteps(slider, &steps, &table); error != kErrNone) {
    return error;
  }
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  // The smaller of the two counts limits the copy, so neither the table nor `values` is overrun.
  // Four round values copy 16 bytes.
  if (data != nullptr) std::memcpy(data, values, sizeof(u32) * std::min(steps, count));
  // Must follow the copy, so that the slider works from the new step values.
  GadUpdateSliderThumb(slider);
  return kErrNone;
}

ErrorCode CreateValue(WinHandle screen, WindowID wid, u16 x, u16 y, u32 value) {
  WinHandle hwnd = 0;
  if (const ErrorCode error = WinCreateWindow(&hwnd, wid, kWcText, kWsEnabled, x, y, 24, 19, screen, 0);
      error != kErrNone) {
    return error;
  }
  char text[16];
  // Padded to two characters, so 4 becomes " 4" and takes as many characters as 36.
  std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(value));
  if (const ErrorCode error = WinSetWindowString(hwnd, text, kValueFlags); error != kErrNone) {
    return error;
  }
  WinSetTextColours(hwnd, 35, 62);
  return kErrNone;
}

ErrorCode CreateLabel(WinHandle screen, u16 x, u16 y, u16 w, u16 h, TextID text, u16 flags) {
  return GscCreateTextControl(screen, {0, 4, x, y, w, h, 0, 0, text, flags, 32, 61});
}

ErrorCode BuildTournament() {
  WinHandle screen = 0;
  if (const ErrorCode error = GscCreateScreenWindow(kGscTournamentScreen, 170, kWsHidden, 20,
                                                    "TOURNEY1.TGA", &screen);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = GscCreateScreenTitle(screen, 0, 0, 0, kTxtTournamentTitle,
                                                   kTxtTournamentSubtitle, 73, 58);
      error != kErrNone) {
    return error;
  }
  // From here to the check below, each step runs only while `error` is still kErrNone; the first
  // failure skips the others and is returned.
  ErrorCode error = CreateLabel(screen, 80, 108, 177, 19, kTxtTournamentFieldLabel, kLabelFlags);
  const u32 fieldSizes[] = {0, 1, 2};
  // The field kind is used as the starting position, so it is clamped to the three steps 0 to 2.
  // The number shown beside the spinner is a different option, the field size.
  const u16 field = static_cast<u16>(std::clamp<i32>(MatchGetExtOption(kMoFieldKind), 0, 2));
  if (error == kErrNone) {
    error = CreateSpinner(screen, kGscFieldSizeSlider, 281, 106, fieldSizes, 3, field);
  }
  if (error == kErrNone) {
    error = CreateValue(screen, kGscFieldSizeValue, 257, 108,
                        static_cast<u32>(MatchGetExtOption(kMoFieldSize)));
  }
  if (error == kErrNone) {
    error = CreateLabel(screen, 80, 162, 177, 19, kTxtTournamentRoundsLabel, kLabelFlags);
  }
  const u32 rounds[] = {1, 2, 3, 4};
  // Positions count from 0 and rounds from 1: 3 rounds give position 2. The subtraction is signed,
  // so a stored 0 gives -1, which the clamp turns into 0 instead of a huge number.
  const u16 round = static_cast<u16>(std::clamp<i32>(static_cast<i32>(MatchGetOption(kMoRounds)) - 1, 0, 3));
  if (error == kErrNone) error = CreateSpinner(screen, kGscRoundsSlider, 281, 160, rounds, 4, round);
  if (error == kErrNone) error = CreateValue(screen, kGscRoundsValue, 257, 162, MatchGetOption(kMoRounds));
  if (error != kErrNone) return error;
  GscFeedSound();
  // From here on the outer `error` is assigned inside each condition, and a failure returns at
  // once.
  if (error = CreateLabel(screen, 332, 108, 252, 19, kTxtTournamentKindLabel, kLabelFlags);
      error != kErrNone) {
    return error;
  }
  if (error = CreateList(screen, kGscTournamentKindList, 360, 128, 604, 195, &GwpTourneyRowProc,
                         kWsEnabled);
      error != kErrNone) {
    return error;
  }
  AddRow(kGscTournamentKindList, 0, kTxtTournamentKindOpen, true);
  ShowRows(kGscTournamentKindList);
  // The stored kind is used as the row key, so the mark goes to the row that matches the option.
  GadListViewUpdateItem(kGscTournamentKindList, static_cast<u32>(MatchGetExtOption(kMoTournamentKind)),
                        kWmSelect, 0, 0);
  if (error = CreateLabel(screen, 332, 192, 252, 19, kTxtTournamentLevelLabel, kLabelFlags);
      error != kErrNone) {
    return error;
  }
  if (error = CreateList(screen, kGscTournamentLevelList, 360, 212, 604, 300, &GwpTourneyRowProc2,
                         kWsEnabled);
      error != kErrNone) {
    return error;
  }
  const TextID levels[] = {kTxtLevelBeginner, kTxtLevelAmateur, kTxtLevelProfessional,
                           kTxtLevelMixed};
  // The key is the index into `levels` and also the value stored as the tournament level: key 2 is
  // the professional level.
  for (u32 key = 0; key < 4; ++key) AddRow(kGscTournamentLevelList, key, levels[key], true);
  ShowRows(kGscTournamentLevelList);
  GadListViewUpdateItem(kGscTournamentLevelList, static_cast<u32>(MatchGetExtOption(kMoTournamentLevel)),
                        kWmSelect, 0, 0);
  GscFeedSound();
  if (error = CreateLabel(screen, 240, 309, 260, 18, kTxtTournamentNote, 0x1A01);
      error != kErrNone) {
    return error;
  }
  if (error = GscCreateButton(screen, {kGscTournamentLoad, 172, 500, 308, 0, 0, kWsEnabled, 0,
                                       kTxtLoadTournament, 0x1210, 32, 33},
                              GscButtonKind::kPush);
      error != kErrNone) {
    return error;
  }
  return CreateNavButtons(screen, kGscTournamentNext, kGscTournamentBack, 492, 348);
}

// ---- the description box ---------------------------------------------------------------------------

// ---- procedures' shared steps ------------------------------------------------------------------------

void DestroyScreen(WindowID wid) {
  // A window that does not exist is not an error, so callers need not know whether the screen is
  // still there.
  if (WinWindowIDExists(wid) == 0) return;
  WinHandle hwnd = WinGetWinHandleFromWindowID(wid);
  WinDestroyWindow(&hwnd);
}

void SetValueText(WindowID wid, u32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(value));
  Fatal(WinSetWindowString(WinGetWinHandleFromWindowID(wid), text, kValueFlags));
  // The new string is painted at once, for this window alone.
  WinRepaintWindow(WinGetWinHandleFromWindowID(wid));
}

// A chosen row of a list that writes an option: the option takes the key, the row before is
// unmarked; true when the option changed.
bool ChooseRow(WindowID list, u32 previous, u32 key) {
  // Choosing the same row again must not unmark it: with previous and key both 2, the message
  // below would clear the mark of the row still chosen.
  if (previous == key) return false;
  GadListViewUpdateItem(list, previous, kWmDeselect, 0, 0);
  return true;
}

// The description of the format chosen: what the box shows while no row is pointed at.
void ShowChosenDescription() { GwpShowDescription(1, MatchGetFormat()); }

// Shared by the format and team-size rows. `option` is the match option that takes the key, and
// `kind` picks the family of description files. Hover shows the row's text, leaving brings back
// the chosen format's, and selecting stores the key.
i16 OptionRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam,
                  WindowID list, u16 option, u16 kind) {
  switch (msg) {
    case kWmHover:
      GwpShowDescription(kind, key);
      // Hover ends here and does not reach the list's own row procedure.
      return 0;
    case kWmPointerLeave: {
      // Away from the rows the box goes back to the format chosen, never to an empty box.
      const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
      ShowChosenDescription();
      return result;
    }
    case kWmSelect: {
      const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
      // Read before the option is written; afterwards it would equal the key and no change would
      // be noticed.
      const u32 previous = MatchGetOption(option);
      MatchSetOption(option, static_cast<u16>(key));
      if (ChooseRow(list, previous, key)) {
        GwpShowDescription(kind, key);
        // Passing on the option's number tells the refresh which list the choice came from.
        MatchRefreshFormatLists(option);
      }
      // Repaints even when the same row was chosen again.
      WinRepaintAll();
      return result;
    }
    default:
      return GadListViewRowProc(hwnd, msg, wParam, lParam);
  }
}

// The tournament lists' counterpart of OptionRowProc: it writes an extended option, and has no
// description to show and no other list to refresh. Messages other than a selection go straight to
// the list's row procedure.
i16 TourneyRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam,
                   WindowID list, u16 option) {
  if (msg != kWmSelect) return GadListViewRowProc(hwnd, msg, wParam, lParam);
  const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
  // As in OptionRowProc, the old key has to be fetched before the option is overwritten, or the
  // old row would keep its mark.
  const u32 previous = static_cast<u32>(MatchGetExtOption(option));
  MatchSetExtOption(option, key);
  ChooseRow(list, previous, key);
  WinRepaintAll();
  return result;
}

// Called once the old screen is destroyed, so that neither the focus nor the pointer still refers
// to one of its windows. Cursor 0 also replaces the busy cursor.
void ResetFocus() {
  WinSetFocusWindow(0);
  WinResetPointerWindow();
  ScrSetCursor(0);
}

}  // namespace

// ---- creators ----------------------------------------------------------------------------------------

ErrorCode GscCreateMatchScreen() {
  ScrSetFont(kFontScreen);
  // Repainting is held back while the screen is put together. BuildMatch returns its errors, so
  // the unlock and the font change below are reached on failure too.
  WinLockRepaint();
  const ErrorCode error = BuildMatch();
  WinUnlockRepaint();
  ScrSetFont(kFontSmall);
  return error;
}

ErrorCode GscCreateTournamentScreen() {
  ScrSetFont(kFontScreen);
  const ErrorCode error = BuildTournament();
  ScrSetFont(kFontSmall);
  return error;
}

ErrorCode GscCreateMatchDescriptionBox(WinHandle screen) {
  // The caller is in the middle of building under its own font, so that font is saved and set
  // again on every path. The box starts hidden; GwpShowDescription fills and shows it.
  const u16 font = ScrGetFont();
  ScrSetFont(kFontDescription);
  WinHandle box = 0;
  ErrorCode error = WinCreateWindow(&box, kGscMatchDescription, kWcText, kWsHidden, 74, 245, 334, 82,
                                    screen, 0);
  if (error == kErrNone) error = WinSetWindowString(box, "", 0x800);
  if (error == kErrNone) WinSetTextColours(box, 20, 52);
  ScrSetFont(font);
  return error;
}

// Brings the settings and the rows into agreement after an option changed; `changed` is that
// option's number. The players per side are corrected first, because the format rows are then
// judged by the corrected number.
void MatchRefreshFormatLists(u16 changed) {
  const u16 format = static_cast<u16>(MatchGetOption(kMoFormat));
  u16 side = static_cast<u16>(MatchGetOption(kMoPlayersPerSide));
  if (MatchIsFormatAllowed(format, side) == 0) {
    // The pair cannot be played: back to one player a side, or two when one is not allowed.
    side = MatchIsFormatAllowed(format, 1) != 0 ? 1 : 2;
    MatchSetOption(kMoPlayersPerSide, side);
    // 14 is the option number the team-size rows pass. When the choice came from that list, its
    // row is not marked again here. The window test lets the function run while the screen does
    // not exist.
    if (changed != 14 && WinWindowIDExists(kGscTeamSizeList) != 0) {
      GadListViewUpdateItem(kGscTeamSizeList, MatchGetOption(kMoTeamSize), kWmSelect, 0, 0);
    }
  }
  if (WinWindowIDExists(kGscFormatList) != 0) {
    // Each format is tested against the present side size, so a format that cannot be played with
    // it is disabled, not removed.
    for (u32 key = 0; key < 3; ++key) {
      GadListViewUpdateItem(kGscFormatList, key,
                            MatchIsFormatAllowed(static_cast<u16>(key), side) != 0 ? kWmEnable
                                                                                 : kWmDisable,
                            0, 0);
    }
  }
  if (WinWindowIDExists(kGscTeamSizeList) != 0) {
    // The team-size rows: key 0 is one player a side. Enabling a row gives it the normal look,
    // so the chosen one is marked again (Singles lost its mark when a format was chosen).
    GadListViewUpdateItem(kGscTeamSizeList, 0,
                          MatchIsFormatAllowed(format, 1) != 0 ? kWmEnable : kWmDisable, 0, 0);
    if (changed != kMoTeamSize) GadListViewUpdateItem(kGscTeamSizeList, MatchGetOption(kMoTeamSize), kWmSelect, 0, 0);
  }
}

// Kind 0 hides the box. Kinds 1, 2 and 3 choose the prefixes MCH, TM_ and MSC, and larger kinds
// are treated as 3. The key picks the text within the family.
void GwpShowDescription(u16 kind, u32 key) {
  if (WinWindowIDExists(kGscMatchDescription) == 0) return;
  const WinHandle box = WinGetWinHandleFromWindowID(kGscMatchDescription);
  if (kind == 0) {
    WinSendMessage(box, kWmHide, 0, 0);
    WinRepaintAll();
    return;
  }
  static const char* const kPrefixes[] = {"MCH", "TM_", "MSC"};
  char name[32];
  // File numbers start at 1 while keys start at 0: kind 1 with key 0 gives "MCHDSC01." and the
  // language extension, kind 2 with key 0 "TM_DSC01.". The remainder keeps the number to two
  // digits, so key 99 gives 00.
  std::snprintf(name, sizeof name, "%sDSC%02u.%s", kPrefixes[std::min<u16>(kind, 3) - 1],
                static_cast<unsigned>((key + 1) % 100), SetupGetTextLangExt());
  WinSendMessage(box, kWmHide, 0, 0);
  const u16 font = ScrGetFont();
  // The description font is current while the text is fitted and set; the caller's font comes back
  // right after.
  ScrSetFont(kFontDescription);
  // At most 1024 bytes are read, then fitted to five lines of 334 pixels and 56 columns.
  const std::string text =
      GscFitTextToBox(GscReadTextFile(std::string(GcfGetDataPath(0)) + name, kDescriptionMaxBytes),
                      kDescriptionWidth, kDescriptionMaxLines, kDescriptionColumns);
  Fatal(WinSetWindowString(box, text.c_str(), 0x800));
  ScrSetFont(font);
  WinSetTextColours(box, 20, 52);
  WinSendMessage(box, kWmShow, 0, 0);
  WinRepaintAll();
}

// Mode 0 goes to the course selection. Any other mode goes on to the player selection instead,
// with players and slots cleared.
void GwpBackToCourseSelect(u16 mode) {
  if (mode == 0) {
    DivClear();
    Fatal(GscCreateCourseSelectScreen());
    GamEnterCourseSelect();
    return;
  }
  // Slots and players are emptied and the saved-round filter is set to the current course before
  // the player screen is created, so the screen is built from the new state.
  GamClearPlayerSlotTable();
  PlrResetAll();
  SavSetRoundFilterKey(CrsGetCurrentCourse());
  SavSetRoundFilterValue(120);
  Fatal(GscCreatePlayerSelectScreen());
  SavDeleteTempShotFiles();
  GamEnterPlayerSelect();
}

// ---- procedures --------------------------------------------------------------------------------------

i16 GwpMatchNavButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The button's own procedure sees every message first; a change of screen follows only when the
  // left button is released.
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // The button is disabled and the busy cursor shown before the slow work of building the next
  // screen. ResetFocus puts the cursor back at the end.
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  ScrSetCursor(kBusyCursor);
  switch (WinGetWindowIDFromWinHandle(hwnd)) {
    case kGscMatchNext:
      // In a tournament the course and field were settled earlier, so Next leads straight to the
      // players. Otherwise GwpBackToCourseSelect(1) clears the old players first.
      if (InTournament()) {
        Fatal(GscCreatePlayerSelectScreen());
        GamEnterPlayerSelect();
      } else {
        // In a network game the wait on the match setup semaphore comes before this machine leaves
        // the screen.
        if (NETIsStarted() != 0) NETWaitSemaphore(kSemaphoreMatchSetup, kGscMatchScreen);
        GwpBackToCourseSelect(1);
      }
      DestroyScreen(kGscMatchScreen);
      break;
    case kGscMatchBack:
      // Back retraces the way in: to the tournament screen in a tournament, otherwise to the
      // course selection.
      if (InTournament()) {
        Fatal(GscCreateTournamentScreen());
        GamEnterTournamentScreen();
      } else {
        GwpBackToCourseSelect(0);
      }
      DestroyScreen(kGscMatchScreen);
      break;
    case kGscTournamentNext:
      Fatal(GscCreateMatchScreen());
      GamEnterMatchScreen();
      DestroyScreen(kGscTournamentScreen);
      break;
    case kGscTournamentBack:
      Fatal(GscCreateCourseSelectScreen());
      GamEnterCourseSelect();
      DestroyScreen(kGscTournamentScreen);
      break;
    default:
      break;
  }
  // The button belonged to the destroyed screen, so `hwnd` must not be used from here on. The
  // result is 0, not the button procedure's.
  ResetFocus();
  return 0;
}

i16 GwpTeamModeRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // A radio set of three: option 16, option 15 and tournament option 26, in child order.
  const auto child = [hwnd](u16 index) { return WinGetChildWindow(hwnd, index); };
  // On creation and on each showing the buttons take their state from the options, after the
  // group's own procedure has run. A child that does not exist is passed over.
  if (msg == kWmCreate || msg == kWmShow) {
    const i16 result = GadRadioGroupProc(hwnd, msg, wParam, lParam);
    const u32 states[] = {MatchGetOption(kMoTeamMode16), MatchGetOption(kMoTeamMode15),
                          static_cast<u32>(MatchGetExtOption(kMoTeamMode26))};
    for (u16 i = 0; i < 3; ++i) {
      if (child(i) != 0) WinSendMessage(child(i), kWmCommand, kGadRadioSetState, states[i] != 0);
    }
    return result;
  }
  const i16 result = GadRadioGroupProc(hwnd, msg, wParam, lParam);
  // Read only after the group has handled the click. All three options are written, since choosing
  // one button also clears another: choosing the second stores 0, 1, 0.
  if (msg == kWmLeftUp || (msg == kWmCommand && wParam == kGadRadioSelect)) {
    if (child(0) != 0) MatchSetOption(kMoTeamMode16, GadGetRadioState(child(0)) != 0 ? 1 : 0);
    if (child(1) != 0) MatchSetOption(kMoTeamMode15, GadGetRadioState(child(1)) != 0 ? 1 : 0);
    if (child(2) != 0) MatchSetExtOption(kMoTeamMode26, GadGetRadioState(child(2)) != 0 ? 1 : 0);
  }
  return result;
}

// One procedure serves the field-size, rounds and group spinners; the window id tells them apart.
i16 GwpPlayerCountSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmCommand) return GadSliderBarProc(hwnd, msg, wParam, lParam);
  // The value is taken before and after the slider handles the command. A step that leaves it
  // unchanged writes no option and no text.
  const u32 before = GadGetSliderValue(hwnd);
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  const u32 value = GadGetSliderValue(hwnd);
  const bool step = wParam == kGadSliderStepDown || wParam == kGadSliderStepUp;
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  if (step && value != before) {
    if (wid == kGscFieldSizeSlider) {
      // The step value is the field kind, 0 to 2. The number shown is the field size, read after
      // the kind has been stored.
      MatchSetExtOption(kMoFieldKind, value);
      SetValueText(kGscFieldSizeValue, static_cast<u32>(MatchGetExtOption(kMoFieldSize)));
    } else if (wid == kGscRoundsSlider) {
      // Here the step value is the number of rounds itself, 1 to 4, so it is stored and shown as
      // it is.
      MatchSetOption(kMoRounds, static_cast<u16>(value));
      SetValueText(kGscRoundsValue, value);
    } else if (wid == kPlsGroupSlider) {
      // GamGroupSliderStepped decides whether the step counts; the text changes only if it returns
      // non-zero and the value window exists.
      if (GamGroupSliderStepped(hwnd, wParam, value) != 0 && WinWindowIDExists(kPlsGroupValue)) {
        SetValueText(kPlsGroupValue, value);
      }
    }
  }
  return result;
}

// Serves the tournament screen's load button and other load buttons. The first opens the
// tournament saves and closes its screen; the others switch between the ordinary and the
// tournament saves.
i16 GwpLoadButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  ScrSetCursor(kBusyCursor);
  WinSetFocusWindow(0);
  WinResetPointerWindow();
  if (WinGetWindowIDFromWinHandle(hwnd) == kGscTournamentLoad) {
    Fatal(GscOpenTournamentSaveScreen(0));
    ScreenSetCurrentID(2000);
    // Only this branch destroys a screen and unloads the course, and it does so after the save
    // screen has been opened.
    DestroyScreen(kGscTournamentScreen);
    CrsUnloadCourse();
  } else if (MatchGetExtOption(kMoTournament) == 1) {
    // The tournament option is switched before the save screen opens: 1 becomes 0 and opens the
    // ordinary saves, and another value becomes 1 and opens the tournament saves.
    MatchSetExtOption(kMoTournament, 0);
    Fatal(GscOpenSaveScreen(0));
  } else {
    MatchSetExtOption(kMoTournament, 1);
    Fatal(GscOpenTournamentSaveScreen(0));
  }
  ScrSetCursor(0);
  WinRepaintAll();
  return 0;
}

i16 GwpFormatRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Option 0 takes the format key, and kind 1 selects the MCH description files.
  return OptionRowProc(key, hwnd, msg, wParam, lParam, kGscFormatList, 0, 1);
}

i16 GwpTeamSizeRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Option 14 takes the team-size key, and kind 2 selects the TM_ files. MatchRefreshFormatLists
  // compares against the same 14, so the two must stay equal.
  return OptionRowProc(key, hwnd, msg, wParam, lParam, kGscTeamSizeList, 14, 2);
}

i16 GwpTourneyRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The chosen kind is stored in extended option 27.
  return TourneyRowProc(key, hwnd, msg, wParam, lParam, kGscTournamentKindList, 27);
}

i16 GwpTourneyRowProc2(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The same handling for the level list, stored in extended option 28.
  return TourneyRowProc(key, hwnd, msg, wParam, lParam, kGscTournamentLevelList, 28);
}
