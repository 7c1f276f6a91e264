#include "screens/playerselect.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/aiplayers.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/textids.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/netcore.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/savedrounds.h"
#include "play/slots.h"
#include "play/player.h"
#include "screens/frontend.h"
#include "screens/halloffame.h"
#include "screens/matchsetup.h"
#include "screens/playoptions.h"
#include "screens/plrcreate.h"
#include "screens/plsetup.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/listview.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kFontScreen = kFontFutBcn10;
constexpr u16 kFontHeading = kFontFutBcn12;
constexpr u16 kFontDetails = kFontFutL10;
constexpr u16 kFontFirstWord = kFontFutBcn14;  // the player panel's first word
constexpr u16 kFontRestOfName = kFontFutXb14Italic;  // the rest of the name, in capitals
constexpr u16 kBusyCursor = 8;
constexpr u16 kPanelClass = kWcPanel;
constexpr u16 kTextClass = kWcText;
constexpr u16 kRectClass = kWcRect;
constexpr u16 kSpinnerFlags = 12;  // vertical, no thumb: two arrows one above the other
// Tall enough for the two 17-pixel arrows (the screens' 23 leaves the track no room).
constexpr u16 kSpinnerHeight = 34;
constexpr u16 kLineFlags = 0x801;
constexpr u16 kValueFlags = 0xA01;
constexpr u16 kCmdAnimate = 3;
constexpr u32 kArrowFrameMs = 200;
constexpr u16 kMaxInTable = 4;
// Colours of the kinds' lines and rows.
constexpr u8 kHumanColour = 93;
constexpr u8 kRoundColour = 95;
constexpr u8 kPointerColour = 20;

bool InTournament() { return MatchGetExtOption(kMoTournament) != 0; }

// The kinds of player a game may hold, each named in a choice beside the left list, so that a new
// player sees at once that computer golfers are there to be chosen (the selector's arrows alone
// looked like a scroll bar's and named nothing). A choice is a control of its own whose label is
// a disabled decoration (plsetup.h): nothing enabled lies over it, since the window system hands
// a click to the deepest enabled window under the pointer, hidden or not.
struct KindChoice {
  WindowID wid;
  u16 selectorValue;  // the selector's step that shows this kind's panel
  TextID name;
};
constexpr KindChoice kKindChoices[] = {{kSelKindPeople, 2, kTxtStoredPlayersHeading},
                                       {kSelKindComputer, 3, kTxtComputerGolfersHeading},
                                       {kSelKindRounds, 1, kTxtSavedRoundsHeading}};
// Stacked against the list's frame (x 112), on the landscape left of it.
constexpr u16 kKindX = 6, kKindY = 60, kKindW = 104, kKindH = 21, kKindPitch = 26;
// Ink of a choice's name: the list shown, another kind, a kind that cannot be chosen now.
constexpr u8 kKindChosenInk = 20, kKindInk = 58, kKindDimInk = 33;

// Recorded rounds are no opponents in a tournament, nor beside a recorded round already playing.
bool RoundsOut() { return InTournament() || PlrAnyReplayPlayers() != 0; }

const KindChoice* KindOf(WindowID wid) {
  for (const KindChoice& kind : kKindChoices) {
    if (kind.wid == wid) return &kind;
  }
  return nullptr;
}

u16 ShownKind() {
  const WinHandle selector = PlsHandle(kSelSelector);
  return selector != 0 ? static_cast<u16>(GadGetSliderValue(selector)) : 2;
}

// A choice's frame and name by what it is now: the list shown, pointed at, or neither.
void ShowKindLook(const KindChoice& kind, bool pointed) {
  const WinHandle choice = PlsHandle(kind.wid);
  if (choice == 0) return;
  const bool chosen = ShownKind() == kind.selectorValue;
  const bool out = kind.selectorValue == 1 && RoundsOut();
  GadSetRectInfo(choice, kGadRectBevelled, 52, chosen ? 58 : pointed && !out ? 20 : 33);
  if (const WinHandle label = WinGetChildWindow(choice, 0); label != 0) {
    WinSetTextColour(label, chosen ? kKindChosenInk : out ? kKindDimInk : kKindInk);
  }
  WinRepaintWindow(choice);
}

ErrorCode Label(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, TextID text,
                u16 flags, u8 c1, u8 c2, u32 style = kWsEnabled, WinHandle* made = nullptr) {
  return GscCreateTextControl(parent, {wid, kTextClass, x, y, w, h, style, 0, text, flags, c1, c2},
                              made);
}

ErrorCode MakeListView(WinHandle parent, WindowID wid, u16 left, u16 top, u16 right, u16 rows,
                       ListRowProc proc) {
  ListViewHeader header;
  header.visibleRows = rows;
  header.rowProc = proc;
  header.rowFont = static_cast<u8>(kFontScreen);
  WinHandle list = 0;
  return GadCreateListView(wid, &list, parent, left, top, right,
                           static_cast<u16>(top + 20 * rows), &header, rows,
                           static_cast<u16>(rows + 1));
}

