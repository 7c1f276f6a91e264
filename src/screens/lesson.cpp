#include "screens/lesson.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/animservices.h"
#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "anim/video.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/setup.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/textids.h"
#include "course/borders.h"
#include "course/course.h"
#include "course/landscape.h"
#include "play/balldraw.h"
#include "play/media.h"
#include "scene/photodb.h"
#include "display/font.h"
#include "display/screen.h"
#include "anim/teletype.h"
#include "sim/ballflight.h"
#include "sim/clubdist.h"
#include "sim/flightrec.h"
#include "play/game.h"
#include "play/gamesound.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/gametexts.h"
#include "play/player.h"
#include "play/shotfiles.h"
#include "sim/swing.h"
#include "sim/wind.h"
#include "scene/flag.h"
#include "play/holestart.h"
#include "screens/fbbar.h"
#include "screens/lessonfeedback.h"
#include "screens/lessonfiles.h"
#include "core/lessonstate.h"
#include "screens/playscreen.h"
#include "sound/commentary.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "window/window.h"
#include "window/winloop.h"
#include "window/wingeom.h"
#include "platform/input.h"
#include "platform/system.h"
#include "core/clock.h"
#include "platform/statereset.h"
#include "play/courseplay.h"
#include <cmath>

namespace {

constexpr Fixed kM = 65536;
constexpr u16 kBusyCursor = 8;

// The lessons in groups of three that share a tee and the script panel's place.
struct TeeRow {
  f64 x, z;
  u16 panelX, panelY;
};
constexpr TeeRow kTees[8] = {
    {-5.0, 8.5, 253, 170},    {-14.0, -256.0, 273, 178}, {7.0, -414.0, 253, 170},
    {4.5, -406.0, 253, 120},  {10.0, -412.0, 253, 170},  {7.0, -406.0, 253, 140},
    {-4.0, -351.0, 253, 170}, {-9.75, -403.0, 253, 170},
};

constexpr u8 kLevelTable[30] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 11,
                                12, 13, 11, 12, 13, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
constexpr TextID kLevelTitles[21] = {254, 255, 256, 257, 258, 259, 259, 259, 260, 260, 260,
                                     261, 261, 261, 262, 262, 262, 263, 263, 263, 267};

constexpr u16 kOptionA = 6;
constexpr u16 kOptionB = 9;
constexpr u16 kMatchLessonOption = 10;
constexpr u16 kLessonFormat = 830;

struct LessonScreenState {
  const LessonRecord* first = nullptr;
  const LessonRecord* current = nullptr;
  i16 count = 0;
  u16 number = 0;
  u8 returnScreen = 0;
  u16 savedCommentary = 0;
  // Whether a lesson silenced the commentary and its switch waits to be put back: every round's
  // quit restores the lesson's options, and one that followed no lesson put back a switch never
  // saved, which silenced the commentary and the hole previews' words for the rest of the session.
  u16 commentarySaved = 0;
  u16 savedOptions[3] = {0, 0, 0};
  u16 optionsSaved = 0;
  u16 savedWind = 0;
  u8 panelState = 0;
  u16 guestNumber = 0;
  u16 guestPosition = 0;
  u16 guestLoaded = 0;
  u16 guestChosen = 0;
  PlayerDetails guest{};
  u16 introSeen = 0;
  char videoName[kLesNameSize + 1] = {};
  MemHandle replay = 0;
};
LessonScreenState gLessonScreen;

void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinIsInitialised() != 0 && WinWindowIDExists(wid) != 0) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

void Check(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

u16 Detail7() { return PlrGetCurrentPlayer() < 64 ? PlrGetDetail(kPlrDetailBackSwingRight, 0) : 0; }

std::span<const LessonRecord> CurrentScript() { return LesFindScriptOf(gLessonScreen.current); }

u16 IndexOf(std::span<const LessonRecord> script, const LessonRecord* step) {
  return static_cast<u16>(step - script.data());
}

// A swing step's state: panel 1, the capture cleared, the markers home and the step's flags.
void BeginSwingStep() {
  gLessonScreen.panelState = 1;
  LesResetSwingCapture();
  if (gLessonScreen.current != nullptr) {
    LesSetPictureState(LesRecordGauges(gLessonScreen.current), LesRecordMousePictures(gLessonScreen.current), 0);
  }
}

void EndScript() {
  SendTo(kLesEndButton, kWmHide);
  GamEscapeScreen();
}

void SetCurrent(const LessonRecord* step) {
  gLessonScreen.current = step;
  LesSetCurrentStep(step != nullptr ? step->bytes.data() : nullptr);
}

u16 g_mousePictureIndex = 0;

}  // namespace

// ---- tables ---------------------------------------------------------------------------------------------

u8 LesLevelOfLesson(u16 number) { return number < 30 ? kLevelTable[number] : 0; }
TextID LesLevelTitle(u8 level) { return kLevelTitles[std::min<u8>(level, 20)]; }

bool LesGetLessonTable(u16 number, WorldPos* tee, u16* panelX, u16* panelY) {
  if (number < 5 || number > 28) return false;
  const TeeRow& row = kTees[(number - 5) / 3];
  if (tee != nullptr) *tee = WorldPos{static_cast<Fixed>(row.x * kM), 0, static_cast<Fixed>(row.z * kM)};
  if (panelX != nullptr) *panelX = row.panelX;
  if (panelY != nullptr) *panelY = row.panelY;
  return true;
}

WorldPos LesIntroTee() { return WorldPos{static_cast<Fixed>(-5.0 * kM), 0, static_cast<Fixed>(8.5 * kM)}; }

// ---- small answers -------------------------------------------------------------------------------------

