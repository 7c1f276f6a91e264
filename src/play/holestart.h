// The start of a round and of a hole, the address of the ball and the pacing of the frames.
//
// The module conducts play up to the moment a player may swing: it starts a round and each
// hole (loading the hole, preparing the view, the wind and the shot windows), addresses the ball
// for the player whose turn it is (his photograph, golfer, club, aim marker and flag), rebuilds
// the view when the ball was moved, and loads the golfer's animations. It also paces the frames
// of the play screen: every presented frame waits for its deadline, and the deadline moves on
// by whole frame periods from the smoothed frame time, at most ten at a time.
//
// State that the rest of the play of a hole reads: how the ball was last addressed
// (ShotAddressMode), the fresh-address flag, the saved-shot playback flag, the shot start frame
// and the frame deadline. Main thread only.
#pragma once

#include "core/types.h"

struct PictureRecord;

// ---- frame pacing ----------------------------------------------------------------------------------

// Presents the frame at its deadline and returns the next deadline; `first` 1 restarts the
// pacing at now (and presents at once).
u32 GamPaceFrame(u16 first);
// Whether a launched shot's flight is being shown (GamPlayLaunchedShot): at the whole-program
// tests' quick pace its frames are not waited for, and each shows the periods after the last
// one's however soon it is drawn. Other animations (the swing at a test screen, the divot and
// splash there) keep the real clock.
void GamSetShowingFlight(u16 showing);
u32 GamGetFrameDeadline();
u32 GamGetFramePeriod();
// The screen's frame count (the deadline) at which the shot started.
void GamSetShotStartFrame(u32 frame);
u32 GamGetShotStartFrame();
// Set while a swing and its flight are carried out; the flight then stops its computation 4.0 ms
// before a deadline instead of 3.2 ms, and the pacing grants loading time.
void GamSetSwingInProgress(u16 active);
u16 GamIsFramePacing();

// For the tests: the wait for the deadline (null: sleep and service sound), and the deadline.
using GamWaitHook = void (*)();
void GamSetPaceWaitForTests(GamWaitHook hook);
void GamSetFrameDeadlineForTests(u32 deadline);

// ---- the round, the hole and the address ---------------------------------------------------------

struct PhotoRequest;

// ShotAddressMode: 0 at the start of a hole, after continue and a confirmed drop; 1 after a
// retake (the commentary stays silent); 2 after a mulligan, a replay under penalty, a drop, a
// re-address of the same player; 3 after a pick up.
enum : u16 { kAddressFresh = 0, kAddressRetake = 1, kAddressAgain = 2, kAddressPickedUp = 3 };

// The start of a round: commentary, tee order, music, the course's club distances, the round's
// holes; outside a tournament the current hole is set again and started.
ErrorCode GamStartRound();
// The start of the current hole: the hole, the view, the wind and the shot windows are loaded
// and the first player addresses the ball. A computer-driven player's swing starts by itself.
ErrorCode GamStartHole();
// Sets the current hole, shows its number in window 225 and makes the computer golfers decide
// afresh. 0.
u16 GamSetHole(u8 hole);
// Re-enters the current hole (the lessons).
void GamEnterCurrentHole();
void GamSetShotAddressMode(u16 mode);
u16 GamGetShotAddressMode();
// Passed to the swing as its second argument: 1 for a fresh address.
u16 GamGetFreshAddress();
void GamSetFreshAddress(u16 fresh);
u16 GamIsShotRetaken();
// next 1 chooses the next player first; 0 when nobody is left on the hole, else 1.
u16 GamAddressBall(u16 next);
// A computer-driven player (a computer golfer, a recorded round) presses the swing button
// himself: it is disabled and a click posted to it at once. Nothing for a human.
void GamPressSwingButtonForComputer();
// Prepares the view and the golfer for the address of the current player.
ErrorCode GamSetUpAddress(u16 newPlayer, PhotoRequest* record);
// How many addresses have been set up since the program started: a wait that lets the game run
// on tells by it whether the next address came meanwhile.
u32 GamGetAddressCount();
// The aim marker's top: 12 pixels above the pin's screen row, kept within 48..430.
i16 GamAimMarkerY(i16 pinScreenY);
// Re-addresses the current player (the in-game menu, the course lessons).
u16 GamAddressNextPlayer();
// Rebuilds the view after the current player's ball moved (kind 46); 0.
i16 GamReplaceBallView(WorldPos* position, u16 kind, u16 dropping);
// Loads a golfer animation into the play window's picture and asks for it again in 6 s.
i16 GamLoadGolferAnimation(u32 animation);
// The play window's delayed 512: the golfer loaded as his first frame only (at address) is
// loaded whole, and drawn again at address; nothing while a swing is under way or when he is
// whole already.
void GamLoadWholeGolferAnimation(u32 animation);
// The golfer's frames go into the window's picture; the current club's swing is loaded.
void GamLoadPlayerGolferAnimation(WinHandle window);
u16 GamIsSavedShotPlayback();
void GamSetSavedShotPlayback(u16 on);
// The opening of the play screen: a hole preview (no network, system option 10) and the match
// panel (match play).
u16 GamGetHolePreviewFlag();
u16 GamGetMatchPanelFlag();
void GamClearHolePreviewFlag();
void GamClearMatchPanelFlag();
u16 GamGetRandomStartFlag();
void GamSetRandomStartFlag(u16 flag);
