#include "playart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sceneart.h"
#include "uiart.h"

namespace {

struct Rgb {
  int r, g, b;
};

// The play screen's look: slate panels, a gold rim, light text areas.
constexpr Rgb kSlateTop = {52, 62, 80};
constexpr Rgb kSlateBottom = {20, 24, 32};
constexpr Rgb kRim = {200, 164, 76};
constexpr Rgb kRimDark = {96, 74, 28};
constexpr Rgb kLight = {150, 164, 188};
constexpr Rgb kShade = {8, 10, 14};
constexpr Rgb kBlueTop = {40, 84, 150};
constexpr Rgb kBlueBottom = {16, 36, 80};
constexpr Rgb kWhite = {246, 246, 240};

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
          static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
          static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}

void Put(MkImage& image, int x, int y, Rgb c) {
  // The key colour itself must never be drawn: nudge it.
  if (c.r == 255 && c.g == 0 && c.b == 255) c.g = 1;
  image.Set(x, y, static_cast<uint8_t>(std::clamp(c.r, 0, 255)),
            static_cast<uint8_t>(std::clamp(c.g, 0, 255)),
            static_cast<uint8_t>(std::clamp(c.b, 0, 255)));
}

MkImage Keyed(int w, int h) {
  MkImage image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.Set(x, y, 255, 0, 255);
  }
  return image;
}

void Fill(MkImage& image, int x0, int y0, int w, int h, Rgb c) {
  for (int y = std::max(0, y0); y < std::min(image.height, y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(image.width, x0 + w); ++x) Put(image, x, y, c);
  }
}

// How far (x, y) lies inside a rounded rectangle: < 0 outside, 0..1 on the rim, more inside.
double Inside(int x, int y, int x0, int y0, int w, int h, int radius) {
  const double px = x + 0.5, py = y + 0.5;
  const double cx = std::clamp(px, x0 + radius + 0.0, x0 + w - radius + 0.0);
  const double cy = std::clamp(py, y0 + radius + 0.0, y0 + h - radius + 0.0);
  const double dx = px - cx, dy = py - cy;
  const double corner = std::sqrt(dx * dx + dy * dy);
  const double edge = std::min({px - x0, x0 + w - px, py - y0, y0 + h - py});
  return (dx != 0 || dy != 0) ? radius - corner : edge;
}

struct PanelStyle {
  Rgb top = kSlateTop;
  Rgb bottom = kSlateBottom;
  Rgb rim = kRim;
  int radius = 6;
};

// A rounded panel: a rim, a one-pixel light edge inside it at the top and left and a dark one at
// the bottom and right, over a vertical gradient. Outside it the image stays as it was.
void Panel(MkImage& image, int x0, int y0, int w, int h, const PanelStyle& style) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const double d = Inside(x, y, x0, y0, w, h, style.radius);
      if (d <= 0) continue;
      Rgb c = Mix(style.top, style.bottom, static_cast<double>(y - y0) / std::max(1, h - 1));
      if (d < 1.0) {
        c = style.rim;
      } else if (d < 2.0) {
        const bool upperLeft = (y - y0) < h / 2 ? (x - x0) < w - 3 : (x - x0) < 3;
        c = upperLeft ? Mix(c, kLight, 0.55) : Mix(c, kShade, 0.6);
      }
      Put(image, x, y, c);
    }
  }
}

// A flat, light field for text inside a panel.
void TextField(MkImage& image, int x0, int y0, int w, int h, Rgb fill) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const double d = Inside(x, y, x0, y0, w, h, 3);
      if (d <= 0) continue;
      Put(image, x, y, d < 1.0 ? Mix(fill, kShade, 0.5) : fill);
    }
  }
}

void Disc(MkImage& image, double cx, double cy, double r, Rgb c) {
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d <= r) Put(image, x, y, c);
    }
  }
}

// A shaded ball: light from the upper left.
void Ball(MkImage& image, double cx, double cy, double r) {
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double d = std::hypot(dx, dy);
      if (d > r) continue;
      const double light = std::clamp(1.0 - std::hypot(dx + r * 0.35, dy + r * 0.35) / (r * 1.6), 0.0, 1.0);
      Put(image, x, y, d > r - 1 ? Rgb{90, 96, 100} : Mix({150, 156, 162}, kWhite, light));
    }
  }
}

