// Ball drawing into the scene: the photograph of the play window 200 holds no balls, so every
// ball is drawn into the back buffer as a small sprite sized by its distance from the camera,
// hidden where the scene's depth image, the golfer or the flag stand in front of it, and, while
// it flies, marked on the ground under it by a one-pixel shadow. The module also undoes a
// drawing (the overlay layers call it after each presented frame), draws the other players'
// balls at rest, runs one frame of the scene for the flight display and the swing, keeps the
// current player's ball in its own window 246, and places the fly-over video window 244 away
// from the golfer.
//
// Every buffer is a fixed work block taken once at start-up (GamInit hands them over); nothing
// is allocated per frame. A screen painted twice per frame (the screen layer's repaint-again
// value) keeps a second pair of background blocks: the records then rotate, so that the caller
// always holds the drawing made one call earlier, into the other screen buffer.
#pragma once

#include <array>

#include "core/types.h"

// The ball drawing record, ten words owned by the caller:
// 0 ball wanted / drawn; 1, 2 the ball rectangle's top-left; 3 the block of the background under
// it (6 x 6 pixels); 4, 5 width (always 6) and height n; 6 shadow wanted / drawn; 7, 8 the shadow
// pixel; 9 the block of the background pixel under the shadow.
using BallMarkerRecord = std::array<u16, 10>;
enum : u16 {
  kBallWanted = 0,
  kBallX = 1,
  kBallY = 2,
  kBallBackground = 3,
  kBallWidth = 4,
  kBallHeight = 5,
  kShadowWanted = 6,
  kShadowX = 7,
  kShadowY = 8,
  kShadowBackground = 9,
};
inline constexpr u16 kBallToBackBuffer = 32767;
inline constexpr u16 kBallRectWidth = 6;

// The work blocks: coverage mask (36 bytes), packed mask (36), the spare background pair (72 and
// 2 bytes) and, with the repaint-again value set, the second pair (72 and 2).
struct BallDrawBlocks {
  MemHandle coverage = 0;
  MemHandle packed = 0;
  MemHandle background = 0;
  MemHandle shadow = 0;
  MemHandle secondBackground = 0;
  MemHandle secondShadow = 0;
};
void GamSetBallDrawBlocks(const BallDrawBlocks& blocks, u16 repaintAgain);

// Sprite size by distance in whole metres: 60 m and more 2 pixels, 30-59 3, 15-29 4, 7-14 5,
// nearer 6.
u16 GamBallSizeForDistance(u16 metres);

// Draws a ball (3 x i32 16.16 metres) and its shadow point; `pass` 1 starts a sequence; `target`
// kBallToBackBuffer draws into the back buffer, else the window of that handle receives the ball
// as its 6 x n picture at the ball's place. The record is read and rewritten.
void GamDrawPlayerBall(const WorldPos* ball, const WorldPos* shadow, u16 pass, BallMarkerRecord* record,
                       u16 target);
// Undoes a drawing: the saved backgrounds go back.
void GamDrawMarkerPair(BallMarkerRecord* record);
// The other players' balls at rest, each with its shadow on the ground.
void GamDrawAllBalls();
// One frame of the scene; `first` 1 restarts the frame timing.
void GamRedrawScene(u16 first);
// GamDrawAllBalls, then GamPaceFrame(1); its result.
u32 GamRedrawBallsAndPresent();

// The fly-over video window's rectangle (x, y, width, height), read at each hole start, and the
// word set while the video follows the flight: balls inside it are not drawn into the scene.
void GamSetVideoRect(const i16 rect[4]);
void GamGetVideoRect(i16 rect[4]);
void GamSetVideoFollow(u16 follow);
u16 GamGetVideoFollow();
// Puts window 244 on the half of the screen away from the golfer; always 1.
u16 GamPlaceVideoWindow();
// The ball's dot in the fly-over (video window 244), for the flight at the frame deadline:
// `first` 1 on the fly-over's first frame. The last dot is first put back from the video's
// pixel it covered; the ball, seen through camera slot 2 and not hidden by the fly-over's
// depth, becomes a dot of colour 83 one pixel up and left of its point, inside the video's
// inner rectangle only.
void GamDrawVideoBallDot(u16 first);
// The same for a ball at `ball`.
void GamDrawVideoBallDotAt(const WorldPos* ball, u16 first);
// How many pixels of the screen rectangle (both corners in) the play screen's panels cover as an
// address shows them: the plan view (while the option shows it), the club button, the lie,
// Swing and Options, and the chip bar and the club bag while open.
u32 GamPanelCover(i16 left, i16 top, i16 right, i16 bottom);
// 1 when the window overlaps one of the play panels 218, 212, 350, 214, 277, 204, 206 (hidden
// windows never overlap).
u16 GamOverlapsPlayPanels(WinHandle hwnd);
// The current player's ball window 246 (class 87).
i16 GamBallWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// For the tests: the module's copy of the last record (repaint-again).
BallMarkerRecord GamGetBallModuleRecordForTests();
