// The game layer's side of the play screen: entering it for the player whose turn it is, the
// player plate's texts, the new-photograph button, the stance panel and club buttons, the
// refresh of the play buttons after the photograph changed, and the tournament round message.
//
// The screen's windows are built by the play screen's creator; everything here only fills,
// shows, hides, enables and disables them. A window that does not exist (a lesson's or a test's
// smaller tree) is skipped.
#include "play/game.h"

#include <algorithm>
#include <cstdio>

#include "anim/preview.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/textids.h"
#include "course/course.h"
#include "scene/flag.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "net/router.h"
#include "play/gamnet.h"
#include "play/gametexts.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/perform.h"
#include "play/player.h"
#include "play/gamscreens.h"
#include "play/screenids.h"
#include "sim/scoring.h"
#include "core/lessonstate.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/window.h"

namespace {

constexpr WindowID kTraceCamera = 229;
constexpr WindowID kTracePhoto = 203;
constexpr WindowID kHolePlate = 224;
constexpr WindowID kNamePlate = 201;
constexpr WindowID kStrokePlate = 269;
constexpr WindowID kFirstName = 228;
constexpr WindowID kSurname = 202;
constexpr WindowID kParText = 226;
constexpr WindowID kScoreText = 227;
constexpr WindowID kStrokeText = 271;
constexpr WindowID kPinDistance = 265;
constexpr WindowID kDistancePanel = 284;
constexpr WindowID kGolferWindow = 242;
constexpr WindowID kBallWindow = 246;
constexpr WindowID kViewNumber = 339;
constexpr WindowID kClubDistancePanel = 4300;
constexpr WindowID kChatPanel = 4000;
constexpr WindowID kLiveIcon = 1165;
constexpr WindowID kNetMessageWindow = 3992;
constexpr u16 kNameFont = kFontFutBcn14;
constexpr u16 kPreviewStart = 43;
constexpr u16 kReplayAnimate = 3;
constexpr u16 kMatchTournament = 24;
constexpr u16 kMatchRounds = 19;
constexpr u16 kMatchRoundsLeft = 22;
constexpr u16 kMatchRoundShown = 33;

bool Exists(WindowID wid) { return WinWindowIDExists(wid) != 0; }
WinHandle Handle(WindowID wid) { return Exists(wid) ? WinGetWinHandleFromWindowID(wid) : 0; }
void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (Exists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}
// Panels are shown with their children: the hole preview hides the play window with every
// window in it, and a panel's texts must come back with the panel.
void Show(WindowID wid) { SendTo(wid, kWmShow, 1); }
void Hide(WindowID wid) { SendTo(wid, kWmHide); }
void Enable(WindowID wid) { SendTo(wid, kWmEnable); }
void Disable(WindowID wid) { SendTo(wid, kWmDisable); }
void HideAndDisable(WindowID wid) {
  Hide(wid);
  Disable(wid);
}
void ShowAndEnable(WindowID wid) {
  Show(wid);
  Enable(wid);
}

// A text into a window that may be missing; the window's own flags stay. The error of a window
// that exists and refuses the text.
ErrorCode SetText(WindowID wid, const char* text) {
  if (!Exists(wid)) return kErrNone;
  return WinReplaceWindowString(Handle(wid), text);
}

bool OnTheGreen() { return (PlrGetLie() & 0xFF) == 1; }

// The play controls a player uses between shots: the view, the club button, the chip bar's
// stance button and the new-photograph button.
void DisablePlayControls() {
  for (const WindowID wid : {kPsView, kPsClubButton, kPsShowStance, kPsViewToggle}) Disable(wid);
}

}  // namespace

// ---- the player plate --------------------------------------------------------------------------------

void GamFormatScoreText(char* text, std::size_t size, u16 format, i16 score) {
  if (size == 0) return;
  if (format == kFormatMatch) {
    if (score == 0) {
      std::snprintf(text, size, "%s", WinGetTextFromID(kTxtAllSquare));
    } else {
      std::snprintf(text, size, "%2d %s", score > 0 ? score : -score,
                    WinGetTextFromID(score > 0 ? kTxtHolesUp : kTxtHolesDown));
    }
    return;
  }
  // In the points format the running score is the points won, not strokes against par: "+2"
  // and "Level" would read as two over par and par, the wrong way round.
  if (format == kFormatPoints) {
    std::snprintf(text, size, WinGetTextFromID(kTxtPointsScore), static_cast<int>(score));
    return;
  }
  if (score == 0) {
    std::snprintf(text, size, "%s", WinGetTextFromID(kTxtLevelPar));
  } else {
    std::snprintf(text, size, score > 0 ? "+%-3d" : "%-3d", score);
  }
}

