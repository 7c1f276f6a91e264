#include "ballsprite.h"

#include <algorithm>
#include <cmath>

#include "files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

std::vector<uint8_t> MkBuildBallImages() {
  std::vector<uint8_t> out(kMkBallFileBytes, 0);
  constexpr double kCentre = 5.5;  // the image's middle, in samples
  constexpr double kRadius = 5.6;
  for (int image = 0; image < kMkBallImages; ++image) {
    const double turn = image * 2.0 * kPi / kMkBallImages;
    for (int r = 0; r < kMkBallSide; ++r) {
      for (int c = 0; c < kMkBallSide; ++c) {
        // Coverage of the sample by the disc, from 4 x 4 points inside it: the soft edge.
        int inside = 0;
        double nx = 0, ny = 0, nz = 0;
        for (int sy = 0; sy < 4; ++sy) {
          for (int sx = 0; sx < 4; ++sx) {
            const double x = (c + (sx + 0.5) / 4.0 - 0.5 - kCentre) / kRadius;
            const double y = (r + (sy + 0.5) / 4.0 - 0.5 - kCentre) / kRadius;
            const double d2 = x * x + y * y;
            if (d2 >= 1.0) continue;
            ++inside;
            nx += x, ny += y, nz += std::sqrt(1.0 - d2);
          }
        }
        uint8_t* sample = &out[((image * kMkBallSide + r) * kMkBallSide + c) * 4];
        if (inside == 0) continue;  // clear and transparent
        nx /= inside, ny /= inside, nz /= inside;
        // Light from the upper left and in front; a little ambient so the far side is grey.
        const double light = std::max(0.0, (-0.45 * nx - 0.55 * ny + 0.70 * nz));
        double shade = 0.45 + 0.55 * light;
        // The band of dimples: points near a great circle that turns with the image.
        const double bx = std::cos(turn), bz = std::sin(turn);
        const double band = std::abs(nx * bx + nz * bz);
        if (band < 0.18 && nz > 0.2) shade *= 0.82;
        const double white = 255.0 * shade;
        sample[0] = Byte(white);
        sample[1] = Byte(white);
        sample[2] = Byte(white * 0.97);  // a warm white
        sample[3] = Byte(255.0 * inside / 16.0);
      }
    }
  }
  return out;
}

bool MkWriteBallSprite(const std::string& dataFolder) {
  const std::vector<uint8_t> bytes = MkBuildBallImages();
  const std::string path = dataFolder + "/BALL.B24";
  return MkWriteBytes(path, bytes);
}