void Line(MkImage& image, double x0, double y0, double x1, double y1, double width, Rgb c) {
  const double len = std::hypot(x1 - x0, y1 - y0);
  const int minX = static_cast<int>(std::min(x0, x1) - width - 1), maxX = static_cast<int>(std::max(x0, x1) + width + 1);
  const int minY = static_cast<int>(std::min(y0, y1) - width - 1), maxY = static_cast<int>(std::max(y0, y1) + width + 1);
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const double px = x + 0.5, py = y + 0.5;
      double t = len > 0 ? ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / (len * len) : 0;
      t = std::clamp(t, 0.0, 1.0);
      if (std::hypot(px - (x0 + t * (x1 - x0)), py - (y0 + t * (y1 - y0))) <= width / 2) Put(image, x, y, c);
    }
  }
}

// A filled triangle.
void Triangle(MkImage& image, double ax, double ay, double bx, double by, double cx, double cy, Rgb c) {
  const auto side = [](double px, double py, double x0, double y0, double x1, double y1) {
    return (px - x0) * (y1 - y0) - (py - y0) * (x1 - x0);
  };
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double s1 = side(px, py, ax, ay, bx, by), s2 = side(px, py, bx, by, cx, cy),
                   s3 = side(px, py, cx, cy, ax, ay);
      if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) Put(image, x, y, c);
    }
  }
}

MkImage PanelPicture(int w, int h, const PanelStyle& style = PanelStyle{}) {
  MkImage image = Keyed(w, h);
  Panel(image, 0, 0, w, h, style);
  return image;
}

// ---- the hole plate, wind, height, lie -----------------------------------------------------------

// 29 wide: the plate stands at x 11 and the name plate at 40. Its field lies under the hole
// number's box (19, 20 on the screen, 20 wide).
MkImage HolePlate() {
  MkImage image = PanelPicture(29, 38, {{70, 40, 30}, {34, 16, 12}, kRim, 6});
  TextField(image, 7, 12, 20, 24, {28, 14, 10});
  return image;
}

MkImage NamePlate() {
  MkImage image = PanelPicture(300, 38);
  // A gold rule under the name line.
  Fill(image, 40, 22, 250, 1, kRimDark);
  return image;
}

MkImage BluePanel() { return PanelPicture(190, 19, {kBlueTop, kBlueBottom, kRim, 5}); }

MkImage WindPanel() {
  MkImage image = PanelPicture(92, 32);
  // The arrow's dial.
  Disc(image, 73, 16, 13, {14, 18, 26});
  Disc(image, 73, 16, 11.5, {34, 44, 60});
  return image;
}

// Frame k points (22.5 k) degrees clockwise from straight away from the camera (up).
MkImage WindArrow(int k) {
  MkImage image = Keyed(24, 24);
  const double a = k * 3.14159265358979 / 8;
  const double s = std::sin(a), c = -std::cos(a);
  const double cx = 12, cy = 12;
  const auto at = [&](double along, double across) {
    return std::pair<double, double>{cx + s * along - c * across, cy + c * along + s * across};
  };
  const auto tail = at(-8, 0), neck = at(3, 0), tip = at(10, 0), l = at(2, -5.5), r = at(2, 5.5);
  Line(image, tail.first, tail.second, neck.first, neck.second, 3.2, {250, 214, 96});
  Triangle(image, tip.first, tip.second, l.first, l.second, r.first, r.second, {250, 214, 96});
  return image;
}

MkImage HeightPanel() {
  MkImage image = PanelPicture(80, 24);
  TextField(image, 36, 3, 40, 18, {14, 18, 24});
  return image;
}

// 0 the ball lies below the pin, 1 level, 2 above.
MkImage HeightFrame(int k) {
  MkImage image = Keyed(26, 20);
  Line(image, 2, 17, 24, 17, 1.5, {120, 190, 120});
  const double rise = (k - 1) * 6.0;
  Line(image, 4, 12 + rise / 2, 22, 12 - rise / 2, 2.2, kWhite);
  if (k != 1) {
    const double tipX = k == 2 ? 22 : 4, tipY = 12 - rise / 2 * (k == 2 ? 1 : -1);
    Triangle(image, tipX, tipY - 4, tipX, tipY + 4, tipX + (k == 2 ? -6 : 6) * 0.2, tipY, kWhite);
  }
  Ball(image, 6, 7, 3.5);
  return image;
}