// The running score, which only a recorded hole moves: strokes against par, points, or in a
// match the holes up (negative: down). Summing each hole's match result instead read the hole
// still being played as won by whoever had played fewer strokes so far (a computer golfer
// stood "1 up" on the first tee while her opponent's ball was on its way), and with handicap
// strokes counted every unplayed hole where she receives one as won.
i16 GamGetPlateScore() { return PlrGetTotalToPar(); }

ErrorCode GamRefreshPlayerPanel() {
  char first[kPlrNameSize] = {};
  char rest[kPlrNameSize] = {};
  PlrGetCurrentPlayerName(first, 1);
  PlrGetCurrentPlayerName(rest, 2);
  // The first name's box fits this player's name, not the longest one shown before it.
  if (Exists(kFirstName)) WinSetWindowSize(Handle(kFirstName), 0, 0);
  if (const ErrorCode error = SetText(kFirstName, first); error != kErrNone) return error;
  // The surname stands right after the first name, wherever that ends in the plate's font.
  if (Exists(kFirstName) && Exists(kSurname)) {
    WinRect at{};
    WinGetWindowBoundsFromWindowID(kFirstName, &at);
    u16 width = 0;
    if (first[0] != '\0') {
      char measured[kPlrNameSize + 1];
      std::snprintf(measured, sizeof measured, "%s ", first);
      const u16 font = ScrGetFont();
      ScrSetFont(kNameFont);
      u16 height = 0;
      ScrGetTextExtent(measured, &width, &height);
      ScrSetFont(font);
    }
    WinRect surname{};
    WinGetWindowBoundsFromWindowID(kSurname, &surname);
    WinSetWindowPos(Handle(kSurname), static_cast<u16>(at.left + width), static_cast<u16>(surname.top));
  }
  if (const ErrorCode error = SetText(kSurname, rest); error != kErrNone) return error;

  char text[64];
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  GamFormatDistance(text, sizeof text, PlrGetDistanceToPin(), OnTheGreen() ? 4 : 8);
  if (const ErrorCode error = SetText(kPinDistance, text); error != kErrNone) return error;
  std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(PlrGetStrokes()));
  if (const ErrorCode error = SetText(kStrokeText, text); error != kErrNone) return error;
  const u8 hole = CrsGetCurrentHole();
  const i32 par = CrsGetCourseInfo(5, hole, static_cast<u16>(PlrGetTee()));
  std::snprintf(text, sizeof text, "%s %1u", WinGetTextFromID(kTxtParLabel), static_cast<unsigned>(par < 0 ? 0 : par));
  if (const ErrorCode error = SetText(kParText, text); error != kErrNone) return error;
  if (LesIsLessonActive() != 0) {
    // A lesson counts no score against par: "Level" (level par) read as a label whose value
    // was missing. The pupil's level word stands there, as the lesson's own header has it.
    const u16 skill = std::min<u16>(PlrGetDetail(kPlrDetailSkillLevel, 0), 2);
    std::snprintf(text, sizeof text, "%s", WinGetTextFromID(static_cast<TextID>(kTxtSkillLevelFirst + skill)));
  } else {
    GamFormatScoreText(text, sizeof text, MatchGetFormat(), GamGetPlateScore());
  }
  // The box fits this score's text: "12 pts" is wider than the "Level" it was built with.
  if (Exists(kScoreText)) WinSetWindowSize(Handle(kScoreText), 0, 0);
  return SetText(kScoreText, text);
}

ErrorCode GamRefreshShotWindows() {
  if (const ErrorCode error = GamRefreshPlayerPanel(); error != kErrNone) return error;
  GamShowLieIndicator(kPsLieName, PlrGetLie());
  GamShowDistanceToHole();
  // The club bag lists the player's own clubs: the address then selects the club in hand there,
  // and the player chooses another from it.
  if (Exists(kPsClubBag)) return GamScreens().createClubDistancePanel(Handle(kPsClubBag));
  return kErrNone;
}

// ---- the new-photograph button --------------------------------------------------------------------

