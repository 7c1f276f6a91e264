// flightlab: launches one shot through the game's own ball flight and prints what it did.
//
//   flightlab [--club N] [--power X] [--path X] [--face X] [--left]
//             [--wind-mph X] [--wind-dir DEG] [--gust PERCENT] [--seed N] [--ground 0|33|66|100]
//             [--no-scatter] [--aim DEG]
//             (--flat | --course 3 --hole H [--x X --z Z]) [--csv FILE]
//
// --flat: level ground at 0 m, fairway everywhere, no solids, the ball from the origin aimed
// along -z (bearing 0). --course 3 --hole H: the demo course's hole with its solids, the ball
// from the back tee (or from --x/--z, metres) aimed at the pin. The wind blows toward the
// bearing --wind-dir (degrees; 0 is along -z, a tailwind for a shot at bearing 0). Output: one
// "name: value" line each (solid_material: the material of the first solid met, 13 foliage, 0
// none; solid_step: its step, -1 none); --csv writes every computed step (time, position,
// ground height).
//
//   flightlab --swing V --timing P [--slice S --fade F] --lie CLASS [--shot-flag] [--skill L]
//             [--club N] [--left] [--up-slope DEG] [--side-slope DEG] [--ground G]
//             [--open O --ball B]
//             [--param NAME=VALUE ...]
//
// Swing mode plays the shot as a swing does, on level ground with the demo ground effects: the
// set-up for the club, the lie class (0 tee, 1 fairway, 2-4 the roughs, 5-7 sand ...), the
// shot flag, skill level, hand and the slope under the ball (the stance is the default one for
// the club, lie and flag unless --open and --ball give it), then the swing's launch with its
// corrections. It prints the adjusted launch values (adj_...) before the flight's lines;
// side_m is the rest point's distance right of the aim line.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "course/borders.h"
#include "course/landscape.h"
#include "flightworld.h"
#include "sim/ballflight.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"
#include "swinglab.h"