u16 LesLessonFileExists() { return FilStatAnyCDROM("lesson.txt") == 0 ? 1 : 0; }

u16 LesGetViewRect(u16 rect[4]) {
  if (LesIsLessonActive() == 0 && LesIsCourseLesson() == 0) return 0;
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = 640;
  rect[3] = 368;
  return 1;
}

u16 LesGetPanelRect(u16 rect[4]) {
  if (LesIsLessonActive() == 0 && LesIsCourseLesson() == 0) return 0;
  rect[0] = 0;
  rect[1] = 368;
  rect[2] = 640;
  rect[3] = 480;
  return 1;
}

WorldPos* LesGetLessonTee(WorldPos* out) {
  WorldPos tee = LesIntroTee();
  if (LesIsCourseLesson() != 0 || gLessonScreen.number >= 5) LesGetLessonTable(gLessonScreen.number, &tee, nullptr, nullptr);
  if (LesIsLessonActive() != 0 && gLessonScreen.number < 5) tee = LesIntroTee();
  tee.y = SplGetGroundHeight(&tee);
  *out = tee;
  return out;
}

void LesPlaceBallAtLessonTee(WorldPos* out) {
  WorldPos tee;
  LesGetLessonTee(&tee);
  const WorldPos intro = LesIntroTee();
  LieWord lie = static_cast<LieWord>(0x8000 | (3 << 8) | 3);
  if (tee.x != intro.x || tee.z != intro.z) {
    const u16 code = BorderGetSurfaceCode(&tee);
    lie = static_cast<LieWord>(0x8000 | code);
  }
  if (out != nullptr) *out = tee;
  if (PlrGetCurrentPlayer() >= 64) return;
  PlrSetBallPosition(&tee);
  PlrSetLie(lie);
  // The club suits the lie, as at any address: the putter on the green. The hole's address
  // chose it for the hole's own tee before the ball came to the lesson's spot; the lesson's own
  // club, where it has one, comes last.
  const u8 club = PlrGetClub();
  PlrChooseClub();
  LesChooseLessonClub();
  // The lie box was filled as the hole was entered, from the lie the previous ball left (in the
  // hole): it names the lesson's own spot.
  if (WinIsInitialised() != 0 && WinWindowIDExists(kPsScreen) != 0) {
    GwpUpdateStancePanel();
    GamShowLieIndicator(kPsLieName, lie);
    if (PlrGetClub() != club) {
      // The club's name and the golfer's stance for it.
      GamUpdateClubText();
      GamUpdateClubTextColour();
      GamLoadGolferAnimation(PlrChooseSwing(PlrGetClub()));
    }
  }
#ifdef TEEMARK_TEST_BUILD
  std::printf("lesson: tee %u lie %04x club %u\n", static_cast<unsigned>(gLessonScreen.number), static_cast<unsigned>(lie),
              static_cast<unsigned>(PlrGetClub()));
  std::fflush(stdout);
#endif
  LesRecordShotPoints(&tee, &tee);
  WorldPos pin;
  CrsGetPinPos(&pin);
  const f64 dx = (static_cast<f64>(pin.x) - tee.x) / kM, dz = (static_cast<f64>(pin.z) - tee.z) / kM;
  LesShowDistanceLabel(kTxtToPinLabel);
  LesShowDistance(static_cast<i32>(std::sqrt(dx * dx + dz * dz) * kM));
}

WinHandle LesGetIntroScreenHandle() {
  if (WinIsInitialised() == 0 || WinWindowIDExists(kLesIntroScreen) == 0) return 0;
  return WinGetWinHandleFromWindowID(kLesIntroScreen);
}

u16 LesPracticeBack() {
  if (ScreenGetCurrentID() != kLesPracticeScreen) return 0;
  SendTo(kLesPracticeBack, kWmLeftUp);
  return 1;
}

void LesReleaseReplay() {
  if (gLessonScreen.replay != 0) MemFreeMemory(&gLessonScreen.replay);
  gLessonScreen.replay = 0;
}

void LesForgetGuestPlayer(u16 fileNumber) {
  if (gLessonScreen.guestChosen != 0 && gLessonScreen.guestNumber == fileNumber) {
    gLessonScreen.guestChosen = 0;
    gLessonScreen.guestLoaded = 0;
    gLessonScreen.guestNumber = 0;
    gLessonScreen.guestPosition = 0;
  }
}

void LesChooseGuest(u16 position) {
  PlrBuildSavedPlayerList(kPlrTypeHuman);
  const u16 number = PlrGetSavedPlayerNumber(position, kPlrTypeHuman);
  if (number == 0) return;
  gLessonScreen.guestChosen = 1;
  gLessonScreen.guestLoaded = 0;
  gLessonScreen.guestNumber = number;
  gLessonScreen.guestPosition = position;
}

u16 LesLoadGuestPlayer() {
  gLessonScreen.guestLoaded = 0;
  if (gLessonScreen.guestChosen == 0) return 0;
  PlrBuildSavedPlayerList(kPlrTypeHuman);
  // The list may have moved since the choice (players made or deleted): the player at the
  // remembered position is taken when he is still the one chosen, else he is looked for.
  u16 position = gLessonScreen.guestPosition;
  if (PlrGetSavedPlayerNumber(position, kPlrTypeHuman) != gLessonScreen.guestNumber) {
    position = kLesNoGuest;
    for (u16 i = 0; i < PlrGetNumSavedPlayers(kPlrTypeHuman); ++i) {
      if (PlrGetSavedPlayerNumber(i, kPlrTypeHuman) == gLessonScreen.guestNumber) position = i;
    }
  }
  if (position == kLesNoGuest || PlrLoadPlayerDetails(gLessonScreen.guestNumber, kPlrTypeHuman) != kErrNone) {
    LesForgetGuestPlayer(gLessonScreen.guestNumber);
    return 0;
  }
  gLessonScreen.guestPosition = position;
  gLessonScreen.guest = PlrGetDetailsBuffer();
  gLessonScreen.guestLoaded = 1;
  return 1;
}