// The mode buttons (edit 512 and 6092, delete 514): a bevelled rectangle with its label.
ErrorCode MakeModeButton(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y, TextID text) {
  WinHandle button = 0;
  if (const ErrorCode error = PlsMake(parent, wid, classId, kWsEnabled, x, y, 72, 21, 1, &button);
      error != kErrNone) {
    return error;
  }
  GadSetRectInfo(button, kGadRectBevelled, 52, 58);
  // The label is the button's own decoration (plsetup.h): it never takes the pointer.
  return Label(button, 0, x, static_cast<u16>(y + 2), 72, 17, text, 0x1A00, 58, 52, 0);
}

ErrorCode BuildPanels(WinHandle screen) {
  WinHandle panel = 0;
  // Computer golfers.
  if (const ErrorCode error =
          PlsMake(screen, kSelComputerPanel, kPanelClass, kWsHidden | kWsEnabled, 126, 83, 210, 260, 8,
               &panel);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error =
          MakeListView(panel, kSelComputerList, 126, 83, 318, kSelLinesShown, &GwpPlayerListRowProc);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error =
          GscCreateButton(panel, {kSelNewComputer, 155, 180, 276, 0, 0, kWsEnabled, 0,
                                  kTxtNewButton, 0x1210, 32, 33},
                          GscButtonKind::kPush);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = MakeModeButton(panel, kSelEditComputer, 156, 124, 250, kTxtEditButton);
      error != kErrNone) {
    return error;
  }
  // Stored people.
  if (const ErrorCode error =
          PlsMake(screen, kSelHumanPanel, kPanelClass, kWsEnabled, 126, 83, 210, 260, 8, &panel);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error =
          MakeListView(panel, kSelHumanList, 126, 83, 318, kSelLinesShown, &GwpSavedPlayerRowProc);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = GscCreateButton(panel, {kSelNewHuman, 155, 180, 276, 0, 0, kWsEnabled,
                                                      0, kTxtNewButton, 0x1210, 32, 33},
                                              GscButtonKind::kPush);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = MakeModeButton(panel, kSelEditHuman, 156, 124, 250, kTxtEditButton);
      error != kErrNone) {
    return error;
  }
  // Recorded rounds, outside tournaments.
  if (!InTournament()) {
    if (const ErrorCode error = PlsMake(screen, kSelRoundPanel, kPanelClass, kWsHidden | kWsEnabled,
                                     126, 83, 210, 160, 8, &panel);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error = MakeListView(panel, kSelRoundList, 126, 83, 318, kSelLinesShown,
                                             &GwpSavedRoundRowProc);
        error != kErrNone) {
      return error;
    }
  }
  return kErrNone;
}

ErrorCode BuildGameLists(WinHandle screen) {
  ScrSetFont(kFontHeading);
  ErrorCode error = Label(screen, kSelGameHeading, 360, 58, 0, 0,
                          InTournament() ? kTxtGroupPlayersHeading : kTxtGamePlayersHeading, 0x1800,
                          53, 89);
  ScrSetFont(kFontScreen);
  if (error != kErrNone) return error;
  // Outside a tournament the game holds at most four; a tournament group is shown whole and the
  // rest of the field in the second list, whose frame follows the group's last row.
  const u16 groupRows = InTournament() ? 8 : 4;
  if (error = MakeListView(screen, kSelGameList, 360, 83, 590, groupRows, &GwpGameListRowProc);
      error != kErrNone) {
    return error;
  }
  if (!InTournament()) return kErrNone;
  const u32 group = static_cast<u32>(MatchGetExtOption(kMoGroupSize));
  WinHandle frame = 0;
  const u16 frameY = PlsFieldFrameY(group);
  if (error = PlsMake(screen, kSelFieldFrame, kRectClass, kWsEnabled, kPlsFieldFrameX, frameY, 170, 95, 1, &frame);
      error != kErrNone) {
    return error;
  }
  GadSetRectInfo(frame, 5, 32, 61);
  // The heading stands on the frame's pale ground: the light heading ink of the dark panels,
  // shaded toward their dark ground, smeared there; it takes the frame's dark edge colour as ink
  // on the frame's own ground. It is the frame's child, so that it moves with the frame when the
  // group's size changes.
  if (error = Label(frame, 0, 362, static_cast<u16>(frameY + 2), 160, 16, kTxtFieldPlayersRow,
                    0x1801, 61, 32, 0);
      error != kErrNone) {
    return error;
  }
  if (error = MakeListView(screen, kSelFieldList, kPlsFieldListX, static_cast<u16>(frameY + kPlsFieldListDrop), 526, 3,
                           &GwpGameListRowProc2);
      error != kErrNone) {
    return error;
  }
  // The group size: a label, the spinner and its value.
  if (error = Label(screen, 0, 358, 360, 138, 19, kTxtTournamentGroupLabel, 0x1801, 32, 61);
      error != kErrNone) {
    return error;
  }
  const u32 maxPlayers = std::max<u32>(1, MatchGetMaxPlayers());
  u32 values[64];
  const u16 count = static_cast<u16>(std::min<u32>(maxPlayers, 64));
  for (u16 i = 0; i < count; ++i) values[i] = i + 1u;
  if (error = PlsSteppedSlider(screen, kSelGroupSlider, 168, 522, 352, 0, kSpinnerHeight,
                                kSpinnerFlags, values, count,
                                static_cast<u16>(std::clamp<u32>(group, 1, count) - 1));
      error != kErrNone) {
    return error;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(group));
  return PlsString(screen, kSelGroupValue, 496, 360, 26, 19, text, kValueFlags, 35, 62);
}

