/*
 * Brings the game up and takes it down again. GamInit starts the window system, registers the
 * window classes from one ordered table, makes the chat panel, and then prepares saved folders,
 * flag, intro, photo cache, ball sprite, work memory and sky, returning the first error code it
 * meets. GamShutdown gives those resources back and also copes with a start that stopped halfway.
 * The two share a set of flags and the ball drawing's memory handles, kept at file level. An
 * optional trace records the steps in order, so tests can check the sequence.
 */
#include "screens/gameinit.h"

#include <cstdio>

#include "anim/intro.h"
#include "anim/preview.h"
#include "anim/videowin.h"
#include "core/automsg.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "course/ballsprite.h"
#include "course/chooser.h"
#include "scene/flag.h"
#include "scene/photocache.h"
#include "play/planview.h"
#include "anim/shadow.h"
#include "scene/sky.h"
#include "display/screen.h"
#include "platform/system.h"
#include "play/balldraw.h"
#include "play/game.h"
#include "play/hcppanel.h"
#include "play/gamnet.h"
#include "play/gamesound.h"
#include "play/afterpanel.h"
#include "play/holeplay.h"
#include "play/perform.h"
#include "play/dropback.h"
#include "play/flightevents.h"
#include "play/savedrounds.h"
#include "play/player.h"
#include "play/savefolders.h"
#include "play/windwindow.h"
#include "screens/clubpanel.h"
#include "screens/courseselect.h"
#include "screens/datamgmt.h"
#include "screens/mtvl.h"
#include "screens/fbbar.h"
#include "screens/frontend.h"
#include "screens/halloffame.h"
#include "screens/matchsetup.h"
#include "screens/aiattrib.h"
#include "screens/lesson.h"
#include "screens/playerselect.h"
#include "screens/playoptions.h"
#include "screens/plrcreate.h"
#include "screens/playscreen.h"
#include "screens/plsetup.h"
#include "screens/quickstart.h"
#include "screens/savescreen.h"
#include "screens/scorecard.h"
#include "screens/sysoptions.h"
#include "sound/stream.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/winlooks.h"
#include "platform/statereset.h"
#include "window/winclassids.h"
#ifdef TEEMARK_TEST_BUILD
#include "play/scriptverbs.h"
#endif