u16 LesGetChosenGuest() { return gLessonScreen.guestChosen != 0 ? gLessonScreen.guestNumber : 0; }
u16 LesIsGuestLoaded() { return gLessonScreen.guestLoaded; }

const LessonRecord* LesGetCurrentStep() { return gLessonScreen.current; }
u16 LesGetLessonNumber() { return gLessonScreen.number; }
u8 LesGetPanelState() { return gLessonScreen.panelState; }
u16 LesIsIntroSeen() { return gLessonScreen.introSeen; }
void LesSetIntroSeen(u16 seen) { gLessonScreen.introSeen = seen; }
void LesSetPanelState(u8 state) { gLessonScreen.panelState = state; }
void LesSetCurrentStepRecord(const LessonRecord* step) { SetCurrent(step); }
u16 LesIsIntroScript() {
  const auto script = CurrentScript();
  return !script.empty() && (script.data() == LesGetIntroScript(0).data() || script.data() == LesGetIntroScript(1).data())
             ? 1
             : 0;
}

// ---- stepping -----------------------------------------------------------------------------------------

u16 LesStepBackIndex(std::span<const LessonRecord> script, u16 index, u16 chapters) {
  if (script.empty()) return 0;
  index = std::min<u16>(index, static_cast<u16>(script.size() - 1));
  for (u16 n = 0; n < chapters; ++n) {
    do {
      // Never before the first step: there the script starts again.
      if (index == 0) return 0;
      --index;
    } while (LesRecordKind(&script[index]) != kLesKindChapter);
  }
  return index;
}

u16 LesSkipIndex(std::span<const LessonRecord> script, u16 index) {
  if (script.empty()) return 0;
  while (index + 1u < script.size()) {
    const u8 kind = LesRecordKind(&script[index]);
    if (kind == kLesKindChapter || kind == kLesKindEnd) break;
    ++index;
  }
  return index;
}

void LesNextStep() {
  const auto script = CurrentScript();
  if (script.empty() || gLessonScreen.current == nullptr) return;
  ++gLessonScreen.count;
  const u16 index = IndexOf(script, gLessonScreen.current);
  if (index + 1u >= script.size()) return;
  SetCurrent(&script[index + 1]);
  if (LesRecordKind(gLessonScreen.current) == kLesKindEnd) {
    EndScript();
    return;
  }
  LesSetNextAllowed(1);
  LesRunStep();
}

void LesStepBack(u16 chapters) {
  TtyClearChannel(kLesStepChannel);
  const auto script = CurrentScript();
  if (script.empty() || gLessonScreen.current == nullptr) return;
  const u16 index = LesStepBackIndex(script, IndexOf(script, gLessonScreen.current), chapters);
  gLessonScreen.count = static_cast<i16>(index - IndexOf(script, gLessonScreen.first));
  if (gLessonScreen.count < 0) {
    gLessonScreen.count = 0;
    SetCurrent(gLessonScreen.first);
  } else {
    SetCurrent(&script[index]);
  }
  LesRunStep();
}

void LesSkipChapter() {
  SndStopAllEffects();
  const auto script = CurrentScript();
  if (script.empty() || gLessonScreen.current == nullptr) return;
  const u16 from = IndexOf(script, gLessonScreen.current);
  const u16 index = LesSkipIndex(script, from);
  gLessonScreen.count = static_cast<i16>(gLessonScreen.count + (index - from));
  SetCurrent(&script[index]);
  if (LesRecordKind(gLessonScreen.current) == kLesKindEnd) {
    EndScript();
    return;
  }
  LesRunStep();
}

