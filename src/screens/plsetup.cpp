/*
 * Handles the clicks that start, edit, delete, accept or drop a player, and supplies the small
 * helpers that build and fill those screens. The window procedures pass a message to a base
 * procedure for the standard behaviour and do their own work mainly on the release of the left
 * button. They share one edit flag: the mode buttons set it, a new-player button clears it, and
 * back reads it to decide whether a new player must be cancelled. Bag lines and the short-game
 * slider write straight into the details buffer, so accept only has to save that buffer and
 * rebuild the lists.
 */
#include "screens/plsetup.h"

#include <cstring>

#include "core/errors.h"
#include "core/memory.h"
#include "core/textids.h"
#include "course/chooser.h"
#include "display/font.h"
#include "display/screen.h"
#include "platform/statereset.h"
#include "play/game.h"
#include "play/slots.h"
#include "play/player.h"
#include "screens/aiattrib.h"
#include "screens/frontend.h"
#include "screens/matchsetup.h"
#include "screens/playerselect.h"
#include "screens/playoptions.h"
#include "screens/plrcreate.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"

namespace {

constexpr u16 kBagLimit = 14;
constexpr u32 kWarningMs = 1000;
// Command a bag line posts to itself, delayed by kWarningMs, to take the bag-full warning down
// again.
constexpr u16 kCmdWarningOver = 33;
constexpr u16 kFontTitle = kFontFutXb14Italic;
constexpr u16 kFontSubtitle = kFontFutBcn14;

// The player set-up screen's state: one struct, which the tests' one reset makes fresh.
struct PlSetupState {
  // 0 when no mode is chosen or a new player is being made, 1 while an edit button is selected, 2
  // while delete is.
  u16 editFlag = 0;
};
PlSetupState gPlSetup;

// The mode button's partner and the flag its selection stands for.
WindowID PartnerOf(WindowID wid) {
  // There is an edit button for each kind of player but one delete button, so delete finds its
  // partner by which panel is visible. Both edit buttons have delete as partner.
  if (wid == kSelDeleteMode) {
    return WinIsWindowIDVisible(kSelComputerPanel) != 0 ? kSelEditComputer : kSelEditHuman;
  }
  return kSelDeleteMode;
}

void ShowModeLook(WinHandle hwnd, bool selected) {
  GadSetRectInfo(hwnd, kGadRectBevelled, 52, selected ? 58 : 33);
}

}  // namespace

void PlsSetEditFlag(u16 flag) { gPlSetup.editFlag = flag; }
u16 PlsGetEditFlag() { return gPlSetup.editFlag; }

// Sets both headings and places the subtitle after the title. Does nothing unless both windows
// exist.
void PlsSetTitles(TextID title, TextID subtitle) {
  const WinHandle first = PlsHandle(kPcTitle);
  const WinHandle second = PlsHandle(kPcSubtitle);
  if (first == 0 || second == 0) return;
  // The current font is shared state: each heading is set under its own font, and the caller's
  // font is put back afterwards.
  const u16 font = ScrGetFont();
  ScrSetFont(kFontTitle);
  if (const ErrorCode error = WinSetWindowText(first, title, kGscHeadingFlags); error != kErrNone) {
    ErrFatalError(error);
  }
  ScrSetFont(kFontSubtitle);
  if (const ErrorCode error = WinSetWindowText(second, subtitle, kGscHeadingFlags); error != kErrNone) {
    ErrFatalError(error);
  }
  ScrSetFont(font);
  u16 x = 0, y = 0, w = 0, h = 0;
  // The title is measured only after its new text is set. The subtitle keeps its own y and starts
  // 20 past the title's right edge: a title at x 30 and 150 wide puts it at 200.
  WinGetWindowRect(first, &x, &y, &w, &h);
  u16 sx = 0, sy = 0;
  WinGetWindowPos(second, &sx, &sy);
  WinSetWindowPos(second, static_cast<u16>(x + w + 20), sy);
}

// Counts the selected club lines on screen rather than the clubs in the buffer, so the result is
// right only once the lines show the player's bag. Lines that don't exist are skipped.
u16 PlsCountBagLines() {
  u16 count = 0;
  for (u16 c = 0; c < kPcClubCount; ++c) {
    const WindowID wid = static_cast<WindowID>(kPcFirstClub + c);
    if (WinWindowIDExists(wid) != 0 &&
        (WinGetWindowStyle(WinGetWinHandleFromWindowID(wid)) & kWsSelected) != 0) {
      ++count;
    }
  }
  return count;
}

