// The player screens' small pictures; see playerart.h.
#include "playerart.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Rgb {
  double r, g, b;
};

void Blend(MkImage& image, int x, int y, Rgb c, double alpha) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha <= 0) return;
  uint8_t* p = image.At(x, y);
  alpha = std::min(alpha, 1.0);
  auto mix = [alpha](uint8_t under, double over) {
    return static_cast<uint8_t>(std::lround(std::clamp(under + (over - under) * alpha, 0.0, 255.0)));
  };
  p[0] = mix(p[0], c.r);
  p[1] = mix(p[1], c.g);
  p[2] = mix(p[2], c.b);
  p[3] = 255;
}

void Fill(MkImage& image, Rgb c) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.Set(x, y, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
    }
  }
}

// A bevelled slate plate over the whole picture: lighter at the top, a gold rule at the bottom.
void DrawPlate(MkImage& image, bool rule) {
  for (int y = 0; y < image.height; ++y) {
    const double t = y / double(std::max(1, image.height - 1));
    const Rgb c{34 - 10 * t, 48 - 12 * t, 58 - 12 * t};
    for (int x = 0; x < image.width; ++x) {
      image.Set(x, y, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
    }
  }
  for (int x = 0; x < image.width; ++x) {
    Blend(image, x, 0, {120, 140, 152}, 0.8);
    Blend(image, x, image.height - 1, {6, 10, 14}, 0.9);
  }
  for (int y = 0; y < image.height; ++y) {
    Blend(image, 0, y, {120, 140, 152}, 0.6);
    Blend(image, image.width - 1, y, {6, 10, 14}, 0.8);
  }
  if (!rule) return;
  for (int x = 2; x < image.width - 2; ++x) {
    const double fade = std::clamp(std::min(x - 2, image.width - 3 - x) / 24.0, 0.0, 1.0);
    Blend(image, x, image.height - 3, {214, 176, 84}, fade);
    Blend(image, x, image.height - 2, {120, 92, 34}, fade * 0.8);
  }
}

// Coverage of a filled ellipse at a pixel (one-pixel soft edge).
double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double d = std::hypot((x - cx) / rx, (y - cy) / ry);
  return std::clamp((1.0 - d) * std::min(rx, ry), 0.0, 1.0);
}

// A filled triangle's coverage by 4 x 4 samples.
double Triangle(int px, int py, const std::array<double, 6>& t) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const double x = px + (sx + 0.5) / 4, y = py + (sy + 0.5) / 4;
      const double d1 = (x - t[2]) * (t[1] - t[3]) - (t[0] - t[2]) * (y - t[3]);
      const double d2 = (x - t[4]) * (t[3] - t[5]) - (t[2] - t[4]) * (y - t[5]);
      const double d3 = (x - t[0]) * (t[5] - t[1]) - (t[4] - t[0]) * (y - t[1]);
      const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
      const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
      inside += !(neg && pos) ? 1 : 0;
    }
  }
  return inside / 16.0;
}

void DrawTriangle(MkImage& image, const std::array<double, 6>& t, Rgb c) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) Blend(image, x, y, c, Triangle(x, y, t));
  }
}

void DrawBox(MkImage& image, double x0, double y0, double x1, double y1, Rgb c) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double cx = std::clamp(std::min(x + 1 - x0, x1 - x), 0.0, 1.0);
      const double cy = std::clamp(std::min(y + 1 - y0, y1 - y), 0.0, 1.0);
      Blend(image, x, y, c, cx * cy);
    }
  }
}

// A mouse seen from above in the half starting at `left`, with the back swing's sideways slide:
// an arrow under it to the right (`backRight`) or to the left, and speed lines behind it. The swing
// reads only the sideways movement, so that is the one the picture teaches.
void DrawMouseHalf(MkImage& image, int left, bool backRight) {
  const double cx = left + 40, cy = 13;
  for (int y = 0; y < image.height; ++y) {
    for (int x = left; x < left + 81; ++x) {
      Blend(image, x, y, {20, 24, 30}, Ellipse(x + 0.5, y + 0.5, cx + 1, cy + 1, 8, 11) * 0.6);
      Blend(image, x, y, {214, 220, 226}, Ellipse(x + 0.5, y + 0.5, cx, cy, 8, 11));
      Blend(image, x, y, {160, 168, 176}, Ellipse(x + 0.5, y + 0.5, cx, cy + 2, 6, 7) * 0.35);
    }
  }
  // The buttons' parting and the cable.
  for (int y = 3; y < 11; ++y) Blend(image, static_cast<int>(cx), y, {90, 96, 104}, 0.9);
  for (int y = 0; y < 3; ++y) Blend(image, static_cast<int>(cx), y, {150, 156, 164}, 0.8);
  // The arrow along the foot: the way the mouse slides for the back swing.
  const Rgb gold{236, 200, 96};
  const double dir = backRight ? 1 : -1;
  const double tail = cx - dir * 26, head = cx + dir * 26;
  DrawBox(image, std::min(tail, head - dir * 8), 24.5, std::max(tail, head - dir * 8), 27.5, gold);
  DrawTriangle(image, {head - dir * 9, 20, head - dir * 9, 32, head, 26}, gold);
  // Speed lines behind the mouse.
  for (int k = 0; k < 3; ++k) {
    const double x = cx - dir * (13 + 3 * k);
    DrawBox(image, x - 0.5, 8 + k, x + 0.5, 18 - k, gold);
  }
}

}  // namespace