// The lie plaque: a field for the lie's name, and a swatch of the ground it names on the right.
MkImage LieFrame(int k) {
  static constexpr Rgb kGround[15] = {
      {86, 150, 64},  {58, 110, 44},  {74, 128, 52},  {46, 88, 36},   {214, 190, 130},
      {200, 176, 112}, {120, 96, 60},  {110, 190, 90}, {60, 100, 50},  {120, 170, 80},
      {96, 160, 70},  {80, 80, 84},   {150, 120, 80}, {104, 124, 60}, {40, 90, 170}};
  MkImage image = PanelPicture(120, 22);
  const Rgb g = kGround[k % 15];
  for (int y = 4; y < 18; ++y) {
    for (int x = 98; x < 115; ++x) {
      // A little texture: grass blades or sand grains.
      const int n = (x * 37 + y * 91 + k * 13) % 7;
      Put(image, x, y, Mix(g, n < 2 ? kShade : kWhite, n < 2 ? 0.25 : n == 6 ? 0.15 : 0.0));
    }
  }
  Fill(image, 97, 4, 1, 14, kRimDark);
  return image;
}

// ---- view toggle, club button, club bag, chip bar --------------------------------------------------

MkImage ViewToggle() {
  MkImage image = PanelPicture(60, 24);
  // A small camera.
  Fill(image, 8, 8, 18, 11, {180, 188, 200});
  Fill(image, 12, 6, 7, 3, {180, 188, 200});
  Disc(image, 17, 13.5, 4, {30, 36, 48});
  Disc(image, 17, 13.5, 2, {90, 130, 200});
  TextField(image, 33, 3, 22, 18, {14, 18, 24});
  return image;
}

// Club kinds: 0 wood, 1 iron, 2 wedge, 3 putter.
MkImage ClubFrame(int kind) {
  MkImage image = PanelPicture(44, 36, {{60, 70, 88}, {24, 28, 38}, kRim, 7});
  TextField(image, 3, 5, 38, 16, {14, 18, 24});
  const Rgb steel = {196, 204, 214}, head = kind == 0 ? Rgb{150, 96, 50} : steel;
  Line(image, 8, 33, 34, 24, 1.6, {150, 156, 166});
  switch (kind) {
    case 0: Disc(image, 35, 27, 4.5, head); Disc(image, 35, 27, 2.5, {110, 70, 36}); break;
    case 1: Triangle(image, 31, 22, 40, 25, 37, 31, head); break;
    case 2: Triangle(image, 30, 21, 41, 22, 38, 32, head); Line(image, 33, 25, 38, 26, 1, {120, 126, 136}); break;
    default: Fill(image, 31, 27, 10, 4, head); break;
  }
  return image;
}

// 37 wide: it stands at x 603 and ends at the screen's right edge.
MkImage ClubShadow() {
  MkImage image = Keyed(37, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 37; ++x) {
      const double dx = (x - 18) / 18.5, dy = (y - 4) / 4.5;
      if (dx * dx + dy * dy < 1.0) Put(image, x, y, {10, 14, 10});
    }
  }
  return image;
}

MkImage ClubBag() {
  MkImage image = PanelPicture(180, 115);
  TextField(image, 5, 2, 170, 108, {18, 22, 30});
  // Faint row lines behind the club lines.
  for (int row = 0; row < 7; ++row) Fill(image, 8, 3 + 15 * row + 14, 164, 1, {34, 40, 52});
  Fill(image, 90, 4, 1, 104, {34, 40, 52});
  return image;
}

MkImage ChipBar() {
  MkImage image = PanelPicture(180, 23, {kBlueTop, kBlueBottom, kRim, 6});
  return image;
}

// The stance panel's toggle: an open or a closed stance box.
MkImage StanceToggle(bool show) {
  MkImage image = PanelPicture(18, 18, {{70, 80, 100}, {30, 36, 48}, kRim, 4});
  if (show) {
    Triangle(image, 5, 11, 13, 11, 9, 5, kWhite);
  } else {
    Triangle(image, 5, 6, 13, 6, 9, 12, kWhite);
  }
  return image;
}

// ---- the stance panel -------------------------------------------------------------------------------

MkImage StanceBox() {
  MkImage image = PanelPicture(180, 64);
  return image;
}

MkImage StanceDiagram() {
  MkImage image = Keyed(88, 50);
  TextField(image, 0, 0, 88, 50, {34, 72, 40});
  // The target line and the ball.
  for (int x = 6; x < 82; x += 6) Fill(image, x, 10, 3, 1, {210, 230, 200});
  Triangle(image, 84, 10.5, 78, 7, 78, 14, {210, 230, 200});
  Ball(image, 44, 30, 3.2);
  return image;
}