ErrorCode BuildKindChoices(WinHandle screen) {
  u16 y = kKindY;
  for (const KindChoice& kind : kKindChoices) {
    if (kind.selectorValue == 1 && InTournament()) continue;  // that list is not built there
    WinHandle choice = 0;
    if (const ErrorCode error =
            PlsMake(screen, kind.wid, kWcPlayerKindChoice, kWsEnabled, kKindX, y, kKindW, kKindH, 1, &choice);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error = Label(choice, 0, kKindX, static_cast<u16>(y + 2), kKindW, 17, kind.name, 0x1A00,
                                      kKindInk, 52, 0);
        error != kErrNone) {
      return error;
    }
    ShowKindLook(kind, false);
    y = static_cast<u16>(y + kKindPitch);
  }
  return kErrNone;
}

ErrorCode BuildPlayerSelect() {
  if (!InTournament() && MatchGetOption(kMoFormat) == 1) MatchSetExtOption(kMoGroupSize, MatchGetMaxPlayers());
  WinHandle screen = 0;
  if (const ErrorCode error =
          GscCreateScreenWindow(kSelScreen, 208, kWsHidden, 7, "PLRSEL1.TGA", &screen);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = GscCreateScreenTitle(screen, 557, 558, 559, kTxtPlayerSelectTitle,
                                                   kTxtPlayerSelectSubtitle, 112, 18);
      error != kErrNone) {
    return error;
  }
  ScrSetFont(kFontHeading);
  ErrorCode error = Label(screen, kSelSelectorHeading, 140, 58, 163, 19, kTxtStoredPlayersHeading,
                          0x1800, 53, 89);
  ScrSetFont(kFontScreen);
  if (error != kErrNone) return error;
  const u32 steps[] = {0, 1, 2, 3, 4};
  // Beside the list's heading, its lower arrow ending where the panels begin (y 83); the first
  // step back (below) shows the people's panel.
  if (error = PlsSteppedSlider(screen, kSelSelector, 169, 303, 49, 0, kSpinnerHeight, kSpinnerFlags,
                                steps, 5, 3);
      error != kErrNone) {
    return error;
  }
  if (error = BuildKindChoices(screen); error != kErrNone) return error;
  if (error = BuildPanels(screen); error != kErrNone) return error;
  if (error = MakeModeButton(screen, kSelDeleteMode, 157, 230, 250, kTxtDeleteButton);
      error != kErrNone) {
    return error;
  }
  GscFeedSound();
  if (error = GscCreatePlayerDetailsPanel(screen); error != kErrNone) return error;
  if (error = GscCreateAIPlayerDetailsPanel(screen); error != kErrNone) return error;
  WinHandle arrow = 0;
  if (error = PlsMake(screen, kSelAddArrow, 239, kWsEnabled, 324, 110, 0, 0, 0, &arrow);
      error != kErrNone) {
    return error;
  }
  if (error = WinSetWindowAnimBitmap(arrow, 0, "ADPR0001.EGB", 1); error != kErrNone) return error;
  if (error = PlsMake(screen, kSelRemoveArrow, 239, kWsHidden | kWsEnabled, 324, 110, 0, 0, 0, &arrow);
      error != kErrNone) {
    return error;
  }
  if (error = WinSetWindowAnimBitmap(arrow, 0, "RMPR0001.EGB", 1); error != kErrNone) return error;
  if (error = BuildGameLists(screen); error != kErrNone) return error;
  const bool nextOn = PlrGetNumPlayers() != 0 || InTournament();
  if (error = GscCreateButton(screen, {kSelNext, 154, 474, 408, 0, 0, nextOn ? kWsEnabled : 0u, 0,
                                       kTxtNext, 0x1210, 32, 47},
                              GscButtonKind::kThreeState);
      error != kErrNone) {
    return error;
  }
  if (error = GscCreateButton(screen, {kSelBack, 154, 362, 408, 0, 0, kWsEnabled, 0, kTxtBack,
                                       0x1208, 32, 47},
                              GscButtonKind::kThreeState);
      error != kErrNone) {
    return error;
  }
  PlsSendTo(kSelSelector, kWmCommand, kGadSliderStepDown, 0);
  PlsFatal(GamFillPlayerList(2));
  PlsFatal(GamFillPlayerList(3));
  if (!InTournament()) PlsFatal(GamFillPlayerList(1));
  return GamFillGamePlayerLists();
}

// ---- shared steps of the procedures -------------------------------------------------------------

void StopArrow(WindowID wid) {
  const WinHandle arrow = PlsHandle(wid);
  if (arrow == 0) return;
  WinRemoveDelayedMessages(arrow, kWmCommand);
  WinSetWindowAnimFrame(arrow, 0);
}

void StartArrow(WindowID wid) {
  PlsSendTo(wid, kWmShow);
  PlsSendTo(wid, kWmCommand, kCmdAnimate, 0);
}

void ShowDeleteQuestion(u16 yesClass) {
  WinCreateMessageDialog(PlsHandle(kSelScreen), 1, WinGetTextFromID(kTxtDeletePlayerQuestion),
                         yesClass, yesClass);
}

