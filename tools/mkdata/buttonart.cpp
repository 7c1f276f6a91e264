#include "buttonart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// How far a pixel centre lies inside a rounded rectangle (negative outside), in pixels.
double Inside(int x, int y, int w, int h, double radius) {
  const double px = x + 0.5, py = y + 0.5;
  const double cx = std::clamp(px, radius, w - radius);
  const double cy = std::clamp(py, radius, h - radius);
  const double dx = px - cx, dy = py - cy;
  const double corner = radius - std::sqrt(dx * dx + dy * dy);
  const double edge = std::min({px, py, w - px, h - py});
  return (dx != 0 || dy != 0) ? std::min(corner, edge) : edge;
}

struct Style {
  Rgb top;          // the body's gradient
  Rgb bottom;
  Rgb light;        // the bevel's upper-left edge
  Rgb dark;         // its lower-right edge
  double radius;
  double bodyAlpha; // 32-bit pictures: the body's weight (the edge is always solid)
};

// A bevelled rounded body. Outside the corners: alpha 0 (32-bit) or the key colour (24-bit).
MkImage Body(int w, int h, const Style& s, int bits) {
  MkImage image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double in = Inside(x, y, w, h, s.radius);
      if (in <= 0) {
        if (bits == 24) image.Set(x, y, 255, 0, 255);
        else image.Set(x, y, 0, 0, 0, 0);
        continue;
      }
      Rgb c = Mix(s.top, s.bottom, static_cast<double>(y) / std::max(1, h - 1));
      // A soft highlight across the upper half, as on a glazed button.
      if (y < h / 2) c = Mix(c, {255, 255, 255}, 0.12 * (1.0 - 2.0 * y / h));
      double alpha = s.bodyAlpha;
      if (in < 1.5) {
        const bool upperLeft = x + y < (w + h) / 2 && (y < h / 3 || x < w / 3);
        c = upperLeft ? s.light : s.dark;
        alpha = 255;
      }
      if (bits == 32 && in < 1.0) alpha *= in;  // anti-aliased rim
      image.Set(x, y, Byte(c.r), Byte(c.g), Byte(c.b), bits == 32 ? Byte(alpha) : 255);
    }
  }
  return image;
}

// A filled triangle for the arrow buttons (points in pixels), drawn solid.
void Arrow(MkImage& image, double ax, double ay, double bx, double by, double cx, double cy,
           Rgb colour) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
      const double d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
      const double d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
      const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
      const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
      if (!(negative && positive)) image.Set(x, y, Byte(colour.r), Byte(colour.g), Byte(colour.b), 255);
    }
  }
}

const Style kPushUp{{96, 124, 160}, {38, 56, 84}, {190, 210, 235}, {14, 20, 32}, 4, 255};
const Style kPushDown{{30, 44, 66}, {70, 94, 126}, {14, 20, 32}, {150, 175, 205}, 4, 255};
const Style kNavUp{{52, 132, 84}, {20, 70, 40}, {170, 230, 180}, {8, 30, 16}, 6, 200};
const Style kNavDown{{90, 170, 118}, {40, 110, 70}, {8, 30, 16}, {170, 230, 180}, 6, 225};
const Style kThreeNormal{{70, 110, 170}, {26, 50, 96}, {180, 205, 245}, {10, 18, 40}, 7, 210};
const Style kThreePressed{{110, 150, 210}, {50, 84, 140}, {10, 18, 40}, {180, 205, 245}, 7, 230};
const Style kThreeDisabled{{110, 112, 118}, {70, 72, 78}, {150, 152, 158}, {40, 42, 46}, 7, 120};

enum class Role { kNormal, kPressed, kDisabled };
enum class Shape { kTab, kNext, kBack, kUp, kDown };

