/*
 * Draws the radio buttons, slider arrows, track pieces and thumbs pixel by pixel in memory, then
 * encodes and writes them as EGB and TGA pictures. Constant colour tables, indexed by set or radio
 * style, feed small helpers that blend, grey, bevel and point; the public draw functions combine
 * these into single frames. The writer loops over styles and sets, builds each group of frames in
 * state order and stops at the first write that fails, leaving the earlier files in place. The
 * helpers share no changing state, so the order of drawing matters only within one image, where
 * later strokes cover earlier ones.
 */
#include "gadgetart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Channels are ints, not bytes, so blending can work on signed differences; Put narrows them when
// a pixel is stored.
struct Rgb {
  int r, g, b;
};

// The two looks: slate panels with a green accent, and warm gold.
constexpr Rgb kFace[2] = {{86, 98, 118}, {176, 140, 60}};
constexpr Rgb kLight[2] = {{170, 182, 200}, {250, 224, 150}};
constexpr Rgb kDark[2] = {{30, 34, 44}, {80, 56, 16}};
constexpr Rgb kInk[2] = {{240, 244, 250}, {40, 26, 6}};
constexpr Rgb kGroove[2] = {{22, 26, 34}, {60, 42, 14}};
// The radio styles' accent colours.
constexpr Rgb kRadioAccent[7] = {{70, 200, 90},  {255, 204, 48}, {90, 160, 255}, {236, 96, 60},
                                 {200, 120, 240}, {60, 210, 200}, {240, 240, 240}};

// Clamping before the narrowing cast makes an out-of-range channel saturate instead of wrapping
// round.
void Put(MkImage& image, int x, int y, Rgb c) {
  image.Set(x, y, static_cast<uint8_t>(std::clamp(c.r, 0, 255)),
            static_cast<uint8_t>(std::clamp(c.g, 0, 255)),
            static_cast<uint8_t>(std::clamp(c.b, 0, 255)));
}

// Linear blend: t = 0 gives a, t = 1 gives b, and fractions are cut off. t is not limited here, so
// callers keep it within 0 to 1.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t)};
}

// The weights 3, 5 and 2 add up to ten; averaging with 128 then halves the contrast, for a
// washed-out look. The slate face (86, 98, 118) gives v = 98 and so a grey of 113.
Rgb Grey(Rgb c) {
  const int v = (c.r * 3 + c.g * 5 + c.b * 2) / 10;
  return {(v + 128) / 2, (v + 128) / 2, (v + 128) / 2};
}

// Everything starts as the key colour, which masked drawing skips.
MkImage Keyed(int w, int h) {
  MkImage image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.Set(x, y, 255, 0, 255);
  }
  return image;
}

// A bevelled box filling the image: light top-left edges, dark bottom-right (swapped when
// pressed), a vertical gradient inside.
void Bevel(MkImage& image, Rgb face, Rgb light, Rgb dark, bool pressed) {
  const int w = image.width, h = image.height;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The max keeps a one-row image from dividing by zero.
      const double t = static_cast<double>(y) / std::max(1, h - 1);
      Rgb c = Mix(Mix(face, light, 0.25), Mix(face, dark, 0.25), pressed ? 1 - t : t);
      const bool topLeft = x == 0 || y == 0;
      const bool bottomRight = x == w - 1 || y == h - 1;
      // The order settles the corners: the bottom-right test runs second, so it wins at the
      // top-right corner. The bottom-left corner is then forced dark, which changes the result
      // only when pressed.
      if (topLeft) c = pressed ? dark : light;
      if (bottomRight) c = pressed ? light : dark;
      if (x == 0 && y == h - 1) c = dark;
      Put(image, x, y, c);
    }
  }
}

// A filled triangle pointing in `direction` (0 left, 1 right, 2 down, 3 up) inside the box.
void Arrowhead(MkImage& image, int direction, Rgb ink, int shift) {
  // The shift moves the centre right and down by the same amount. Only the ink is painted, so the
  // background must be drawn first.
  const double cx = image.width / 2.0 + shift, cy = image.height / 2.0 + shift;
  const double size = image.width * 0.26;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      double along = 0, across = 0;
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      switch (direction) {
        case 0: along = -dx; across = dy; break;
        case 1: along = dx; across = dy; break;
        case 2: along = dy; across = dx; break;
        default: along = -dy; across = dx; break;
      }
      // Tip at along = size, base at along = -size * 0.7.
      if (along > size || along < -size * 0.7) continue;
      // The half width grows evenly from zero at the tip. For a 17-pixel image size is 4.42, and
      // the base reaches about 4.7 pixels to either side.
      const double half = (size - along) * 0.62;
      if (std::fabs(across) <= half) Put(image, x, y, ink);
    }
  }
}

}  // namespace