void GamShowNewPhotoButton() {
  if (!Exists(kPsViewToggle)) return;
  // Offered when the next photograph that shows the ball is another one; its number is the
  // rank of the player's own among them.
  bool offered = PlrIsComputerDriven() == 0 && (NETIsStarted() == 0 || NETIsHost() != 0);
  if (offered) {
    WorldPos ball{};
    PlrGetBallPosition(&ball);
    u16 next = 0;
    offered = PhoFindForPosition(&ball, &next, kPhoKindNext, 0) == kErrNone && next != PlrGetPhotoNumber();
  }
  const u8 rank = offered ? PhoGetViewRank() : 0;
  if (!offered) {
    HideAndDisable(kPsViewToggle);
    return;
  }
  char text[8];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(rank == 0 ? 1 : rank));
  SetText(kViewNumber, text);
  ShowAndEnable(kPsViewToggle);
}

void GamChooseNewPhotograph() {
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  u16 photo = 0;
  if (PhoFindForPosition(&ball, &photo, kPhoKindNext, 0) != kErrNone) return;
  PlrSetPhoto(photo);
  GamSetAimScreenX(static_cast<i16>(PhoGetCurrentPhotoField()));
  GamReplaceBallView(&ball, 46, 0);
  WinRepaintAll();
}

// ---- the stance panel, the clubs and the play buttons ---------------------------------------------

i16 GamShowStancePanel() {
  GamScreens().updateStancePanel();
  SendTo(kPsStancePanel, kWmDisable, 1);
  SendTo(kPsStancePanel, kWmEnable);
  SendTo(kPsStancePanel, kWmShow, 1);
  for (const WindowID wid : {kPsStanceSlider, kPsStanceOpen, kPsStanceClosed}) Enable(wid);
  if (((PlrGetLie() >> 8) & 0x7F) == 0) {
    Enable(kPsTeeSlider);
  } else {
    Disable(kPsTeeSlider);
    Hide(kPsTeeSlider);
    Hide(kPsTeePicture);
  }
  return 0;
}

i16 GamSelectClubFromButton(u16 reload, WindowID button) {
  const u8 club = PlrGetNthBagClub(static_cast<u16>(button - 4310));
  if (club == PlrGetClub() || OnTheGreen()) return 0;
  PlrSetClub(club);
  GamUpdateClubText();
  if (reload != 0) GamLoadGolferAnimation(PlrChooseSwing(club));
  return 0;
}

void GamResetPlayButtons() {
  GamUpdateClubText();
  GamUpdateClubTextColour();
  GamScreens().updateStancePanel();
  if (Exists(kPsClubButton)) WinRepaintWindow(Handle(kPsClubButton));
  // The buttons that blend their faces over the photograph take the new one under them.
  for (const WindowID wid : {kPsSwingButton, kPsViewToggle}) SendTo(wid, kWmCommand, kCmdComposeFace, 1);
}

// ---- entering the play screen ------------------------------------------------------------------------

