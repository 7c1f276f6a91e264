// Placeholders of the golf-play services; see pending.h for what a neutral answer means here.
#include "play/gametexts.h"
#include "play/pending.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/automsg.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "play/matchsettings.h"
#include "course/divot.h"
#include "course/flag.h"
#include "display/overlay.h"
#include "display/screen.h"
#include "platform/system.h"
#include "play/holestart.h"
#include "play/player.h"
#include "screens/playscreen.h"
#include "window/winlooks.h"
#include "window/winclasses.h"
#include "window/window.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif

// Placeholder: the speaker.
void GamBeep(u16 /*kind*/) {}

// Placeholder: the ball drawing's dot in the fly-over.
void GamDrawVideoBallDot(u16 /*first*/) {}

// Placeholder: drawing the play screen.
void GamResetPlayButtons() {}


// Placeholder: procedures of screens and controls not built yet.
TEEMARK_DEFAULT_WINDOW_PROC(GamPlayOptionSliderProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPlayerSelectButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPendingControlProc)

// Placeholder: the game layer's club and stance hand-overs, as its screen flow does them.
namespace {

void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

}  // namespace

i16 GamShowStancePanel() {
  GwpUpdateStancePanel();
  SendTo(kPsStancePanel, kWmDisable, 1);
  SendTo(kPsStancePanel, kWmEnable);
  SendTo(kPsStancePanel, kWmShow, 1);
  for (const WindowID wid : {kPsStanceSlider, kPsStanceOpen, kPsStanceClosed}) SendTo(wid, kWmEnable);
  if (((PlrGetLie() >> 8) & 0x7F) == 0) {
    SendTo(kPsTeeSlider, kWmEnable);
  } else {
    SendTo(kPsTeeSlider, kWmDisable);
    SendTo(kPsTeeSlider, kWmHide);
    SendTo(kPsTeePicture, kWmHide);
  }
  return 0;
}

i16 GamSelectClubFromButton(u16 reload, WindowID button) {
  const u8 club = PlrGetNthBagClub(static_cast<u16>(button - 4310));
  if (club == PlrGetClub() || (PlrGetLie() & 0xFF) == 1) return 0;
  PlrSetClub(club);
  GamUpdateClubText();
  if (reload != 0) {
    GamLoadGolferAnimation(PlrChooseSwing(club));
  }
  return 0;
}


// Placeholder: photograph reloads.
void GamClearPhotoDrawn() {}
void GamReloadCurrentPhotograph() {}
void GamOpenPlanView() {}


// Placeholder: the play screen round the address.
void GamEnterPlayScreen() {}
ErrorCode GamRefreshShotWindows() { return kErrNone; }
void GamShowNewPhotoButton() {}
void GamRefreshPlayerPanel() {}
void GamShowTournamentRoundMessage() {}