// The pointer over a stored row: highlighted, and the add arrow runs while a click would add.
i16 StoredRow(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, bool rounds) {
  switch (msg) {
    case kWmPointerEnter: {
      const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
      if (PlsGetEditFlag() == 0) {
        PlsSendTo(kSelRemoveArrow, kWmHide);
        if (PlrGetNumPlayers() < kMaxInTable) StartArrow(kSelAddArrow);
      }
      WinRepaintAll();
      return result;
    }
    case kWmPointerLeave: {
      const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
      StopArrow(kSelAddArrow);
      if (rounds) PlsSendTo(kSelDetailsPanel, kWmHide, 1);
      WinRepaintAll();
      return result;
    }
    default:
      return GadListViewRowProc(hwnd, msg, wParam, lParam);
  }
}

// The row of a player just added: not chosen, and disabled while he plays.
void Added(WindowID list, u32 key) {
  GadListViewUpdateItem(list, key, kWmDeselect, 0, 0);
  GadListViewUpdateItem(list, key, kWmDisable, 0, 0);
  WinSetFocusWindow(0);
}

// Showing a panel with its children shows what its list keeps hidden: the row windows past
// the last row and the scroll bar of a list that fits. The list lays itself out again.
void KeepListLook(WindowID wid) {
  const WinHandle list = PlsHandle(wid);
  if (list == 0) return;
  WinSendMessage(list, kWmListRowsAdded, 0, 0);
  WinSendMessage(list, kWmCommand, kGadListRefresh, 0);
}

// The three panels and their headings, by the selector's value.
void ShowSelectorPanel(u16 value) {
  for (const WindowID panel : {kSelComputerPanel, kSelRoundPanel, kSelHumanPanel}) {
    PlsSendTo(panel, kWmDisable, 1);
    PlsSendTo(panel, kWmHide, 1);
  }
  WindowID shown = kSelHumanPanel;
  TextID heading = kTxtStoredPlayersHeading;
  if (value == 1) {
    shown = kSelRoundPanel;
    heading = kTxtSavedRoundsHeading;
    PlsSetEditFlag(0);
  } else if (value == 3) {
    shown = kSelComputerPanel;
    heading = kTxtComputerGolfersHeading;
  }
  PlsSendTo(shown, kWmShow, 1);
  PlsSendTo(shown, kWmEnable, 1);
  KeepListLook(shown == kSelRoundPanel ? kSelRoundList : shown == kSelHumanPanel ? kSelHumanList : kSelComputerList);
  // A details panel tells of a line of the panel shown before: it goes with it.
  for (const WindowID wid : {kSelDetailsPanel, kSelComputerDetails}) PlsSendTo(wid, kWmHide, 1);
  if (const WinHandle title = PlsHandle(kSelSelectorHeading); title != 0) {
    ScrSetFont(kFontHeading);
    PlsFatal(WinSetWindowText(title, heading, 0x1800));
    ScrSetFont(kFontSmall);
  }
  for (const KindChoice& kind : kKindChoices) ShowKindLook(kind, false);
  WinRepaintAll();
}

i16 GameRow(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (PlsGetEditFlag() != 0) return 0;
  switch (msg) {
    case kWmPointerEnter: {
      const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
      PlsSendTo(kSelAddArrow, kWmHide);
      StartArrow(kSelRemoveArrow);
      WinRepaintAll();
      return result;
    }
    case kWmPointerLeave: {
      const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
      StopArrow(kSelRemoveArrow);
      PlsSendTo(kSelRemoveArrow, kWmHide);
      PlsSendTo(kSelAddArrow, kWmShow);
      WinRepaintAll();
      return result;
    }
    case kWmEnable:
      // A free place is never a row to take, though the screen's enabling reaches every row
      // window with its children: the tournament's free places read as players otherwise.
      if (key == kSelPlaceholderKey) return GadListViewRowProc(hwnd, kWmDisable, 0, lParam);
      return GadListViewRowProc(hwnd, msg, wParam, lParam);
    case kWmSelect:
      if (key == kSelPlaceholderKey) return 0;
      StopArrow(kSelRemoveArrow);
      PlsSendTo(kSelRemoveArrow, kWmHide);
      PlsSendTo(kSelAddArrow, kWmShow);
      if (GamRemovePlayerFromGame(static_cast<i16>(key >> 16), static_cast<u16>(key & 0xFFFF)) != 0) {
        ErrFatalMessage("Trying to access a player which doesn't exist");
      }
      WinResetPointerWindow();
      WinRepaintAll();
      return 0;
    default:
      return GadListViewRowProc(hwnd, msg, wParam, lParam);
  }
}

i16 DeleteAnswer(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, bool rounds) {
  if (msg != kWmLeftUp) return WinDialogButtonProc(hwnd, msg, wParam, lParam);
  // The dialogue's first button (after its text) is yes; the dialogue goes with the click.
  const WinHandle frame = WinGetParent(hwnd);
  const bool yes = frame != 0 && WinGetChildWindow(frame, 1) == hwnd;
  WinDialogButtonProc(hwnd, msg, wParam, lParam);
  if (rounds) {
    SavCommitRoundDelete(yes ? 1 : 0);
    if (yes) {
      PlsFatal(GwpResetListSliders(1));
      PlsFatal(GamFillPlayerList(1));
    }
    PlsSendTo(kSelDeleteMode, kWmLeftUp);
  } else {
    PlrCommitPlayerDelete(yes ? 1 : 0);
    if (yes) {
      PlsFatal(GwpResetListSliders(2));
      PlsFatal(GamFillPlayerList(2));
    }
    WinLockRepaint();
    PlsSendTo(kSelDeleteMode, kWmLeftUp);
    WinUnlockRepaint();
  }
  WinResetPointerWindow();
  WinRepaintAll();
  return 0;
}

}  // namespace

