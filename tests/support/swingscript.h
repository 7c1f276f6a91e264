// Input-script lines for a scripted mouse swing: timed "move" lines 25 ms apart (one mouse
// report per swing sample), the swing button pressed at address and let go near impact.
//
// A swing is described as a golfer would: how far back (the share of a full back swing), how
// fast the club comes down against that (tempo 1: a down swing as quick as the back swing was
// long), when the button is let go (samples after the club passes the ball; negative is
// before) and the slope of the hand's path (dy per dx). The moves are in raw mouse counts for
// a new player (mouse range 793, the default, whose scale for the driver is 2000 / 793): the
// back swing is a push to the right (the default mouse direction turns it round), 20 samples
// long; a pause of two samples at the top; then the down swing and follow-through. The whole-
// program tests' mouse is calibrated to +-120 counts (support/teststart.h), which the swing
// stretches to +-256.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

namespace testsupport {

struct SwingScriptSpec {
  double length = 1.0;     // of a full back swing (2000 path units)
  double tempo = 1.0;      // the down swing's speed against its length
  int release = 1;         // samples after impact the button goes up (negative: before)
  double slope = 0.0;      // dy / dx of the down swing's path
  double scale = 2000.0 / 793.0 * 256.0 / 120.0;  // a new player's driver, calibrated mouse
  int backSamples = 20;
};

inline std::string MoveLine(int dx, int dy) {
  return "move " + std::to_string(dx) + " " + std::to_string(dy) + "\nwait 25\n";
}

inline std::string MakeSwingScript(const SwingScriptSpec& s) {
  std::string out = "down left\nwait 25\n";
  // The back swing: the path falls by 2000 x length in equal steps, the last one short so as
  // not to pass it.
  const double target = 2000.0 * s.length;
  const int step = std::max(1, static_cast<int>(std::floor(target / s.backSamples / s.scale)));
  double done = 0;
  for (int i = 0; i < s.backSamples; ++i) {
    const int dx = i + 1 < s.backSamples ? step : static_cast<int>(std::floor((target - done) / s.scale));
    if (dx <= 0) break;
    out += MoveLine(dx, 0);
    done += dx * s.scale;
  }
  out += "wait 50\n";
  // The down swing: speed 230 x tempo a sample (the swing reads 10 / 9 of it, out of 256).
  const double speed = 230.0 * s.tempo / s.scale;
  const double total = 2000.0 * s.length * 2;  // down to the ball and as far through
  const int samples = static_cast<int>(std::ceil(total / (230.0 * s.tempo))) + 4;
  const int impact = static_cast<int>(std::ceil(2000.0 * s.length / (230.0 * s.tempo)));
  const int dx = -static_cast<int>(std::lround(speed));
  const int dy = static_cast<int>(std::lround(-dx * s.slope));
  for (int i = 0; i < samples; ++i) {
    if (i == impact + s.release) out += "up left\n";
    out += MoveLine(dx, dy);
  }
  if (impact + s.release >= samples) out += "up left\n";
  return out;
}

}  // namespace testsupport
