/*
 * Builds the club panel as a radio group of line windows and answers the pointer and clicks on
 * those lines. GscCreateClubDistancePanel gives a line three children in a fixed order, name, mark
 * and distance, and GwpClubDistanceLineProc later reaches them by that slot order alone. A line's
 * window number carries its place in the bag, so a click is turned back into a club without a
 * table. The game may keep another club than the one clicked, so the handler asks for the club
 * first, then compares it with the club in hand and moves the mark if they differ.
 */
#include "screens/clubpanel.h"

#include <cmath>
#include <cstdio>

#include "core/errors.h"
#include "core/options.h"
#include "display/font.h"
#include "sim/clubdist.h"
#include "play/balldraw.h"
#include "play/gametexts.h"
#include "play/game.h"
#include "sim/scoring.h"
#include "play/player.h"
#include "screens/playscreen.h"
#include "window/gadget.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kListClass = kWcRadioGroup;
constexpr u16 kPanelX = 467;
constexpr u16 kPanelY = 328;
// Two columns of 84 fill the panel's width of 168 and seven rows of 15 its height of 105; a line
// is 14 high, which leaves one pixel between rows.
constexpr u16 kLineW = 84;
constexpr u16 kLineH = 14;
constexpr u16 kLineStep = 15;
constexpr u16 kNameFont = kFontFutBcn10;
constexpr u16 kDistanceFont = kFontFutL10;
constexpr u8 kText = 32;
constexpr u8 kTextBack = 35;
constexpr u8 kPointedAt = 20;
constexpr u8 kChosen = 22;
constexpr WindowID kBallWindow = 246;

// Gives 0 for a missing slot list, an index past its end or a handle that is no longer valid, so
// callers test for 0 before they colour or send anything.
WinHandle ChildOf(WinHandle line, u16 index) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(line, &count);
  if (slots == nullptr || index >= count || !WinIsValidHandle(slots[index])) return 0;
  return slots[index];
}

void ColourTexts(WinHandle line, u8 colour) {
  // Slots 0 and 2 are the name and the distance; slot 1 is the mark, which gets select and
  // deselect messages instead of a colour.
  for (const u16 index : {u16{0}, u16{2}}) {
    if (const WinHandle text = ChildOf(line, index); text != 0) WinSetTextColour(text, colour);
  }
  WinRepaintWindow(line);
}

}  // namespace

// Even indices stand left and odd ones right: index 3 gives x 467 + 84 = 551 and y 328 + 15 = 343.
CdpLinePlace CdpGetLinePlace(u16 index) {
  return {static_cast<u16>(kPanelX + kLineW * (index % 2)),
          static_cast<u16>(kPanelY + kLineStep * (index / 2))};
}

u32 CdpShownDistance(i32 maximum, bool yards) {
  f64 d = maximum;
  // Converted while still in 16.16, so the fraction counts: 200 metres is 13107200, becomes
  // 14334208 and shows as 219 yards.
  if (yards) d = std::round(d * 1.0936133);
  return static_cast<u32>(std::lround(d / 65536.0));
}

