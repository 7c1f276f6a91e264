#include "core/mainroutine.h"

#include <cstdio>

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
#include "platform/display.h"
#include "platform/statereset.h"
#include "platform/system.h"

namespace {

constexpr u32 kSoundRate = 22050;

// The module's state: the shutdown's next stage, the sound switches read at start-up and the
// tests' hook on the stages.
struct MainRoutineState {
  i16 shutdownStage = 0;
  u16 noSound = 0;
  u16 commentary = 1;
  u16 lessonText = 1;
  ShutdownStageHook stageHook = nullptr;
};
MainRoutineState gMainRoutine;
// The steps main installed: set once before the routine runs, so not part of the reset.
MainRoutineSteps gSteps;

const StateReset kMainRoutineReset(kStateLayerCore, [] { gMainRoutine = MainRoutineState{}; });

constexpr u16 kOptSound = 18;
constexpr u16 kOptMusic = 21;
constexpr u16 kOptCommentary = 22;

void Check(ErrorCode code) {
  if (code != 0) ErrFatalError(code);
}

// Runs `stage` when it is the next one, advancing the counter first.
bool EnterStage(int stage) {
  if (gMainRoutine.shutdownStage != stage) return false;
  gMainRoutine.shutdownStage = static_cast<i16>(stage + 1);
  if (gMainRoutine.stageHook) gMainRoutine.stageHook(stage);
  return true;
}

}  // namespace


i16 GetShutdownStage() { return gMainRoutine.shutdownStage; }

void SetShutdownStageHook(ShutdownStageHook hook) { gMainRoutine.stageHook = hook; }

// The fatal error takes the machine down through core's table (core/services.h), so that it does
// not bring the main routine into every program that can fail.
const CoreServicesFiller kMainroutineFillsCoreServices([](CoreServices& s) { s.restoreMachineState = RestoreMachineState; });

void InstallMainRoutineSteps(const MainRoutineSteps* steps) {
  gSteps = steps != nullptr ? *steps : MainRoutineSteps{};
}

u16 RunMainRoutine() {
  const MainRoutineSteps& steps = gSteps;
  steps.clearGame();

  CoreSetSoundServiceThread();
  PtrResetStatus();
  steps.openMedia();

  ErrDeveloperTrace("Initialising memory.\n");
  // Between 8.5 MB and 16.5 MB: what the game was balanced for.
  Check(MemInit(0x880000, 17301504));

  SetupReadIniFile();
  DrvScanDrives();
  Check(OptLoadOptions());
  OptSetOption(0, 0);

  if (steps.openDisplay() == 0) {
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
  if ((!fullMemory && OptGetOption(kOptSound) == 0) || GetNoSoundFlag()) gMainRoutine.noSound = 1;
  if (!gMainRoutine.noSound) {
    SysTraceCheckpoint("Before SndInit()");
    const u16 available = steps.startSound(kSoundRate);
    SysTraceCheckpoint("After SndInit()");
    // A sound card that did not start leaves option 18 off, as the option setter stores it
    // whenever sound is not available; the decision below stands.
    if (available == 0) OptSetOption(kOptSound, 0);
  }
  if (gMainRoutine.noSound) {
    OptSetOption(kOptSound, 0);
    gMainRoutine.commentary = 0;
    gMainRoutine.lessonText = 0;
  } else {
    steps.setStreamFormat(kSoundRate, 60);
  }

  if (!fullMemory && OptGetOption(kOptCommentary) == 0) gMainRoutine.commentary = 0;
  if (gMainRoutine.commentary) {
    char language[4];
    SetupGetSpeechLanguage(language);
    if (steps.startCommentary(GcfGetDataPath(0), language) == 0) gMainRoutine.commentary = 0;
  }
  if (!gMainRoutine.commentary) OptSetOption(kOptCommentary, 0);

  if (gMainRoutine.lessonText) steps.enableLessonSpeech();

  steps.buildCurveTable();
  KeySetAcquired();
  Check(steps.openScreen());

  if (OptGetOption(kOptMusic) == 1 && OptGetOption(kOptSound) == 1) steps.playStartMusic();

  steps.runGame();

  RestoreMachineState();
  return 0;
}

u16 RestoreMachineState() {
  if (EnterStage(0)) {
    ErrSetClosingDown();
    SysTraceCheckpoint("Start of RestoreMachineState");
  }
  if (EnterStage(1)) gSteps.closeNetwork();
  if (EnterStage(2)) gSteps.stopCommentary();
  if (EnterStage(3)) {
    gSteps.fadeOutMusic();
    // The sound library had one more step here that does nothing in this build.
  }
  if (EnterStage(4)) {
    SysTraceCheckpoint("Before SndShutdown()");
    gSteps.stopSound();
  }
  if (EnterStage(5)) gSteps.stopGame();
  if (EnterStage(6)) gSteps.closeCourse();
  if (EnterStage(7)) PrefFree();
  if (EnterStage(8)) gSteps.closeScreen();
  if (EnterStage(9) && KeyIsAcquired()) KeyClearAcquired();
  if (EnterStage(10)) {
    // The pointer device has nothing to release.
  }
  if (EnterStage(11)) {
  }
  if (EnterStage(12) && MemIsInitialised()) MemRestoreMemory();
  if (EnterStage(13)) FilReportOpenFiles();
  if (EnterStage(14)) {
    gSteps.closeMedia();
    std::fflush(nullptr);
    SysTraceCheckpoint("End of RestoreMachineState");
    gSteps.closeSpareHandle();
  }
  return 0;
}