namespace {

constexpr double kPi = 3.14159265358979;

struct Options {
  int club = 0;
  double power = 1.0;
  double path = 0.0;
  double face = 0.0;
  bool left = false;
  double windMph = 0.0;
  double windDir = 0.0;
  int gust = 0;
  unsigned seed = 1;
  int ground = 66;
  bool scatter = true;
  bool flat = false;
  int course = 0;
  int hole = 0;
  bool haveX = false, haveZ = false, haveAim = false;
  double x = 0, z = 0, aim = 0;
  std::string csv;
  bool swing = false;
  bool haveTiming = false;
  bool haveLie = false;
  FlwSwing shot;
};

int Usage(const char* why) {
  std::fprintf(stderr, "flightlab: %s\n", why);
  std::fprintf(stderr,
               "usage: flightlab [--club N] [--power X] [--path X] [--face X] [--left]\n"
               "  [--wind-mph X] [--wind-dir DEG] [--gust PERCENT] [--seed N] [--ground 0|33|66|100]\n"
               "  [--no-scatter] [--aim DEG] (--flat | --course 3 --hole H [--x X --z Z]) [--csv FILE]\n");
  return 2;
}

bool Parse(int argc, char** argv, Options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        *error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    const char* v = nullptr;
    if (a == "--flat") o->flat = true;
    else if (a == "--left") o->left = true;
    else if (a == "--no-scatter") o->scatter = false;
    else if (a == "--club") { if (!(v = value("--club"))) return false; o->club = std::atoi(v); }
    else if (a == "--power") { if (!(v = value("--power"))) return false; o->power = std::atof(v); }
    else if (a == "--path") { if (!(v = value("--path"))) return false; o->path = std::atof(v); }
    else if (a == "--face") { if (!(v = value("--face"))) return false; o->face = std::atof(v); }
    else if (a == "--wind-mph") { if (!(v = value("--wind-mph"))) return false; o->windMph = std::atof(v); }
    else if (a == "--wind-dir") { if (!(v = value("--wind-dir"))) return false; o->windDir = std::atof(v); }
    else if (a == "--gust") { if (!(v = value("--gust"))) return false; o->gust = std::atoi(v); }
    else if (a == "--seed") { if (!(v = value("--seed"))) return false; o->seed = static_cast<unsigned>(std::strtoul(v, nullptr, 0)); }
    else if (a == "--ground") { if (!(v = value("--ground"))) return false; o->ground = std::atoi(v); }
    else if (a == "--course") { if (!(v = value("--course"))) return false; o->course = std::atoi(v); }
    else if (a == "--hole") { if (!(v = value("--hole"))) return false; o->hole = std::atoi(v); }
    else if (a == "--x") { if (!(v = value("--x"))) return false; o->x = std::atof(v); o->haveX = true; }
    else if (a == "--z") { if (!(v = value("--z"))) return false; o->z = std::atof(v); o->haveZ = true; }
    else if (a == "--aim") { if (!(v = value("--aim"))) return false; o->aim = std::atof(v); o->haveAim = true; }
    else if (a == "--csv") { if (!(v = value("--csv"))) return false; o->csv = v; }
    else if (a == "--swing") { if (!(v = value("--swing"))) return false; o->swing = true; o->shot.v = std::atof(v); }
    else if (a == "--timing") { if (!(v = value("--timing"))) return false; o->haveTiming = true; o->shot.timing = std::atof(v); }
    else if (a == "--slice") { if (!(v = value("--slice"))) return false; o->shot.slice = std::atof(v); }
    else if (a == "--fade") { if (!(v = value("--fade"))) return false; o->shot.fade = std::atof(v); }
    else if (a == "--lie") { if (!(v = value("--lie"))) return false; o->haveLie = true; o->shot.lieClass = std::atoi(v); }
    else if (a == "--shot-flag") o->shot.shotFlag = true;
    else if (a == "--open") { if (!(v = value("--open"))) return false; o->shot.stanceGiven = true; o->shot.open = std::atoi(v); }
    else if (a == "--ball") { if (!(v = value("--ball"))) return false; o->shot.stanceGiven = true; o->shot.ball = std::atoi(v); }
    else if (a == "--skill") { if (!(v = value("--skill"))) return false; o->shot.skill = std::atoi(v); }
    else if (a == "--up-slope") { if (!(v = value("--up-slope"))) return false; o->shot.upSlopeDeg = std::atof(v); }
    else if (a == "--side-slope") { if (!(v = value("--side-slope"))) return false; o->shot.sideSlopeDeg = std::atof(v); }
    else if (a == "--param") {
      if (!(v = value("--param"))) return false;
      const std::string pv = v;
      const size_t eq = pv.find('=');
      if (eq == std::string::npos || eq == 0) return *error = "--param needs NAME=VALUE", false;
      o->shot.params.emplace_back(pv.substr(0, eq), std::atoi(pv.c_str() + eq + 1));
    }
    else {
      *error = "unknown option " + a;
      return false;
    }
  }
  if (o->club < 0 || o->club > 18) return *error = "--club must be 0..18", false;
  if (o->swing) {
    if (!o->haveTiming || !o->haveLie) return *error = "--swing needs --timing and --lie", false;
    if (!(o->shot.v > 0.0 && o->shot.v <= 2.0)) return *error = "--swing must be above 0 and at most 2", false;
    if (o->shot.lieClass < 0 || o->shot.lieClass > 11) return *error = "--lie must be 0..11", false;
    if (o->shot.skill < 0 || o->shot.skill > 2) return *error = "--skill must be 0..2", false;
    if (o->shot.open < -16 || o->shot.open > 16 || o->shot.ball < -16 || o->shot.ball > 16) {
      return *error = "--open and --ball must be -16..16", false;
    }
    if (o->ground != 0 && o->ground != 33 && o->ground != 66 && o->ground != 100) {
      return *error = "--ground must be 0, 33, 66 or 100", false;
    }
    for (const auto& [name, value] : o->shot.params) {
      if (!GndSetParam(name, value)) return *error = "no tuning parameter " + name, false;
    }
    GndResetParams();
    o->shot.club = o->club;
    o->shot.left = o->left;
    o->shot.ground = o->ground;
    return true;
  }
  if (!(o->power > 0.0 && o->power <= 2.0)) return *error = "--power must be above 0 and at most 2", false;
  if (o->flat == (o->course != 0)) return *error = "give either --flat or --course 3 --hole H", false;
  if (!o->flat && (o->course != 3 || o->hole < 1 || o->hole > 18)) {
    return *error = "only the demo course 3 exists, with holes 1..18", false;
  }
  if (o->haveX != o->haveZ) return *error = "--x and --z go together", false;
  if (o->windMph < 0.0 || o->windMph > 30.0) return *error = "--wind-mph must be 0..30", false;
  if (o->gust < 0 || o->gust > 100) return *error = "--gust must be 0..100", false;
  if (o->ground != 0 && o->ground != 33 && o->ground != 66 && o->ground != 100) {
    return *error = "--ground must be 0, 33, 66 or 100", false;
  }
  return true;
}