// The follow-up of a step: what runs once the step's text and action are under way.
void LesRunStep() {
  if (gLessonScreen.current == nullptr) return;
  const u8 kind = LesRecordKind(gLessonScreen.current);
  const std::string name = LesRecordName(gLessonScreen.current);
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests wait for the step they act on.
  std::printf("lesson: step %u %s\n", static_cast<unsigned>(kind), name.c_str());
  std::fflush(stdout);
#endif
  LesResetFeedback();
  switch (kind) {
    case kLesKindDemo:
    case kLesKindDemoFlight:
      ScrHideCursor();
      BeginSwingStep();
      if (LesPlayRecordedSwing(name.c_str()) != kErrNone) return;  // the step does nothing further
      LesLoadStepText(kLesStepChannel, name.c_str());
      LesStartSpeech(0, LesGetLessonSpeech());
      SendTo(kPsSwingButton, kWmLeftUp);
      return;
    case kLesKindCapture:
    case kLesKindSwing:
      ScrHideCursor();
      BeginSwingStep();
      LesResetSwingCapture();
      LesReturnToPlayScreen();
      return;
    case kLesKindTalk: {
      BeginSwingStep();
      TtyClearChannel(kLesFeedbackChannel);
      LesShowPlayScreen();
      const u32 length = LesLoadStepText(kLesStepChannel, name.c_str());
      LesStartSpeech(length, LesGetLessonSpeech());
      ScrShowCursor();
      if (WinIsInitialised() != 0 && WinWindowIDExists(kPsScreen) != 0) GamSetAimScreenX(static_cast<i16>(PhoGetCurrentPhotoField()));
      if (LesRecordArgument(gLessonScreen.current) != 0) {
        if (WinWindowIDExists(kLesTalkText) != 0) {
          WinPostDelayedMessage(10, WinGetWinHandleFromWindowID(kLesTalkText), kWmCommand, 3, 0);
        }
        LesNextStep();
      } else {
        SendTo(kLesTalkText, kWmCommand, 3);
      }
      return;
    }
    case kLesKindVideo:
      if (LesPlayVideoStep(gLessonScreen.videoName, 1) == 86) {
        GamEscapeScreen();
        return;
      }
      LesShowPlayScreen();
      LesNextStep();
      return;
    case kLesKindVideoName:
      std::snprintf(gLessonScreen.videoName, sizeof gLessonScreen.videoName, "%s", name.c_str());
      gLessonScreen.panelState = 0;
      LesNextStep();
      return;
    case kLesKindChapter:
      LesSetLevel(LesLevelOfLesson(static_cast<u16>(LesRecordArgument(gLessonScreen.current))));
      LesPrepareFeedbackSpeech();
      LesArrangeLessonPanels();
      TtyClearChannel(kLesStepChannel);
      LesNextStep();
      return;
    case kLesKindMousePicture: {
      g_mousePictureIndex = static_cast<u16>(std::min<u32>(LesRecordArgument(gLessonScreen.current), 2));
      LesSetPictureState(LesRecordGauges(gLessonScreen.current), LesRecordMousePictures(gLessonScreen.current), g_mousePictureIndex);
      const u32 length = LesLoadStepText(kLesStepChannel, name.c_str());
      LesStartSpeech(length, LesGetLessonSpeech());
      LesNextStep();
      return;
    }
    case kLesKindTopic:
      LesSetTopicPicture(LesRecordArgument(gLessonScreen.current));
      LesNextStep();
      return;
    case kLesKindEnd:
      EndScript();
      return;
    default:
      GamAddressNextPlayer();
      return;
  }
}

void LesAfterShot(u16 result) {
  LesArrangeLessonPanels();
  LesRunTextUntil(&LesStepLessonAndFeedbackText, 1u << kTtyAllDone, 0, 20 * 1193046u);
  // The lesson's words may end before a comment given with the shot has come out of its blank.
  LesShowGivenComment();
  const u8 kind = gLessonScreen.current != nullptr ? LesRecordKind(gLessonScreen.current) : static_cast<u8>(kLesKindIdle);
#ifdef TEEMARK_TEST_BUILD
  std::printf("lesson: after shot %u kind %u\n", static_cast<unsigned>(result), static_cast<unsigned>(kind));
  std::fflush(stdout);
#endif
  if (result == 1) {
    GamEscapeScreen();
    return;
  }
  if (kind == kLesKindDemo || kind == kLesKindDemoFlight) {
    LesNextStep();
  } else if (kind == kLesKindCapture || kind == kLesKindSwing) {
    LesShowPlayScreen();
    WinRepaintAll();
    BeginSwingStep();
    LesResetSwingCapture();
  } else if (kind >= kLesKindTalk && kind <= kLesKindTopic) {
    LesRunStep();
  } else {
    GamAddressNextPlayer();
  }
}

namespace {

// How long a lesson hole shows the ball where the shot left it before the next address puts it
// back at the lesson's spot: long enough to see where it stopped beside the header's figure.
constexpr u32 kRestShownMs = 1500;

// The ball stays at rest in the view the flight ended in, by the game's clock, and the player's
// first press ends the wait: the ball goes back at once, and the press goes on to the control it
// was made on, which acts at its release as ever (Swing then swings from the lesson's spot). The
// pointer is read meanwhile, so the hand's movement cannot fill the mouse's buffer and push a
// click out of it; the view takes no press, as an aim dragged over the rest's photograph would
// belong to no address.
void ShowBallAtRest(const WorldPos& rest) {
  // Each frame of the flight takes its ball out of the back buffer once it is presented, so the
  // next update (the header's new label) showed the view without it: the ball at rest, with its
  // shadow, is drawn into the view again for as long as it is shown there, then taken out.
  WorldPos ground = rest;
  ground.y = SplGetGroundHeight(&rest);
  BallMarkerRecord marker{};
  marker[kBallWanted] = 1;
  marker[kShadowWanted] = 1;
  GamDrawPlayerBall(&rest, &ground, 1, &marker, kBallToBackBuffer);
  ScrUpdateScreen();
#ifdef TEEMARK_TEST_BUILD
  std::printf("lesson: ball at rest drawn %u at %u %u size %u\n", static_cast<unsigned>(marker[kBallWanted]),
              static_cast<unsigned>(marker[kBallX]), static_cast<unsigned>(marker[kBallY]),
              static_cast<unsigned>(marker[kBallHeight]));
  std::fflush(stdout);
#endif
  in::RaiseScriptCue("practice-rest");
  const WinHandle view = WinWindowIDExists(kPsView) != 0 ? WinGetWinHandleFromWindowID(kPsView) : 0;
  const bool viewTakes = view != 0 && WinTestWindowStyle(view, kWsEnabled) != 0;
  if (viewTakes) WinSendMessage(view, kWmDisable, 0, 0);
  // Not shortened at the tests' quick pace: the ball at rest is what they look at.
  const ProgramTicks end = SysGetTicks() + SysTicksFromMilliseconds(kRestShownMs);
  while (SysGetTicks() < end && WinGetQuitFlag() == 0 && WinQuitAsked() == 0) {
    const u16 idle = WinProcessInput(kWinSkipKeyboard);
    if (WinGetButtonState() == kBtnLeftPressed) break;
    if (idle == 1) WinWaitMilliseconds(5);
  }
  if (viewTakes && WinIsValidHandle(view)) WinSendMessage(view, kWmEnable, 0, 0);
  GamDrawMarkerPair(&marker);
}

}  // namespace