MkImage MkDrawHeadingStrip() {
  MkImage strip(162, 20);
  DrawPlate(strip, true);
  return strip;
}

MkImage MkDrawMouseDirections() {
  MkImage image(162, 33);
  DrawPlate(image, false);
  // The two halves apart: a darker seam between them.
  for (int y = 1; y < 32; ++y) {
    Blend(image, 80, y, {8, 12, 16}, 0.9);
    Blend(image, 81, y, {96, 112, 124}, 0.5);
  }
  DrawMouseHalf(image, 0, false);  // window 700: mouse direction 0, back to the left
  DrawMouseHalf(image, 81, true);  // window 701: the new player's direction, back to the right
  return image;
}

// 15 high: it stands at y0 + 54 and the slider's frame below it at y0 + 69.
MkImage MkDrawHoleCountPlate() {
  MkImage plate(124, 15);
  DrawPlate(plate, false);
  // The count's well at the right end (x 86..110 under the count window).
  DrawBox(plate, 86, 2, 110, 13, {16, 24, 32});
  return plate;
}

std::vector<MkImage> MkDrawPlayerArrow(bool add) {
  const Rgb body = add ? Rgb{96, 200, 110} : Rgb{222, 84, 72};
  const Rgb light = add ? Rgb{190, 246, 190} : Rgb{255, 190, 170};
  std::vector<MkImage> frames;
  for (int f = 0; f < kMkArrowFrames; ++f) {
    MkImage image(kMkArrowWidth, kMkArrowHeight);
    Fill(image, {255, 0, 255});
    // The arrow moves a pixel a frame along its way and glows brighter in the middle frames.
    const double shift = add ? f * 0.8 : -f * 0.8;
    const double glow = 0.25 + 0.5 * std::sin(3.14159265 * f / (kMkArrowFrames - 1));
    const double mid = kMkArrowHeight / 2.0;
    MkImage shape(kMkArrowWidth, kMkArrowHeight);
    const double base = add ? 3 + shift : kMkArrowWidth - 3 + shift;
    const double tip = add ? kMkArrowWidth - 5 + shift : 5 + shift;
    const double neck = add ? tip - 9 : tip + 9;
    DrawBox(shape, std::min(base, neck), mid - 3, std::max(base, neck), mid + 3, body);
    DrawTriangle(shape, {neck, mid - 9, neck, mid + 9, tip, mid}, body);
    DrawBox(shape, std::min(base, neck), mid - 3, std::max(base, neck), mid - 1, light);
    for (int y = 0; y < kMkArrowHeight; ++y) {
      for (int x = 0; x < kMkArrowWidth; ++x) {
        const uint8_t* p = shape.At(x, y);
        if (p[3] == 0) continue;
        // Hard edges: the key colour must stay exact where the arrow is not.
        image.Set(x, y, p[0], p[1], p[2]);
        Blend(image, x, y, light, glow * 0.35);
      }
    }
    frames.push_back(image);
  }
  return frames;
}

bool MkWritePlayerScreenArt(const std::string& startFolder) {
  const std::string data = startFolder + "/DATA/";
  MkTgaOptions options;
  options.bits = 24;
  if (!MkWriteBytes(data + "UNDTTL1.TGA", MkEncodeTga(MkDrawHeadingStrip(), options))) return false;
  if (!MkWriteBytes(data + "MSEDIRN.TGA", MkEncodeTga(MkDrawMouseDirections(), options))) return false;
  if (!MkWriteBytes(data + "HOLECNT.TGA", MkEncodeTga(MkDrawHoleCountPlate(), options))) return false;
  if (!MkWriteBytes(data + "ADPR0001.EGB", MkEncodeEgb(MkDrawPlayerArrow(true), MkEgbOptions{}))) {
    return false;
  }
  return MkWriteBytes(data + "RMPR0001.EGB", MkEncodeEgb(MkDrawPlayerArrow(false), MkEgbOptions{}));
}
