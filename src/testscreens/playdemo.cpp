/*
 * Builds the play screen over the tee photograph and puts it in the state it has when a ball is
 * addressed. The order counts: the photograph and club distances are loaded before the screen is
 * created, the picture is lent to the screen's window before the swing button composes its face,
 * and the texts are filled before the windows are shown. Creation errors go back to the caller,
 * while a missing photograph or a failed refresh of the shot windows is fatal.
 */
#include "testscreens/playdemo.h"

#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "core/automsg.h"
#include "course/course.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "display/screen.h"
#include "sim/clubdist.h"
#include "play/game.h"
#include "play/gametexts.h"
#include "play/balldraw.h"
#include "sim/scoring.h"
#include "play/player.h"
#include "play/windwindow.h"
#include "screens/clubpanel.h"
#include "screens/fbbar.h"
#include "screens/playscreen.h"
#include "testscreens/photoscreen.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"

namespace {

// An id without a window is passed over, so the list of windows to show may name ones that were
// not created.
void Show(WindowID wid) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, kWmShow, 0, 0);
}

void Enable(WindowID wid) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, kWmEnable, 0, 0);
}

// What the address of the ball writes into the plate and panels: the game's own writers.
void FillPanels() {
  const u8 hole = CrsGetCurrentHole();
  char text[8];
  // A u8 prints as at most 255, three digits and the terminator, so eight bytes are enough.
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(hole));
  if (WinWindowIDExists(kPsHoleNumber)) WinSetWindowString(WinGetWinHandleFromWindowID(kPsHoleNumber), text, kTxfCentre | kTxfTight);
  if (const ErrorCode error = GamRefreshShotWindows(); error != kErrNone) ErrFatalError(error);
  GamUpdateClubText();
  GamUpdateClubTextColour();
  WndShowWindText();
}

}  // namespace

ErrorCode TstOpenPlayScreen() {
  WinLoadTeePhotograph();
  MouLoadClubDistances();
  if (const ErrorCode error = GscCreatePlayScreen(); error != kErrNone) return error;
  const WinHandle screen = WinGetWinHandleFromWindowID(kPsScreen);
  // The photograph is the cache's: the play window only shows it.
  u16 slot = 0;
  // The load made its key from the photograph number, hole and course. The same three give the
  // same key here as long as the current hole and course are still the ones it set.
  const PhotoKey key = PhoMakeKey(WinGetPhotoScreenPhoto(), CrsGetCurrentHole(), CrsGetCurrentCourse());
  const MemHandle picture = PhoLookupCache(&key, &slot);
  if (picture == 0) ErrFatalMessage("The tee photograph of the play screen is not cached");
  BitmapInfo photo;
  photo.width = kPhoPhotoWidth;
  photo.height = kPhoPhotoHeight;
  photo.pixels = picture;
  photo.format = static_cast<u8>(WinScreenFormatCode() | kBmiFormatLent);
  if (const ErrorCode error = WinSetWindowImage(screen, &photo); error != kErrNone) return error;
  // The buttons blend their faces over the photograph now under them, as at every address.
  WinSendMessageToWindowID(kPsSwingButton, kWmCommand, kCmdComposeFace, 1);
  if (const ErrorCode error = GscCreateClubDistancePanel(WinGetWinHandleFromWindowID(kPsClubBag));
      error != kErrNone) {
    return error;
  }
  FillPanels();
  // The club of the address is the chosen line of the club distance panel.
  const u16 line = PlrGetCurrentClubBagIndex();
  // The lines have consecutive ids, so bag index 3 is window kCdpFirstLine + 3. The command takes
  // the line's handle, not its id; without such a window no line is chosen.
  if (WinWindowIDExists(static_cast<WindowID>(kCdpFirstLine + line))) {
    WinSendMessageToWindowID(kCdpPanel, kWmCommand, 21,
                             WinGetWinHandleFromWindowID(static_cast<WindowID>(kCdpFirstLine + line)));
  }
  Enable(kPsScreen);
  Show(kPsScreen);
  static constexpr WindowID kAddressWindows[] = {kPsWindPanel, kPsLiePicture, 201, 224, 269,
                                                 kPsClubButton, kPsClubShadow, 284};
  for (const WindowID wid : kAddressWindows) {
    Show(wid);
  }
  Enable(kPsView);
  // 320 is the middle of the 640 pixel wide screen.
  GamSetAimScreenX(320);
  ScreenSetCurrentID(kPsScreen);
  WinSetFocusWindow(screen);
  WinSendMessageToWindowID(kPsWindPanel, kWmCommand, 3, 0);
  WinRepaintAll();
  return kErrNone;
}