u16 LesHandOverShot(u16 result) {
  const bool lesson = LesIsLessonActive() != 0;
  if (!lesson && LesIsCourseLesson() == 0) return 0;
  WorldPos rest{};
  BflGetBallPosition(&rest);
  LesShotResult(&rest);
  if (!lesson) {
    // The header's figure is now the shot's length, not the way to the pin: its label says so.
    LesShowDistanceLabel(kTxtLastShotLabel);
    ShowBallAtRest(rest);
  }
  // The ball is not moved on: every swing of a lesson is played from the lesson's tee.
  GamAddressBall(0);
  if (lesson) {
    LesAfterShot(result);
  } else {
    GamAddressNextPlayer();
#ifdef TEEMARK_TEST_BUILD
    std::printf("lesson: ball put back\n");
    std::fflush(stdout);
#endif
  }
  return 1;
}

void LesShowTurnPanels() {
  if (LesIsCourseLesson() == 0) {
    // No step is taken while the club swings.
    for (WindowID wid : {kLesSwingNow, kLesNextStep, kLesChapterBack, kLesTwoChaptersBack, kLesEndButton}) SendTo(wid, kWmHide);
    LesArrangeLessonPanels();
  } else {
    SendTo(359, (FbbGetBarMode() & 2) != 0 ? kWmShow : kWmHide, 1);
    SendTo(242, kWmShow, 1);
  }
  if (WinIsInitialised() == 0) return;
  FlgShowWindow();
  SendTo(207, kWmHide);
  WinRepaintAll();
}

void LesReturnToPlayScreen() {
  if (LesIsCourseLesson() != 0) {
    LesShowCourseLessonScreen();
  } else {
    LesShowPlayScreen();
  }
}

void LesChooseLessonClub() {
  if (LesIsLessonActive() == 0 && LesIsCourseLesson() == 0) return;
  if (gLessonScreen.number == 23) {
    PlrSetClub(15);
    // The lesson's chip is played with the shot-setting flag on.
    if (PlrGetDetail(kPlrDetailShotSettingFlag, 0) != 1) PlrToggleShotSettingFlag();
  } else if (gLessonScreen.number >= 8 && gLessonScreen.number <= 10) {
    PlrSetClub(4);
  }
  if (WinIsInitialised() != 0 && WinWindowIDExists(kPsScreen) != 0) GwpUpdateStancePanel();
}

// ---- recorded swings ---------------------------------------------------------------------------------

ErrorCode LesCheckRecordedHeader(std::span<const u8> header) {
  if (header.size() < kShotHeaderSize) return 83;
  const u16 magic = static_cast<u16>(header[0] | header[1] << 8);
  const u16 course = static_cast<u16>(header[54] | header[55] << 8);
  if (magic != 0x301 || header[75] != 1 || course != 0) return 83;
  return kErrNone;
}

ErrorCode LesPlayRecordedSwing(const char* name) {
  const std::string path = LesLessonFolder() + name + ".rec";
  if (FilStatAnyCDROM(path.c_str()) != 0) return 57;
  std::vector<u8> bytes;
  if (!FilReadWholeFile(path.c_str(), &bytes)) return 57;
  if (const ErrorCode error = LesCheckRecordedHeader(bytes); error != kErrNone) return error;
  LesReleaseReplay();
  const u32 rest = static_cast<u32>(bytes.size() - kShotHeaderSize);
  u8* block = nullptr;
  if (rest == 0 || MemAllocateMemory(rest, &gLessonScreen.replay, &block, MID_GAME, 0) != kErrNone) {
    gLessonScreen.replay = 0;
    return rest == 0 ? 90 : 6;
  }
  std::memcpy(block, bytes.data() + kShotHeaderSize, rest);
  const u8* h = bytes.data();
  WorldPos ball{static_cast<Fixed>(h[77] | h[78] << 8 | h[79] << 16 | static_cast<u32>(h[80]) << 24),
                static_cast<Fixed>(h[81] | h[82] << 8 | h[83] << 16 | static_cast<u32>(h[84]) << 24),
                static_cast<Fixed>(h[85] | h[86] << 8 | h[87] << 16 | static_cast<u32>(h[88]) << 24)};
  LesPlaceBallAtLessonTee(nullptr);
  if (PlrGetCurrentPlayer() < 64) {
    PlrSetBallPosition(&ball);
    PlrSetLie(static_cast<LieWord>(h[91] | h[92] << 8));
    PlrSetClub(h[76]);
    const u16 setting = static_cast<u16>(h[95] | h[96] << 8);
    PlrSetShotSetting(&setting);
    GamSetAimScreenX(static_cast<i16>(h[89] | h[90] << 8));
  }
  const ErrorCode error = MouReplaySwing(gLessonScreen.replay, &ball);
  LesReleaseReplay();
  // A demonstration is watched to its end with every click held: one whose ball creeps on in
  // the rough must not keep the player for half a minute.
  if (error == kErrNone) BflEndRecordedCrawl();
  return error;
}

// ---- videos -----------------------------------------------------------------------------------------