namespace {

// One step of class registration, in one of two forms told apart by registrar alone. When it is
// null the first three fields describe a single window class; when it is set they are ignored and
// the function is called instead. Build entries with Cls or Registrar so that the two forms never
// mix.
struct ClassEntry {
  u16 classId;
  // Handed to WinRegisterClass unchanged. A window procedure that keeps per-window data relies on
  // this size, so change the two together.
  u16 extraBytes;
  WindowProc proc;
  void (*registrar)();  // set instead of a class: another module's registrations run here
  // Used for the trace line only; it has no effect on what is registered.
  const char* registrarName;
};

// Leaves registrar null, which is what makes GamRegisterClasses treat the entry as a class of its
// own.
constexpr ClassEntry Cls(u16 classId, u16 extra, WindowProc proc) {
  return {classId, extra, proc, nullptr, nullptr};
}
// The class id of 0 here is a filler and is never registered, because the loop calls the registrar
// and moves on to the next entry.
constexpr ClassEntry Registrar(void (*registrar)(), const char* name) {
  return {0, 0, nullptr, registrar, name};
}

// The network screens' classes, registered through their table (play/gamnet.h).
void RegisterConnectionClasses() { GamNetScreens().registerConnectionClasses(); }
// Like its neighbours, a plain function whose address can stand in the class table; the network
// table is fetched only when the entry runs, not when the class table is built.
void RegisterLobbyClasses() { GamNetScreens().registerLobbyClasses(); }
void RegisterChatClasses() { GamNetScreens().registerChatClasses(); }
void RegisterGameRoomClasses() { GamNetScreens().registerGameRoomClasses(); }

// The table's order matters: a later registration of the same class id replaces the earlier one.
const ClassEntry kClassTable[] = {
    Cls(kWcGolfer, 0, GamGolferWindowProc),
    Cls(kWcGamePanel, 4, GamPanelWindowProc),
    Cls(kWcTitleText, 2, GamTitleTextProc),
    Cls(kWcQuickStartButton, 4, GamQuickStartButtonProc),
    Cls(kWcPracticeButton, 4, GamPracticeButtonProc),
    Cls(kWcPlayButton, 4, GamPlayButtonProc),
    Cls(kWcNetworkButton, 4, GamNetworkButtonProc),
    Cls(kWcOptionsButton, 4, GamOptionsButtonProc),
    Cls(kWcHallOfFameButton, 4, GamHallOfFameButtonProc),
    Cls(kWcMenuLoadButton, 4, GamLoadButtonProc),
    Cls(kWcQuickStartConfirmButton, 4, QckConfirmButtonProc),
    Cls(kWcHandicapPanel, 4, HcpPanelProc),
    // The network screens: the connection screen (with the network message windows' dialogue
    // buttons), the lobby and the chat panel.
    Registrar(RegisterConnectionClasses, "connection"),
    Registrar(RegisterLobbyClasses, "lobby"),
    Registrar(RegisterChatClasses, "chat"),
    Registrar(RegisterGameRoomClasses, "game room"),
    Cls(kWcExitButton, 4, GamExitButtonProc),
    Cls(kWcQuitConfirm, 4, GamQuitConfirmProc),
    Cls(kWcMainMenu, 4, GwpMainMenuProc),
    Cls(kWcPlayScreen, 4, GwpPlayScreenProc),
    Cls(kWcCourseSelect, 4, GwpCourseSelectProc),
    Cls(kWcPlayerSelect, 4, GwpPlayerSelectProc),
    Cls(kWcPlayerCreate, 4, GwpPlayerCreateProc),
    Cls(kWcMatch, 4, GwpMatchProc),
    Cls(kWcPlayOptions, 4, GwpPlayOptionsProc),
    Cls(kWcScoreCard, 4, GwpScoreCardProc),
    Cls(kWcScoreCardPage, 0, GwpScoreCardPageProc),
    Cls(kWcSystemOptions, 4, GwpSystemOptionsProc),
    Cls(kWcHallOfFame, 4, GwpHallOfFameProc),
    Cls(kWcPractice, 4, GwpPracticeProc),
    Cls(kWcSaveScreen, 4, GwpSaveScreenProc),
    Cls(kWcPlayView, 4, GwpPlayViewProc),
    Cls(kWcAimMarker, 4, GwpAimMarkerProc),
    Cls(kWcFlagTimer, 4, GamFlagTimerWindowProc),
    Cls(kWcBall, 4, GamBallWindowProc),
    Cls(kWcSwingButton, 4, GamSwingButtonProc),
    Cls(kWcReturnToViewButton, 4, GamReturnToViewButtonProc),
    Cls(kWcGameMenuButton, 4, GamGameMenuButtonProc),
    Cls(kWcMenuQuitItem, 2, GwpMenuQuitItemProc),
    Cls(kWcClubBagButton, 4, GwpClubBagButtonProc),
    Cls(kWcDialogueCloseButton, 4, GwpDialogueCloseButtonProc),
    Cls(kWcRecordSymbol, 4, GwpRecordSymbolProc),
    Cls(kWcClubDistanceLine, 0, GwpClubDistanceLineProc),
    Cls(kWcMulliganButton, 4, GamMulliganButtonProc),
    Cls(kWcPickUpButton, 4, GamPickUpButtonProc),
    Cls(kWcReplayButton, 4, GamReplayButtonProc),
    Cls(kWcDropButton, 4, GamDropButtonProc),
    Cls(kWcSaveShotButton, 4, GamSaveShotButtonProc),
    Cls(kWcEndHoleButton, 4, GamEndHoleButtonProc),
    Cls(kWcOptionsBox, 2, GamOptionsBoxProc),
    Cls(kWcConcedeYesButton, 4, GwpConcedeYesButtonProc),
    Cls(kWcMenuPlanViewItem, 2, GwpMenuPlanViewItemProc),
    Cls(kWcMenuPhotoItem, 2, GwpMenuPhotoItemProc),
    Cls(kWcRetakeButton, 4, GamRetakeButtonProc),
    Cls(kWcContinueButton, 4, GamContinueButtonProc),
    Cls(kWcFbBar, 4, FbbBarProc),
    Cls(kWcGolferView, 4, GwpGolferViewProc),
    Cls(kWcQuitYesButton, 4, GwpQuitYesButtonProc),
    Cls(kWcPreview, 4, EcbWindowProc),
    Cls(kWcPreviewStart, 4, EcbStartWindowProc),
    Cls(kWcPlayOptionsSlider, 2, GwpPlayOptionsSliderProc),
    Cls(kWcCourseListLine, 2, GamCourseListLineProc),
    Cls(kWcCourseSelectButton, 4, GamCourseSelectButtonProc),
    Cls(kWcPlayerSelectButton, 4, GamPlayerSelectButtonProc),
    Cls(kWcPlayerSetupNewPlayerButton, 4, PlsNewPlayerButtonProc),
    Cls(kWcPlayerSetupModeButton1, 2, PlsModeButtonProc),
    Cls(kWcPlayerSetupModeButton2, 2, PlsModeButtonProc),
    Cls(kWcPlayerSetupDoneButton, 4, PlsDoneButtonProc),
    Cls(kWcPlayerSetupShotViewerButton, 4, PlsShotViewerButtonProc),
    Cls(kWcPlayerSetupBagClub, 0, PlsBagClubProc),
    Cls(kWcGolferSlider, 2, GwpGolferSliderProc),
    Cls(kWcPlayerSetupShortGameSlider, 2, PlsShortGameSliderProc),
    Cls(kWcHandicapOkButton, 4, GwpHandicapOkButtonProc),
    Cls(kWcPlayerDeleteYes, 4, GwpPlayerDeleteYesProc),
    Cls(kWcRoundDeleteYes, 4, GwpRoundDeleteYesProc),
    Cls(kWcSaveScreenBack, 4, GwpSaveScreenBackProc),
    Cls(kWcSaveSlotFrame, 2, GwpSaveSlotFrameProc),
    Cls(kWcScoreCardSaveButton, 4, ScdSaveButtonProc),
    Cls(kWcScoreCardSaveRoundButton, 4, ScdSaveRoundButtonProc),
    Cls(kWcSaveGameButton, 4, GwpSaveGameButtonProc),
    Cls(kWcSaveScreenCancel, 4, GwpSaveScreenCancelProc),
    Cls(kWcMatchNavButton, 4, GwpMatchNavButtonProc),
    Cls(kWcRatingLine, 2, GwpRatingLineProc),
    Cls(kWcTournamentButton, 4, GamTournamentButtonProc),
    Cls(kWcTournament, 4, GwpTournamentProc),
    Cls(kWcTeamModeRadio, 2, GwpTeamModeRadioProc),
    Cls(kWcPlayerCountSlider, 2, GwpPlayerCountSliderProc),
    Cls(kWcPlayerSelectSlider, 2, GwpPlayerSelectSliderProc),
    Cls(kWcPlayerKindChoice, 2, GwpPlayerKindChoiceProc),
    Cls(kWcMatchLoadButton, 4, GwpLoadButtonProc),
    Registrar(GscRegisterScoreCardClasses, "score card"),
    Cls(kWcHoleButton, 4, GwpHoleButtonProc),
    Cls(kWcHoleCountText, 2, GwpHoleCountTextProc),
    Cls(kWcRandomHolesRadio, 2, GwpRandomHolesRadioProc),
    Cls(kWcHoleCountBox, 2, GwpHoleCountBoxProc),
    Cls(kWcShotViewerExit, 4, GwpMtvlExitButtonProc),
    Cls(kWcShotViewerSwing, 4, GwpMtvlSwingButtonProc),
    Cls(kWcShotViewerSlider, 4, GwpMtvlSliderProc),
    Cls(kWcPlayOptionsStart, 4, GwpPlayOptionsStartProc),
    Cls(kWcTeeLine, 2, GwpTeeLineProc),
    Cls(kWcQuickSaveButton, 4, GwpQuickSaveButtonProc),
    Cls(kWcMulliganSlider, 2, GwpMulliganSliderProc),
    Cls(kWcGimmeSlider, 2, GwpGimmeSliderProc),
    Cls(kWcMulliganRadio, 2, GwpMulliganRadioProc),
    Cls(kWcHandicapRadio, 2, GwpHandicapRadioProc),
    Cls(kWcHoleCountSlider, 2, GwpHoleCountSliderProc),
    Cls(kWcPlrDetail7Button, 0, GwpPlrDetail7ButtonProc),
    Cls(kWcPlrColourBox, 2, GwpPlrColourBoxProc),
    Cls(kWcChooserBox, 2, CchBoxProc),
    Cls(kWcPlayerNameEdit, 2, GwpPlayerNameEditProc),
    Cls(kWcPlrDetail1Radio, 2, GwpPlrDetail1RadioProc),
    Cls(kWcPlrDetail2Radio, 2, GwpPlrDetail2RadioProc),
    Cls(kWcPlrDetail4Radio, 2, GwpPlrDetail4RadioProc),
    Cls(kWcPlrDetail3Radio, 2, GwpPlrDetail3RadioProc),
    Cls(kWcPlrDetailText, 2, GwpPlrDetailTextProc),
    Cls(kWcStanceToggle, 4, GwpStanceToggleProc),
    Cls(kWcStanceSlider, 2, GwpStanceSliderProc),
    Cls(kWcTeeHeightSlider, 2, GwpTeeHeightSliderProc),
    Cls(kWcStanceFootButton, 4, GwpStanceFootButtonProc),
    Cls(kWcScoreCardContinueButton, 4, ScdContinueButtonProc),
    Cls(kWcScoreCardQuitButton, 4, ScdQuitButtonProc),
    Cls(kWcScoreCardDiscAnswered, 4, ScdDiscAnsweredProc),
    Cls(kWcScoreCardQuitConfirm, 4, ScdQuitConfirmProc),
    Cls(kWcScoreCardPanelRadio, 2, ScdPanelRadioProc),
    Cls(kWcScoreCardSaveRoundYes, 4, ScdSaveRoundYesProc),
    // The player-select lines and their scroll bars. The screen lists its stored people and
    // recorded rounds in list views, whose row procedures (playerselect.h) do what these
    // classes' windows would do, so no window of them is made: the classes stay registered,
    // with the window system's own procedure.
    Cls(kWcPlayerSelectRow204, 2, WinDefWindowProc),
    Cls(kWcPlayerSelectRow205, 2, WinDefWindowProc),
    Cls(kWcPlayerSelectRow201, 2, WinDefWindowProc),
    Cls(kWcPlayerSelectRow202, 2, WinDefWindowProc),
    Cls(kWcAnimatedIcon, 4, GwpAnimatedIconProc),
    Cls(kWcIntro, 4, IntroWindowProc),
    Registrar(LesRegisterClasses, "lessons"),
    Registrar(HofRegisterClasses, "hall of fame"),
    Registrar(DmRegisterClasses, "data management"),
    Registrar(PlanRegisterClass, "plan view"),
    Cls(kWcShotSettingButton, 2, GamShotSettingButtonProc),
    Cls(kWcSysOptLine, 4, GwpSysOptLineProc),
    Cls(kWcSysOptSwitch, 2, GwpSysOptSwitchProc),
    Cls(kWcSysOptBack, 4, GwpSysOptBackProc),
    Cls(kWcCalibrateLink, 4, GwpCalibrateLinkProc),
    Cls(kWcSoundTestButton, 4, GwpSoundTestButtonProc),
    Cls(kWcVolumeSlider, 2, GwpVolumeSliderProc),
    Cls(kWcShadow, 4, ShdWindowProc),
    Cls(kWcVideo, 4, GamVideoWindowProc),
    Cls(kWcWindWindow, 4, WndWindowProc),
    Cls(kWcDropPanelButton, 4, DrpDropButtonProc),
    Cls(kWcDropPanel, 4, DrpDropPanelProc),
    Cls(kWcAIStatsLink, 4, GwpAIStatsLinkProc),
    Cls(kWcAIStats, 4, GwpAIStatsProc),
    Cls(kWcAIStatsOk, 4, GwpAIStatsOkProc),
    Cls(kWcAIStatsCancel, 4, GwpAIStatsCancelProc),
    Cls(kWcAIStatsSlider, 2, GwpAIStatsSliderProc),
    Cls(kWcAIStatsDefault, 4, GwpAIStatsDefaultProc),
};

// Null outside tests, which turns tracing off. The vector belongs to whoever set it and must
// outlive its use here.
std::vector<std::string>* g_trace = nullptr;

// Set only when GamInit has run to its end; a start that returned an error leaves it 0 with
// g_started at 1.
u16 g_initialised = 0;
u16 g_started = 0;  // GamInit began: what it took may need giving back even when it failed
// Set at the end of GamShutdown so that a second call frees nothing twice.
u16 g_shutDown = 0;
// Read from the screen once per GamInit, before the work blocks are made, since it decides whether
// blocks 4 and 5 exist.
u16 g_repaintAgain = 0;
u16 g_bytesPerPixel = 0;
// Handles of the ball drawing's work memory, 0 where nothing was allocated. Entries 0 to 3 are
// filled on every full start, entries 4 and 5 only when g_repaintAgain is set.
MemHandle g_workBlocks[kGamWorkBlockCount] = {};

// Mostly called just before the step it names, so after a failed start the last line tells which
// step was reached. Work blocks are the exception: their line is added once the memory has been
// obtained.
void Trace(const char* line) {
  if (g_trace != nullptr) g_trace->emplace_back(line);
}

// The game's start-up sound keeps playing while the slower steps run.
void FeedStream() { SndFeedStream(); }

// Fills one entry of g_workBlocks. The index is not checked, so it must be below
// kGamWorkBlockCount, and the entry should be empty, as an older handle in it would be overwritten
// without being freed.
void AllocateWorkBlock(u16 index, u32 size) {
  void* pointer = nullptr;
  // Only the handle is kept; the direct pointer is dropped, and the drawing code is given handles.
  const ErrorCode error =
      MemAllocateMemory(size, &g_workBlocks[index], &pointer, MID_GAME, 0);
  // Unlike the other steps of GamInit, a failure here goes to the fatal error at once instead of
  // being returned to the caller.
  if (error != kErrNone) ErrFatalError(error);
  char line[32];
  std::snprintf(line, sizeof line, "block %u", static_cast<unsigned>(size));
  Trace(line);
}

// The chat panel is made once, hidden; a network game shows and moves it.
ErrorCode CreateChatPanel() { return GamNetScreens().createChatPanel(kWinRootHandle); }

}  // namespace