MkImage SliderBack() {
  MkImage image = Keyed(21, 58);
  TextField(image, 0, 0, 21, 58, {14, 18, 24});
  return image;
}

MkImage Foot(bool pressed, bool left) {
  MkImage image = Keyed(10, 18);
  const Rgb sole = pressed ? Rgb{250, 214, 96} : Rgb{230, 230, 226};
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 10; ++x) {
      const double dx = (x + 0.5 - 5) / 4.6, dy = (y + 0.5 - 9) / 8.6;
      const double bulge = left ? (y < 9 ? 0.08 : -0.05) : (y < 9 ? -0.08 : 0.05);
      if ((dx - bulge) * (dx - bulge) + dy * dy < 1.0) Put(image, x, y, sole);
    }
  }
  Fill(image, 2, 8, 6, 1, {120, 120, 116});
  return image;
}

// Stance buttons: an arrow turning open (left) or closed (right); frame 1 pressed.
MkImage StanceButton(bool open, bool pressed) {
  MkImage image = PanelPicture(16, 16, {pressed ? Rgb{30, 36, 48} : Rgb{80, 90, 112},
                                        pressed ? Rgb{60, 70, 88} : Rgb{30, 36, 48}, kRim, 4});
  const int s = pressed ? 1 : 0;
  if (open) {
    Triangle(image, 4 + s, 8 + s, 11 + s, 4 + s, 11 + s, 12 + s, kWhite);
  } else {
    Triangle(image, 12 + s, 8 + s, 5 + s, 4 + s, 5 + s, 12 + s, kWhite);
  }
  return image;
}

// The tee at step k (0 lowest .. 5 highest), seen in the tee slider's track.
MkImage TeeFrame(int k) {
  MkImage image = Keyed(15, 34);
  Fill(image, 0, 30, 15, 4, {60, 120, 50});
  const int top = 26 - 4 * k;
  Line(image, 7.5, top + 2, 7.5, 33, 2.0, {230, 200, 150});
  Fill(image, 4, top, 8, 2, {230, 200, 150});
  Ball(image, 7.5, top - 3, 3.2);
  return image;
}

// ---- frames, markers, bar ---------------------------------------------------------------------------

// A frame round a picture: a bevelled edge `edge` pixels wide, keyed inside.
MkImage Frame(int w, int h, int edge) {
  MkImage image = Keyed(w, h);
  Panel(image, 0, 0, w, h, {{80, 90, 110}, {30, 36, 48}, kRim, 6});
  for (int y = edge; y < h - edge; ++y) {
    for (int x = edge; x < w - edge; ++x) image.Set(x, y, 255, 0, 255);
  }
  Fill(image, edge - 1, edge - 1, w - 2 * edge + 2, 1, kShade);
  Fill(image, edge - 1, edge - 1, 1, h - 2 * edge + 2, kShade);
  return image;
}

MkImage GolfBall() {
  MkImage image = Keyed(12, 12);
  Ball(image, 6, 6, 5.2);
  return image;
}

MkImage AimFrame(int k) {
  MkImage image = Keyed(24, 24);
  const double r = 9.0 - (k % 4) * 0.6;
  const Rgb c = k % 2 == 0 ? Rgb{255, 226, 70} : Rgb{255, 250, 220};
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const double d = std::hypot(x + 0.5 - 12, y + 0.5 - 12);
      if (std::fabs(d - r) < 0.9) Put(image, x, y, c);
    }
  }
  Line(image, 12, 1, 12, 8, 1.6, c);
  Line(image, 12, 16, 12, 23, 1.6, c);
  Line(image, 1, 12, 8, 12, 1.6, c);
  Line(image, 16, 12, 23, 12, 1.6, c);
  Disc(image, 12, 12, 1.2, {230, 40, 30});
  return image;
}

MkImage RecordFrame(int k) {
  MkImage image = Keyed(20, 20);
  Disc(image, 10, 10, 9, {30, 10, 10});
  Disc(image, 10, 10, 7, Mix({120, 16, 16}, {240, 40, 30}, k % 2 == 0 ? 1.0 : 0.35));
  return image;
}

MkImage Notch() {
  MkImage image = Keyed(5, 7);
  Triangle(image, 0, 0, 5, 0, 2.5, 6, {250, 230, 150});
  return image;
}

