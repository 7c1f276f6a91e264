// One shot played the way a swing plays it, outside the game: the demo data's ground effects
// loaded, level ground without wind or slope scatter, the set-up made from explicit inputs (club,
// lie class, stance flag, skill, hand, the ground's slope under the ball), then the swing's own
// launch (the corrections of lie, slope, stance and overswing) and the flight to rest.
// flightlab's swing mode and the swing tests share it.
//
// Header only, as flightworld.h.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "coursemodel.h"
#include "flightworld.h"
#include "groundfx.h"
#include "sim/ballflight.h"
#include "sim/clubdist.h"
#include "sim/groundfx.h"
#include "sim/matchsettings.h"
#include "sim/swing.h"
#include "sim/wind.h"

struct FlwSwing {
  int club = 0;
  double v = 1.0;         // the swing-speed value (1.0 a full back swing)
  double timing = 0.0;    // the release timing
  double slice = 0.0;
  double fade = 0.0;
  int lieClass = 1;       // of the ground-effect tables: 0 tee, 1 fairway, 2-4 roughs, 5-7 sand
  bool shotFlag = false;
  bool stanceGiven = false;   // else the default stance of the club, lie and flag
  int open = 0;               // -16..16
  int ball = 0;               // -16..16
  int skill = 0;
  bool left = false;
  double upSlopeDeg = 0.0;    // the ground rising along the aim line
  double sideSlopeDeg = 0.0;  // the ground falling to the aim line's right
  int ground = 66;            // match option 10
  std::vector<std::pair<std::string, int>> params;
};

struct FlwSwingResult {
  MouLaunchValues launch;
  double speedMps = 0;
  double launchDeg = 0;
  double spinRads = 0;
  double carry = 0;      // metres
  double total = 0;      // metres from the start to rest
  double along = 0;      // metres along the aim line
  double side = 0;       // metres right of the aim line
  unsigned lie = 0;
};

// Loads the demo ground effects once.
// Parsed on every call: the tables belong to the ground module, which the tests' one reset
// makes fresh between tests, so a copy remembered here would outlive them.
inline void FlwLoadDemoGroundEffects() { GndParseGroundEffects(MkGroundEffectsText()); }

inline FlwSwingResult FlwPlaySwing(const FlwSwing& s) {
  constexpr double kDeg = 3.14159265358979 / 180.0;
  FlwStart();
  FlwLoadDemoGroundEffects();
  GndResetParams();
  for (const auto& [name, value] : s.params) GndSetParam(name, value);
  MatchResetSettings();
  MatchSetOption(kMoWindSpeed, 0);
  MatchSetOption(kMoGusts, 0);
  MatchSetOption(kMoGround, static_cast<u16>(s.ground));
  WndSetActive(0);
  const u16 scatter = SplGetSlopeScatterEnabled();
  SplSetSlopeScatterEnabled(0);
  // The putter rolls on green, every other club lands on fairway.
  FlwUseFlat(s.club == 18 ? kMkSurfaceGreen : kMkSurfaceFairway);
  BflSetGroundTables();
  const WorldPos start = FlwAt(0.0, 0.0);
  BflSetBallStart(&start);

  MouShotInputs in;
  in.club = static_cast<u8>(s.club);
  in.lieClass = static_cast<u8>(s.lieClass);
  in.shotSetting = s.shotFlag ? 0x8000 : 0;
  MouDefaultShotSetting(&in.shotSetting, in.club, in.lieClass);
  if (s.stanceGiven) {
    in.shotSetting = static_cast<u16>((in.shotSetting & 0xF000) | ((s.ball & 0x3F) << 6) | (s.open & 0x3F));
  }
  in.leftHanded = s.left ? 1 : 0;
  in.skillLevel = static_cast<u16>(s.skill);
  in.upSlope = s.upSlopeDeg * kDeg;
  in.sideSlope = s.sideSlopeDeg * kDeg;
  MouSetupShotFrom(in, 0.0);
  MouLaunchSwing(s.v, s.slice, s.fade, 0.0, s.timing);

  FlwSwingResult r;
  r.launch = MouGetLastLaunch();
  f64 v[3];
  BflGetVelocity(v);
  r.speedMps = BflGetBallSpeed();
  r.launchDeg = std::atan2(v[1], std::hypot(v[0], v[2])) / kDeg;
  r.spinRads = BflGetSpinRate();
  for (int guard = 0; BflStep(0) == 0 && guard < 5000; ++guard) {
  }
  WorldPos rest;
  BflGetBallPosition(&rest);
  r.carry = BflGetCarry() / 65536.0;
  r.side = (rest.x - start.x) / 65536.0;
  r.along = -(rest.z - start.z) / 65536.0;
  r.total = std::hypot(r.side, r.along);
  r.lie = BflGetLie();
  SplSetSlopeScatterEnabled(scatter);
  GndResetParams();
  return r;
}