// Gives 0 for a window that doesn't exist, so callers can test the handle instead of asking for
// the ID first.
WinHandle PlsHandle(WindowID wid) {
  return WinWindowIDExists(wid) != 0 ? WinGetWinHandleFromWindowID(wid) : 0;
}

// A message to a window that doesn't exist is dropped, so callers need not know which windows are
// built.
void PlsSendTo(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam) {
  if (WinWindowIDExists(wid) != 0) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

void PlsFatal(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

// A wid of 0 asks for a fresh unique ID, for windows nobody has to find by ID later. The out
// handle is cleared before the attempt.
ErrorCode PlsMake(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w,
                  u16 h, u16 slots, WinHandle* out) {
  *out = 0;
  return WinCreateWindow(out, wid != 0 ? wid : WinGetUniqueWindowID(), classId, style, x, y, w, h,
                         parent, slots);
}

ErrorCode PlsString(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, const char* text,
                    u16 flags, u8 c1, u8 c2, u32 style) {
  WinHandle hwnd = 0;
  if (const ErrorCode error = PlsMake(parent, wid, 4, style, x, y, w, h, 0, &hwnd);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinSetWindowString(hwnd, text, flags); error != kErrNone) return error;
  WinSetTextColours(hwnd, c1, c2);
  return kErrNone;
}

ErrorCode PlsFrame(WinHandle parent, u16 x, u16 y, u16 w, u16 h, u16 flags, u8 colour, i16 second,
                   WindowID wid) {
  WinHandle frame = 0;
  if (const ErrorCode error = PlsMake(parent, wid, 20, 0, x, y, w, h, 0, &frame); error != kErrNone) {
    return error;
  }
  GadSetRectInfo(frame, flags, colour, second);
  return kErrNone;
}

// Builds a slider whose positions stand for the given values; `values` must hold `count` entries.
// The bar has to be defined before the values are stored, because a step beyond the defined number
// is ignored. The thumb is updated last, when the table is filled.
ErrorCode PlsSteppedSlider(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y, u16 w, u16 h,
                           u16 flags, const u32* values, u16 count, u16 position) {
  WinHandle slider = 0;
  if (const ErrorCode error = PlsMake(parent, wid, classId, kWsEnabled, x, y, w, h, 4, &slider);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = GadDefineSliderBar(slider, flags, count, position); error != kErrNone) {
    return error;
  }
  for (u16 i = 0; i < count; ++i) PlsSetSliderStepValue(slider, i, values[i]);
  GadUpdateSliderThumb(slider);
  return kErrNone;
}

// The step table is raw bytes, four to a step, so step 3 lies at offset 12. The value is copied
// bytewise, which needs no alignment. A step out of range changes nothing.
void PlsSetSliderStepValue(WinHandle slider, u16 step, u32 value) {
  u16 steps = 0;
  MemHandle table = 0;
  if (GadGetSliderSteps(slider, &steps, &table) != kErrNone || step >= steps) return;
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  if (data != nullptr) std::memcpy(data + 4u * step, &value, sizeof value);
}

// Returns 0 for a missing table or a step out of range, which a caller can't tell from a stored 0.
u32 PlsGetSliderStepValue(WinHandle slider, u16 step) {
  u16 steps = 0;
  MemHandle table = 0;
  if (GadGetSliderSteps(slider, &steps, &table) != kErrNone || step >= steps) return 0;
  const u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  u32 value = 0;
  if (data != nullptr) std::memcpy(&value, data + 4u * step, sizeof value);
  return value;
}

// Routes the messages a control does not handle itself. Enable and disable bypass `look` and reach
// the default procedure with wParam 0.
i16 PlsDecoratedControl(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam,
                        i16 (*look)(WinHandle, WindowMessage, u16, u32)) {
  switch (msg) {
    case kWmEnable:
    case kWmDisable:
      return WinDefWindowProc(hwnd, msg, 0, lParam);
    case kWmPaint: {
      const i16 result = look(hwnd, msg, wParam, lParam);
      // The default procedure paints after the control's own look. When `look` is the default
      // procedure itself, this second call is skipped so that it doesn't paint twice.
      if (look != &WinDefWindowProc) WinDefWindowProc(hwnd, msg, wParam, lParam);
      return result;
    }
    default:
      return look(hwnd, msg, wParam, lParam);
  }
}

void PlsCloseSwingTrial() {
  // The colour chooser's panel, open under the set-up screen.
  if (WinWindowIDExists(kCchPanelId) != 0) {
    WinHandle trial = WinGetWinHandleFromWindowID(kCchPanelId);
    WinDestroyWindow(&trial);
  }
  // Sent even when no panel was open, so the colour control never stays selected after this call.
  PlsSendTo(kPcColour, kWmDeselect);
}

i16 PlsNewPlayerButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPointerEnter:
      WinSetTextColour(hwnd, 47);
      break;
    case kWmPointerLeave:
      WinSetTextColour(hwnd, 32);
      break;
    default:
      break;
  }
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // The creation screen takes the pointer away without a leave message: the button is seen
  // again on player select, and must not keep the pointed-at colour there.
  WinSetTextColour(hwnd, 32);
  // Must be 0 before the creation screen opens: back cancels the new player only when the flag is
  // not 1.
  PlsSetEditFlag(0);
  const bool computer = WinGetWindowIDFromWinHandle(hwnd) == kSelNewComputer;
  const u8 type = computer ? kPlrTypeComputer : kPlrTypeHuman;
  if (computer) {
    PlsSetTitles(kTxtNewComputerTitle, kTxtNewComputerSubtitle);
  } else {
    PlsSetTitles(kTxtNewPlayerTitle, kTxtNewPlayerSubtitle);
  }
  // The creation screen opens only if the new player could be made.
  if (PlrCreateNewPlayer(type) == kErrNone) GamActivatePlrCreateWindow(type);
  WinRepaintAll();
  return 0;
}

