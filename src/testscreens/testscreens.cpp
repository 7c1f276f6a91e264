/*
 * Looks a name up in a constant table and runs the opener stored beside it. TstOpenTestScreen
 * walks the table from the top, and the openers report back through an ErrorCode, which becomes
 * fatal here if it is not kErrNone. Two small openers are local to this module, one that does
 * nothing and one that paints the advert page. Nothing is remembered between calls.
 */
#include "testscreens/testscreens.h"

#include "core/errors.h"
#include "screens/mtvl.h"
#include "window/wingeom.h"
#include "testscreens/aiscreen.h"
#include "testscreens/chooserscreen.h"
#include "testscreens/commentaryscreen.h"
#include "testscreens/fontscreen.h"
#include "testscreens/frontendscreens.h"
#include "testscreens/looksscreen.h"
#include "testscreens/gadgetscreen.h"
#include "testscreens/golferscreen.h"
#include "testscreens/greenscreen.h"
#include "testscreens/masksscreen.h"
#include "testscreens/photoscreen.h"
#include "testscreens/planscreen.h"
#include "testscreens/previewscreen.h"
#include "testscreens/playdemo.h"
#include "testscreens/netscreen.h"
#include "testscreens/roomscreen.h"
#include "testscreens/scenescreen.h"
#include "testscreens/scorecardscreen.h"
#include "testscreens/soundscreen.h"
#include "testscreens/swingscreen.h"
#include "testscreens/teescreen.h"
#include "testscreens/windowscreen.h"

namespace {

// The title card as start-up leaves it: no screen is opened over it (the display tests look at
// the logo and the pointer on it).
ErrorCode KeepTitleCard() { return kErrNone; }

// The advert page, which nothing in the game opens, painted over the title card.
ErrorCode OpenAdvertPage() {
  // The repaint follows a successful creation. An error skips it and travels back to
  // TstOpenTestScreen, which makes it fatal.
  const ErrorCode error = GscCreateAdvertPage();
  if (error == kErrNone) WinRepaintAll();
  return error;
}

// One row of the table. The view points at a string literal, which lives for the whole run, so no
// copy of the name is needed.
struct TestScreen {
  std::string_view name;
  ErrorCode (*open)();
};

// Order matters just for a repeated name, where the upper row would win. A new screen needs its
// header above and a row here.
constexpr TestScreen kScreens[] = {
    {"windows", &WinOpenTestScreen},
    {"fonts", &WinOpenFontScreen},
    {"photo", &WinOpenPhotoScreen},
    {"scene", &TstOpenSceneScreen},
    {"looks", &WinOpenLooksScreen},
    {"gadgets", &WinOpenGadgetScreen},
    {"sound", &WinOpenSoundScreen},
    {"masks", &WinOpenMasksScreen},
    {"chooser", &WinOpenChooserScreen},
    {"plan", &WinOpenPlanScreen},
    {"green", &WinOpenGreenScreen},
    {"swing", &TstOpenSwingScreen},
    {"swingreplay", &TstOpenSwingReplayScreen},
    {"preview", &TstOpenPreviewScreen},
    {"play", &TstOpenPlayScreen},
    {"mainmenu", &TstOpenMainMenuScreen},
    {"courseselect", &TstOpenCourseSelectScreen},
    {"match", &TstOpenMatchScreen},
    {"tournament", &TstOpenTournamentScreen},
    {"golfer", &TstOpenGolferScreen},
    {"commentary", &TstOpenCommentaryScreen},
    {"title", &KeepTitleCard},
    {"tee", &TstOpenTeeScreen},
    {"scorecard", &TstOpenScoreCardScreen},
    {"ai", &TstOpenAIScreen},
    {"net", &TstOpenNetScreen},
    {"gamecreate", &TstOpenGameCreateScreen},
    {"gameroom", &TstOpenGameRoomScreen},
    {"gameroomjoiner", &TstOpenGameRoomJoinerScreen},
    {"gamestart", &TstOpenGameStartScreen},
    {"chatplay", &TstOpenChatPlayScreen},
    // The advert page, which nothing in the game opens.
    {"advert", &OpenAdvertPage},
};

}  // namespace

// The comparison is exact and case-sensitive: "gameroom" does not open "gameroomjoiner", and "Tee"
// opens nothing.
u16 TstOpenTestScreen(std::string_view name) {
  for (const TestScreen& screen : kScreens) {
    if (screen.name != name) continue;
    // The opener's error is not passed on. The result 1 says that the name was found.
    if (const ErrorCode error = screen.open(); error != kErrNone) ErrFatalError(error);
    return 1;
  }
  return 0;
}
