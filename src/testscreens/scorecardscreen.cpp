#include "testscreens/scorecardscreen.h"

#include <array>

#include "core/automsg.h"
#include "core/errors.h"
#include "course/course.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "sim/scoring.h"
#include "screens/scorecard.h"
#include "window/wingeom.h"
#include "window/window.h"
#include "play/courseplay.h"

namespace {

constexpr u32 kDemoCourse = 3;
constexpr u16 kHolesPlayed = 7;

struct FixturePlayer {
  const char* name;
  i16 handicap;                        // tenths
  std::array<i8, kHolesPlayed> overPar;  // strokes against par, hole by hole
};

// Chosen so that every colour of the card shows: an albatross, an eagle, birdies, pars,
// bogeys, a double and a triple.
constexpr FixturePlayer kPlayers[] = {
    {"Ann Able", 54, {0, -1, 0, 1, 0, -2, 0}},
    {"Bert Baker", 182, {1, 0, 2, 1, 0, 1, 3}},
    {"Cora Crane", -12, {-1, 0, 0, -1, 1, 0, 0}},
    {"Dai Drummond", 280, {2, 1, 0, 3, 1, -3, 2}},
};

}  // namespace

ErrorCode TstOpenScoreCardScreen() {
  CrsLoadCourseData(kDemoCourse);
  MatchResetSettings();
  MatchSetOption(kMoFormat, kFormatStroke);
  MatchSetOption(kMoTee, 1);
  MatchSetOption(kMoHandicapStrokes, 1);
  for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, 1);
  MatchSaveHoles();
  PlrResetAll();
  for (const FixturePlayer& p : kPlayers) {
    PlrNewPlayerDetails(kPlrTypeHuman);
    PlrSetPlayerName(p.name);
    PlrGetDetailsBuffer().handicap = p.handicap;
    PlrAddPlayerFromDetails();
  }
  for (u16 slot = 0; slot < PlrGetNumPlayers(); ++slot) {
    PlrSelectPlayer(slot);
    for (u16 hole = 1; hole <= kHolesPlayed; ++hole) {
      const i32 par = CrsGetCourseInfo(5, hole, 1);
      PlrSetHole(static_cast<u8>(hole));
      PlrSetStrokes(static_cast<u16>(par + kPlayers[slot].overPar[hole - 1]));
      PlrSetHoleStatus(1);
      PlrRecordHoleScore();
      MatchSetHoleInPlay(static_cast<u16>(hole - 1), 0);
    }
  }
  // As the end of each hole leaves them: the holes left are those still in play.
  MatchSetOption(kMoHolesInPlay, 0);
  PlrSelectPlayer(0);
  CrsSetCurrentHole(kHolesPlayed);
  if (const ErrorCode e = ScdCreateScoreCard(0); e != kErrNone) return e;
  ScdScrollToCurrentHole();
  WinSendMessageToWindowID(kScdScreen, kWmShow, 0, 0);
  ScreenSetCurrentID(kScdScreen);
  WinRepaintAll();
  return kErrNone;
}