u16 LesPlayVideoStep(const char* name, u16 reloadSwingTable) {
  AnimFreeGolferAnims();
  for (u8 c = 0; c <= 4; ++c) TtyClearChannel(c);
  VidSetFrameRate(12.5f);
  VidSetStopFlag(0);
  const bool loaded = VidLoad((LesLessonFolder() + name).c_str()) == kErrNone;
  const u16 frames = loaded ? VidGetFrameCount() : 0;
  // A video that does not load counts as stopped, so the step does not wait for ever.
  if (!loaded) VidSetStopFlag(1);
  if (WinWindowIDExists(kLesPanel) != 0) LesArrangeLessonPanels();
  const std::string text = gLessonScreen.current != nullptr ? LesRecordName(gLessonScreen.current) : "";
  const u32 length = LesLoadStepText(kLesVideoChannel, text.c_str());
  if (loaded) VidLockBuffer();
  u16 result = 0;
  if (loaded && WinWindowIDExists(kLesVideo) != 0) {
    SendTo(kLesVideo, kWmCommand, 39, static_cast<u32>(frames) << 16);
    SendTo(242, kWmHide);
    SendTo(kLesVideo, kWmShow);
    WinRepaintAll();
  }
  LesStartSpeech(length, LesGetLessonSpeech());
  if (loaded) SendTo(kLesVideo, kWmCommand, 41);
  const u32 start = SysGetTicks32();
  for (;;) {
    const i16 step = TtyUpdateChannel(kLesVideoChannel, LesGetLessonSpeech());
    if (step == kTtyAllDone && (!loaded || VidIsNotStopped() == 0)) break;
    WinProcessInput(kWinSkipPointer);
    if (loaded) SendTo(kLesVideo, kWmCommand, 40, frames);
    if (KeyIsKeyReady() != 0 && KeyWaitForKey() == in::kDikEscape) {
      SndStopAllEffects();
      for (u8 c = 0; c <= 4; ++c) TtyClearChannel(c);
      result = 86;
      break;
    }
    if (WinGetQuitFlag() != 0) break;
    // A video and text that never end are given up after a minute.
    if (SysTicksSince32(SysGetTicks32(), start) > 60u * 1193046u) break;
    os::Sleep(5);
  }
  ScrShowCursor();
  if (loaded) VidClose();
  // The video's frame and its caption box go with the video: the steps after it (the mouse
  // picture, the demonstration) show the lesson panel's meters, which the caption box covered,
  // and the view, where the video's last frame stood on.
  SendTo(kLesVideo, kWmHide);
  gLessonScreen.panelState = 1;
  if (WinWindowIDExists(kLesPanel) != 0) {
    SendTo(kLesSmallPanel, kWmHide);
    SendTo(kLesStepText, kWmHide);
  }
  if (reloadSwingTable != 0 && PlrGetCurrentPlayer() < 64) Check(AnimLoadSwingTable(PlrGetDetail(kPlrDetailGolfer, 0) & 0x7F));
  if (LesIsLessonActive() != 0) GamEnterCurrentHole();
  return result;
}

// ---- modes ------------------------------------------------------------------------------------------

namespace {

void SaveCommentary() {
  // A lesson entered from another (the course lessons' chain) keeps the switch first saved.
  if (gLessonScreen.commentarySaved == 0) gLessonScreen.savedCommentary = CmntGetSpeechSwitch();
  gLessonScreen.commentarySaved = 1;
  if (CmntIsEnabled() != 0) CmntSetSpeechSwitch(0);
}

void SetUpLessonPlayer(u16 row) {
  (void)row;
  gLessonScreen.savedOptions[0] = OptGetOption(kOptionA);
  gLessonScreen.savedOptions[1] = OptGetOption(kOptionB);
  OptSetOption(kOptionA, 0);
  OptSetOption(kOptionB, 0);
  gLessonScreen.savedOptions[2] = static_cast<u16>(MatchGetOption(kMatchLessonOption));
  MatchSetOption(kMatchLessonOption, 66);
  MatchSetOption(kMoFormat, kLessonFormat);
  gLessonScreen.savedWind = WndIsActive();
  WndSetActive(0);
  gLessonScreen.optionsSaved = 1;
  PlrResetAll();
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlayerRecord record;
  record.details = PlrGetDetailsBuffer();
  std::snprintf(record.details.name.data(), record.details.name.size(), "%s", WinGetTextFromID(kTxtLessonPlayerName));
  if (gLessonScreen.guestLoaded != 0) {
    // The saved player takes the lesson as himself, but his file is not his record: nothing of
    // the lesson is saved to it.
    record.details = gLessonScreen.guest;
    record.details.fileNumber = 0;
    record.details.uniqueId = 0;
  }
  record.details.type = kPlrTypeHuman;
  u16 slot = 0xEEEE;
  Check(PlrAddPlayer(&record, nullptr, &slot));
  Check(PlrSetCurrentPlayer(slot, 1));
  CrsSetCurrentHole(kLesHole);
  if (CrsOpenCourse(kLesCourse, kLesHole) == 0) ErrFatalError(kErrBadCourseFile);
  CrsLoadCourseData(kLesCourse);
  MouLoadClubDistances();
}

// The practice start: the idle step current, the panels built and the hole entered.
void StartPracticeRun() {
  SetCurrent(LesGetNamedStep("intro1"));
  gLessonScreen.first = gLessonScreen.current;
  LesSetPictureState(0, 0, 0);
  gLessonScreen.panelState = 2;
  for (u8 c = 0; c <= 4; ++c) TtyClearChannel(c);
  if (LesCreateLessonPanels() == kErrNone) GamEnterCurrentHole();
}

void StartScript(std::span<const LessonRecord> script) {
  if (script.empty()) return;
  gLessonScreen.first = script.data();
  SetCurrent(gLessonScreen.first);
  gLessonScreen.count = 0;
  LesFinishPendingText();
  LesRunStep();
}

}  // namespace