// ---- building --------------------------------------------------------------------------------------

ErrorCode GscCreatePlayerSelectScreen() {
  ScrSetFont(kFontScreen);
  WinLockRepaint();
  ErrorCode error = BuildPlayerSelect();
  if (error == kErrNone) error = GscCreatePlayerCreateScreen();
  WinUnlockRepaint();
  ScrSetFont(kFontSmall);
  return error;
}

ErrorCode GscCreatePlayerDetailsPanel(WinHandle screen) {
  const u16 font = ScrGetFont();
  ScrSetFont(kFontDetails);
  WinHandle panel = 0;
  ErrorCode error =
      PlsMake(screen, kSelDetailsPanel, kPanelClass, kWsHidden, 121, 300, 180, 69, 10, &panel);
  const struct {
    TextID label;
    WindowID value;
    u16 y;
  } kRows[] = {{kTxtPlayerLabel, 548, 302}, {kTxtCourseNameLabel, 549, 313}, {kTxtTeeLabel, 552, 324}};
  for (const auto& row : kRows) {
    if (error == kErrNone) error = Label(panel, 0, 123, row.y, 56, 12, row.label, 0x1800, 28, 54);
    if (error == kErrNone) error = PlsString(panel, row.value, 181, row.y, 116, 12, "", 0x800, 18, 54);
  }
  // Six rows 11 pixels apart fill the panel inside the list's frame: the date, the record line
  // and the best scores under the three labelled rows.
  if (error == kErrNone) error = PlsString(panel, 550, 123, 335, 170, 12, "", 0x800, 12, 54);
  if (error == kErrNone) error = PlsString(panel, 553, 123, 346, 170, 12, "", 0x800, 12, 54);
  if (error == kErrNone) {
    error = PlsString(panel, 555, 123, 357, 88, 12, "", 0x800, 25, 54, kWsHidden);
  }
  if (error == kErrNone) {
    error = PlsString(panel, 556, 212, 357, 88, 12, "", 0x800, 25, 54, kWsHidden);
  }
  ScrSetFont(font);
  return error;
}

ErrorCode GscCreateAIPlayerDetailsPanel(WinHandle screen) {
  const u16 font = ScrGetFont();
  ScrSetFont(kFontDetails);
  WinHandle panel = 0;
  ErrorCode error =
      PlsMake(screen, kSelComputerDetails, kPanelClass, kWsHidden, 127, 300, 206, 69, 6, &panel);
  const struct {
    TextID label;
    WindowID value;
    u16 y;
  } kRows[] = {{kTxtPlayerLabel, 6101, 304}, {kTxtSkillLevelLabel, 6102, 322},
               {kTxtHandicapLabel, 6103, 340}};
  for (const auto& row : kRows) {
    char text[64];
    std::snprintf(text, sizeof text, "%s", WinGetTextFromID(row.label));
    // The labels' column is as wide as its longest, "Handicap index", so that none runs into
    // its value; the panel stands inside the list's panel above it.
    if (error == kErrNone) error = PlsString(panel, 0, 131, row.y, 90, 14, text, 0x800, 28, 54);
    if (error == kErrNone) {
      error = PlsString(panel, row.value, 222, row.y, 108, 14, "", 0x800, 18, 54);
    }
  }
  ScrSetFont(font);
  return error;
}

void GscShowAIPlayerDetails(u16 fileNumber) {
  PlsSendTo(kSelComputerDetails, kWmHide, 1);
  PlsSendTo(kSelDetailsPanel, kWmHide, 1);
  WinRepaintAll();
  if (WinWindowIDExists(kSelComputerDetails) == 0) return;
  if (PlrSavedPlayerExists(fileNumber, kPlrTypeComputer) == 0) return;
  // The buffer may hold the player being created: it is read beside it, not over it.
  PlayerDetails details;
  if (PlrReadPlayerFile(fileNumber, kPlrTypeComputer, &details) != kErrNone) return;
  const u16 font = ScrGetFont();
  ScrSetFont(kFontDetails);
  PlsFatal(WinSetWindowString(PlsHandle(6101), details.name.data(), 0x800));
  const u16 level = (details.flags >> 4) & 3;
  char text[64];
  // The level's word alone: the attribute figure the list once put after it (0.0 for every
  // golfer shipped) told a player nothing; the golfer's attributes have a screen of their own.
  if (level <= 2) {
    std::snprintf(text, sizeof text, "%s", WinGetTextFromID(static_cast<TextID>(kTxtLevelBeginner + level)));
  } else {
    std::snprintf(text, sizeof text, "BAD SKILL LEVEL!");
  }
  PlsFatal(WinSetWindowString(PlsHandle(6102), text, 0x800));
  GwpFormatHandicap(text, sizeof text, details.handicap);
  PlsFatal(WinSetWindowString(PlsHandle(6103), text, 0x800));
  ScrSetFont(font);
  PlsSendTo(kSelComputerDetails, kWmShow, 1);
  WinRepaintAll();
}

