// The screens' side of the game's table; see screentable.h.
#include "screens/screentable.h"

#include "screens/aiattrib.h"
#include "screens/clubpanel.h"
#include "screens/courseselect.h"
#include "screens/fbbar.h"
#include "screens/frontend.h"
#include "screens/halloffame.h"
#include "screens/lesson.h"
#include "screens/lessonfeedback.h"
#include "screens/lessonfiles.h"
#include "screens/mainmenu.h"
#include "screens/matchsetup.h"
#include "screens/mtvl.h"
#include "screens/playerselect.h"
#include "screens/playoptions.h"
#include "screens/playscreen.h"
#include "screens/plrcreate.h"
#include "screens/plsetup.h"
#include "screens/quickstart.h"
#include "screens/savescreen.h"
#include "screens/scorecard.h"
#include "screens/sysoptions.h"

// Fills a table with the screens' routines and hands it to the game layer, so that a screen can be
// reached through a slot instead of by its function's name. GscInstallGameTable takes a filled
// table from GscGameTable and passes its address to GamInstallScreenTable; no slot is called on
// the way. Nothing is stored between calls, so GscGameTable builds the same table afresh each
// time. The assertion ties the two constants for the bar's window together: if one changed alone,
// the build would stop.
static_assert(kGamFbBarWindow == kFbbBarWindow);

namespace {

// Gives the table a plain void function with these four parameters; any result of PlsSendTo would
// end here and not reach the caller.
void SendToPlayerSetup(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam) {
  PlsSendTo(wid, msg, wParam, lParam);
}

}  // namespace

GamScreenTable GscGameTable() {
  // A slot that gets no assignment below keeps only what GamScreenTable itself initialises it to,
  // so a slot added to the table needs a line here too.
  GamScreenTable t;
  t.createMainMenu = GscCreateMainMenu;
  t.createCourseSelectScreen = GscCreateCourseSelectScreen;
  t.createMatchScreen = GscCreateMatchScreen;
  t.createAIStatsScreen = GscCreateAIStatsScreen;
  t.createShotViewerScreen = GscCreateMtvlScreen;
  t.createPlayOptionsScreen = GscCreatePlayOptionsScreen;
  t.createSystemOptionsScreen = GscCreateSystemOptionsScreen;
  t.createHallOfFameScreen = GscCreateHallOfFameScreen;
  t.createPracticeScreen = LesCreatePracticeScreen;
  t.createPlayScreen = GscCreatePlayScreen;
  t.openSaveScreen = GscOpenSaveScreen;
  t.createOptionsScreen = GscCreateOptionsScreen;
  t.lightTextLine = GscLightTextLine;

  t.refillPlayerLists = GscRefillPlayerLists;
  t.fillPlayerCreateScreen = GscFillPlayerCreateScreen;
  t.setPlayerSetupEditFlag = PlsSetEditFlag;
  t.setPlayerSetupTitles = PlsSetTitles;
  t.sendToPlayerSetup = SendToPlayerSetup;
  t.showSavedGameDetails = GscShowSavedGameDetails;

  t.quickStartSettingsExist = QckStoredSettingsExist;
  t.quickStartLoad = QckLoadQuickstartData;
  t.quickStartReset = QckResetQuickstartData;
  t.quickStartConfirmReset = QckConfirmReset;
  t.quickStartPlayerCount = QckGetNumPlayers;
  t.quickStartPlayerFileNumber = QckGetPlayerFileNumber;
  t.quickStartPlayerType = QckGetPlayerType;

  t.createClubDistancePanel = GscCreateClubDistancePanel;
  t.createAfterShotPanel = GscCreateAfterShotPanel;
  t.updateStancePanel = GwpUpdateStancePanel;
  // Comes before the scroll slot in use: ScdScrollToCurrentHole does nothing while no card exists,
  // so scrolling first would leave a new card at its old column.
  t.createScoreCard = ScdCreateScoreCard;
  t.scrollScoreCardToCurrentHole = ScdScrollToCurrentHole;
  t.showMatchStrokes = GwpShowMatchStrokes;
  t.showMatchResult = ScdShowMatchResult;
  t.showRoundResult = ScdShowRoundResult;
  // The result matters to the caller: 1 means the question was put on screen, 0 that nothing was
  // shown and play can go on without an answer.
  t.offerSaveRound = ScdOfferSaveRound;
  t.leaveHallOfFameShot = HofLeaveToScreen;
  t.endHallOfFameShot = HofEndSavedShot;
  t.savedShotTee = GamGetSavedShotTee;
  t.lessonTee = LesGetLessonTee;

  t.fbBarMode = FbbGetBarMode;
  t.resetFbBarMarks = MouResetFbBarMarks;
  t.updateFbBar = MouUpdateFbBar;
  t.fbBarVisible = FbbIsBarVisible;
  t.maskFbBarArea = FbbMaskBarArea;

  t.endLesson = LesEndLesson;
  t.practiceBack = LesPracticeBack;
  t.restoreLessonSystemOptions = LesRestoreSystemOptions;
  t.lessonButtonCommand = LesButtonCommand;
  t.chooseLessonClub = LesChooseLessonClub;
  t.returnToPlayScreen = LesReturnToPlayScreen;
  t.handOverShot = LesHandOverShot;
  t.showTurnPanels = LesShowTurnPanels;
  t.lessonPanelRect = LesGetPanelRect;
  t.forgetGuestPlayer = LesForgetGuestPlayer;
  t.stepLessonText = LesStepLessonText;
  t.resetSwingCapture = LesResetSwingCapture;
  t.captureSample = LesCaptureSample;
  t.setSwingSide = LesSetSwingSide;
  t.trackBackSwing = LesTrackBackSwing;
  t.trackDownSwing = LesTrackDownSwing;
  t.swingProblem = LesSwingProblem;
  t.afterSwingFeedback = LesAfterSwingFeedback;
  t.giveSwingFeedback = LesGiveSwingFeedback;
  t.finishPendingText = LesFinishPendingText;
  t.sweptWithoutButton = LesSweptWithoutButton;
  return t;
}

void GscInstallGameTable() {
  // The table is a local, so the address passed on is valid only until this function returns.
  const GamScreenTable table = GscGameTable();
  GamInstallScreenTable(&table);
}