void GamEnterPlayScreen() {
  // The previous address's buttons and panels go first.
  for (const WindowID wid : {WindowID{kPsSwingButton}, WindowID{kPsOptionsButton}, WindowID{kPsWindPanel},
                             WindowID{kPsClubButton}, WindowID{kPsClubShadow}, kDistancePanel}) {
    Hide(wid);
  }
  Disable(kPsView);
  Hide(kPsViewToggle);
  Hide(kPsAimMarker);
  const WindowID previous = ScreenGetCurrentID();
  if (previous != 0 && previous != kScrPlay && LesIsLessonActive() == 0) {
    const u16 withChildren = previous == kScrMainMenu ? 1 : 0;
    SendTo(previous, kWmDisable, withChildren);
    SendTo(previous, kWmHide, withChildren);
  }
  // The play window alone: what stands in it is shown piece by piece below.
  SendTo(kScrPlay, kWmShow);
  Enable(kScrPlay);
  WinSetDialogueFrameStyle(0);
  HideAndDisable(kPsBackFromPlan);
  if (GamGetTraceDisplay() != 0) {
    Show(kTracePhoto);
    Show(kTraceCamera);
  }
  Show(kPsLiePicture);
  Show(kPsWindPanel);
  for (const WindowID wid : {kNamePlate, kHolePlate, kStrokePlate}) Show(wid);
  ShowAndEnable(kPsSwingButton);
  ShowAndEnable(kPsOptionsButton);
  // A menu left open goes with its flag: the next click on the options button builds it anew.
  SendTo(kPsMenu, kWmDestroy);
  GamSetGameMenuOpen(0);
  GclReleaseMenuHold();
  GamResetPlayButtons();
  Show(kPsClubButton);
  Show(kPsClubShadow);
  HideAndDisable(kPsClubBag);
  HideAndDisable(kPsChipBar);
  Show(kClubDistancePanel);
  HideAndDisable(kPsStancePanel);
  Enable(kPsView);
  GamShowNewPhotoButton();
  GamShowDistanceToHole();
  Show(kGolferWindow);
  if (PlrAnyReplayPlayers() != 0) {
    Show(kPsReplaySymbol);
    SendTo(kPsReplaySymbol, kWmCommand, kReplayAnimate);
    if (PlrIsReplayPlayer() != 0) Disable(kScrPlay);
  } else {
    Hide(kPsReplaySymbol);
  }
  const LieWord lie = PlrGetLie();
  GamShowLieIndicator(kPsLieName, lie);
  if ((lie & 0xFF) == 1) {
    Disable(kPsClubButton);
  } else {
    Enable(kPsClubButton);
  }
  Show(kBallWindow);
  ScreenSetCurrentID(kScrPlay);
  if (NscGetControlState() < 2) {
    Hide(kPsSwingButton);
    DisablePlayControls();
    // The watching machine keeps its Options button, drawn where it is clicked: its menu offers
    // what a watcher may do (chat, options, views, quit).
  }
  if (NETIsSessionActive() != 0 && NETIsApplyingRemoteShot() == 0) NETWaitSemaphore(kSemaphoreAddress, kScrPlay);
  if (PlrIsComputerDriven() != 0) {
    DisablePlayControls();
    Enable(kPsSwingButton);
  }
  if (OptGetOption(3) == 1) {
    Show(kPsPlanView);
  } else {
    Hide(kPsPlanView);
  }
  if (NETIsStarted() != 0) {
    GamNetScreens().moveLiveIcon(kScrPlay);
    SendTo(kLiveIcon, kWmMove, 0, 0u | (45u << 16));
    SendTo(kChatPanel, kWmMark);
    if (ScreenGetPreviousID() != kScrPlay) {
      GamNetScreens().createChatWindows(kScrPlay);
      // Back from another screen (the card's corner, 2,2, lies under the plan view on the
      // left): the panel takes its place on the play screen again.
      GamNetScreens().placeChatPanel(kScrPlay, 0);
    }
  }
  FlgScaleToView();

  // The opening: at once, or after the hole preview or the match panel.
  const u16 preview = GamGetHolePreviewFlag();
  const u16 matchPanel = GamGetMatchPanelFlag();
  if ((preview == 0 && matchPanel == 0) || PlrIsComputerDriven() != 0) {
    GamRevealPlayView();
    return;
  }
  if (preview != 0) {
    GamClearHolePreviewFlag();
    GamSetRevealPending(1);
    SendTo(kPsPreview, kWmCommand, kPreviewStart);
    // Without a preview to show for the hole (no script), the view opens at once.
    if (EcbIsPlaying() == 0) {
      GamSetRevealPending(0);
      GamRevealPlayView();
    }
    return;
  }
  if (NscGetControlState() > 1) {
    GamClearMatchPanelFlag();
    if (GamScreens().showMatchStrokes() != 0) return;
  }
  GamRevealPlayView();
}

// ---- the tournament round message -------------------------------------------------------------------

void GamFormatRoundMessage(char* text, std::size_t size, u16 round) {
  if (size == 0) return;
  std::snprintf(text, size, "%s %u %s", WinGetTextFromID(kTxtTournamentRoundStart), static_cast<unsigned>(round),
                WinGetTextFromID(kTxtTournamentRoundStartTail));
}

void GamShowTournamentRoundMessage() {
  if (MatchGetExtOption(kMatchRoundShown) == 0) {
    // Rounds left counts the rounds after the one starting.
    const i32 rounds = static_cast<i32>(MatchGetOption(kMatchRounds));
    const i32 left = static_cast<i32>(MatchGetOption(kMatchRoundsLeft));
    const i32 round = rounds - left > 0 ? rounds - left : 1;
    char text[256];
    GamFormatRoundMessage(text, sizeof text, static_cast<u16>(round));
    // Before a round's first hole the play screen holds no photograph and stays disabled until
    // the hole starts: a box on it was neither drawn nor reached by a click or Return, and the
    // round waited for ever. Such a box stands on the root, over whatever is on the screen.
    const WinHandle screen = WinGetCurrentScreenWindow();
    const bool ready = screen != kWinRootHandle && WinGetBitmapInfoHandle(screen, 0) != 0 &&
                       WinTestWindowStyle(screen, kWsEnabled) != 0;
    WinMessageBoxOn(ready ? screen : kWinRootHandle, text);
    MatchSetExtOption(kMatchRoundShown, 1);
  }
  // The round begins on the score card, where the other groups start their holes.
  GamEndHole(0);
}
