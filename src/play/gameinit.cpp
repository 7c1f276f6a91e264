/*
 * Brings the game up and takes it down again. GamInit runs a fixed sequence: window system, class
 * registration, chat panel, save folders, then the graphics, sound and random-number set-up that
 * play needs, and it stops at the first step that returns an error. Class registration walks one
 * ordered table, whose rows either register a window class directly or call another module's own
 * registration function. The module's flags and work-block handles record how far start-up came,
 * so GamShutdown can give things back even after a failed start. Tests can collect a text trace of
 * the steps.
 */
#include "play/gameinit.h"

#include "play/balldraw.h"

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
#include "course/flag.h"
#include "course/photocache.h"
#include "course/planview.h"
#include "course/shadow.h"
#include "course/sky.h"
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
#ifdef TEEMARK_TEST_BUILD
#include "play/scriptverbs.h"
#endif

namespace {

// One row of kClassTable, in one of two forms told apart by registrar. When it is null, classId,
// extraBytes and proc describe one window class; when it is set, those three are placeholders and
// are not read.
struct ClassEntry {
  u16 classId;
  u16 extraBytes;
  WindowProc proc;
  void (*registrar)();  // set instead of a class: another module's registrations run here
  const char* registrarName;
};

// Leaves registrar null, which is what sends GamRegisterClasses down its direct-registration
// branch for this row.
constexpr ClassEntry Cls(u16 classId, u16 extra, WindowProc proc) {
  return {classId, extra, proc, nullptr, nullptr};
}
// The name is kept as a pointer and used only for the trace, so it has to outlive the table; the
// string literals passed here do.
constexpr ClassEntry Registrar(void (*registrar)(), const char* name) {
  return {0, 0, nullptr, registrar, name};
}

// The network screens' classes, registered through their table (play/gamnet.h).
void RegisterConnectionClasses() { GamNetScreens().registerConnectionClasses(); }
// The table needs plain function pointers, so each group of network classes gets a small wrapper.
// GamNetScreens() is asked when the registrar runs, not while the table is being initialised.
void RegisterLobbyClasses() { GamNetScreens().registerLobbyClasses(); }
void RegisterChatClasses() { GamNetScreens().registerChatClasses(); }
void RegisterGameRoomClasses() { GamNetScreens().registerGameRoomClasses(); }

// The table's order matters: a later registration of the same class id replaces the earlier one.
const ClassEntry kClassTable[] = {
    Cls(31, 0, GamGolferWindowProc),
    Cls(32, 4, GamPanelWindowProc),
    Cls(34, 2, GamTitleTextProc),
    Cls(37, 4, GamQuickStartButtonProc),
    Cls(38, 4, GamPracticeButtonProc),
    Cls(39, 4, GamPlayButtonProc),
    Cls(40, 4, GamNetworkButtonProc),
    Cls(41, 4, GamOptionsButtonProc),
    Cls(42, 4, GamHallOfFameButtonProc),
    Cls(43, 4, GamLoadButtonProc),
    Cls(219, 4, QckConfirmButtonProc),
    Cls(221, 4, HcpPanelProc),
    // The network screens: the connection screen (with the network message windows' dialogue
    // buttons), the lobby and the chat panel.
    Registrar(RegisterConnectionClasses, "connection"),
    Registrar(RegisterLobbyClasses, "lobby"),
    Registrar(RegisterChatClasses, "chat"),
    Registrar(RegisterGameRoomClasses, "game room"),
    Cls(44, 4, GamExitButtonProc),
    Cls(45, 4, GamQuitConfirmProc),
    Cls(207, 4, GwpMainMenuProc),
    Cls(214, 4, GwpPlayScreenProc),
    Cls(206, 4, GwpCourseSelectProc),
    Cls(208, 4, GwpPlayerSelectProc),
    Cls(209, 4, GwpPlayerCreateProc),
    Cls(210, 4, GwpMatchProc),
    Cls(211, 4, GwpPlayOptionsProc),
    Cls(212, 4, GwpScoreCardProc),
    Cls(328, 0, GwpScoreCardPageProc),
    Cls(215, 4, GwpSystemOptionsProc),
    Cls(216, 4, GwpHallOfFameProc),
    Cls(217, 4, GwpPracticeProc),
    Cls(218, 4, GwpSaveScreenProc),
    Cls(250, 4, GwpPlayViewProc),
    Cls(88, 4, GwpAimMarkerProc),
    Cls(86, 4, GamFlagTimerWindowProc),
    Cls(87, 4, GamBallWindowProc),
    Cls(48, 4, GamSwingButtonProc),
    Cls(55, 4, GamReturnToViewButtonProc),
    Cls(49, 4, GamGameMenuButtonProc),
    Cls(50, 2, GwpMenuQuitItemProc),
    Cls(89, 4, GwpClubBagButtonProc),
    Cls(92, 4, GwpDialogueCloseButtonProc),
    Cls(251, 4, GwpRecordSymbolProc),
    Cls(90, 0, GwpClubDistanceLineProc),
    Cls(51, 4, GamMulliganButtonProc),
    Cls(52, 4, GamPickUpButtonProc),
    Cls(60, 4, GamReplayButtonProc),
    Cls(61, 4, GamDropButtonProc),
    Cls(54, 4, GamSaveShotButtonProc),
    Cls(94, 4, GamEndHoleButtonProc),
    Cls(144, 2, GamOptionsBoxProc),
    Cls(145, 4, GwpConcedeYesButtonProc),
    Cls(244, 2, GwpMenuPlanViewItemProc),
    Cls(245, 2, GwpMenuPhotoItemProc),
    Cls(53, 4, GamRetakeButtonProc),
    Cls(56, 4, GamContinueButtonProc),
    Cls(93, 4, FbbBarProc),
    Cls(248, 4, GwpGolferViewProc),
    Cls(224, 4, GwpQuitYesButtonProc),
    Cls(33, 4, EcbWindowProc),
    Cls(220, 4, EcbStartWindowProc),
    Cls(67, 2, GwpPlayOptionsSliderProc),
    Cls(68, 2, GamCourseListLineProc),
    Cls(69, 4, GamCourseSelectButtonProc),
    Cls(154, 4, GamPlayerSelectButtonProc),
    Cls(155, 4, PlsNewPlayerButtonProc),
    Cls(156, 2, PlsModeButtonProc),
    Cls(157, 2, PlsModeButtonProc),
    Cls(158, 4, PlsDoneButtonProc),
    Cls(159, 4, PlsShotViewerButtonProc),
    Cls(160, 0, PlsBagClubProc),
    Cls(181, 2, GwpGolferSliderProc),
    Cls(199, 2, PlsShortGameSliderProc),
    Cls(243, 4, GwpHandicapOkButtonProc),
    Cls(182, 4, GwpPlayerDeleteYesProc),
    Cls(183, 4, GwpRoundDeleteYesProc),
    Cls(193, 4, GwpSaveScreenBackProc),
    Cls(189, 2, GwpSaveSlotFrameProc),
    Cls(188, 4, ScdSaveButtonProc),
    Cls(194, 4, ScdSaveRoundButtonProc),
    Cls(195, 4, GwpSaveGameButtonProc),
    Cls(196, 4, GwpSaveScreenCancelProc),
    Cls(161, 4, GwpMatchNavButtonProc),
    Cls(162, 2, GwpRatingLineProc),
    Cls(171, 4, GamTournamentButtonProc),
    Cls(170, 4, GwpTournamentProc),
    Cls(167, 2, GwpTeamModeRadioProc),
    Cls(168, 2, GwpPlayerCountSliderProc),
    Cls(169, 2, GwpPlayerSelectSliderProc),
    Cls(172, 4, GwpLoadButtonProc),
    Registrar(GscRegisterScoreCardClasses, "score card"),
    Cls(164, 4, GwpHoleButtonProc),
    Cls(165, 2, GwpHoleCountTextProc),
    Cls(166, 2, GwpRandomHolesRadioProc),
    Cls(246, 2, GwpHoleCountBoxProc),
    Cls(178, 4, GwpMtvlExitButtonProc),
    Cls(179, 4, GwpMtvlSwingButtonProc),
    Cls(180, 4, GwpMtvlSliderProc),
    Cls(173, 4, GwpPlayOptionsStartProc),
    Cls(174, 2, GwpTeeLineProc),
    Cls(175, 4, GwpQuickSaveButtonProc),
    Cls(176, 2, GwpMulliganSliderProc),
    Cls(177, 2, GwpGimmeSliderProc),
    Cls(241, 2, GwpMulliganRadioProc),
    Cls(242, 2, GwpHandicapRadioProc),
    Cls(70, 2, GwpHoleCountSliderProc),
    Cls(71, 0, GwpPlrDetail7ButtonProc),
    Cls(72, 2, GwpPlrColourBoxProc),
    Cls(73, 2, CchBoxProc),
    Cls(240, 2, GwpPlayerNameEditProc),
    Cls(74, 2, GwpPlrDetail1RadioProc),
    Cls(75, 2, GwpPlrDetail2RadioProc),
    Cls(76, 2, GwpPlrDetail4RadioProc),
    Cls(78, 2, GwpPlrDetail3RadioProc),
    Cls(77, 2, GwpPlrDetailTextProc),
    Cls(150, 4, GwpStanceToggleProc),
    Cls(151, 2, GwpStanceSliderProc),
    Cls(152, 2, GwpTeeHeightSliderProc),
    Cls(153, 4, GwpStanceFootButtonProc),
    Cls(191, 4, ScdContinueButtonProc),
    Cls(222, 4, ScdQuitButtonProc),
    Cls(200, 4, ScdDiscAnsweredProc),
    Cls(223, 4, ScdQuitConfirmProc),
    Cls(228, 2, ScdPanelRadioProc),
    Cls(225, 4, ScdSaveRoundYesProc),
    // The player-select lines and their scroll bars. The screen lists its stored people and
    // recorded rounds in list views, whose row procedures (playerselect.h) do what these
    // classes' windows would do, so no window of them is made: the classes stay registered,
    // with the window system's own procedure.
    Cls(204, 2, WinDefWindowProc),
    Cls(205, 2, WinDefWindowProc),
    Cls(201, 2, WinDefWindowProc),
    Cls(202, 2, WinDefWindowProc),
    Cls(239, 4, GwpAnimatedIconProc),
    Cls(63, 4, IntroWindowProc),
    Registrar(LesRegisterClasses, "lessons"),
    Registrar(HofRegisterClasses, "hall of fame"),
    Registrar(DmRegisterClasses, "data management"),
    Registrar(PlanRegisterClass, "plan view"),
    Cls(91, 2, GamShotSettingButtonProc),
    Cls(233, 4, GwpSysOptLineProc),
    Cls(234, 2, GwpSysOptSwitchProc),
    Cls(235, 4, GwpSysOptBackProc),
    Cls(236, 4, GwpCalibrateLinkProc),
    Cls(237, 4, GwpSoundTestButtonProc),
    Cls(238, 2, GwpVolumeSliderProc),
    Cls(190, 4, ShdWindowProc),
    Cls(35, 4, GamVideoWindowProc),
    Cls(58, 4, WndWindowProc),
    Cls(64, 4, DrpDropButtonProc),
    Cls(65, 4, DrpDropPanelProc),
    Cls(329, 4, GwpAIStatsLinkProc),
    Cls(330, 4, GwpAIStatsProc),
    Cls(331, 4, GwpAIStatsOkProc),
    Cls(332, 4, GwpAIStatsCancelProc),
    Cls(333, 2, GwpAIStatsSliderProc),
    Cls(334, 4, GwpAIStatsDefaultProc),
};

// Borrowed from the test that set it, and null otherwise, in which case Trace drops its lines.
std::vector<std::string>* g_trace = nullptr;

// Set to 1 only once every step of GamInit has succeeded, and cleared again by GamShutdown.
u16 g_initialised = 0;
u16 g_started = 0;  // GamInit began: what it took may need giving back even when it failed
// Makes a repeated GamShutdown stop early, so nothing is released twice.
u16 g_shutDown = 0;
// Nonzero when the screen is painted twice; it decides whether work blocks 4 and 5 are allocated,
// and the ball drawing is told of it too.
u16 g_repaintAgain = 0;
u16 g_bytesPerPixel = 0;
// Zero means the slot holds no block. GamShutdown relies on this to skip slots that were never
// filled.
MemHandle g_workBlocks[kGamWorkBlockCount] = {};

void Trace(const char* line) {
  if (g_trace != nullptr) g_trace->emplace_back(line);
}

// The game's start-up sound keeps playing while the slower steps run.
void FeedStream() { SndFeedStream(); }

// Fills one slot of g_workBlocks. The index is not checked, so it must be below
// kGamWorkBlockCount. Only the handle is kept; the pointer from the allocation is dropped. Unlike
// the other steps of GamInit, a failure here goes to ErrFatalError instead of being returned to
// the caller.
void AllocateWorkBlock(u16 index, u32 size) {
  void* pointer = nullptr;
  const ErrorCode error =
      MemAllocateMemory(size, &g_workBlocks[index], &pointer, MID_GAME, 0);
  if (error != kErrNone) ErrFatalError(error);
  char line[32];
  std::snprintf(line, sizeof line, "block %u", static_cast<unsigned>(size));
  Trace(line);
}

// The chat panel is made once, hidden; a network game shows and moves it.
ErrorCode CreateChatPanel() { return GamNetScreens().createChatPanel(kWinRootHandle); }

}  // namespace

