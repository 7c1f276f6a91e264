// What the course's scene asks of the golfer's animation and the game above it.
//
// The scene (the photograph and its depth, the sky, the flag, the green's grid, the view's solids
// and the choice of photograph) lies below the golfer that is drawn into it, yet it draws a few
// things of his: the flag's cloth goes over the golfer's frame where he stands in front of it, the
// photograph cache hands the golfer the picture he is drawn on, the green's grid marks his shadow
// for redrawing, and the camera's choice of a swing for the lie reads the swing table. The grid
// also puts the play screen's buttons back, and the choice of photograph asks where the play
// screen's panels stand. Those calls go through this one table, as the
// simulation's go through sim/simservices.h: each higher module fills its own entries with a
// static SceneServicesFiller beside its code when it is part of the program (anim/golfer.cpp,
// anim/altview.cpp, anim/swingtable.cpp, anim/shadow.cpp, play/game.cpp,
// play/balldraw.cpp), never by an include
// from below. The scene tells the commentary its facts and asks whether the network is started
// through the simulation's table (SimCommentaryFact, SimNetworkStarted). An entry not filled
// answers as a program without that module: no swings for a lie, nothing drawn, the normal view.
#pragma once

#include "core/errors.h"
#include "core/types.h"

struct SceneServices {
  // The swing table (anim/swingtable.cpp): the swings valid for a lie's kind, their count.
  u16 (*validSwings)(MemHandle* list, u8 kind) = [](MemHandle*, u8) { return u16{0}; };  // AnimBuildValidSwings
  // The golfer (anim/golfer.cpp).
  ErrorCode (*blitGolferFrame)(MemHandle dest, i16 x, i16 y, i16 width, i16 height, u16 flags) =
      [](MemHandle, i16, i16, i16, i16, u16) { return ErrorCode{kErrNone}; };  // AnimBlitGolferFrame
  void (*setGolferTargetImage)(MemHandle image) = [](MemHandle) {};           // AnimSetTargetImage
  // His coverage taken from his first frame, for a golfer who has drawn none yet.
  ErrorCode (*matteFromFirstFrame)() = [] { return ErrorCode{kErrNone}; };      // AnimMatteFromFirstFrame
  // The alternative view (anim/altview.cpp): 0 the normal view.
  u16 (*altViewMode)() = [] { return u16{0}; };                               // AnimGetAltViewMode
  // The golfer's shadow (anim/shadow.cpp).
  void (*markShadowRedraw)() = [] {};                                         // ShdMarkRedraw
  // The play screen's buttons (play/game.cpp).
  void (*resetPlayButtons)() = [] {};                                         // GamResetPlayButtons
  // How many pixels of a screen rectangle (both corners in) the play screen's panels cover at an
  // address (play/balldraw.cpp): the choice of photograph keeps the golfer and his ball out from
  // under them where it can.
  u32 (*panelCover)(i16 left, i16 top, i16 right, i16 bottom) = [](i16, i16, i16, i16) { return u32{0}; };  // GamPanelCover
};

// The table, for the higher modules to fill their entries (at static initialisation) and for
// the scene to call.
SceneServices& SceneGetServices();

// A module fills its entries with one static object beside its code:
//   const SceneServicesFiller kAltViewFillsSceneServices([](SceneServices& s) { s.altViewMode = AnimGetAltViewMode; });
struct SceneServicesFiller {
  explicit SceneServicesFiller(void (*fill)(SceneServices& services)) { fill(SceneGetServices()); }
};
