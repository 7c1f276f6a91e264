// The reference for the ball flight and the computer golfer's decisions: a plain point-mass
// flight (gravity, quadratic drag and a lift along the spin, a bounce off level ground) stepped
// in doubles with nothing else: no ground model, no solids, no wind table, no track kept. A
// flight's figure is its time over this loop's for the same number of steps; a decision's is its
// time over one plain step's, so it reads "a decision costs as much as N plain steps".
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>

namespace benchsupport {

struct PlainFlight {
  int steps = 1;
  void operator()() const {
    constexpr double kDt = 0.01, kGravity = -9.81, kDrag = 0.0055, kLift = 0.0021;
    double p[3] = {0, 0, 0}, v[3] = {0, 28, -62};
    const double spin[3] = {-1, 0, 0};
    for (int i = 0; i < steps; ++i) {
      const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      const double lift[3] = {spin[1] * v[2] - spin[2] * v[1], spin[2] * v[0] - spin[0] * v[2],
                              spin[0] * v[1] - spin[1] * v[0]};
      for (int k = 0; k < 3; ++k) {
        const double a = -kDrag * speed * v[k] + kLift * speed * lift[k] + (k == 1 ? kGravity : 0);
        v[k] += a * kDt;
        p[k] += v[k] * kDt;
      }
      if (p[1] < 0) {  // a bounce that loses most of its speed
        p[1] = -p[1];
        v[1] = -0.4 * v[1];
        v[0] *= 0.7;
        v[2] *= 0.7;
      }
    }
    benchmark::DoNotOptimize(p);
  }
};

}  // namespace benchsupport