// Edit and delete act as toggles that exclude each other. Select and deselect messages change only
// the button's own state and look; the edit flag and the add arrow change on a release alone.
i16 PlsModeButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate: {
      const i16 result = GadRectProc(hwnd, msg, wParam, lParam);
      ShowModeLook(hwnd, false);
      return result;
    }
    case kWmPointerEnter:
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 20);
      WinRepaintAll();
      return 0;
    case kWmPointerLeave:
      // Leaving restores the look from the selected style, since the pointed-at look replaced it
      // for both states.
      ShowModeLook(hwnd, (WinGetWindowStyle(hwnd) & kWsSelected) != 0);
      WinRepaintAll();
      return 0;
    case kWmSelect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      ShowModeLook(hwnd, true);
      return 0;
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      ShowModeLook(hwnd, false);
      return 0;
    case kWmLeftUp:
      break;
    default:
      return PlsDecoratedControl(hwnd, msg, wParam, lParam, &GadRectProc);
  }
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  // A click on delete while edit is selected selects delete, deselects edit, sets the flag to 2
  // and hides the add arrow. A second click on delete sets the flag to 0 and shows the arrow
  // again.
  if ((WinGetWindowStyle(hwnd) & kWsSelected) == 0) {
    WinSendMessage(hwnd, kWmSelect, 0, 0);
    PlsSendTo(PartnerOf(wid), kWmDeselect);
    PlsSetEditFlag(wid == kSelDeleteMode ? 2 : 1);
    PlsSendTo(kSelAddArrow, kWmHide);
  } else {
    WinSendMessage(hwnd, kWmDeselect, 0, 0);
    PlsSetEditFlag(0);
    PlsSendTo(kSelAddArrow, kWmShow);
  }
  if (const WinHandle arrow = PlsHandle(kSelAddArrow); arrow != 0) WinRepaintWindow(arrow);
  WinRepaintAll();
  return 0;
}

// Serves both accept and back: any window other than kPcBack is taken as accept. The edit flag has
// to survive until back has read it, so it is cleared only after the branch.
i16 PlsDoneButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  PlsCloseSwingTrial();
  // Drops delayed commands for all windows, among them a bag line's pending warning command, which
  // would otherwise arrive after the screen has closed.
  WinRemoveDelayedMessages(kWinAny, kWmCommand);
  const u8 type = static_cast<u8>(PlrGetBufferDetail(kPlrDetailType));
  if (WinGetWindowIDFromWinHandle(hwnd) == kPcBack) {
    // Editing an existing player took no new number: only a new one gives it back.
    if (PlsGetEditFlag() != 1) PlrCancelNewPlayer();
    WinSendMessage(hwnd, kWmPointerLeave, 0, 0);
  } else {
    const u16 number = PlrGetBufferDetail(kPlrDetailFileNumber);
    // The file is saved before the list of saved players is rebuilt, so the list can include it;
    // the sliders and the visible list follow from that list.
    if (const ErrorCode error = PlrSavePlayerDetails(number, type); error != kErrNone) {
      ErrFatalError(error);
    }
    PlrBuildSavedPlayerList(type);
    if (const ErrorCode error = GwpResetListSliders(type); error != kErrNone) ErrFatalError(error);
    if (const ErrorCode error = GamFillPlayerList(type); error != kErrNone) ErrFatalError(error);
  }
  PlsSetEditFlag(0);
  // Deselecting the mode buttons keeps their look in step with the flag just cleared.
  for (const WindowID mode : {kSelEditHuman, kSelEditComputer, kSelDeleteMode}) PlsSendTo(mode, kWmDeselect);
  GamEnterPlayerSelect();
  GscRefillPlayerLists();
  WinRepaintAll();
  return 0;
}

