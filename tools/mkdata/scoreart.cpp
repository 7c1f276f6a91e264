// The score card's plates, panels, badges and small logo.
#include "scoreart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {static_cast<uint8_t>(std::lround(a[0] + (b[0] - a[0]) * t)),
          static_cast<uint8_t>(std::lround(a[1] + (b[1] - a[1]) * t)),
          static_cast<uint8_t>(std::lround(a[2] + (b[2] - a[2]) * t))};
}

void Put(MkImage& image, int x, int y, const Rgb& c) { image.Set(x, y, c[0], c[1], c[2]); }

// A plate: a fill shaded a little from top to bottom, a light hairline on the top and left
// edge and a dark one on the bottom and right.
MkImage Plate(int w, int h, const Rgb& fill, const Rgb& light, const Rgb& dark) {
  MkImage image(w, h);
  const Rgb top = Mix(fill, {255, 255, 255}, 0.06);
  const Rgb bottom = Mix(fill, {0, 0, 0}, 0.18);
  for (int y = 0; y < h; ++y) {
    const Rgb row = Mix(top, bottom, h > 1 ? y / double(h - 1) : 0);
    for (int x = 0; x < w; ++x) Put(image, x, y, row);
  }
  for (int x = 0; x < w; ++x) {
    Put(image, x, 0, light);
    Put(image, x, h - 1, dark);
  }
  for (int y = 0; y < h; ++y) {
    Put(image, 0, y, light);
    Put(image, w - 1, y, dark);
  }
  return image;
}

constexpr Rgb kCellLight = {74, 90, 104};
constexpr Rgb kCellDark = {6, 10, 14};
constexpr Rgb kPlateFill = {24, 38, 52};     // name and handicap plates, row labels
constexpr Rgb kBarFill = {14, 30, 22};       // the band colour, under the headings
constexpr Rgb kGold = {214, 176, 84};
constexpr Rgb kGreen = {22, 78, 44};

MkImage Cell(int w) { return Plate(w, 20, kMkGridCellColour, kCellLight, kCellDark); }

// A total cell split in two by a gold rule: the row's total and its running score.
MkImage SplitTotal() {
  MkImage image = Plate(80, 20, Mix(kMkGridCellColour, {40, 34, 10}, 0.35), kCellLight, kCellDark);
  for (int y = 2; y < 18; ++y) Put(image, 40, y, Mix(kGold, kMkGridCellColour, 0.3));
  return image;
}

MkImage TopBar() {
  MkImage image = Plate(600, 21, kBarFill, {60, 96, 70}, {4, 10, 6});
  // A gold rule under the headings, fading at its ends.
  for (int x = 2; x < 598; ++x) {
    const double fade = std::clamp(std::min(x - 2, 597 - x) / 40.0, 0.0, 1.0);
    Put(image, x, 19, Mix({4, 10, 6}, kGold, fade));
  }
  return image;
}

// The group badge: a gold-edged green tab as tall as the group's n rows, with a small flag on
// its green at the top: the group's marker beside its names.
MkImage GroupBadge(int lines) {
  const int h = 19 * lines + 1;
  MkImage image = Plate(30, h, kGreen, Mix(kGold, {255, 255, 255}, 0.2), {6, 20, 10});
  const Rgb pole = Mix(kGold, {250, 236, 180}, 0.5);
  const Rgb pennant = {200, 48, 40};
  // The cup: a dark ellipse at the foot of the pole.
  for (int y = 13; y <= 16; ++y) {
    for (int x = 9; x <= 21; ++x) {
      const double dx = (x + 0.5 - 15) / 5.5, dy = (y + 0.5 - 15) / 1.8;
      if (dx * dx + dy * dy <= 1.0) Put(image, x, y, Mix(kGreen, {0, 0, 0}, 0.6));
    }
  }
  for (int y = 3; y <= 15; ++y) Put(image, 14, y, pole);
  // The pennant: a triangle flying to the right of the pole's top.
  for (int y = 3; y <= 8; ++y) {
    const int reach = 6 - std::abs(y - 5) * 2;
    for (int x = 15; x < 15 + std::max(reach, 1); ++x) Put(image, x, y, pennant);
  }
  return image;
}

// The header's green panel: a felt green plate with a gold frame.
MkImage HeaderPanel(int w) {
  MkImage image = Plate(w, 22, kGreen, kGold, Mix(kGold, {0, 0, 0}, 0.55));
  for (int y = 1; y < 21; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      // A faint diagonal weave, like baize.
      if ((x + y) % 4 == 0) Put(image, x, y, Mix(kGreen, {0, 0, 0}, 0.15));
    }
  }
  return image;
}

}  // namespace

std::vector<MkScorePicture> MkDrawScoreCardPictures() {
  std::vector<MkScorePicture> out;
  out.push_back({"GRIDNORM.TGA", Cell(32)});
  out.push_back({"GRIDTOTA.TGA", Plate(40, 20, Mix(kMkGridCellColour, {40, 34, 10}, 0.35), kCellLight, kCellDark)});
  out.push_back({"TOTASPLT.TGA", SplitTotal()});
  out.push_back({"GROSS.TGA", Plate(57, 20, kPlateFill, kCellLight, kCellDark)});
  out.push_back({"PLAYERNM.TGA", Plate(89, 20, kPlateFill, kCellLight, kCellDark)});
  out.push_back({"HCAP.TGA", Plate(34, 20, kPlateFill, kCellLight, kCellDark)});
  out.push_back({"PAR_SI.TGA", Plate(107, 20, Mix(kPlateFill, kGreen, 0.5), kCellLight, kCellDark)});
  out.push_back({"TOPBAR.TGA", TopBar()});
  out.push_back({"GRNPAN.TGA", HeaderPanel(180)});
  out.push_back({"GRNPAN2.TGA", HeaderPanel(260)});
  static const char* const kBadges[] = {"GRP1.TGA", "GRP2.TGA", "GRP3.TGA", "GRP4.TGA"};
  for (int n = 1; n <= 4; ++n) out.push_back({kBadges[n - 1], GroupBadge(n)});
  return out;
}

MkImage MkDrawSmallCourseLogo(const MkImage& logo) {
  // Half size, by area average.
  MkImage out(logo.width / 2, logo.height / 2);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sum[3] = {0, 0, 0};
      for (int v = 0; v < 2; ++v) {
        for (int u = 0; u < 2; ++u) {
          const uint8_t* p = logo.At(2 * x + u, 2 * y + v);
          for (int k = 0; k < 3; ++k) sum[k] += p[k];
        }
      }
      out.Set(x, y, static_cast<uint8_t>(sum[0] / 4), static_cast<uint8_t>(sum[1] / 4),
              static_cast<uint8_t>(sum[2] / 4));
    }
  }
  return out;
}

bool MkWriteScoreCardArt(const std::string& startFolder, const MkImage& logo, int course) {
  MkTgaOptions options;
  options.bits = 24;
  for (const MkScorePicture& picture : MkDrawScoreCardPictures()) {
    if (!MkWriteBytes(startFolder + "/DATA/" + picture.name, MkEncodeTga(picture.image, options))) return false;
  }
  char name[32];
  std::snprintf(name, sizeof name, "/COURSES/CSSMLG%02d.TGA", course % 100);
  return MkWriteBytes(startFolder + name, MkEncodeTga(MkDrawSmallCourseLogo(logo), options));
}
