#include "testscreens/aiscreen.h"

#include <cstdio>

#include "ai/aicore.h"
#include "anim/golfer.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/utility.h"
#include "course/camera.h"
#include "course/course.h"
#include "display/screen.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "play/balldraw.h"
#include "play/game.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "screens/playscreen.h"
#include "testscreens/photoscreen.h"
#include "testscreens/teescreen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "play/courseplay.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr WindowID kSwingButton = 204;
constexpr WindowID kAimMarker = 250;
constexpr WindowMessage kMarkerSendSelf = 524;  // the marker's delayed message to itself
constexpr u16 kTee = 0;

}  // namespace

ErrorCode TstOpenAIScreen() {
  CamInit();
  PlrResetAll();
  // One seed for the golfer's ability, his errors and the ground's scatter: the same run twice.
  os::Srand(31);
  UtlSeedRandom(31);
  PlrNewPlayerDetails(kPlrTypeComputer);
  PlrAddPlayerFromDetails();
  MatchSetOption(kMoTee, kTee);
  // No wind: the wind window steps the gusts once a second of real time, so that on a loaded
  // machine, where the round's start took a second longer, the same plan flew through another
  // gust and came to rest a few decimetres away.
  MatchSetOption(kMoWindSpeed, 0);
  MatchSetOption(kMoGusts, 0);
  // Without the plan panel beside the view: the aim marker may stand anywhere in it.
  OptSetOption(3, 0);
  CrsLoadCourseData(kPhotoScreenCourse);
  CrsSetCurrentHole(kPhotoScreenHole);
  if (const ErrorCode e = TstBuildTeePlayScreen(); e != kErrNone) return e;
  WinSendMessage(WinGetWinHandleFromWindowID(kPlayWindow), kWmShow, 0, 0);
  ScreenSetCurrentID(kPlayWindow);
  if (const ErrorCode e = GamStartRound(); e != kErrNone) return e;
  // The screen plays the shot itself: the swing button's own press is taken back.
  if (WinWindowIDExists(kSwingButton) != 0) {
    WinRemoveDelayedMessages(WinGetWinHandleFromWindowID(kSwingButton), 52);
  }
  const AIShotPlan plan = AIGetReadyPlan();
  const i16 aim = GamGetAimScreenX();
  if (AIIsShotReady() == 0) {
    std::printf("ai screen: no plan\n");
    std::fflush(stdout);
    return kErrNone;
  }
  WorldPos start;
  PlrGetBallPosition(&start);
  // The ground's scatter draws from the generator the commentary and the media timers draw
  // from too, as often as they ran while the view was revealed (a real wait): seeded again
  // here, the same plan rests at the same place whatever the machine's load.
  UtlSeedRandom(31);
  AIPlayCalculatedShot();
  for (int i = 0; i <= kBflMaxSteps + 1 && BflStep(0) == 0; ++i) {
  }
  WorldPos rest;
  BflGetBallPosition(&rest);
  // The ball is put where it came to rest, in play, and drawn there.
  PlrSetBallPosition(&rest);
  PlrSetLie(BflGetLie());
  std::printf("ai screen: club %u power %.3f bearing %.4f marker %u aim %d rest %.1f %.1f lie %04x\n", plan.club,
              plan.power, plan.bearing, AIGetStats().markerX, aim, rest.x / 65536.0, rest.z / 65536.0,
              BflGetLie());
  CamScreenPoint at;
  CamProjectPoint(&rest, &at, 0);
  std::printf("ball rest %d,%d\n", at.x, at.y);
  std::fflush(stdout);
  // The aim walk's button-up hides the marker, as a player's drag does, and the view shows it
  // again where the walk left it when it is revealed, for 600 ms. This screen keeps it shown,
  // so that its picture holds the golfer's aim beside the ball's rest.
  if (WinWindowIDExists(kAimMarker) != 0) {
    const WinHandle marker = WinGetWinHandleFromWindowID(kAimMarker);
    WinRemoveDelayedMessages(marker, kMarkerSendSelf);
    WinSendMessage(marker, kWmShow, 0, 0);
  }
  if (AnimGetFrameTotal() != 0) AnimDrawFrame(0);
  WinRepaintAll();
  GamRedrawBallsAndPresent();
  // The screen is drawn as it stays: a script's shot waits for this line.
  std::printf("ai screen: shown\n");
  std::fflush(stdout);
  return kErrNone;
}