void GscShowRoundDetails(u16 round) {
  PlsSendTo(kSelComputerDetails, kWmHide, 1);
  PlsSendTo(kSelDetailsPanel, kWmHide, 1);
  if (WinWindowIDExists(kSelDetailsPanel) == 0) return;
  RoundSummary summary;
  std::array<u8, 128> settings{};
  PlayerRecord record;
  if (SavReadRoundFile(round, &summary, &settings, &record) != kErrNone) {
    WinRepaintAll();
    return;
  }
  const u16 font = ScrGetFont();
  ScrSetFont(kFontDetails);
  char handicap[16];
  GwpFormatHandicap(handicap, sizeof handicap, summary.handicap);
  char text[96];
  std::snprintf(text, sizeof text, "%s  (%s)", summary.playerName.data(), handicap);
  PlsFatal(WinSetWindowString(PlsHandle(548), text, 0x800));
  PlsFatal(WinSetWindowString(PlsHandle(549), summary.courseName.data(), 0x800));
  PlsFatal(WinSetWindowString(PlsHandle(552), WinGetTextFromID(static_cast<TextID>(kTxtTeeWomen + std::min<u16>(summary.tee, 4))), 0x800));
  const std::time_t when = static_cast<std::time_t>(summary.savedAt);
  std::tm parts{};
  gmtime_r(&when, &parts);
  char date[32];
  std::strftime(date, sizeof date, "%b %d, %y", &parts);
  PlsFatal(WinSetWindowString(PlsHandle(550), date, 0x800));
  const GscRoundRecordTexts texts = GscFormatRoundRecord(summary, record.details);
  PlsFatal(WinSetWindowString(PlsHandle(553), texts.record.c_str(), 0x800));
  PlsFatal(WinSetWindowString(PlsHandle(555), texts.best18.c_str(), 0x800));
  PlsFatal(WinSetWindowString(PlsHandle(556), texts.best9.c_str(), 0x800));
  ScrSetFont(font);
  PlsSendTo(kSelDetailsPanel, kWmShow, 1);
  PlsSendTo(555, texts.best18Shown ? kWmShow : kWmHide);
  PlsSendTo(556, texts.best9Shown ? kWmShow : kWmHide);
  WinRepaintAll();
}

GscRoundRecordTexts GscFormatRoundRecord(const RoundSummary& summary, const PlayerDetails& details) {
  GscRoundRecordTexts out;
  char text[96];
  std::snprintf(text, sizeof text, "[%3d%s]%s   %-u %s", static_cast<int>(summary.score),
                WinGetTextFromID(kTxtRecordRoundsSuffix), WinGetTextFromID(kTxtLastRoundsLabel),
                static_cast<unsigned>(details.roundsCounted), WinGetTextFromID(kTxtRoundsWord));
  out.record = text;
  // A best of 99 strokes or more is written as reached, not as exact.
  const auto best = [&](TextID label, u16 value, std::string* line) {
    if (value == kPlrNoStatistic) return false;
    std::snprintf(text, sizeof text, value >= 99 ? "%s : %-u+" : "%s : %-u", WinGetTextFromID(label),
                  static_cast<unsigned>(value));
    *line = text;
    return true;
  };
  const u16 course = static_cast<u16>(std::min<u32>(summary.course, 0xFFFF));
  out.best18Shown = best(kTxtBestRound18, HofBestRound(details, course), &out.best18);
  out.best9Shown = best(kTxtBestRound9, HofBestHolesTotal(details, course, 9), &out.best9);
  return out;
}

void GscRefillPlayerLists() {
  if (WinWindowIDExists(kSelScreen) == 0) return;
  PlsFatal(GamFillPlayerList(2));
  PlsFatal(GamFillPlayerList(3));
  PlsFatal(GamFillGamePlayerLists());
}

void GscRestorePlayerSelectLook() {
  if (WinWindowIDExists(kSelScreen) == 0) return;
  for (const WindowID wid : {kSelDetailsPanel, kSelComputerDetails, kSelRemoveArrow}) {
    PlsSendTo(wid, kWmHide, 1);
  }
  const WinHandle selector = PlsHandle(kSelSelector);
  ShowSelectorPanel(selector != 0 ? static_cast<u16>(GadGetSliderValue(selector)) : 2);
  PlsFatal(GamFillPlayerList(2));
  if (!InTournament()) PlsFatal(GamFillPlayerList(1));
  for (const WindowID list : {kSelComputerList, kSelGameList, kSelFieldList}) KeepListLook(list);
}

// ---- operations --------------------------------------------------------------------------------------

void GwpEnterPlayerSelectAgain(u16 mode) {
  if (mode != 0) return;
  PlsFatal(GscCreatePlayerSelectScreen());
  PlsFatal(GamFillPlayerList(2));
  PlsFatal(GamFillGamePlayerLists());
  GamEnterPlayerSelect();
}

