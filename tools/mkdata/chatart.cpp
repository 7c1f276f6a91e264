#include "chatart.h"

#include <algorithm>
#include <cmath>

#include "files.h"

namespace {

struct Rgb {
  int r, g, b;
};

constexpr Rgb kOutline = {10, 12, 16};
constexpr Rgb kGold = {232, 196, 92};
constexpr Rgb kLeaf = {96, 200, 112};
constexpr Rgb kPaper = {236, 238, 230};

MkImage Keyed(int w, int h) {
  MkImage image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.Set(x, y, 255, 0, 255);
  }
  return image;
}

void Put(MkImage& image, int x, int y, Rgb c) {
  image.Set(x, y, static_cast<uint8_t>(std::clamp(c.r, 0, 255)), static_cast<uint8_t>(std::clamp(c.g, 0, 255)),
            static_cast<uint8_t>(std::clamp(c.b, 0, 255)));
}

// Paints every pixel for which `inside(x + 0.5, y + 0.5)` holds in `fill`, and the keyed pixels
// next to one of them in the outline colour, so that the shape stands out on any ground.
template <typename Inside>
void Shape(MkImage& image, Inside inside, Rgb fill) {
  std::vector<bool> in(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) in[y * image.width + x] = inside(x + 0.5, y + 0.5);
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (in[y * image.width + x]) {
        // A soft shade from the top-left light.
        const double t = 0.85 + 0.15 * (1.0 - static_cast<double>(x + y) / (image.width + image.height));
        Put(image, x, y, {static_cast<int>(fill.r * t), static_cast<int>(fill.g * t), static_cast<int>(fill.b * t)});
        continue;
      }
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy) {
        for (int dx = -1; dx <= 1 && !edge; ++dx) {
          const int nx = x + dx, ny = y + dy;
          edge = nx >= 0 && ny >= 0 && nx < image.width && ny < image.height && in[ny * image.width + nx];
        }
      }
      if (edge) Put(image, x, y, kOutline);
    }
  }
}

// A speech bubble with three dots of text in it: a chat line is waiting.
MkImage ChatIcon() {
  MkImage image = Keyed(26, 20);
  Shape(image,
        [](double x, double y) {
          const double ex = (x - 13.0) / 11.0, ey = (y - 8.0) / 6.5;
          const bool bubble = ex * ex + ey * ey <= 1.0;
          // The tail towards the lower left.
          const bool tail = y >= 12.0 && y <= 18.5 && x >= 5.0 && x <= 11.0 && (x - 5.0) >= (y - 12.0) * 0.2 &&
                            (11.0 - x) >= (y - 12.0) * 0.9;
          return bubble || tail;
        },
        kPaper);
  for (int dot = 0; dot < 3; ++dot) {
    for (int y = 7; y <= 9; ++y) {
      for (int x = 8 + dot * 4; x <= 9 + dot * 4; ++x) Put(image, x, y, {40, 60, 96});
    }
  }
  return image;
}

// A gold arrow pointing right at the member whose turn it is.
MkImage TurnMark() {
  MkImage image = Keyed(14, 14);
  Shape(image,
        [](double x, double y) {
          const double d = std::abs(y - 7.0);
          const bool shaft = x >= 1.5 && x <= 7.0 && d <= 2.0;
          const bool head = x >= 6.0 && x <= 12.5 && d <= (12.5 - x) * 0.95;
          return shaft || head;
        },
        kGold);
  return image;
}

// A green tick: the member hears this machine's lines.
MkImage ChosenMark() {
  MkImage image = Keyed(18, 14);
  Shape(image,
        [](double x, double y) {
          // Two strokes: down from (3, 7) to (7, 11), up from there to (15, 2).
          const auto near = [x, y](double x0, double y0, double x1, double y1) {
            const double vx = x1 - x0, vy = y1 - y0;
            const double t = std::clamp(((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
            const double dx = x - (x0 + t * vx), dy = y - (y0 + t * vy);
            return dx * dx + dy * dy <= 2.6;
          };
          return near(3.0, 7.0, 7.0, 11.0) || near(7.0, 11.0, 15.0, 2.5);
        },
        kLeaf);
  return image;
}

}  // namespace

std::vector<MkChatPicture> MkDrawChatPictures() {
  return {{"CHATICON.TGA", ChatIcon()}, {"CHATTURN.TGA", TurnMark()}, {"CHATSEL.TGA", ChosenMark()}};
}

bool MkWriteChatPictures(const std::string& dataFolder) {
  for (const MkChatPicture& picture : MkDrawChatPictures()) {
    if (!MkWriteBytes(dataFolder + "/" + picture.name, MkEncodeTga(picture.image, MkTgaOptions{}))) return false;
  }
  return true;
}