// Goes through the table from top to bottom and runs each registrar at its own place in it. That
// position counts: a row below a registrar can replace a class the registrar has set, and a
// registrar can replace rows above it. Moving a row can therefore change which procedure a class
// ends up with.
void GamRegisterClasses() {
  for (const ClassEntry& entry : kClassTable) {
    // Has room for 47 characters. A direct row such as Cls(32, 4, ...) gives "register 32 4"; a
    // registrar row gives "registrar " and its name, so a name longer than 37 characters would be
    // cut in the trace.
    char line[48];
    if (entry.registrar != nullptr) {
      std::snprintf(line, sizeof line, "registrar %s", entry.registrarName);
      Trace(line);
      // Runs after its trace line, so the trace shows the registrar before anything it does
      // itself.
      entry.registrar();
      continue;
    }
    std::snprintf(line, sizeof line, "register %u %u", static_cast<unsigned>(entry.classId),
                  static_cast<unsigned>(entry.extraBytes));
    Trace(line);
    WinRegisterClass(entry.classId, entry.extraBytes, entry.proc);
  }
}

// Returns the first error as it stands and undoes nothing itself; the earlier steps stay in place
// until GamShutdown releases them. The order carries dependencies: the root window comes before
// the chat panel that is created on it, and the repaint setting is read before the work blocks
// that depend on it.
ErrorCode GamInit() {
  // Set before the first step that can fail, because GamShutdown would otherwise return early
  // after a failed start and leave what was already taken.
  g_started = 1;
  Trace("window system");
  if (const ErrorCode error = WinInitialise(); error != kErrNone) return error;
  if (const ErrorCode error = WinCreateRootWindow(4); error != kErrNone) return error;
  // Has to come before the chat panel is created, as the chat classes are registered through this
  // table.
  GamRegisterClasses();
  Trace("chat panel");
  if (const ErrorCode error = CreateChatPanel(); error != kErrNone) return error;
  g_repaintAgain = ScrGetRepaintAgain();
  if (g_bytesPerPixel == 0) g_bytesPerPixel = ScrGetBytesPerPixel();
  Trace("saved folders");
  if (const ErrorCode error = SavCreateFolders(); error != kErrNone) return error;
  Trace("flag");
  if (const ErrorCode error = FlgInit(); error != kErrNone) return error;
  // The start-up steps run straight through, so the stream is fed by hand between them. A slow
  // step added to this function needs a call beside it too.
  FeedStream();
  if (!GetWireplayFlag()) {
    Trace("intro");
    IntroCreateWindows();
  }
  FeedStream();
  Trace("photo cache");
  PhoInitCache();
  FeedStream();
  // Seeding from the tick count lets the random sequence differ from one start to the next.
  os::Srand(static_cast<unsigned>(os::GetTickCount()));
  FeedStream();
  Trace("ball sprite");
  if (const ErrorCode error = BallLoadSprite(); error != kErrNone) return error;
  // Work areas of the ball drawing: the coverage mask, the packed mask and the spare background
  // pair; a screen that is painted twice keeps a second background pair.
  AllocateWorkBlock(0, 36);
  // The sizes of blocks 0 to 3 are 36, 36, 72 and 2, together 146. A screen painted twice adds 72
  // and 2 for the second background pair, which makes 220.
  AllocateWorkBlock(1, 36);
  AllocateWorkBlock(2, 72);
  AllocateWorkBlock(3, 2);
  if (g_repaintAgain != 0) {
    AllocateWorkBlock(4, 72);
    AllocateWorkBlock(5, 2);
  }
  // Hands over the handle values as they are now, so every allocation must be done before this
  // call. On a screen painted once, slots 4 and 5 were not allocated above.
  GamSetBallDrawBlocks({g_workBlocks[0], g_workBlocks[1], g_workBlocks[2], g_workBlocks[3], g_workBlocks[4],
                        g_workBlocks[5]},
                       g_repaintAgain);
  Trace("sky");
  SkyInit();
  Trace("temporary shot files");
  SavDeleteTempShotFiles();
  FeedStream();
  GamInstallFlightEvents();
#ifdef TEEMARK_TEST_BUILD
  GamInstallScriptVerbs();
#endif
  // Reached only when no step has returned early, so a failed start leaves this at 0 while
  // g_started stays 1.
  g_initialised = 1;
  return kErrNone;
}