// The bar: a groove from position 90 to the end, the zero point marked at 101, a gold mark at
// the full swing (301) and the overswing zone beyond it tinted red.
MkImage FbBar() {
  MkImage image = Keyed(kMkFbBarWidth, kMkFbBarHeight);
  Panel(image, 86, 0, kMkFbBarWidth - 86, kMkFbBarHeight, {{40, 46, 58}, {16, 18, 24}, kRim, 5});
  for (int x = 92; x < kMkFbBarWidth - 6; ++x) {
    const Rgb groove = x >= kMkFbFull ? Rgb{70, 18, 18} : Rgb{8, 10, 14};
    Fill(image, x, 0, 1, 4, groove);
  }
  Fill(image, kMkFbZero, 4, 1, 5, kWhite);
  Fill(image, kMkFbFull - 1, 0, 3, 9, kRim);
  for (int x = kMkFbZero + 50; x < kMkFbFull; x += 50) Fill(image, x, 4, 1, 3, {150, 150, 140});
  return image;
}

// ---- the after-shot panel and the in-game menu ------------------------------------------------------

// Kind 0 normal, 1 the ball holed or a result to note (a green tint), 2 lost ball (a red tint).
MkImage AfterShotPanel(int kind) {
  static constexpr Rgb kTop[3] = {{52, 62, 80}, {40, 76, 56}, {86, 44, 40}};
  MkImage image = PanelPicture(230, 270, {kTop[kind], kSlateBottom, kRim, 8});
  // The shot's figures stand on a lighter field at the top.
  TextField(image, 10, 8, 210, 66, {26, 32, 44});
  return image;
}

MkImage TopStrip() {
  MkImage image = PanelPicture(230, 14, {{210, 176, 90}, {150, 116, 46}, kRimDark, 5});
  return image;
}

MkImage InfoPanel() {
  MkImage image = Keyed(154, 22);
  TextField(image, 64, 0, 90, 22, {14, 18, 24});
  return image;
}

MkImage OptionBox() { return PanelPicture(124, 25); }

MkImage OptionButton(bool toggle) {
  MkImage image = Keyed(94, 19);
  TextField(image, 0, 0, 94, 19, toggle ? Rgb{36, 60, 96} : Rgb{44, 52, 68});
  Fill(image, 2, 1, 90, 1, kLight);
  return image;
}

// The drop panel: the two arrows on the left, the confirm and cancel texts on dark fields.
MkImage DropPanel() {
  MkImage image = PanelPicture(170, 58);
  TextField(image, 60, 6, 104, 20, {14, 18, 24});
  TextField(image, 60, 32, 104, 20, {14, 18, 24});
  return image;
}

// An arrow of the drop panel: toward the hole points up, away from it down.
MkImage DropArrow(bool forward) {
  MkImage image = PanelPicture(22, 22, {{80, 90, 112}, {30, 36, 48}, kRim, 5});
  if (forward) {
    Triangle(image, 5, 15, 17, 15, 11, 6, kWhite);
  } else {
    Triangle(image, 5, 7, 17, 7, 11, 16, kWhite);
  }
  return image;
}

// The swing trial's panel (window 1931 at 105, 387): the detail-9 slider's groove with its
// caption and ends over the three buttons' row. The slider lies at 120, 30 inside the panel,
// 160 wide.
MkImage TrialPanel() {
  MkImage image = PanelPicture(430, 93);
  TextField(image, 114, 26, 172, 24, {14, 18, 26});
  MkDrawTitleText(image, "Swing length", 13, 200, 20, {250, 226, 150}, {214, 176, 84});
  MkDrawTitleText(image, "Short", 12, 84, 44, {236, 238, 242}, {188, 196, 206});
  MkDrawTitleText(image, "Long", 12, 316, 44, {236, 238, 242}, {188, 196, 206});
  return image;
}

// The hole preview's picture: the frame round the 256 x 192 photograph (at 4, 4) and, under it,
// the panel of the notes. The notes' typed lines (12, 214 in the picture, 236 x 56) take their
// background from this panel each time they are drawn, and the skip line (0, 276, 264 x 16)
// stands on it too, so the picture reaches 294 rows down.
MkImage PreviewEdge() {
  constexpr int kW = 264, kH = 294, kEdge = 4, kPhotoBottom = 4 + 192;
  MkImage image = Keyed(kW, kH);
  Panel(image, 0, 0, kW, kH, {{40, 48, 62}, {18, 22, 30}, kRim, 6});
  for (int y = kEdge; y < kPhotoBottom; ++y) {
    for (int x = kEdge; x < kW - kEdge; ++x) image.Set(x, y, 255, 0, 255);
  }
  Fill(image, kEdge - 1, kEdge - 1, kW - 2 * kEdge + 2, 1, kShade);
  Fill(image, kEdge - 1, kEdge - 1, 1, kPhotoBottom - kEdge + 2, kShade);
  Fill(image, kEdge, kPhotoBottom, kW - 2 * kEdge, 1, kRim);
  return image;
}
MkImage VideoEdge() { return Frame(232, 176, 4); }

}  // namespace

