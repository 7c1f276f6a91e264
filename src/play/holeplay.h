// The play of a hole after the address: the flight display of a launched shot, the checks made
// where the ball comes to rest, the hand-over to the after-shot panel, and the move to the next
// player or the next hole.
//
// A shot is launched by the swing; from then on GamPlayLaunchedShot shows the flight frame by
// frame over the photograph until every computed step has been shown, finishes it and decides
// the resting lie (no photograph for the place: 22; no room to swing: 17, or 19 for a tree in
// the golfer's body box; the rest bit is kept). Message 528 to the play window, 1800 ms later,
// opens the after-shot panel; every choice, address and end of hole drops it.
#pragma once

#include "core/types.h"
#include "window/window.h"

// Results of a shot: 1 holed without a flight, 3 no shot (cancelled), 4 the flight was shown.
inline constexpr u16 kShotLeave = 1;
inline constexpr u16 kShotNone = 3;
inline constexpr u16 kShotShown = 4;

// Shows the flight launched from `position` until it rests (with the golfer's follow-through
// while a swing runs), then finishes it: `position` receives the resting place. `result` is
// the swing's: 0 shows the flight and gives kShotShown; 4 and 5 finish the flight without
// showing it; 1 (holed at address) leaves the ball where the swing put it.
u16 GamPlayLaunchedShot(WorldPos* position, u16 result = 0);
// In a network game, on the machine that plays the shot: GamPlayLaunchedShot sends the shot to
// the others (NETSendSwing) once its flight has been computed to rest and the follow-through is
// over, or at the latest when the flight is finished.
void GamSendShotToOthers(u16 send);

// The views of a flight, chosen once it has come to rest: bit 0 cut to the landing photograph
// (system option 5, a flight of more than 2 s), bit 1 the fly-over video follows the flight
// (option 6, a video open, a lie of detail neither 1 (the green) nor 2 where it was played
// from, 5001 ms or more, a fly-over for the landing place), bit 2 the putt follow (option 7, the putter, a crowd
// reaction). `startLie` is the lie the shot was played from.
enum : u16 { kViewLandingCut = 1, kViewFlyoverFollow = 2, kViewPuttFollow = 4 };
u16 GamChooseFlightViews(const WorldPos* landing, LieWord startLie);
// The views chosen for the last shot shown.
u16 GamGetFlightViews();
// The resting checks alone, for the flight's present end: photograph, swing space, commentary
// fact 33, the player's photograph for the next swing; then the after-shot hand-over (528 after
// 1800 ms) unless the result is 1 or 3. A place no photograph fits is class 22; it is played
// from there in a view that can show the golfer (GamFindOutOfViewPhoto), and where none can,
// its rest bit goes: the ball is then replayed under penalty or dropped, as a lost ball is.
void GamCheckRestingPlace(WorldPos* position, u16 result);
// Whether the golfer can be stood at `position` in the photograph: the ball on screen through
// its camera, the golfer between 10 and 200 per cent of his size (what the address needs).
bool GamCanShowGolferAt(u16 photo, const WorldPos* position);
// The view for a ball no photograph fits: the current photograph when it can show the golfer
// there, else the ball's own view when that can; false when neither can.
bool GamFindOutOfViewPhoto(const WorldPos* position, u16* photo);

// Window 200's message 528: a phrase of the commentary has ended (wParam its event; the play
// of a hole posts the first one for event 4 1800 ms after the ball came to rest, and each
// say-if-quiet posts the next). The after-shot panel opens from the swing itself; the notice
// only gives the commentator his say: one who has spoken within the last 2 s has had it, and
// the notice ends there; one quiet for longer is asked once for the event (CmntSayIfQuiet),
// and the notice that follows ends the chain. So the commentator never repeats himself while
// the panel waits for the player. Each new resting place starts afresh.
void GamHandOverAfterShot(u16 event);

// The right button over the 3-D view opens the plan view: the view of the target last set on
// the plan comes back (with the way back, window 266); without a target nothing changes.
void GamOpenPlanView();

// The next player of the hole is addressed; when nobody is left the next hole is started. 1
// when play goes on, 0 when there is no next hole or a match-play match is decided.
u16 GamNextPlayerOrHole();
u16 GamAdvancePlay();
// Ends the players' hole and starts the next one picked; as GamNextPlayerOrHole's second half.
u16 GamMoveToNextHole();
// The hole (1..18) after `hole` among the holes still in play, in course order or, with random
// order (match option 5), from a random start; 0 when none is left.
u8 GamPickNextHole(u8 hole);
// 1 when the round is over for the group on the course.
u16 GamIsRoundOver();

// The rules of a shot's result, as the after-shot panel's choices carry them out. Each first
// drops the pending after-shot hand-over and closes the panel 251.
// Continue: a lost ball (rest bit clear) costs two strokes from where it was played; a holed
// ball scores the hole at the stroke counter; any other counts one stroke and the ball is
// played from where it rests. Then the next player or hole.
void GamContinueShot();
// Mulligan: strokes and ball stay, one mulligan is used; the same player addresses again.
void GamTakeMulligan();
// Retake: nothing counts; the same player addresses again and the swing button is clicked.
void GamRetakeShot();
// Replay under penalty: two strokes, from the same spot.
void GamReplayUnderPenalty();
// Pick up: the ball is given as holed with one stroke; the continue that follows scores it.
void GamPickUpBall();
// Two strokes, then the next player or hole.
void GamPenaltyAndAdvance();
// 1 between a pick up and the continue that follows it.
u16 GamGetPickedUp();

// The after-shot panel's buttons: a click (52) or the labelled button's command (273, 9) makes
// the choice; every other message goes to the window system's push button. 0.
i16 GamContinueButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamMulliganButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamPickUpButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamRetakeButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamReplayButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