// The lesson data must be readable: installed, or the lesson course found (on a disc asked for
// when it is not in a drive).
bool EnsureLessonData(WindowID button) {
  if (SetupAreLessonsInstalled() != 0) return true;
  for (;;) {
    ScrSetCursor(kBusyCursor);
    const u16 found = CrsOpenCourse(kLesCourse, kLesHole);
    CrsUnloadCourse();
    if (found != 0) return true;
    CrsSetNeededDisc(1);
    CrsSetCourseSource(kLesCourse);
    SendTo(button, kWmPointerLeave);
    if (CrsAskForCourseDisc() == 0) {
      ScrSetCursor(0);
      return false;
    }
  }
}

u16 LesStartLessonMode() {
  gLessonScreen.introSeen = 0;
  gLessonScreen.returnScreen = ScreenGetCurrentID() == kLesPracticeScreen ? 2 : 0;
  if (!EnsureLessonData(kLesIntroLine)) return 0;
  GamFadeOutMusic(3);
  ScrSetCursor(kBusyCursor);
  ScrUpdateScreen();
  FilRemove("lesson.txt");
  SaveCommentary();
  SndSetStreamFormat(22050, 60);
  const bool made = GscCreatePlayScreen() == kErrNone;
  LesClearFeedbackSpeechHandles();
  TtyInitChannels();
  if (made) {
    Check(LesCreateIntroScreen());
    LesShowIntroScreen();
  }
  ScrSetCursor(0);
  return made ? 1 : 0;
}

void LesTakeHand(u16 choice) {
  // Choice 1 is the right hand: detail 2 = 1, as player creation and the golfer read it, and the
  // new player's mouse direction (detail 7 = 1), so the lesson's back swing is the slide normal
  // play takes. Choice 0 is the left hand, its mouse direction mirrored.
  PlrSetCurrentPlayerDetail(kPlrDetailRightHanded, choice == 0 ? 0 : 1);
  LesSetCaptureOrigin(choice == 0 ? 392 : 240);
  PlrSetCurrentPlayerDetail(kPlrDetailBackSwingRight, choice == 0 ? 0 : 1);
}

void LesChooseHand(u16 choice) {
  LesSetLessonFlags(1, 0, 0);
  LesSetNextAllowed(0);
  SetUpLessonPlayer(0);
  gLessonScreen.number = 0;
  LesTakeHand(choice);
  for (WindowID wid : {kLesSmallPanel, kLesStepText, kLesVideo}) {
    if (WinWindowIDExists(wid) != 0) {
      WinHandle h = WinGetWinHandleFromWindowID(wid);
      WinDestroyWindow(&h);
    }
  }
  StartPracticeRun();
  if (WinWindowIDExists(kLesIntroScreen) != 0) {
    WinHandle h = WinGetWinHandleFromWindowID(kLesIntroScreen);
    WinDestroyWindow(&h);
  }
  StartScript(LesGetIntroScript(choice == 1 ? 1 : 0));
}

void LesEnterCourseLesson(u16 number) {
  LesLoadGuestPlayer();
  LesCloseChooser();
  SaveCommentary();
  GamFadeOutMusic(3);
  gLessonScreen.number = number;
  LesSetLevel(LesLevelOfLesson(number));
  LesSetLessonFlags(0, 0, 1);
  SetUpLessonPlayer(static_cast<u16>(number - 5));
  Check(LesCreateLessonHeader());
  Check(LesCreateLevelButtons());
  SetCurrent(LesGetNamedStep("intro1"));
  gLessonScreen.first = gLessonScreen.current;
  GamEnterCurrentHole();
  LesPlaceBallAtLessonTee(nullptr);
  SndSetStreamFormat(22050, 60);
  LesShowCourseLessonScreen();
}

void LesStartPractice(u16 number) {
  if (number < 5 || number > 28) return;
  LesSetCaptureOrigin(Detail7() != 1 ? 392 : 240);
  LesDestroyLessonHeader();
  LesSetLessonFlags(0, 1, 0);
  LesSetNextAllowed(0);
  gLessonScreen.number = number;
  TtyInitChannels();
  StartPracticeRun();
  u16 variant = 0;
  if (PlrGetCurrentPlayer() < 64) {
    if (PlrIsRightHanded() == 0) variant |= 2;
    if (Detail7() != 1) variant |= 1;
  }
  u16 x = 253, y = 170;
  LesGetLessonTable(number, nullptr, &x, &y);
  LesPlaceScriptPanel(x, y);
  StartScript(LesGetPracticeScript(number, variant));
}

void LesRestoreSystemOptions() {
  if (WinIsInitialised() != 0) {
    for (WindowMessage m : {static_cast<WindowMessage>(kWmCommand), static_cast<WindowMessage>(512), static_cast<WindowMessage>(528)}) {
      WinRemoveDelayedMessages(kWinAny, m);
    }
    WinResetPointerWindow();
    WinSetFocusWindow(0);
  }
  if (gLessonScreen.commentarySaved != 0 && CmntIsEnabled() != 0) CmntSetSpeechSwitch(gLessonScreen.savedCommentary);
  gLessonScreen.commentarySaved = 0;
  if (LesIsCourseLesson() != 0) LesDestroyLessonHeader();
  if (LesIsLessonActive() == 0 && LesIsCourseLesson() == 0) {
    gLessonScreen.optionsSaved = 0;
    LesFreeSpeech();
    return;
  }
  LesSetLessonFlags(0, 0, 0);
  SetCurrent(LesGetNamedStep("intro1"));
  CrsSetCurrentHole(kLesHole);
  if (gLessonScreen.optionsSaved == 0) {
    ErrFatalMessage("Resetting the system options before they've been set!!");
    return;
  }
  OptSetOption(kOptionA, gLessonScreen.savedOptions[0]);
  OptSetOption(kOptionB, gLessonScreen.savedOptions[1]);
  MatchSetOption(kMatchLessonOption, gLessonScreen.savedOptions[2]);
  MatchSetOption(kMoFormat, 0);
  WndSetActive(gLessonScreen.savedWind);
  if (PlrGetCurrentPlayer() < 64) PlrRemoveCurrentPlayer();
  PlrResetAll();
  gLessonScreen.optionsSaved = 0;
  LesFreeSpeech();
}

