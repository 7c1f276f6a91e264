#include "calibart.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The centre of the pad: the frame of the extremes is drawn round it (screen 157, 198).
constexpr int kPadX = 157;
constexpr int kPadY = 198;

void Fill(MkImage& img, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) img.Set(x, y, r, g, b);
  }
}

void Ellipse(MkImage& img, double cx, double cy, double rx, double ry, uint8_t r, uint8_t g, uint8_t b) {
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) img.Set(x, y, r, g, b);
    }
  }
}

}  // namespace

MkImage MkDrawCalibrationBackdrop() {
  MkImage img(640, 480);
  // A soft green field, lighter towards the top.
  for (int y = 0; y < 480; ++y) {
    const double t = y / 479.0;
    for (int x = 0; x < 640; ++x) {
      const double v = 0.5 + 0.5 * std::sin(x * 0.02 + y * 0.013) * 0.05;
      img.Set(x, y, static_cast<uint8_t>(40 + 30 * (1 - t) + 10 * v), static_cast<uint8_t>(110 + 60 * (1 - t) + 20 * v),
              static_cast<uint8_t>(50 + 20 * (1 - t)));
    }
  }
  // The title band and the instruction panel, bevelled.
  Fill(img, 24, 14, 616, 52, 20, 60, 30);
  Fill(img, 290, 80, 616, 230, 24, 52, 32);
  Fill(img, 290, 80, 616, 82, 70, 110, 80);
  Fill(img, 290, 228, 616, 230, 10, 25, 15);
  // The pad the mouse moves over, with cross hairs through its centre.
  Fill(img, 40, 90, 276, 308, 210, 205, 190);
  Fill(img, 40, 90, 276, 92, 240, 238, 228);
  Fill(img, 40, 306, 276, 308, 140, 135, 120);
  Fill(img, 44, kPadY, 272, kPadY + 1, 170, 165, 150);
  Fill(img, kPadX, 94, kPadX + 1, 304, 170, 165, 150);
  return img;
}

MkImage MkDrawCalibrationMouse(int k) {
  constexpr int kW = 28, kH = 36;
  MkImage img(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) img.Set(x, y, 255, 0, 255);  // the key colour
  }
  // The body, its two buttons and the cable; then an arrow the way it is pushed.
  Ellipse(img, 14, 20, 8, 12, 60, 60, 70);
  Ellipse(img, 14, 20, 7, 11, 200, 200, 210);
  Fill(img, 13, 8, 15, 18, 60, 60, 70);
  Fill(img, 7, 16, 22, 17, 60, 60, 70);
  Fill(img, 13, 1, 15, 8, 60, 60, 70);
  const uint8_t ar = 200, ag = 30, ab = 30;
  auto arrow = [&](int x0, int y0, int dx, int dy) {
    for (int i = 0; i < 8; ++i) img.Set(x0 + dx * i, y0 + dy * i, ar, ag, ab);
    for (int j = 1; j < 4; ++j) {
      const int tx = x0 + dx * (7 - j), ty = y0 + dy * (7 - j);
      img.Set(tx + dy * j, ty + dx * j, ar, ag, ab);
      img.Set(tx - dy * j, ty - dx * j, ar, ag, ab);
    }
  };
  if (k == 1) arrow(7, 33, -1, 0);
  if (k == 2) arrow(21, 33, 1, 0);
  if (k == 3) arrow(25, 10, 0, -1);
  if (k == 4) arrow(25, 25, 0, 1);
  return img;
}

bool MkWriteCalibrationArt(const std::string& start) {
  bool ok = MkWriteBytes(start + "/DATA/CALIB_BD.P24", MkEncodeP24(MkDrawCalibrationBackdrop()));
  for (int k = 1; k <= 4; ++k) {
    ok = ok && MkWriteBytes(start + "/DATA/CAL_MSE" + std::to_string(k) + ".P24", MkEncodeP24(MkDrawCalibrationMouse(k)));
  }
  return ok;
}