// May be called after a full start, after a failed one, or again after an earlier shutdown. The
// current screen id is cleared in each case, even when the check below ends the function.
void GamShutdown() {
  ScreenSetCurrentID(0);
  // After a failed start what was taken is given back too (each part frees only what it holds).
  if ((g_initialised == 0 && g_started == 0) || g_shutDown != 0) return;
  // Zero handles are skipped: the two extra slots on a screen painted once, and whatever a failed
  // start did not reach.
  for (MemHandle& block : g_workBlocks) {
    if (block != 0) MemFreeMemory(&block);
  }
  PlrResetAll();
  SavFreeRoundLists();
  FlgExit();
  SkyFree();
  if (WinWindowIDExists(200)) {
    WinHandle play = WinGetWinHandleFromWindowID(200);
    MemHandle picture = 0;
    // The picture's handle must be read while the window still exists. It is dropped from the
    // photo cache only after the window that showed it has been destroyed.
    WinGetWindowImageHandle(play, &picture);
    WinDestroyWindow(&play);
    if (picture != 0) PhoDropCacheEntry(picture);
    PhoFreeCache();
  }
  g_shutDown = 1;
  g_initialised = 0;
  g_started = 0;
}

// The vector stays the caller's and must live until another pointer, or null, is set here.
// GamResetInitForTests does not clear it.
void GamSetInitTraceForTests(std::vector<std::string>* trace) { g_trace = trace; }
// Gives 0 both for an index out of range and for a slot that holds no block.
MemHandle GamGetWorkBlockForTests(u16 index) {
  return index < kGamWorkBlockCount ? g_workBlocks[index] : 0;
}
// Forgets the block handles without freeing them; a test that wants the memory released calls
// GamShutdown first.
void GamResetInitForTests() {
  g_initialised = 0;
  g_started = 0;
  g_shutDown = 0;
  g_bytesPerPixel = 0;
  for (MemHandle& block : g_workBlocks) block = 0;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kStateReset(kStateLayerPlay, GamResetInitForTests);
// Gives 1 only between a completed GamInit and the next shutdown or test reset; while GamInit is
// still running for the first time it gives 0.
u16 GamIsInitialised() { return g_initialised; }
