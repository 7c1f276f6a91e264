// The handicap panel and the round's handicap updates; see hcppanel.h.
#include "play/hcppanel.h"

#include <algorithm>
#include <cstdio>

#include "core/errors.h"
#include "core/textids.h"
#include "display/font.h"
#include "play/player.h"
#include "play/gamscreens.h"
#include "sim/handicaps.h"
#include "sim/matchsettings.h"
#include "sim/scoring.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/winclassids.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct HcpPanelState {
  // Where HcpShowUpdates stands while the panel waits for its click.
  u16 showingFrom = kPlrNoSlot;
};
HcpPanelState gHcpPanel;

}  // namespace

i16 HcpUpdateAfterRound(u32 stopAtFirst) {
  if (MatchGetOption(kMoHolesOfRound) != 18 || MatchGetOption(kMoFormat) == kFormatMatch) return 0;
  gHcpPanel.showingFrom = 0;
  return HcpShowUpdates(stopAtFirst);
}

std::string HcpFormatPanelText(const char* name, i16 index, u16 kindChanged, u16 newKind) {
  char number[16];
  if (index < 0) std::snprintf(number, sizeof number, "%+5.1f", index / -10.0);
  else std::snprintf(number, sizeof number, "%5.1f", index / 10.0);
  char text[256];
  if (kindChanged != 0) {
    std::snprintf(text, sizeof text, "%s %s %s\n%s %s", name,
                  WinGetTextFromID(static_cast<TextID>(kTxtLevelBeginner + std::min<u16>(newKind, 2))),
                  WinGetTextFromID(kTxtHandicapLevelWord), WinGetTextFromID(kTxtHandicapIndexWord), number);
  } else {
    std::snprintf(text, sizeof text, "%s %s %s", name, WinGetTextFromID(kTxtHandicapIndexWord), number);
  }
  return text;
}

i16 HcpShowUpdates(u32 stopAtFirst) {
  const u16 previous = PlrGetCurrentPlayer();
  bool shown = false;
  u16 s = gHcpPanel.showingFrom == kPlrNoSlot ? 0 : gHcpPanel.showingFrom;
  gHcpPanel.showingFrom = kPlrNoSlot;
  for (; s < kPlrSlotCount; ++s) {
    PlayerRecord* r = PlrGetSlotRecord(s);
    if (r->state == 0 || r->group != 0 || r->details.type == kPlrTypeReplay) continue;
    if (MatchGetOption(kMoStrictRules) != 1 && r->details.type == kPlrTypeHuman) continue;
    PlrSelectPlayer(s);
    if (HcpUpdatePlayer(0) == 0 || shown) continue;
    const i16 index = r->details.handicap;
    const u16 changed = static_cast<u16>(HcpUpdateCurrentKind(index));
    const ErrorCode error =
        GscShowHandicapPanel(HcpFormatPanelText(r->details.name.data(), index, changed, PlrGetDetail(5, 0)).c_str());
    if (error != kErrNone) ErrFatalError(error);
    shown = true;
    if (stopAtFirst != 0) {
      gHcpPanel.showingFrom = static_cast<u16>(s + 1);
      break;
    }
  }
  if (previous < kPlrSlotCount) PlrSelectPlayer(previous);
  if (gHcpPanel.showingFrom != kPlrNoSlot) return 0;
  if (PlrGetNumPlayers() < 2 || MatchGetExtOption(kMoTournament) != 0 || MatchGetOption(kMoFormat) == kFormatMatch) return 0;
  GamScreens().showMatchResult();
  return 1;
}

i16 HcpPanelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmLeftUp) {
    WinSendMessage(hwnd, kWmHide, 1, 0);
    WinRepaintAll();
    if (gHcpPanel.showingFrom != kPlrNoSlot) HcpShowUpdates(1);
    return 0;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// ---- the panel --------------------------------------------------------------------------------------

namespace {

// The panel stands where the short message dialogue does, in its frame, over the screen of the
// moment; one text of at most two lines, centred.
constexpr u16 kPanelX = 180;
constexpr u16 kPanelY = 150;
constexpr u16 kTextWidth = 280;
constexpr u16 kTextHeight = 40;
constexpr u16 kTextFont = kFontFutBcn10;
constexpr u8 kTextColour = 58;
constexpr u8 kTextBackColour = 67;
constexpr const char* kPanelPicture = "DIALGW.TGA";
constexpr u16 kStartFolderPath = 11;  // the data path of the start folder, where the frames lie

}  // namespace

ErrorCode GscShowHandicapPanel(const char* text) {
  WinHandle panel = 0;
  if (WinWindowIDExists(kHcpPanelId)) {
    // The next player's news takes the place of the last.
    WinHandle old = WinGetWinHandleFromWindowID(kHcpPanelId);
    WinDestroyWindow(&old);
  }
  if (const ErrorCode error = WinCreateWindow(&panel, kHcpPanelId, kHcpPanelClass, kWsEnabled, kPanelX, kPanelY,
                                              0, 0, WinGetCurrentScreenWindow(), 1);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinSetWindowBitmap(panel, kStartFolderPath, kPanelPicture, 0); error != kErrNone) {
    return error;
  }
  const WindowRecord& record = WinGetRecord(panel);
  const u16 x = static_cast<u16>(record.w > kTextWidth ? kPanelX + (record.w - kTextWidth) / 2 : kPanelX);
  WinHandle label = 0;
  // The text is disabled: a click anywhere on the panel reaches the panel.
  if (const ErrorCode error = WinCreateWindow(&label, WinGetUniqueWindowID(), kWcText, 0, x, kPanelY + 20, kTextWidth,
                                              kTextHeight, panel, 0);
      error != kErrNone) {
    return error;
  }
  const u16 font = ScrGetFont();
  ScrSetFont(kTextFont);
  const ErrorCode error = WinSetWindowString(label, text, kTxfCentre | kTxfTight);
  ScrSetFont(font);
  if (error != kErrNone) return error;
  WinSetTextColours(label, kTextColour, kTextBackColour);
  WinRepaintAll();
  return kErrNone;
}

u16 GscHandicapPanelBack() {
  if (WinWindowIDExists(kHcpPanelId) == 0 || WinIsWindowIDVisible(kHcpPanelId) == 0) return 0;
  WinSendMessageToWindowID(kHcpPanelId, kWmLeftUp, 0, 0);
  return 1;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kHcpPanelReset(kStateLayerPlay, [] { gHcpPanel = HcpPanelState{}; });