// Walks the table from top to bottom. Registrars run at their own place in the walk, so the rule
// that a later registration wins also holds between another module's classes and the ones listed
// directly.
void GamRegisterClasses() {
  for (const ClassEntry& entry : kClassTable) {
    char line[48];
    // Room for the longest line: "registrar data management" takes 25 characters and the closing
    // zero, and a class line with two five-digit numbers takes 20.
    if (entry.registrar != nullptr) {
      std::snprintf(line, sizeof line, "registrar %s", entry.registrarName);
      Trace(line);
      entry.registrar();
      continue;
    }
    std::snprintf(line, sizeof line, "register %u %u", static_cast<unsigned>(entry.classId),
                  static_cast<unsigned>(entry.extraBytes));
    Trace(line);
    WinRegisterClass(entry.classId, entry.extraBytes, entry.proc);
  }
}

// Each early return leaves what was already taken in place; the caller gives it back through
// GamShutdown. The order matters: windows need the window system, the root and their classes
// before they can be made.
ErrorCode GamInit() {
  // Set before the first step that can fail, so that GamShutdown does its work even if the window
  // system itself reports an error.
  g_started = 1;
  Trace("window system");
  if (const ErrorCode error = WinInitialise(); error != kErrNone) return error;
  if (const ErrorCode error = WinCreateRootWindow(4); error != kErrNone) return error;
  GamRegisterClasses();
  Trace("chat panel");
  // Comes after the root window, which is the panel's parent, and after the class table, whose
  // chat entry registers the panel's classes.
  if (const ErrorCode error = CreateChatPanel(); error != kErrNone) return error;
  g_repaintAgain = ScrGetRepaintAgain();
  // Asked only while the stored value is 0, so a later GamInit keeps the depth found earlier.
  if (g_bytesPerPixel == 0) g_bytesPerPixel = ScrGetBytesPerPixel();
  Trace("saved folders");
  if (const ErrorCode error = SavCreateFolders(); error != kErrNone) return error;
  Trace("flag");
  if (const ErrorCode error = FlgInit(); error != kErrNone) return error;
  // The sound is streamed and has to be fed from this same flow of control. A slow step added to
  // this function wants a feed beside it.
  FeedStream();
  // With the wireplay flag set no intro windows are made, and the trace then has no intro line.
  if (!GetWireplayFlag()) {
    Trace("intro");
    IntroCreateWindows();
  }
  FeedStream();
  Trace("photo cache");
  PhoInitCache();
  FeedStream();
  // Seeds from the clock, so random numbers differ from one run to the next. Code that needs a
  // repeatable sequence has to seed again after this point.
  os::Srand(static_cast<unsigned>(os::GetTickCount()));
  FeedStream();
  Trace("ball sprite");
  // Loaded before any work block is allocated, so a failure here leaves all the handles at 0 on a
  // first start and GamShutdown skips them.
  if (const ErrorCode error = BallLoadSprite(); error != kErrNone) return error;
  // Work areas of the ball drawing: the coverage mask, the packed mask and the spare background
  // pair; a screen that is painted twice keeps a second background pair.
  AllocateWorkBlock(0, 36);
  AllocateWorkBlock(1, 36);
  AllocateWorkBlock(2, 72);
  AllocateWorkBlock(3, 2);
  // The sizes requested so far add up to 36 + 36 + 72 + 2 = 146; the second pair adds 74, making
  // 220. Without it entries 4 and 5 stay 0 and are passed on below as empty handles.
  if (g_repaintAgain != 0) {
    AllocateWorkBlock(4, 72);
    AllocateWorkBlock(5, 2);
  }
  // The records of the ball's drawings rotate only where the screen shows two buffers in turn,
  // each ball put back in the buffer it was drawn into. Ours presents by copying its one back
  // buffer: rotated, a frame would put back the ball of the frame before, and a ball that stands
  // still for two frames (at its launch, at rest) is saved into its own background and stays
  // drawn in the view, hanging in the air beside the golfer until the view is repainted.
  GamSetBallDrawBlocks({g_workBlocks[0], g_workBlocks[1], g_workBlocks[2], g_workBlocks[3], g_workBlocks[4],
                        g_workBlocks[5]},
                       0);
  Trace("sky");
  SkyInit();
  Trace("temporary shot files");
  SavDeleteTempShotFiles();
  FeedStream();
  GamInstallFlightEvents();
#ifdef TEEMARK_TEST_BUILD
  // Present in test builds only, and installed before the start is marked complete.
  GamInstallScriptVerbs();
#endif
  // Must stay the last step: it states that everything above succeeded.
  g_initialised = 1;
  return kErrNone;
}