u16 GwpFitNameToBox(const char* name) {
  const std::string text = name != nullptr ? name : "";
  const size_t blank = text.find(' ');
  const std::string first = blank == std::string::npos ? text : text.substr(0, blank);
  std::string rest = blank == std::string::npos ? std::string() : text.substr(blank);
  for (char& c : rest) {
    const u8 b = static_cast<u8>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) c = static_cast<char>(b - 32);
  }
  u16 w1 = 0, w2 = 0, h = 0;
  u16 result = 0;
  ScrSetFont(kFontFirstWord);
  if (ScrGetTextExtent(first.c_str(), &w1, &h) != kErrNone) result = 1;
  ScrSetFont(kFontRestOfName);
  if (result == 0 && !rest.empty() && ScrGetTextExtent(rest.c_str(), &w2, &h) != kErrNone) result = 1;
  if (result == 0 && w1 + w2 + 4 > 150) result = 1;
  ScrSetFont(kFontSmall);
  return result;
}

u16 GwpListSliderSteps(u16 items) { return items > kSelLinesShown ? static_cast<u16>(items - 7) : 1; }

ErrorCode GwpResetListSliders(u16 kind) {
  if (kind == 3) return kErrNone;
  // The scroll bar follows the rows (GwpListSliderSteps); the list starts at its first row,
  // the bar's top step.
  const WinHandle list = PlsHandle(kind == 2 ? kSelHumanList : kSelRoundList);
  if (list == 0) return kErrNone;
  const WinHandle bar = GadListViewGetScrollBar(list);
  u16 steps = 0;
  MemHandle table = 0;
  if (bar != 0 && GadGetSliderSteps(bar, &steps, &table) == kErrNone && steps != 0) {
    GadSetSliderPosition(bar, static_cast<u16>(steps - 1));
    GadUpdateSliderThumb(bar);
  }
  WinSendMessage(list, kWmCommand, kGadListRefresh, 0);
  return kErrNone;
}

u16 GwpCorrectSelectorValue(u16 value, bool stepOn, bool noRounds) {
  if (value < 1) return 3;
  if (value > 3) return noRounds ? 2 : 1;
  if (value == 1 && noRounds) return stepOn ? 2 : 3;
  return value;
}

void GwpFormatHandicap(char* out, u32 size, i16 tenths) {
  if (tenths < 0) {
    std::snprintf(out, size, "%+5.1f", -tenths / 10.0);
  } else {
    std::snprintf(out, size, "%5.1f", tenths / 10.0);
  }
}

// ---- row procedures ----------------------------------------------------------------------------------

i16 GwpGameListRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return GameRow(key, hwnd, msg, wParam, lParam);
}

i16 GwpGameListRowProc2(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return GameRow(key, hwnd, msg, wParam, lParam);
}

// A row of the computer golfers' list: pointing shows the golfer's details, choosing adds him,
// or in the edit and delete modes opens or marks him.
i16 GwpPlayerListRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const u16 number = static_cast<u16>(key >> 16);
  switch (msg) {
    case kWmPointerEnter: {
      const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
      if (PlsGetEditFlag() == 0 && PlrGetNumPlayers() < kMaxInTable) StartArrow(kSelAddArrow);
      GscShowAIPlayerDetails(number);
      return result;
    }
    case kWmPointerLeave: {
      const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
      StopArrow(kSelAddArrow);
      PlsSendTo(kSelComputerDetails, kWmHide, 1);
      WinRepaintAll();
      return result;
    }
    case kWmSelect: {
      const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
      GadListViewUpdateItem(kSelComputerList, key, kWmDeselect, 0, 0);
      switch (PlsGetEditFlag()) {
        case 2:
          PlrSetPlayerToDelete(number, kPlrTypeComputer);
          ShowDeleteQuestion(182);
          break;
        case 1:
          GamEditPlayer(static_cast<i16>(number), kPlrTypeComputer);
          break;
        default:
          StopArrow(kSelAddArrow);
          if (GamAddPlayerToGame(static_cast<i16>(number), kPlrTypeComputer) != 0) {
            Added(kSelComputerList, key);
          }
          break;
      }
      WinRepaintAll();
      return result;
    }
    default:
      return GadListViewRowProc(hwnd, msg, wParam, lParam);
  }
}

// ---- window procedures --------------------------------------------------------------------------------

i16 GwpSavedPlayerRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmSelect) return StoredRow(hwnd, msg, wParam, lParam, false);
  const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
  const u16 number = static_cast<u16>(key >> 16);
  switch (PlsGetEditFlag()) {
    case 2:
      GadListViewUpdateItem(kSelHumanList, key, kWmDeselect, 0, 0);
      PlrSetPlayerToDelete(number, kPlrTypeHuman);
      ShowDeleteQuestion(182);
      break;
    case 1:
      GadListViewUpdateItem(kSelHumanList, key, kWmDeselect, 0, 0);
      GamEditPlayer(static_cast<i16>(number), kPlrTypeHuman);
      break;
    default:
      StopArrow(kSelAddArrow);
      if (GamAddPlayerToGame(static_cast<i16>(number), kPlrTypeHuman) != 0) {
        Added(kSelHumanList, key);
      } else {
        GadListViewUpdateItem(kSelHumanList, key, kWmDeselect, 0, 0);
      }
      break;
  }
  WinRepaintAll();
  return result;
}