struct ThreeState {
  const char* name;
  Shape shape;
  int w, h;
  Role role;
};
// Each name once, in the role it first takes in the three-state table (normal, pressed,
// disabled by type).
constexpr ThreeState kThreeStates[] = {
    {"NAV1A", Shape::kTab, 96, 26, Role::kNormal},     {"NAV1C", Shape::kTab, 96, 26, Role::kPressed},
    {"NAV1B", Shape::kTab, 96, 26, Role::kDisabled},   {"NAV2A", Shape::kTab, 120, 28, Role::kNormal},
    {"NAV2C", Shape::kTab, 120, 28, Role::kPressed},   {"NAV2B", Shape::kTab, 120, 28, Role::kDisabled},
    {"NAV3A", Shape::kTab, 76, 24, Role::kNormal},     {"NAV3B", Shape::kTab, 76, 24, Role::kPressed},
    {"NEXT1B", Shape::kNext, 40, 40, Role::kNormal},   {"NEXT1C", Shape::kNext, 40, 40, Role::kPressed},
    {"NEXT1A", Shape::kNext, 40, 40, Role::kDisabled}, {"BACK2B", Shape::kBack, 56, 32, Role::kNormal},
    {"BACK2C", Shape::kBack, 56, 32, Role::kPressed},  {"BACK2A", Shape::kBack, 56, 32, Role::kDisabled},
    {"BACK1B", Shape::kBack, 40, 40, Role::kNormal},   {"BACK1C", Shape::kBack, 40, 40, Role::kPressed},
    {"BACK1A", Shape::kBack, 40, 40, Role::kDisabled}, {"SCROL1A", Shape::kUp, 20, 20, Role::kNormal},
    {"SCROL1B", Shape::kUp, 20, 20, Role::kPressed},   {"SCROL1", Shape::kUp, 20, 20, Role::kDisabled},
    {"SCROL2A", Shape::kDown, 20, 20, Role::kNormal},  {"SCROL2B", Shape::kDown, 20, 20, Role::kPressed},
    {"SCROL2", Shape::kDown, 20, 20, Role::kDisabled},
};

MkImage DrawThreeState(const ThreeState& t) {
  const Style& style = t.role == Role::kNormal    ? kThreeNormal
                       : t.role == Role::kPressed ? kThreePressed
                                                  : kThreeDisabled;
  Style shaped = style;
  if (t.shape != Shape::kTab) shaped.radius = std::min(t.w, t.h) / 2.0 - 0.5;
  MkImage image = Body(t.w, t.h, shaped, 32);
  const Rgb ink = t.role == Role::kDisabled ? Rgb{170, 172, 176} : Rgb{245, 240, 220};
  const double w = t.w, h = t.h;
  switch (t.shape) {
    case Shape::kNext: Arrow(image, w * 0.38, h * 0.28, w * 0.38, h * 0.72, w * 0.7, h * 0.5, ink); break;
    case Shape::kBack: Arrow(image, w * 0.62, h * 0.28, w * 0.62, h * 0.72, w * 0.3, h * 0.5, ink); break;
    case Shape::kUp: Arrow(image, w * 0.25, h * 0.66, w * 0.75, h * 0.66, w * 0.5, h * 0.3, ink); break;
    case Shape::kDown: Arrow(image, w * 0.25, h * 0.34, w * 0.75, h * 0.34, w * 0.5, h * 0.7, ink); break;
    case Shape::kTab: break;
  }
  return image;
}

// A dialogue frame: a dark slate panel with a double rim and a gold band under its top edge.
MkImage DrawFrame(int w, int h, bool plain) {
  MkImage image(w, h);
  const Rgb top = plain ? Rgb{52, 58, 66} : Rgb{44, 50, 60};
  const Rgb bottom = plain ? Rgb{30, 34, 40} : Rgb{26, 30, 38};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb c = Mix(top, bottom, static_cast<double>(y) / (h - 1));
      const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
      if (edge == 0) c = {10, 12, 16};
      else if (edge == 1) c = (x + y < w / 2) ? Rgb{200, 206, 214} : Rgb{90, 96, 106};
      else if (edge == 3 && !plain) c = {70, 78, 90};
      else if (!plain && y >= 6 && y <= 7 && x > 8 && x < w - 9) c = {214, 170, 60};
      image.Set(x, y, Byte(c.r), Byte(c.g), Byte(c.b));
    }
  }
  return image;
}

bool WriteAll(const std::string& folder, const std::vector<MkButtonPicture>& pictures) {
  for (const MkButtonPicture& p : pictures) {
    MkTgaOptions options;
    options.bits = p.bits;
    if (!MkWriteBytes(folder + "/" + p.name, MkEncodeTga(p.image, options))) return false;
  }
  return true;
}

}  // namespace

