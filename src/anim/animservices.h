// What the golfer, the previews, the opening and the video window ask of the game above them.
//
// The animations draw the current player (his hand, his ball, his club, his shirt's colour and
// his view of the golfer), and the opening, the previews and the video window take a few
// decisions from the game and its screens: whether the calibration or the lesson comes after the
// opening, whether the game menu is open or a saved shot plays back, which screen the lesson's
// video plays on, the ball dot drawn over the video, and the lesson's text stepped on the teletype. Those calls go through this one table,
// as the simulation's go through sim/simservices.h: each higher module fills its own entries
// with a static AnimServicesFiller beside its code when it is part of the program
// (play/player.cpp, play/calib.cpp, play/game.cpp, play/gamesound.cpp, play/holestart.cpp,
// play/balldraw.cpp, screens/lesson.cpp, screens/lessonscreens.cpp, screens/fbbar.cpp), never by an include from below. An entry not filled
// answers as a program without that module: no current player (0xFFFF), right-handed, his ball
// at the origin, club 0, every detail 0; no calibration, no lesson, no game menu, no playback, no
// screen for the video, no dot.
#pragma once

#include "core/types.h"
#include "window/winclasses.h"

struct AnimServices {
  // The player table (play/player.cpp).
  u16 (*currentPlayer)() = [] { return u16{0xFFFF}; };           // PlrGetCurrentPlayer
  void (*ballPosition)(WorldPos* out) = [](WorldPos* out) { *out = WorldPos{}; };  // PlrGetBallPosition
  u8 (*club)() = [] { return u8{0}; };                           // PlrGetClub
  u16 (*rightHanded)() = [] { return u16{1}; };                  // PlrIsRightHanded
  u16 (*detail)(u16 option, u16 source) = [](u16, u16) { return u16{0}; };  // PlrGetDetail
  // The game (play/calib.cpp, play/game.cpp, play/gamesound.cpp, play/holestart.cpp,
  // play/balldraw.cpp).
  u16 (*calibrationNeeded)() = [] { return u16{0}; };            // MouCalibrationNeeded
  u16 (*gameMenuOpen)() = [] { return u16{0}; };                 // GamIsGameMenuOpen
  void (*stopGameSounds)() = [] {};                              // GamStopGameSounds
  u16 (*savedShotPlayback)() = [] { return u16{0}; };            // GamIsSavedShotPlayback
  void (*drawVideoBallDot)(u16 first) = [](u16) {};              // GamDrawVideoBallDot
  // The lessons (screens/lesson.cpp).
  u16 (*lessonFileExists)() = [] { return u16{0}; };             // LesLessonFileExists
  WinHandle (*introScreenHandle)() = [] { return WinHandle{0}; };  // LesGetIntroScreenHandle
  // One step of the lesson's text on the teletype: the lesson channel's result.
  i16 (*stepLessonText)() = [] { return i16{0}; };               // LesStepLessonText
  // The shadow's window (anim/shadow.cpp) hands what it does not handle to the play view's
  // panels (play/game.cpp), and keeps clear of the lesson's lower panel and the feedback bar
  // (screens/lessonscreens.cpp, screens/fbbar.cpp). Without them: a plain picture window, no
  // panel, no bar.
  i16 (*panelWindowProc)(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) =
      WinBitmapWindowProc;                                       // GamPanelWindowProc
  u16 (*lowerPanelRect)(i16 rect[4]) = [](i16*) { return u16{0}; };  // GscGetLowerPanelRect
  u16 (*fbBarVisible)() = [] { return u16{0}; };                 // FbbIsBarVisible
  void (*maskFbBarArea)(MemHandle mask, const i16 rect[4]) = [](MemHandle, const i16*) {};  // FbbMaskBarArea
};

// The table, for the higher modules to fill their entries (at static initialisation) and for
// the animations to call.
AnimServices& AnimGetServices();

// A module fills its entries with one static object beside its code:
//   const AnimServicesFiller kPlayerFillsAnimServices([](AnimServices& s) { s.club = PlrGetClub; });
struct AnimServicesFiller {
  explicit AnimServicesFiller(void (*fill)(AnimServices& services)) { fill(AnimGetServices()); }
};