i16 PlsShotViewerButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The pointer leaves it when the trial has taken the screen: then it must not paint.
  if (msg == kWmPointerLeave && WinIsWindowIDVisible(kPcScreen) == 0) {
    WinSetTextColour(hwnd, 58);
    return 0;
  }
  // A nonzero result means the pointer message was dealt with there; 20 is the lit colour and 58
  // the resting one.
  if (GscLightTextLine(hwnd, msg, 20, 58)) return 0;
  switch (msg) {
    case kWmLeftUp:
      WinSetTextColour(hwnd, 58);
      GamEnterShotViewer();
      return 0;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

// A line's club number is its distance from kPcFirstClub, so the window IDs must run in the bag's
// club order. Select and deselect update only the line, its mark and its name; the buffer is
// written on a release, so a line can be set by message without changing the player.
i16 PlsBagClubProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const u8 club = static_cast<u8>(WinGetWindowIDFromWinHandle(hwnd) - kPcFirstClub);
  const WinHandle mark = WinGetChildWindow(hwnd, 0);
  const WinHandle name = WinGetChildWindow(hwnd, 1);
  switch (msg) {
    case kWmSelect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      if (mark != 0) WinSendMessage(mark, kWmCommand, kGadRadioSetState, 1);
      if (name != 0) WinSetTextColour(name, 32);
      return 0;
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      if (mark != 0) WinSendMessage(mark, kWmCommand, kGadRadioSetState, 0);
      if (name != 0) WinSetTextColour(name, 52);
      return 0;
    case kWmPointerEnter:
      if (name != 0) WinSetTextColour(name, 20);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmPointerLeave:
      if (name != 0) WinSetTextColour(name, (WinGetWindowStyle(hwnd) & kWsSelected) != 0 ? 32 : 52);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmCommand:
      if (wParam == kCmdWarningOver) {
        PlsSendTo(kPcClubWarning, kWmHide);
        PlsSendTo(kPcClubNote, kWmShow);
        WinRepaintAll();
        return 0;
      }
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmLeftUp:
      break;
    default:
      return PlsDecoratedControl(hwnd, msg, wParam, lParam, &WinDefWindowProc);
  }
  // Deselecting is tested before the limit, so a full bag can still lose a club. With 13 lines
  // selected another is accepted and makes 14; with 14 the next is refused and the warning takes
  // the note's place.
  if ((WinGetWindowStyle(hwnd) & kWsSelected) != 0) {
    WinSendMessage(hwnd, kWmDeselect, 0, 0);
    PlrSetBagClub(club, 0);
  } else if (PlsCountBagLines() >= kBagLimit) {
    PlsSendTo(kPcClubWarning, kWmShow);
    PlsSendTo(kPcClubNote, kWmHide);
    // The warning goes after a second (a later refusal starts the second again).
    WinRemoveDelayedMessages(hwnd, kWmCommand);
    WinPostDelayedMessage(kWarningMs, hwnd, kWmCommand, kCmdWarningOver, 0);
  } else {
    WinSendMessage(hwnd, kWmSelect, 0, 0);
    PlrSetBagClub(club, 1);
  }
  WinRepaintAll();
  return 0;
}

i16 PlsShortGameSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The bar handles the step first, so the value read below is the new one. It goes to the buffer
  // and to the distance text together, which keeps the two equal.
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (msg == kWmCommand && (wParam == kGadSliderStepDown || wParam == kGadSliderStepUp)) {
    const u16 value = static_cast<u16>(GadGetSliderValue(hwnd));
    PlrSetBufferDetail(kPlrDetailShortGame, value);
    PlsShowShortGameDistance(value);
    WinRepaintAll();
  }
  return result;
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPlSetupReset(kStateLayerScreens, [] { gPlSetup = PlSetupState{}; });
