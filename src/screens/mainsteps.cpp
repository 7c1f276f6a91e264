// The main routine's steps above core; see mainsteps.h. Each step does what the main routine
// did at that point itself before it stood on core's floor, in the same order.
#include "screens/mainsteps.h"

#include "anim/intro.h"
#include "core/automsg.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/mainroutine.h"
#include "core/options.h"
#include "core/prefetch.h"
#include "core/services.h"
#include "course/course.h"
#include "course/landscape.h"
#include "play/media.h"
#include "display/ddraw.h"
#include "display/screen.h"
#include "net/netcore.h"
#include "net/router.h"
#include "play/calib.h"
#include "play/game.h"
#include "play/gamesound.h"
#include "play/player.h"
#include "screens/gameinit.h"
#include "screens/lesson.h"
#include "screens/lessonfiles.h"
#include "sim/wind.h"
#include "sound/commentary.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "play/courseplay.h"

namespace {

constexpr u16 kOptMusic = 21;

// Code 0 passes; another code goes to the fatal error handler.
void Check(ErrorCode code) {
  if (code != 0) ErrFatalError(code);
}

// Called between the start-up steps, so that the music stream is fed while they hold up the main
// loop.
void ServiceSoundBetweenSteps() {
  SndFeedStream();
  CoreServiceSound();
}

void ClearGame() {
  PlrClearAll(0);
  IntroEnable();
}

u16 OpenDisplay() { return SysInitDirectDraw(1, 0) != 0 ? 1 : 0; }

// SndInit's own result is not read: whether sound started is asked afterwards, and the answer is
// brought to 0 or 1.
u16 StartSound(u32 rate) {
  SndInit(rate);
  return SndIsAvailable() != 0 ? 1 : 0;
}

void PlayStartMusic() {
  SndSetStreamFormat(44100, 6);
  SndPlayStreamFile("sfx\\4b.am4", 1, 1, 1);
}

// The game, started step by step while the start-up music plays on, then the main loop.
void RunGame() {
  CrsInit();
  ServiceSoundBetweenSteps();
  Check(GamInit());
  ServiceSoundBetweenSteps();
  PlrResetAll();
  ServiceSoundBetweenSteps();
  PrefInit();
  ServiceSoundBetweenSteps();
  char buildReport[512];
  SysWriteBuildReport(buildReport, sizeof buildReport);
  CrsInit();
  WndSetActive(1);
  ServiceSoundBetweenSteps();

  // The fade depends on the music option being 1; GamStartMusic follows either way.
  if (OptGetOption(kOptMusic) == 1) GamRunMusicFade(3);
  GamStartMusic(0);

  if (MouCalibrationNeeded()) {
    // Esc leaves the calibration for later: the game goes on uncalibrated.
    if (const ErrorCode error = MouCalibrate(1); error != kMouCalibrationEscaped) Check(error);
    // Repaints after a finished calibration and after one left with Esc.
    WinRepaintAll();
  }

  // Stays false when there is no lesson file or when lesson mode does not start, so both cases end
  // in the main menu.
  bool lessonStarted = false;
  if (LesLessonFileExists() == 1) {
    WinRemoveDelayedMessages(0x7FFF, 0x7FFF);
    lessonStarted = LesStartLessonMode() != 0;
  }
  if (!lessonStarted) GamEnterMainMenu();

  // The intro runs after the menu or lesson has been entered, and is left out when the wireplay
  // flag is set.
  if (!GetWireplayFlag()) {
    IntroRun();
    IntroDestroy();
  }

  WinMainLoop();
}

void CloseNetwork() {
  // Without a started network there is nothing to close. Otherwise the session is closed before
  // the network under it is shut down.
  if (NETIsStarted() == 0) return;
  NETCloseSession();
  NETShutdown();
}

}  // namespace

void GscInstallMainRoutineSteps() {
  // Only function pointers are stored here; no step runs until the main routine calls it through
  // the table.
  MainRoutineSteps steps;
  steps.clearGame = ClearGame;
  steps.openMedia = CrsMediaInit;
  steps.openDisplay = OpenDisplay;
  steps.startSound = StartSound;
  steps.setStreamFormat = SndSetStreamFormat;
  steps.startCommentary = CmntInit;
  steps.enableLessonSpeech = LesEnableSpeech;
  steps.buildCurveTable = SplBuildCurveTable;
  steps.openScreen = ScrInitScreen;
  steps.playStartMusic = PlayStartMusic;
  steps.runGame = RunGame;
  steps.closeNetwork = CloseNetwork;
  steps.stopCommentary = CmntShutdown;
  // The lambda supplies the argument 2, since the step itself is called without one.
  steps.fadeOutMusic = [] { GamFadeOutMusic(2); };
  steps.stopSound = SndShutdown;
  steps.stopGame = GamShutdown;
  steps.closeCourse = CrsShutdown;
  steps.closeScreen = ScrCloseScreen;
  steps.closeMedia = CrsMediaExit;
  steps.closeSpareHandle = NETCloseSpareHandle;
  InstallMainRoutineSteps(&steps);
}