ErrorCode GscCreateClubDistancePanel(WinHandle parent) {
  if (WinWindowIDExists(kCdpPanel)) {
    WinHandle old = WinGetWinHandleFromWindowID(kCdpPanel);
    WinDestroyWindow(&old);
  }
  const u16 clubs = PlrCountClubs(0);
  WinHandle panel = 0;
  if (const ErrorCode error = WinCreateWindow(&panel, kCdpPanel, kListClass, kWsEnabled, kPanelX,
                                              kPanelY, 168, 105, parent, clubs);
      error != kErrNone) {
    return error;
  }
  // Read once before the loop, so the lines share one unit; a value other than 1 means metres.
  const bool yards = OptGetOption(11) == 1;
  for (u16 i = 0; i < clubs; ++i) {
    // The bag counts its clubs from 1, the lines from 0.
    const u8 club = PlrGetNthBagClub(static_cast<u16>(i + 1));
    const CdpLinePlace at = CdpGetLinePlace(i);
    WinHandle line = 0;
    if (const ErrorCode error =
            WinCreateWindow(&line, static_cast<WindowID>(kCdpFirstLine + i), kCdpLineClass,
                            kWsEnabled, at.x, at.y, kLineW, kLineH, panel, 3);
        error != kErrNone) {
      return error;
    }
    // The distance further down switches the current font, so the name's font is set again for
    // each line.
    ScrSetFont(kNameFont);
    // The texts and the mark are disabled so that the pointer finds the line itself.
    WinHandle name = 0;
    // Children are placed in the same coordinates as the line, not as offsets from it. Name, mark
    // and distance must be created in this order, since ChildOf finds them by slot.
    if (const ErrorCode error = WinCreateWindow(&name, WinGetUniqueWindowID(), kWcText, 0, at.x,
                                                static_cast<u16>(at.y - 1), kLineW, kLineH, line, 0);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error =
            WinSetWindowText(name, static_cast<u16>(136 + club), static_cast<u16>(0x1A00));
        error != kErrNone) {
      return error;
    }
    WinSetTextColours(name, kText, kTextBack);
    WinHandle mark = 0;
    if (const ErrorCode error =
            WinCreateWindow(&mark, WinGetUniqueWindowID(), kWcRadio, 0, at.x, at.y, 0, 0, line, 0);
        error != kErrNone) {
      return error;
    }
    GadSetRadioState(mark, static_cast<u16>(PlrGetClubClass(club) + 3));
    ScrSetFont(kDistanceFont);
    WinHandle distance = 0;
    if (const ErrorCode error = WinCreateWindow(&distance, WinGetUniqueWindowID(), kWcText, 0,
                                                static_cast<u16>(at.x + 55), at.y, 24, 18, line, 0);
        error != kErrNone) {
      return error;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%3u",
                  static_cast<unsigned>(CdpShownDistance(MouGetClubMaxDistance(club), yards)));
    if (const ErrorCode error = WinSetWindowString(distance, text, 0xC00); error != kErrNone) {
      return error;
    }
    WinSetTextColours(distance, kText, kTextBack);
  }
  return kErrNone;
}

i16 GwpClubDistanceLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPointerEnter:
      ColourTexts(hwnd, kPointedAt);
      return 0;
    case kWmPointerLeave:
      // A chosen line goes back to the chosen colour, not to the plain one, when the pointer
      // leaves it.
      ColourTexts(hwnd, WinTestWindowStyle(hwnd, kWsSelected) != 0 ? kChosen : kText);
      return 0;
    case kWmSelect: {
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      ColourTexts(hwnd, kChosen);
      if (const WinHandle mark = ChildOf(hwnd, 1); mark != 0) WinSendMessage(mark, kWmSelect, 0, 0);
      return 0;
    }
    case kWmDeselect: {
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      ColourTexts(hwnd, kText);
      if (const WinHandle mark = ChildOf(hwnd, 1); mark != 0) WinSendMessage(mark, kWmDeselect, 0, 0);
      return 0;
    }
    case kWmLeftUp: {
      if (WinTestWindowStyle(hwnd, kWsSelected) != 0) return 0;
      const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
      // The group moves the mark to the clicked line before the game is asked for the club; the
      // check below puts it right if the game decides otherwise.
      WinSendMessage(WinGetParent(hwnd), kWmCommand, kGadRadioSelect, hwnd);
      GamSelectClubFromButton(1, wid);
      if (PlrGetNthBagClub(static_cast<u16>(wid - kCdpFirstLine + 1)) != PlrGetClub()) {
        // The club stayed (on the green the putter does): so does the mark, on its line.
        const WindowID inHand = static_cast<WindowID>(kCdpFirstLine + PlrGetCurrentClubBagIndex());
        if (WinWindowIDExists(inHand)) {
          WinSendMessage(WinGetParent(hwnd), kWmCommand, kGadRadioSelect, WinGetWinHandleFromWindowID(inHand));
        }
      }
#ifdef TEEMARK_TEST_BUILD
      // Whole-program tests follow the club in hand after a click on a line.
      std::printf("play: club %u\n", static_cast<unsigned>(PlrGetClub()));
      std::fflush(stdout);
#endif
      GamUpdateClubTextColour();
      GwpUpdateStancePanel();
      if (WinWindowIDExists(kBallWindow)) WinSendMessageToWindowID(kBallWindow, kWmShow, 0, 0);
      GamRedrawBallsAndPresent();
      WinRepaintAll();
      return 0;
    }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}