i16 GwpSavedRoundRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const u16 round = static_cast<u16>(key >> 16);
  if (msg == kWmHover) {
    // The pointer still resting where the line of a round just added stood tells nothing: its
    // page has gone and the people's page stands there.
    const WinHandle panel = PlsHandle(kSelRoundPanel);
    if (panel != 0 && (WinGetWindowStyle(panel) & kWsHidden) == 0) GscShowRoundDetails(round);
    return 0;
  }
  if (msg != kWmSelect) return StoredRow(hwnd, msg, wParam, lParam, true);
  const i16 result = GadListViewRowProc(hwnd, msg, wParam, lParam);
  if (PlsGetEditFlag() == 2) {
    GadListViewUpdateItem(kSelRoundList, key, kWmDeselect, 0, 0);
    SavSetRoundToDelete(round);
    ShowDeleteQuestion(183);
  } else {
    StopArrow(kSelAddArrow);
    if (GamAddPlayerToGame(static_cast<i16>(round), kPlrTypeReplay) != 0) {
      Added(kSelRoundList, key);
      PlsSendTo(kSelSelector, kWmCommand, kGadSliderStepUp, 0);
    } else {
      GadListViewUpdateItem(kSelRoundList, key, kWmDeselect, 0, 0);
    }
  }
  WinRepaintAll();
  return result;
}

i16 GwpPlayerDeleteYesProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return DeleteAnswer(hwnd, msg, wParam, lParam, false);
}

i16 GwpRoundDeleteYesProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return DeleteAnswer(hwnd, msg, wParam, lParam, true);
}

i16 GwpPlayerSelectSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const bool step = msg == kWmCommand && (wParam == kGadSliderStepDown || wParam == kGadSliderStepUp);
  if (!step) return GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (NETIsSessionActive() != 0) {
    for (const WindowID panel : {kSelComputerPanel, kSelRoundPanel}) {
      PlsSendTo(panel, kWmDisable, 1);
      PlsSendTo(panel, kWmHide, 1);
    }
  }
  // The gadget stops at its ends; the screen's selector goes round, so it moves itself.
  const u16 before = static_cast<u16>(GadGetSliderValue(hwnd));
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  u16 value = static_cast<u16>(GadGetSliderValue(hwnd));
  if (value == before) value = wParam == kGadSliderStepUp ? static_cast<u16>(before + 1)
                                                          : static_cast<u16>(before == 0 ? 0 : before - 1);
  const bool noRounds = InTournament() || PlrAnyReplayPlayers() != 0;
  const u16 corrected = GwpCorrectSelectorValue(value, wParam == kGadSliderStepUp, noRounds);
  GadSetSliderValue(hwnd, corrected);
  GadUpdateSliderThumb(hwnd);
  ShowSelectorPanel(corrected);
  return result;
}

i16 GwpPlayerKindChoiceProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const KindChoice* kind = KindOf(WinGetWindowIDFromWinHandle(hwnd));
  switch (msg) {
    case kWmCreate:
      return GadRectProc(hwnd, msg, wParam, lParam);
    case kWmPointerEnter:
    case kWmPointerLeave:
      if (kind != nullptr) ShowKindLook(*kind, msg == kWmPointerEnter);
      return 0;
    case kWmLeftUp:
      break;
    default:
      return PlsDecoratedControl(hwnd, msg, wParam, lParam, &GadRectProc);
  }
  if (kind == nullptr || (kind->selectorValue == 1 && RoundsOut())) return 0;
  // The selector keeps which list stands (its steps, the screen's return and the rounds' add
  // read it): the choice moves it there and shows that list.
  if (const WinHandle selector = PlsHandle(kSelSelector); selector != 0) {
    GadSetSliderValue(selector, kind->selectorValue);
    GadUpdateSliderThumb(selector);
  }
  ShowSelectorPanel(kind->selectorValue);
  return 0;
}

i16 GwpAnimatedIconProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCommand && wParam == kCmdAnimate) {
    WinRemoveDelayedMessages(hwnd, kWmCommand);
    u16 frame = 0, frames = 1;
    WinGetWindowAnimFrame(hwnd, &frame, 0);
    WinGetWindowAnimFrame(hwnd, &frames, 1);
    WinSetWindowAnimFrame(hwnd, static_cast<u16>((frame + 1) % std::max<u16>(frames, 1)));
    WinRepaintWindow(hwnd);
    WinPostDelayedMessage(kArrowFrameMs, hwnd, kWmCommand, kCmdAnimate, 0);
    return 0;
  }
  if (msg == kWmDestroy) WinRemoveDelayedMessages(hwnd, kWmCommand);
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// Next (508) and back (510) of player select.
i16 GamPlayerSelectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  ScrSetCursor(kBusyCursor);
  const bool next = WinGetWindowIDFromWinHandle(hwnd) == kSelNext;
  if (!InTournament()) {
    GamLeavePlayerSelect(next ? 1 : 0);
    // With nobody in the game the screen stays: its next button comes back.
    if (next && ScreenGetCurrentID() == kSelScreen && WinIsValidHandle(hwnd) != 0) {
      WinSendMessage(hwnd, kWmEnable, 0, 0);
    }
  } else if (next) {
    PlsFatal(GscCreatePlayOptionsScreen());
    GamEnterPlayOptions();
    PlsSetEditFlag(0);
    GscDestroyPlayerScreens();
  } else {
    PlsFatal(GscCreateMatchScreen());
    GamEnterMatchScreen();
    PlsSetEditFlag(0);
    GscDestroyPlayerScreens();
  }
  WinResetPointerWindow();
  ScrSetCursor(0);
  WinRepaintAll();
  return 0;
}