MkImage MkDrawRadioFrame(int style, int selected) {
  MkImage image = Keyed(kMkRadioSize, kMkRadioSize);
  const Rgb accent = kRadioAccent[style % 7];
  const Rgb rim = {200, 206, 214}, shade = {36, 40, 50}, well = {18, 22, 28};
  // The centre is 7.5, between the middle pixels, which keeps the circle symmetrical in an
  // even-sized frame.
  const double c = (kMkRadioSize - 1) / 2.0;
  for (int y = 0; y < kMkRadioSize; ++y) {
    for (int x = 0; x < kMkRadioSize; ++x) {
      const double dx = x - c, dy = y - c, d = std::sqrt(dx * dx + dy * dy);
      // Pixels outside the circle keep the key colour from Keyed.
      if (d > 7.6) continue;
      // The rim runs from bright at the upper left to dark at the lower right: dx + dy = -10 gives
      // t = 0, and +10 gives t = 1.
      Rgb colour = d > 6.4 ? Mix(rim, shade, (dx + dy + 10) / 20.0) : well;
      if (selected && d < 4.2) {
        // A lit dot: brighter towards its upper left.
        colour = Mix(accent, {255, 255, 255}, std::max(0.0, 0.45 - (d + dx * 0.3 + dy * 0.3) / 8));
      } else if (!selected && d <= 6.4 && d > 5.2) {
        // An unselected button shows a faint accent ring just inside the rim, so its style can be
        // told without the dot.
        colour = Mix(well, accent, 0.25);
      }
      Put(image, x, y, colour);
    }
  }
  return image;
}

// `set` indexes the colour tables directly, with no wrapping as for radio styles, so it must be 0
// or 1. No key fill is needed because Bevel paints every pixel.
MkImage MkDrawSliderArrow(int set, int direction, int state) {
  MkImage image(kMkArrowSize, kMkArrowSize);
  const bool disabled = state == 0;
  const Rgb face = disabled ? Grey(kFace[set]) : kFace[set];
  Bevel(image, face, disabled ? Grey(kLight[set]) : kLight[set],
        disabled ? Grey(kDark[set]) : kDark[set], state == 2);
  // The pressed arrowhead moves one pixel right and down, in step with the swapped bevel edges.
  Arrowhead(image, direction, disabled ? Mix(Grey(kFace[set]), {255, 255, 255}, 0.35) : kInk[set],
            state == 2 ? 1 : 0);
  return image;
}

bool MkWriteGadgetPictures(const std::string& dataFolder) {
  const std::string folder = dataFolder + "/";
  char name[32];
  for (int style = 0; style < 7; ++style) {
    const MkImage frames[2] = {MkDrawRadioFrame(style, 0), MkDrawRadioFrame(style, 1)};
    std::snprintf(name, sizeof name, "RADB00%d1.EGB", style + 1);
    if (!MkWriteBytes(folder + name, MkEncodeEgb(frames, MkEgbOptions{}))) return false;
  }
  for (int set = 0; set < 2; ++set) {
    for (int direction = 0; direction < 4; ++direction) {
      const MkImage frames[3] = {MkDrawSliderArrow(set, direction, 0),
                                 MkDrawSliderArrow(set, direction, 1),
                                 MkDrawSliderArrow(set, direction, 2)};
      std::snprintf(name, sizeof name, "SLBA00%d%d.EGB", set + 1, direction + 1);
      if (!MkWriteBytes(folder + name, MkEncodeEgb(frames, MkEgbOptions{}))) return false;
    }
    // Track pieces: a dark groove across the middle of a panel strip.
    for (int vertical = 0; vertical < 2; ++vertical) {
      const int w = vertical ? kMkArrowSize : 8, h = vertical ? 8 : kMkArrowSize;
      MkImage piece(w, h);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          // Colour depends only on the position across the track, so copies laid end to end join
          // without a seam.
          const int across = vertical ? x : y;
          // Distance from the centre line at 8, divided by 8.5: positions 6 to 10 fall below 0.3
          // and form the groove, while 5 and 11 (0.35) become its lighter lips.
          const double t = std::fabs(across - (kMkArrowSize - 1) / 2.0) / (kMkArrowSize / 2.0);
          Rgb c = Mix(kFace[set], kDark[set], 0.45);
          if (t < 0.3) c = kGroove[set];
          else if (t < 0.42) c = Mix(kGroove[set], kLight[set], 0.35);
          if (across == 0) c = kDark[set];
          if (across == kMkArrowSize - 1) c = kLight[set];
          Put(piece, x, y, c);
        }
      }
      std::snprintf(name, sizeof name, vertical ? "SLBARRW%d.TGA" : "SLBARCL%d.TGA", set + 1);
      if (!MkWriteBytes(folder + name, MkEncodeTga(piece, {24, false, true}))) return false;
    }
    // Thumbs: a raised knob with grip lines, rounded off with key-coloured corners.
    for (int vertical = 0; vertical < 2; ++vertical) {
      const int w = vertical ? kMkArrowSize : 12, h = vertical ? 12 : kMkArrowSize;
      MkImage thumb(w, h);
      Bevel(thumb, kLight[set], {255, 255, 255}, kDark[set], false);
      for (int i = -1; i <= 1; ++i) {
        for (int k = 3; k < (vertical ? w : h) - 3; ++k) {
          // Three grip lines, three pixels apart round the middle of the 12-pixel side: 3, 6 and
          // 9. Each stops three pixels short of the edges.
          const int line = (vertical ? h : w) / 2 + i * 3;
          if (vertical) Put(thumb, k, line, kDark[set]);
          else Put(thumb, line, k, kDark[set]);
        }
      }
      // This must follow Bevel, which fills the corners too.
      for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        thumb.Set(x, y, 255, 0, 255);
      }
      std::snprintf(name, sizeof name, vertical ? "SLDMKVT%d.TGA" : "SLDMKHZ%d.TGA", set + 1);
      if (!MkWriteBytes(folder + name, MkEncodeTga(thumb, {24, false, true}))) return false;
    }
  }
  return true;
}