std::vector<MkPlayPicture> MkDrawPlayPictures() {
  std::vector<MkPlayPicture> out;
  const auto one = [&out](const char* name, MkImage image) {
    out.push_back({name, {std::move(image)}});
  };
  const auto strip = [&out](const char* name, int count, auto draw) {
    MkPlayPicture picture{name, {}};
    for (int k = 0; k < count; ++k) picture.frames.push_back(draw(k));
    out.push_back(std::move(picture));
  };
  one("HOLENR.TGA", HolePlate());
  one("NAME_SM.TGA", NamePlate());
  one("BLUEPAN.TGA", BluePanel());
  one("HGT_PAN.TGA", HeightPanel());
  one("WINDPAN.TGA", WindPanel());
  one("TOGLVIEW.TGA", ViewToggle());
  one("CBGPSHAD.TGA", ClubShadow());
  one("CLBBAG.TGA", ClubBag());
  one("STNCBOX.TGA", StanceBox());
  one("STANCE.TGA", StanceDiagram());
  one("STNCSMBK.TGA", SliderBack());
  one("FOOTRGHT.TGA", Foot(false, false));
  one("ECBEDGE.TGA", PreviewEdge());
  one("MTVL_PNL.TGA", TrialPanel());
  one("FORWARD.TGA", DropArrow(true));
  one("BACKWARD.TGA", DropArrow(false));
  one("TOPSTRP.TGA", TopStrip());
  one("INFOPAN2.TGA", InfoPanel());
  one("OPT_BUTT.TGA", OptionButton(false));
  one("OPT_BUTO.TGA", OptionButton(true));
  one("GOLFBALL.TGA", GolfBall());
  one("NOTCH.TGA", Notch());
  one("VIDEDGE.P24", VideoEdge());
  one("FBBAR.P24", FbBar());
  one("FLAGTOP.P24", MkDrawFlagCloth().front());
  strip("RECSYMB.EGB", 4, RecordFrame);
  strip("HGHT0001.EGB", 3, HeightFrame);
  strip("LIES0001.EGB", 15, LieFrame);
  strip("WIND0001.EGB", 16, WindArrow);
  strip("CBGP0001.EGB", 4, ClubFrame);
  strip("CHIPBAR.EGB", 1, [](int) { return ChipBar(); });
  strip("SHOWSTNC.EGB", 1, [](int) { return StanceToggle(true); });
  strip("HIDESTNC.EGB", 1, [](int) { return StanceToggle(false); });
  strip("TEES.EGB", 6, TeeFrame);
  strip("STNCOPEN.EGB", 2, [](int k) { return StanceButton(true, k == 1); });
  strip("STNCCLOS.EGB", 2, [](int k) { return StanceButton(false, k == 1); });
  strip("FOOTLEFT.EGB", 2, [](int k) { return Foot(k == 1, true); });
  strip("OPTBOX.EGB", 1, [](int) { return OptionBox(); });
  strip("DROPBACK.EGB", 1, [](int) { return DropPanel(); });
  strip("AFTERBK.EGB", 1, [](int) { return AfterShotPanel(0); });
  strip("AFTERBKN.EGB", 1, [](int) { return AfterShotPanel(1); });
  strip("AFTERBKU.EGB", 1, [](int) { return AfterShotPanel(2); });
  strip("AIM.ANM", 8, AimFrame);
  return out;
}

bool MkWritePlayPictures(const std::string& dataFolder) {
  for (const MkPlayPicture& picture : MkDrawPlayPictures()) {
    const std::string path = dataFolder + "/" + picture.name;
    const std::string ext = picture.name.substr(picture.name.size() - 3);
    std::vector<uint8_t> bytes;
    if (ext == "TGA") {
      bytes = MkEncodeTga(picture.frames.front(), MkTgaOptions{});
    } else if (ext == "P24") {
      bytes = MkEncodeP24(picture.frames.front());
    } else if (ext == "EGB") {
      bytes = MkEncodeEgb(picture.frames, MkEgbOptions{});
    } else {
      bytes = MkEncodeAnm(picture.frames, 6);
    }
    if (!MkWriteBytes(path, bytes)) return false;
  }
  return true;
}