// May be called at any time, also before GamInit or twice. Example: if the ball sprite fails to
// load, g_started is 1 and g_initialised 0, so the guard lets the call through and the parts are
// freed; the next call finds g_shutDown at 1 and returns.
void GamShutdown() {
  // Stands before the guard, so the current screen is cleared even when there is nothing to free.
  ScreenSetCurrentID(0);
  // After a failed start what was taken is given back too (each part frees only what it holds).
  if ((g_initialised == 0 && g_started == 0) || g_shutDown != 0) return;
  for (MemHandle& block : g_workBlocks) {
    // A handle of 0 was never allocated, as with entries 4 and 5 on a screen that is painted once.
    if (block != 0) MemFreeMemory(&block);
  }
  PlrResetAll();
  SavFreeRoundLists();
  FlgExit();
  SkyFree();
  // The play screen may still be standing when the game is left in the middle of a round.
  if (WinWindowIDExists(kPsScreen)) {
    WinHandle play = WinGetWinHandleFromWindowID(kPsScreen);
    MemHandle picture = 0;
    // The picture's handle has to be read while the window still exists. Its cache entry is
    // dropped only after the window is destroyed, so no window is left showing a picture that has
    // gone.
    WinGetWindowImageHandle(play, &picture);
    WinDestroyWindow(&play);
    if (picture != 0) PhoDropCacheEntry(picture);
    PhoFreeCache();
  }
  g_shutDown = 1;
  // Both start flags go back to 0 together, since the guard above looks at the pair.
  g_initialised = 0;
  g_started = 0;
}

// Pass null to stop tracing before the vector goes away; the reset below does not clear this
// pointer.
void GamSetInitTraceForTests(std::vector<std::string>* trace) { g_trace = trace; }
MemHandle GamGetWorkBlockForTests(u16 index) {
  // An index out of range gives 0, the same answer as a block that was not allocated.
  return index < kGamWorkBlockCount ? g_workBlocks[index] : 0;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kGameInitReset(kStateLayerScreens, [] {
  g_initialised = 0;
  g_started = 0;
  g_shutDown = 0;
  // Back at 0, so the next GamInit asks the screen for its depth again.
  g_bytesPerPixel = 0;
  // The handles are forgotten, not freed. To have the memory given back, GamShutdown must run
  // before the reset.
  for (MemHandle& block : g_workBlocks) block = 0;
});
