#include "core/mainroutine.h"

#include <cstdio>

#include "anim/intro.h"
#include "core/drives.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/automsg.h"
#include "core/pending.h"
#include "core/prefetch.h"
#include "core/services.h"
#include "core/setup.h"
#include "core/trace.h"
#include "course/course.h"
#include "course/landscape.h"
#include "course/media.h"
#include "display/ddraw.h"
#include "display/screen.h"
#include "net/netcore.h"
#include "net/router.h"
#include "platform/display.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "play/calib.h"
#include "play/game.h"
#include "play/gameinit.h"
#include "play/gamesound.h"
#include "play/player.h"
#include "sim/wind.h"
#include "screens/lesson.h"
#include "screens/lessonfiles.h"
#include "sound/manager.h"
#include "sound/commentary.h"
#include "sound/stream.h"
#include "window/wingeom.h"
#include "window/winloop.h"

namespace {

constexpr u32 kSoundRate = 22050;

// The module's state: the shutdown's next stage, the sound switches read at start-up and the
// tests' hook on the stages.
struct State {
  i16 shutdownStage = 0;
  u16 noSound = 0;
  u16 commentary = 1;
  u16 lessonText = 1;
  ShutdownStageHook stageHook = nullptr;
};
State g;

const StateReset kStateReset(kStateLayerCore, [] { g = State{}; });

constexpr u16 kOptSound = 18;
constexpr u16 kOptMusic = 21;
constexpr u16 kOptCommentary = 22;

void Check(ErrorCode code) {
  if (code != 0) ErrFatalError(code);
}

void ServiceSoundBetweenSteps() {
  SndFeedStream();
  CoreServiceSound();
}

// Runs `stage` when it is the next one, advancing the counter first.
bool EnterStage(int stage) {
  if (g.shutdownStage != stage) return false;
  g.shutdownStage = static_cast<i16>(stage + 1);
  if (g.stageHook) g.stageHook(stage);
  return true;
}

}  // namespace


i16 GetShutdownStage() { return g.shutdownStage; }

void SetShutdownStageHook(ShutdownStageHook hook) { g.stageHook = hook; }

// The fatal error takes the machine down through core's table (core/services.h), so that it does
// not bring the main routine into every program that can fail.
const CoreServicesFiller kFillCoreServices([](CoreServices& s) { s.restoreMachineState = RestoreMachineState; });

u16 RunMainRoutine() {
  PlrClearAll(0);
  IntroEnable();

  CoreSetSoundServiceThread();
  PtrResetStatus();
  CrsMediaInit();

  ErrDeveloperTrace("Initialising memory.\n");
  // Between 8.5 MB and 16.5 MB: what the game was balanced for.
  Check(MemInit(0x880000, 17301504));

  SetupReadIniFile();
  DrvScanDrives();
  Check(OptLoadOptions());
  OptSetOption(0, 0);

  if (!SysInitDirectDraw(1, 0)) {
    os::MessageBox("Error in Direct Draw", "The Teemark");
    disp::DestroyMainWindow();
    RestoreMachineState();
    return 1;
  }
  if (!InpInitDirectInput()) {
    disp::DestroyMainWindow();
    RestoreMachineState();
    return 1;
  }

  // A machine short of memory runs silent unless the player asked for sound; a sound card that
  // fails to start does not change that decision, and the sound module's calls then do nothing.
  const bool fullMemory = MemGetMemoryClass() == 4;
  if ((!fullMemory && OptGetOption(kOptSound) == 0) || GetNoSoundFlag()) g.noSound = 1;
  if (!g.noSound) {
    SysTraceCheckpoint("Before SndInit()");
    SndInit(kSoundRate);
    SysTraceCheckpoint("After SndInit()");
    // A sound card that did not start leaves option 18 off, as the option setter stores it
    // whenever sound is not available; the decision below stands.
    if (!SndIsAvailable()) OptSetOption(kOptSound, 0);
  }
  if (g.noSound) {
    OptSetOption(kOptSound, 0);
    g.commentary = 0;
    g.lessonText = 0;
  } else {
    SndSetStreamFormat(kSoundRate, 60);
  }

  if (!fullMemory && OptGetOption(kOptCommentary) == 0) g.commentary = 0;
  if (g.commentary) {
    char language[4];
    SetupGetSpeechLanguage(language);
    if (CmntInit(GcfGetDataPath(0), language) == 0) g.commentary = 0;
  }
  if (!g.commentary) OptSetOption(kOptCommentary, 0);

  if (g.lessonText) LesEnableSpeech();

  SplBuildCurveTable();
  KeySetAcquired();
  Check(ScrInitScreen());

  if (OptGetOption(kOptMusic) == 1 && OptGetOption(kOptSound) == 1) {
    SndSetStreamFormat(44100, 6);
    SndPlayStreamFile("sfx\\4b.am4", 1, 1, 1);
  }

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

  if (OptGetOption(kOptMusic) == 1) GamRunMusicFade(3);
  GamStartMusic(0);

  if (MouCalibrationNeeded()) {
    // Esc leaves the calibration for later: the game goes on uncalibrated.
    if (const ErrorCode error = MouCalibrate(1); error != kMouCalibrationEscaped) Check(error);
    WinRepaintAll();
  }

  bool lessonStarted = false;
  if (LesLessonFileExists() == 1) {
    WinRemoveDelayedMessages(0x7FFF, 0x7FFF);
    lessonStarted = LesStartLessonMode() != 0;
  }
  if (!lessonStarted) GamEnterMainMenu();

  if (!GetWireplayFlag()) {
    IntroRun();
    IntroDestroy();
  }

  WinMainLoop();

  RestoreMachineState();
  return 0;
}

u16 RestoreMachineState() {
  if (EnterStage(0)) {
    ErrSetClosingDown();
    SysTraceCheckpoint("Start of RestoreMachineState");
  }
  if (EnterStage(1) && NETIsStarted()) {
    NETCloseSession();
    NETShutdown();
  }
  if (EnterStage(2)) CmntShutdown();
  if (EnterStage(3)) {
    GamFadeOutMusic(2);
    // The sound library had one more step here that does nothing in this build.
  }
  if (EnterStage(4)) {
    SysTraceCheckpoint("Before SndShutdown()");
    SndShutdown();
  }
  if (EnterStage(5)) GamShutdown();
  if (EnterStage(6)) CrsShutdown();
  if (EnterStage(7)) PrefFree();
  if (EnterStage(8)) ScrCloseScreen();
  if (EnterStage(9) && KeyIsAcquired()) KeyClearAcquired();
  if (EnterStage(10)) {
    // The pointer device has nothing to release.
  }
  if (EnterStage(11)) {
  }
  if (EnterStage(12) && MemIsInitialised()) MemRestoreMemory();
  if (EnterStage(13)) FilReportOpenFiles();
  if (EnterStage(14)) {
    CrsMediaExit();
    std::fflush(nullptr);
    SysTraceCheckpoint("End of RestoreMachineState");
    NETCloseSpareHandle();
  }
  return 0;
}
