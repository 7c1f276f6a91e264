// The network screens' small pictures; see netart.h.
#include "netart.h"

#include <algorithm>
#include <cmath>

#include "files.h"

namespace {

struct Rgb {
  double r, g, b;
};

void Fill(MkImage& image, Rgb c) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.Set(x, y, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
}

void Key(MkImage& image) { Fill(image, {255, 0, 255}); }

// Paints the pixel where `cover` (0..1) says the shape lies; a keyed picture keeps hard edges
// (a half-covered pixel is either the shape or the key), so the key colour stays exact.
void Paint(MkImage& image, int x, int y, Rgb c, double cover, bool keyed) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || cover <= 0) return;
  if (keyed) {
    if (cover >= 0.5) image.Set(x, y, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
    return;
  }
  uint8_t* p = image.At(x, y);
  const double a = std::min(cover, 1.0);
  image.Set(x, y, static_cast<uint8_t>(p[0] + (c.r - p[0]) * a), static_cast<uint8_t>(p[1] + (c.g - p[1]) * a),
            static_cast<uint8_t>(p[2] + (c.b - p[2]) * a));
}

void Disc(MkImage& image, double cx, double cy, double radius, Rgb c, bool keyed) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      Paint(image, x, y, c, std::clamp(radius + 0.5 - d, 0.0, 1.0), keyed);
    }
}

void Box(MkImage& image, int x0, int y0, int x1, int y1, Rgb c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Paint(image, x, y, c, 1, true);
}

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

}  // namespace

MkImage MkDrawPromptFrame() {
  // A slate panel with a darker title strip (the heading stands in it), a gold rule under the
  // strip, and a two-pixel rim light at the top left and dark at the bottom right.
  MkImage image(kMkPromptWidth, kMkPromptHeight);
  const int w = image.width, h = image.height;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb c = Mix({46, 54, 66}, {28, 32, 40}, y / double(h - 1));
      if (y < 20) c = Mix({20, 44, 32}, {14, 30, 22}, y / 19.0);
      if (y == 20) c = {214, 176, 84};
      if (y == 21) c = {120, 92, 34};
      const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
      if (edge == 0) c = {8, 10, 14};
      if (edge == 1) c = (x + y < (w + h) / 3) ? Rgb{170, 182, 196} : Rgb{70, 76, 88};
      image.Set(x, y, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
    }
  }
  return image;
}

MkImage MkDrawLobbyIcon() {
  // A small clubhouse: a red roof over cream walls, a dark door and two lit windows, on grass.
  MkImage image(32, 36);
  Key(image);
  for (int y = 4; y < 16; ++y) {
    const double half = (y - 4) * 1.25 + 1;
    for (int x = 0; x < 32; ++x) Paint(image, x, y, {176, 52, 44}, std::clamp(half + 0.5 - std::fabs(x + 0.5 - 16), 0.0, 1.0), true);
  }
  Box(image, 6, 16, 26, 31, {232, 224, 200});
  Box(image, 14, 22, 18, 31, {70, 48, 34});
  Box(image, 8, 19, 12, 23, {255, 214, 110});
  Box(image, 20, 19, 24, 23, {255, 214, 110});
  Box(image, 2, 31, 30, 35, {70, 150, 76});
  return image;
}

MkImage MkDrawChatOn() {
  // A speech bubble: a light disc with a tail at the bottom left and three dots.
  MkImage image(16, 14);
  Key(image);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 16; ++x) {
      const double d = std::hypot((x + 0.5 - 8) / 7.5, (y + 0.5 - 5.5) / 5.2);
      Paint(image, x, y, {236, 240, 248}, std::clamp((1 - d) * 6, 0.0, 1.0), true);
    }
  Box(image, 3, 9, 6, 12, {236, 240, 248});
  Box(image, 2, 12, 4, 14, {236, 240, 248});
  for (int k = 0; k < 3; ++k) Box(image, 4 + k * 3, 5, 6 + k * 3, 7, {40, 70, 120});
  return image;
}

MkImage MkDrawNoConnection() {
  // Not connected yet: an amber ring open at the top, a connection still being made. (A red disc
  // with a white bar read as a control that takes the player out of the game.)
  MkImage image(12, 12);
  Key(image);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const double dx = x + 0.5 - 6, dy = y + 0.5 - 6;
      const bool gap = dy < 0 && std::abs(dx) < 1.6;
      if (!gap) Paint(image, x, y, {236, 172, 48}, 1.2 - std::abs(std::hypot(dx, dy) - 4.3), true);
    }
  return image;
}

std::vector<MkImage> MkDrawGameBoxFrames() {
  // A flag on a green, its cloth coloured by the game's state: green open, amber filling, red
  // full, blue playing.
  const Rgb cloth[kMkGameBoxFrames] = {{80, 200, 96}, {240, 176, 40}, {220, 60, 52}, {70, 130, 236}};
  std::vector<MkImage> frames;
  for (const Rgb& c : cloth) {
    MkImage image(32, 36);
    Key(image);
    for (int y = 26; y < 36; ++y)
      for (int x = 0; x < 32; ++x) {
        const double d = std::hypot((x + 0.5 - 16) / 15.5, (y + 0.5 - 34) / 8.0);
        Paint(image, x, y, {70, 156, 72}, std::clamp((1 - d) * 8, 0.0, 1.0), true);
      }
    Box(image, 15, 3, 17, 32, {240, 240, 236});
    for (int y = 3; y < 15; ++y) {
      const int reach = 17 + static_cast<int>((15 - y) * 0.2 + (y < 9 ? (y - 3) * 1.6 : (15 - y) * 1.6));
      Box(image, 17, y, std::min(31, reach), y + 1, c);
    }
    Disc(image, 16, 30, 1.6, {250, 250, 250}, true);
    frames.push_back(image);
  }
  return frames;
}

std::vector<MkImage> MkDrawLiveLamp() {
  // A round green lamp in a dark bezel whose light swells and fades over the eight frames.
  std::vector<MkImage> frames;
  for (int f = 0; f < kMkLiveFrames; ++f) {
    const double glow = 0.5 - 0.5 * std::cos(2 * 3.14159265358979 * f / kMkLiveFrames);
    MkImage image(14, 14);
    Key(image);
    Disc(image, 7, 7, 6.6, {24, 30, 36}, true);
    Disc(image, 7, 7, 5.0, Mix({30, 90, 40}, {110, 255, 120}, glow), true);
    Disc(image, 5.5, 5.5, 1.5, Mix({90, 150, 100}, {230, 255, 230}, glow), true);
    frames.push_back(image);
  }
  return frames;
}

bool MkWriteNetworkArt(const std::string& dataFolder) {
  MkTgaOptions options;
  options.bits = 24;
  const std::string data = dataFolder + "/";
  const std::pair<const char*, MkImage> pictures[] = {{"GAMECRT.TGA", MkDrawPromptFrame()},
                                                      {"LOBBYICN.TGA", MkDrawLobbyIcon()},
                                                      {"CHATON.TGA", MkDrawChatOn()},
                                                      {"NOCONN.TGA", MkDrawNoConnection()}};
  for (const auto& [name, image] : pictures) {
    if (!MkWriteBytes(data + name, MkEncodeTga(image, options))) return false;
  }
  return MkWriteBytes(data + "NETGAME.EGB", MkEncodeEgb(MkDrawGameBoxFrames(), MkEgbOptions{})) &&
         MkWriteBytes(data + "NETLIVE.EGB", MkEncodeEgb(MkDrawLiveLamp(), MkEgbOptions{}));
}
