/*
 * Shows the golfer's swing over a tee photograph, either in real time or as single still frames.
 * Opening creates the play window, then the shadow and golfer windows with it as parent, loads the
 * chosen swing and posts a first tick. From then on each tick posts the next, while keys decide
 * through gPlaying and gStart whether a tick moves the animation. gFrame keeps the last frame
 * shown, so a repaint draws golfer and shadow from the same one.
 */
#include "testscreens/golferscreen.h"

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/bytes.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/options.h"
#include "anim/shadow.h"
#include "play/player.h"
#include "testscreens/photoscreen.h"
#include "window/window.h"
#include "window/winclasses.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/wingeom.h"
#include "window/winclassids.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kGolferClass = kWcTest505;
constexpr u16 kTickCommand = 77;
constexpr u32 kTickMs = 20;
constexpr u32 kTicksPerSecond = 1193046;
constexpr u8 kDriver = 0;

u32 gStart = 0;
u16 gFrame = 0;
bool gPlaying = false;
const StateReset kGolferScreenReset(kStateLayerTestScreens, [] {
  gStart = 0;
  gFrame = 0;
  gPlaying = false;
});

// The golfer's frame at `time` (1/75 s after address), then his shadow for it.
void Show(u32 time) {
  u16 frame = 0;
  // On an error gFrame and the shadow both keep the previous frame.
  if (AnimShowFrameAtTime(time, &frame) != kErrNone) return;
  gFrame = frame;
  WinSendMessageToWindowID(kShdWindowId, kWmPaint, 0, frame);
}

// The time of a position of the swing table's linkage (frame x 32 at offset 2, 4 or 6).
u32 PositionTime(u32 offset) {
  AnimSwingLinkage link{};
  AnimGetSwingLinkage(&link, PlrGetSwingID());
  // The shift by 5 undoes the factor of 32: a stored 1600 gives frame 50.
  return static_cast<u32>(ReadLeI16(link.data() + offset)) >> 5;
}

i16 GolferProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      AnimDrawFrame(gFrame);
      WinSendMessageToWindowID(kShdWindowId, kWmPaint, 0, gFrame);
      return 0;
    case kWmCommand:
      if (wParam == kTickCommand) {
        if (gPlaying) {
          // Multiplying in 64 bits keeps the product from overflowing after about 48 s; 2386092
          // ticks (2 s) give 150.
          const u32 time = static_cast<u32>(static_cast<u64>(SysGetTicks32() - gStart) * 75 / kTicksPerSecond);
          Show(time);
          if (time >= AnimGetFrameCount()) gPlaying = false;
        }
        // Posted even while nothing plays, since a later "s" relies on the tick chain still
        // running.
        WinPostDelayedMessage(kTickMs, hwnd, kWmCommand, kTickCommand, 0);
      }
      return 0;
    case kWmChar:
      // Any key stops playback first, so a tick cannot replace the still frame chosen below.
      gPlaying = false;
      switch (wParam) {
        case 's':
          gStart = SysGetTicks32();
          gPlaying = true;
          break;
        case 'a': Show(0); break;
        case 't': Show(PositionTime(2)); break;
        case 'f': Show(PositionTime(6)); break;
        default: break;
      }
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

ErrorCode TstOpenGolferScreen() {
  OptSetOption(8, 1);
  WinLoadTeePhotograph();
  WinHandle play = 0;
  MemHandle picture = 0;
  if (const ErrorCode e = WinCreatePhotoPlayWindow(&play, 4, &picture); e != kErrNone) return e;
  if (const ErrorCode e = ShdCreateWindow(play); e != kErrNone) return e;
  WinRegisterClass(kGolferClass, 0, &GolferProc);
  WinHandle golfer = 0;
  if (const ErrorCode e = WinCreateWindow(&golfer, kGolferScreenId, kGolferClass, kWsEnabled, 0, 0, 640, 480, play, 0);
      e != kErrNone) {
    return e;
  }
  // The player plays the driver from the tee: the swing chosen for it at the ball.
  PlrSetClub(kDriver);
  // The frames are drawn into the play window's picture, so it is set before the swing is loaded.
  AnimSetTargetImage(picture);
  if (const ErrorCode e = AnimLoadSwingAnimation(PlrChooseSwing(kDriver)); e != kErrNone) return e;
  gFrame = 0;
  gPlaying = false;
  WinSetInputWindow(golfer);
  WinRepaintWindow(play);
  WinPostDelayedMessage(kTickMs, golfer, kWmCommand, kTickCommand, 0);
  return kErrNone;
}