double Metres(Fixed v) { return v / 65536.0; }

int SwingMode(const FlwSwing& shot) {
  const FlwSwingResult r = FlwPlaySwing(shot);
  std::printf("club: %d\n", shot.club);
  std::printf("adj_speed: %.4f\n", r.launch.speed);
  std::printf("adj_slice: %.4f\n", r.launch.slice);
  std::printf("adj_fade: %.4f\n", r.launch.fade);
  std::printf("adj_direction: %.4f\n", r.launch.direction);
  std::printf("adj_bearing_deg: %.4f\n", r.launch.bearing * 180.0 / kPi);
  std::printf("adj_spin: %.4f\n", r.launch.spin);
  std::printf("adj_angle_deg: %.4f\n", r.launch.angle * 180.0 / kPi);
  std::printf("speed_mps: %.4f\n", r.speedMps);
  std::printf("launch_deg: %.4f\n", r.launchDeg);
  std::printf("spin_rads: %.4f\n", r.spinRads);
  std::printf("carry_m: %.4f\n", r.carry);
  std::printf("total_m: %.4f\n", r.total);
  std::printf("side_m: %.4f\n", r.side);
  std::printf("lie_class: %u\n", (r.lie >> 8) & 0x7F);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!Parse(argc, argv, &o, &error)) return Usage(error.c_str());

  if (o.swing) return SwingMode(o.shot);

  FlwStart();
  SplSetSlopeScatterEnabled(o.scatter ? 1 : 0);
  MatchResetSettings();
  MatchSetOption(kMoGround, static_cast<u16>(o.ground));
  WorldPos start;
  double aim = 0.0;
  if (o.flat) {
    FlwUseFlat();
    start = FlwAt(o.haveX ? o.x : 0.0, o.haveZ ? o.z : 0.0);
  } else {
    const MkHoleModel& hole = FlwUseDemoHole(o.hole);
    const MkPoint tee = hole.tees[3];
    start = FlwAt(o.haveX ? o.x : tee.x, o.haveZ ? o.z : tee.z);
    aim = std::atan2(hole.pin.x - Metres(start.x), -(hole.pin.z - Metres(start.z)));
  }
  if (o.haveAim) aim = o.aim * kPi / 180.0;

  // The wind: option 8 is the slider (30 mph at 100), option 9 the gusts; the hole's direction.
  CrsGetHoleRecord()->wind = static_cast<f32>(o.windDir * kPi / 180.0);
  MatchSetOption(kMoWindSpeed, static_cast<u16>(std::lround(o.windMph * 100.0 / 30.0)));
  MatchSetOption(kMoGusts, static_cast<u16>(o.gust));
  WndSetActive(o.windMph > 0.0 ? 1 : 0);
  WndInitForHole(o.seed, 0);  // no mode-1 advance follows: the clock is never read

  BflSetGroundTables();
  BflSetBallStart(&start);
  BflLaunchBall(static_cast<i16>(o.club), o.power, o.path, o.face, aim, o.left ? 0 : 1);
  f64 v[3];
  BflGetVelocity(v);
  const double speed = BflGetBallSpeed();
  const double launch = std::atan2(v[1], std::hypot(v[0], v[2])) * 180.0 / kPi;
  const double spinRate = BflGetSpinRate();

  int guard = 0;
  while (BflStep(0) == 0 && ++guard < 5000) {
  }

  // Walk the computed track for the apex and the CSV.
  const BflFlightTrack& track = BflGetTrack();
  std::FILE* csv = nullptr;
  if (!o.csv.empty()) {
    csv = std::fopen(o.csv.c_str(), "w");
    if (!csv) {
      std::fprintf(stderr, "flightlab: cannot write %s\n", o.csv.c_str());
      return 1;
    }
    std::fprintf(csv, "step,time_s,x_m,y_m,z_m,ground_m\n");
  }
  WorldPos p = start;
  Fixed ground = SplGetGroundHeight(&start);
  double apex = 0.0;
  if (csv) std::fprintf(csv, "0,0.000,%.4f,%.4f,%.4f,%.4f\n", Metres(p.x), Metres(p.y), Metres(p.z), Metres(ground));
  for (u16 i = 0; i < track.computedSteps; ++i) {
    p.x += 8 * track.steps[i].dx;
    p.y += 8 * track.steps[i].dy;
    p.z += 8 * track.steps[i].dz;
    ground += 8 * track.steps[i].dGround;
    apex = std::max(apex, Metres(p.y - start.y));
    if (csv) {
      std::fprintf(csv, "%u,%.3f,%.4f,%.4f,%.4f,%.4f\n", i + 1, (i + 1) * 0.025, Metres(p.x),
                   Metres(p.y), Metres(p.z), Metres(ground));
    }
  }
  if (csv) std::fclose(csv);

  WorldPos rest;
  BflGetBallPosition(&rest);
  const LieWord lie = BflGetLie();
  const u16 landing = BflGetFirstLandingStep();
  std::printf("club: %d\n", o.club);
  std::printf("speed_mps: %.4f\n", speed);
  std::printf("launch_deg: %.4f\n", launch);
  std::printf("spin_rads: %.4f\n", spinRate);
  std::printf("launch_bearing_deg: %.4f\n", BflGetLaunchBearing() * 180.0 / kPi);
  std::printf("landing_step: %d\n", landing == 0x7FFF ? -1 : static_cast<int>(landing));
  const u16 solidStep = BflGetFirstSolidStep();
  std::printf("solid_material: %u\n", BflGetFirstSolidMaterial());
  std::printf("solid_step: %d\n", solidStep == 0x7FFF ? -1 : static_cast<int>(solidStep));
  std::printf("carry_m: %.4f\n", Metres(BflGetCarry()));
  std::printf("apex_m: %.4f\n", apex);
  std::printf("steps: %u\n", track.computedSteps);
  std::printf("events: %u\n", track.eventCount);
  std::printf("rest_x: %.4f\n", Metres(rest.x));
  std::printf("rest_y: %.4f\n", Metres(rest.y));
  std::printf("rest_z: %.4f\n", Metres(rest.z));
  std::printf("total_m: %.4f\n", std::hypot(Metres(rest.x - start.x), Metres(rest.z - start.z)));
  std::printf("lie: 0x%04X\n", lie);
  std::printf("lie_class: %u\n", (lie >> 8) & 0x7F);
  std::printf("surface: %u\n", lie & 0xFF);
  std::printf("phase: %u\n", BflGetEndPhase());
  std::printf("wind_mph_end: %.2f\n", WndGetSpeedMph());
  return 0;
}