std::vector<MkButtonPicture> MkDrawButtonPictures() {
  std::vector<MkButtonPicture> out;
  // Type 1 is the small button of rows 20 pixels apart (the sound page's Test buttons, the
  // lesson's steps): two pixels shorter than the step, so that stacked ones stand apart.
  const int pushW[] = {56, 80, 68};
  const int pushH[] = {18, 24, 24};
  for (int i = 0; i < 3; ++i) {
    const std::string letter(1, static_cast<char>('L' + i));
    out.push_back({"BUTTUP" + letter + ".TGA", Body(pushW[i], pushH[i], kPushUp, 24), 24});
    out.push_back({"BUTTDN" + letter + ".TGA", Body(pushW[i], pushH[i], kPushDown, 24), 24});
  }
  for (int i = 0; i < 7; ++i) {
    const std::string letter(1, static_cast<char>('L' + i));
    // Type 1 is the small button that panels stack 20 pixels apart (the after-shot panel's
    // choices): no taller than that step, and wide enough for "MULLIGAN" with a margin.
    const int w = i == 0 ? 64 : 60 + 12 * i;
    const int h = i == 0 ? 20 : 22 + 2 * i;
    out.push_back({"XBUTTUP" + letter + ".TGA", Body(w, h, kNavUp, 32), 32});
    out.push_back({"XBUTTDN" + letter + ".TGA", Body(w, h, kNavDown, 32), 32});
  }
  for (const ThreeState& t : kThreeStates) {
    out.push_back({std::string(t.name) + ".TGA", DrawThreeState(t), 32});
  }
  Style bar1{{34, 40, 50}, {22, 26, 34}, {120, 130, 146}, {8, 10, 14}, 5, 255};
  Style bar2{{60, 46, 24}, {36, 26, 12}, {190, 160, 100}, {14, 10, 4}, 5, 255};
  out.push_back({"STRKBAR1.TGA", Body(150, 22, bar1, 24), 24});
  out.push_back({"STRKBAR2.TGA", Body(150, 22, bar2, 24), 24});
  return out;
}

std::vector<MkImage> MkDrawBoxStrip(int type) {
  const Rgb rim = type == 1 ? Rgb{190, 200, 214} : Rgb{220, 190, 120};
  std::vector<MkImage> frames;
  for (int frame = 0; frame < 3; ++frame) {
    MkImage image(20, 20);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        const double in = Inside(x, y, 20, 20, 3);
        if (in <= 0) {
          image.Set(x, y, 255, 0, 255);
          continue;
        }
        Rgb c = frame == 0 ? Rgb{70, 72, 78} : frame == 1 ? Rgb{28, 34, 44} : Rgb{16, 20, 28};
        if (in < 2) c = frame == 0 ? Rgb{110, 112, 118} : rim;
        // The pressed frame shows its mark.
        if (frame == 2 && x >= 6 && x <= 13 && y >= 6 && y <= 13) c = {240, 200, 70};
        image.Set(x, y, Byte(c.r), Byte(c.g), Byte(c.b));
      }
    }
    frames.push_back(image);
  }
  return frames;
}

std::vector<MkButtonPicture> MkDrawDialogueFrames() {
  return {{"BIGDIALG.TGA", DrawFrame(400, 150, false), 24},
          {"DIALGW.TGA", DrawFrame(280, 110, false), 24},
          {"DIALOGUE.TGA", DrawFrame(280, 110, true), 24},
          // The network game's chat panel: four member lines, four text rows and an entry; plain, so
          // that no band runs under the first member line.
          {"CHAT.TGA", DrawFrame(248, 122, true), 24},
          // The network game's creation panel and the game room's start panel.
          {"GAMECRT.TGA", DrawFrame(300, 160, false), 24}};
}

bool MkWriteButtonPictures(const std::string& dataFolder) {
  if (!WriteAll(dataFolder, MkDrawButtonPictures())) return false;
  for (int type = 1; type <= 2; ++type) {
    const std::vector<MkImage> frames = MkDrawBoxStrip(type);
    MkEgbOptions options;
    options.bytesPerPixel = 3;
    const std::string name = dataFolder + "/STRK00" + std::to_string(type) + "1.EGB";
    if (!MkWriteBytes(name, MkEncodeEgb(frames, options))) return false;
  }
  return true;
}

bool MkWriteDialogueFrames(const std::string& startFolder) {
  return WriteAll(startFolder, MkDrawDialogueFrames());
}