void LesEndLesson() {
  ScrSetCursor(kBusyCursor);
  const bool practice = LesIsLessonActive() != 0 && LesIsCourseLesson() == 0 && gLessonScreen.number >= 5;
  const bool courseLesson = LesIsCourseLesson() != 0;
  const bool any = LesIsLessonActive() != 0 || courseLesson;
  LesRestoreSystemOptions();
  if (any) {
    LesDestroyLessonPanels();
    if (practice) {
      CrsUnloadCourse();
      LesEnterCourseLesson(gLessonScreen.number - (gLessonScreen.number - 5) % 3);
    } else if (courseLesson) {
      GamStopGameSounds();
      Check(LesCreatePracticeScreen());
      GamStartMusic(0);
      SendTo(kPsScreen, kWmDestroy);
      gLessonScreen.number = 0;
    } else {
      GamStopGameSounds();
      if (gLessonScreen.returnScreen == 2) {
        GamStartMusic(0);
        Check(LesCreatePracticeScreen());
      } else {
        GamEnterMainMenu();
      }
      SendTo(kPsScreen, kWmDestroy);
    }
  }
  ScrSetCursor(0);
  if (WinIsInitialised() != 0) WinRepaintAll();
}

void LesButtonCommand(WindowID wid) {
#ifdef TEEMARK_TEST_BUILD
  std::printf("lesson: button %u\n", static_cast<unsigned>(wid));
  std::fflush(stdout);
#endif
  if (wid >= kLesFirstCourseLesson && wid < kLesFirstCourseLesson + 8) {
    static constexpr u16 kNumbers[8] = {5, 8, 11, 14, 17, 20, 23, 26};
    if (!EnsureLessonData(wid)) return;
    LesCloseChooser();
    Check(GscCreatePlayScreen());
    LesEnterCourseLesson(kNumbers[wid - kLesFirstCourseLesson]);
    SendTo(kLesPracticeScreen, kWmDestroy);
    WinRepaintAll();
    return;
  }
  switch (wid) {
    case kLesIntroLine:
      LesCloseChooser();
      if (LesStartLessonMode() != 0) SendTo(kLesPracticeScreen, kWmDestroy);
      return;
    case kLesGuestLine:
      LesToggleChooser();
      return;
    case kLesFirstChooserLine:
    case kLesFirstChooserLine + 1:
    case kLesFirstChooserLine + 2:
    case kLesFirstChooserLine + 3:
    case kLesFirstChooserLine + 4:
    case kLesFirstChooserLine + 5:
      if (const u16 at = LesChooserEntry(static_cast<u16>(wid - kLesFirstChooserLine)); at != kLesNoGuest) LesChooseGuest(at);
      LesCloseChooser();
      LesShowChosenGuest(LesGetChosenGuest());
      WinRepaintAll();
      return;
    case kLesPracticeBack:
      LesCloseChooser();
      GamEnterMainMenu();
      SendTo(kLesPracticeScreen, kWmDestroy);
      return;
    case kLesLeftHandButton:
    case kLesRightHandButton:
      LesChooseHand(wid == kLesLeftHandButton ? 0 : 1);
      return;
    case kLesLeaveIntro:
      SndStopAllEffects();
      SendTo(kLesScriptPanel, kWmCommand, 44);
      LesEndLesson();
      SendTo(kLesIntroScreen, kWmDestroy);
      if (ScreenGetCurrentID() == kLesIntroScreen || ScreenGetCurrentID() == 0) GamEnterMainMenu();
      return;
    case kLesNextStep:
      LesNextStep();
      return;
    case kLesChapterBack:
      LesStepBack(1);
      return;
    case kLesTwoChaptersBack:
    case kLesIntroTwoChaptersBack:
      LesStepBack(2);
      return;
    case kLesEndButton:
      WinResetPointerWindow();
      WinSetFocusWindow(0);
      LesDestroyLessonPanels();
      LesEndLesson();
      return;
    case kLesSwingNow:
      ScrHideCursor();
      LesClearCurrentFeedbackRow();
      LesCancelFeedback();
      SendTo(kPsSwingButton, kWmLeftUp);
      return;
    case kLesSkipChapter:
      LesSkipChapter();
      return;
    case kLesFirstLevelButton:
    case kLesFirstLevelButton + 1:
    case kLesFirstLevelButton + 2:
      LesStartPractice(static_cast<u16>(gLessonScreen.number + (wid - kLesFirstLevelButton)));
      return;
    default:
      return;
  }
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kLessonScreenReset(kStateLayerScreens, [] {
  LesReleaseReplay();
  gLessonScreen = LessonScreenState{};
  g_mousePictureIndex = 0;
  LesClearLessonState();
});

// The opening asks whether the lesson comes next, and the lesson's video plays on its screen
// (anim/animservices.h).
const AnimServicesFiller kLessonFillsAnimServices([](AnimServices& s) {
  s.lessonFileExists = LesLessonFileExists;
  s.introScreenHandle = LesGetIntroScreenHandle;
  s.stepLessonText = LesStepLessonText;
});
