/*
 * Makes what the golf lessons show and say: pictures, short videos, texts with their speech, and a
 * rendered view from the first tee. Small painters (Blend, Panel, Disc, Ellipse, Line) draw on an
 * MkImage with soft edges, and the Draw functions build their pictures from them back to front.
 * MkWriteLessons makes the folders first, then writes texts, speech, videos, backdrop and
 * photograph, and stops at the first failed write or encoding. A text file and its speech agree
 * because both get the speech name from MkLessonSpeechName with the same prefix.
 * MkWriteLessonPictures is a separate step with its own folder.
 */
#include "lessons.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "coursemodel.h"
#include "evf.h"
#include "jpegwrite.h"
#include "parallel.h"
#include "previews.h"
#include "render.h"
#include "screens/lessonfeedback.h"
#include "screens/lessonscripts.h"
#include "uiart.h"
#include "videos.h"

namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr double kPi = 3.14159265358979;

void Blend(MkImage& im, int x, int y, Rgb c, double a) {
  if (x < 0 || y < 0 || x >= im.width || y >= im.height || a <= 0) return;
  a = std::min(a, 1.0);
  uint8_t* p = im.At(x, y);
  for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] + (c[k] - p[k]) * a);
  p[3] = static_cast<uint8_t>(std::max<double>(p[3], 255 * a));
}

// A rounded, bevelled panel: light at the top left, dark at the bottom right.
void Panel(MkImage& im, int x0, int y0, int w, int h, Rgb fill, int radius = 6) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      // dx and dy say how far the pixel centre lies outside the rectangle inset by the radius;
      // both are 0 in the middle. With radius 6 the corner pixel has 5.5 and 5.5, so d is about
      // 7.8 and its cover is 0: the corner stays as it was. Halfway along a side d is at most 5.5
      // and the cover is 1.
      const double dx = std::max({0.0, x0 + radius - (x + 0.5), (x + 0.5) - (x0 + w - radius)});
      const double dy = std::max({0.0, y0 + radius - (y + 0.5), (y + 0.5) - (y0 + h - radius)});
      const double d = std::hypot(dx, dy);
      const double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      const double t = (y - y0) / double(std::max(h - 1, 1));
      // The fill runs from 1.1 times its value in the top row to 0.85 in the bottom row. A channel
      // above 232 would reach 256 at the top, which a byte cannot hold.
      Rgb c = {static_cast<uint8_t>(fill[0] * (1.1 - 0.25 * t)), static_cast<uint8_t>(fill[1] * (1.1 - 0.25 * t)),
               static_cast<uint8_t>(fill[2] * (1.1 - 0.25 * t))};
      Blend(im, x, y, c, cover);
      const bool edgeLight = (y - y0 < 2 || x - x0 < 2) && d < radius;
      const bool edgeDark = (y0 + h - 1 - y < 2 || x0 + w - 1 - x < 2) && d < radius;
      if (edgeLight) Blend(im, x, y, {214, 190, 120}, 0.7 * cover);
      if (edgeDark) Blend(im, x, y, {8, 12, 16}, 0.7 * cover);
    }
  }
}

// The loop box reaches one pixel past the radius because the edge is soft: cover falls from 1 at r
// - 0.5 to 0 at r + 0.5. A radius of 3 fills fully up to 2.5 and has faded out by 3.5.
void Disc(MkImage& im, double cx, double cy, double r, Rgb c, double alpha = 1.0) {
  for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      Blend(im, x, y, c, alpha * std::clamp(r + 0.5 - d, 0.0, 1.0));
    }
  }
}

void Ellipse(MkImage& im, double cx, double cy, double rx, double ry, double angle, Rgb c) {
  const double r = std::max(rx, ry);
  for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x) {
      const double px = x + 0.5 - cx, py = y + 0.5 - cy;
      // Turns the offset into the ellipse's own axes, u along rx and v along ry. With y growing
      // downwards a negative angle tips the rx axis up to the right, as the -0.6 of the tee does.
      const double u = px * std::cos(angle) + py * std::sin(angle), v = -px * std::sin(angle) + py * std::cos(angle);
      const double d = std::sqrt((u * u) / (rx * rx) + (v * v) / (ry * ry));
      // d is 1 on the rim and has no unit, so the distance to the rim is scaled by the shorter
      // radius to get roughly pixels. Along the longer axis the soft edge is therefore wider than
      // one pixel.
      Blend(im, x, y, c, std::clamp((1 - d) * std::min(rx, ry) + 0.5, 0.0, 1.0));
    }
  }
}

void Line(MkImage& im, double x0, double y0, double x1, double y1, double width, Rgb c) {
  const double len = std::hypot(x1 - x0, y1 - y0);
  // Discs are set about half a pixel apart: a 10-pixel line takes 20 steps and 21 discs. The
  // minimum of one step keeps the division below valid when both ends coincide, and a dot is
  // drawn. Neighbouring discs overlap, so their soft edges build up along the line.
  const int steps = std::max(1, static_cast<int>(len * 2));
  for (int i = 0; i <= steps; ++i) {
    const double t = i / double(steps);
    Disc(im, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
  }
}

// A fat path along points (the fairway of the plan).
void Path(MkImage& im, const std::vector<std::pair<double, double>>& pts, double width, Rgb c) {
  // Comparing i + 1 with the size, not i with size - 1, keeps an empty list from wrapping round
  // the unsigned count. Fewer than two points draw nothing. The round ends of the lines join the
  // segments without gaps.
  for (size_t i = 0; i + 1 < pts.size(); ++i) Line(im, pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second, width, c);
}


// ---- the practice screen's plan of the lesson hole -------------------------------------------------

constexpr std::array<std::array<int, 2>, 8> kSpots = {{{162, 333}, {393, 144}, {528, 269}, {464, 277},
                                                      {532, 299}, {410, 317}, {447, 128}, {475, 82}}};

// Paints the 640 x 480 plan in layers, each over the last: grass, title band, menu panel, the
// hole, the enlarged green, then the spots. The coordinates are fixed pixels, so a moved fairway
// or green has to be moved together with the kSpots entries that lie on it.
MkImage DrawPracticeBackground() {
  MkImage im(640, 480);
  // Deep green with a soft texture of mown grass.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // n stays between 0 and 1, because the product of the two sines lies between -1 and 1; green
      // thus varies from 58 to 72. The inner sine bends the stripes by up to 3 radians.
      const double n = 0.5 + 0.5 * std::sin(x * 0.11 + std::sin(y * 0.05) * 3) * std::sin(y * 0.07);
      im.Set(x, y, static_cast<uint8_t>(22 + 8 * n), static_cast<uint8_t>(58 + 14 * n), static_cast<uint8_t>(34 + 6 * n));
    }
  }
  // The title band and the menu panel.
  for (int y = 0; y < 44; ++y) {
    for (int x = 0; x < 640; ++x) Blend(im, x, y, {14, 30, 22}, 0.85);
  }
  for (int x = 0; x < 640; ++x) {
    Blend(im, x, 44, {214, 176, 84}, 1);
    Blend(im, x, 45, {0, 0, 0}, 0.4);
  }
  Panel(im, 82, 54, 150, 54, {30, 40, 50});
  // The heavy rough, the fairway from the tee at the bottom left to the green at the top
  // right, a bunker beside the green and one right of the drive's landing, as on the lesson
  // hole (which has no water).
  Ellipse(im, 330, 210, 250, 150, -0.6, {40, 86, 46});
  Path(im, {{182, 343}, {250, 300}, {330, 250}, {410, 200}, {465, 150}, {495, 100}}, 56, {86, 150, 70});
  // The same points again with a narrower, lighter stroke, which leaves 13 pixels of the 56-pixel
  // one showing on each side. Both lists must be changed together.
  Path(im, {{182, 343}, {250, 300}, {330, 250}, {410, 200}, {465, 150}, {495, 100}}, 30, {104, 172, 80});
  Ellipse(im, 182, 348, 26, 16, -0.6, {120, 180, 96});        // the tee
  Ellipse(im, 510, 86, 34, 24, -0.5, {126, 196, 100});        // the green
  Ellipse(im, 490, 98, 14, 9, -0.3, {226, 208, 150});         // the greenside bunker
  Ellipse(im, 352, 262, 16, 8, -0.6, {226, 208, 150});        // the fairway bunker
  // The green again, drawn large at the bottom right with its four putting spots.
  Disc(im, 488, 300, 86, {20, 44, 28});
  Ellipse(im, 488, 300, 80, 48, 0.1, {126, 196, 100});
  Line(im, 488, 300, 488, 262, 2, {240, 240, 236});
  // Eight thin lines fill the flag. Each starts one pixel lower at the pole but half a pixel lower
  // at the far end, so the flag narrows outwards. Dividing by 2.0 keeps the halves that integer
  // division would drop.
  for (int k = 0; k < 8; ++k) Line(im, 489, 262 + k, 500, 266 + k / 2.0, 1, {214, 40, 44});
  // A thin line joins the small green to the large one.
  Line(im, 522, 108, 520, 214, 1, {214, 176, 84});
  // The lesson spots: a gold ring under each hot spot.
  for (const auto& s : kSpots) {
    // A kSpots entry is the top left corner of a hot spot, and its ring sits 20 pixels right and
    // 10 down, on the pixel centre: {162, 333} gives 182.5, 343.5, at the start of the fairway.
    // MkLessonSpotCentres uses the same whole offsets and has to follow any change here.
    const double cx = s[0] + 20.5, cy = s[1] + 10.5;
    Disc(im, cx, cy, 11, {20, 24, 28}, 0.55);
    Disc(im, cx, cy, 9, {214, 176, 84});
    Disc(im, cx, cy, 6, {246, 238, 210});
    Disc(im, cx, cy, 3, {214, 40, 44});
  }
  MkDrawTitleText(im, "Lesson holes", 18, 520, 30, {255, 248, 230}, {236, 210, 150});
  return im;
}

// ---- the lesson panels ----------------------------------------------------------------------------------

MkImage DrawLessonPanel() {
  MkImage im(620, 112);
  Panel(im, 0, 0, 620, 112, {26, 36, 46}, 8);
  // Frames under the talk (four lines, from panel row 8) and the feedback (two lines, from row
  // 72) texts.
  Panel(im, 10, 4, 151, 62, {12, 18, 24}, 4);
  // Row 68 leaves 4 pixels of frame above the feedback text at row 72, as row 4 does above the
  // talk text at row 8.
  Panel(im, 10, 68, 151, 38, {12, 18, 24}, 4);
  return im;
}

MkImage DrawSmallPanel() {
  MkImage im(216, 80);
  Panel(im, 0, 0, 216, 80, {26, 36, 46}, 8);
  Panel(im, 6, 12, 204, 62, {12, 18, 24}, 4);
  return im;
}

MkImage DrawTopic(int which) {
  MkImage im(150, 80);
  Panel(im, 0, 0, 150, 80, {18, 60, 36}, 6);
  // Any number but 0, 1 and 2 draws the loft picture; MkDrawLessonPictures passes 3 for it.
  switch (which) {
    case 0: {  // the game's mark: a flag on a green
      Ellipse(im, 75, 58, 44, 12, 0, {96, 176, 80});
      Line(im, 75, 58, 75, 14, 2, {246, 246, 240});
      for (int k = 0; k < 12; ++k) Line(im, 76, 14 + k, 96, 20 + k / 2.0, 1, {214, 40, 44});
      break;
    }
    case 1:  // power: a long arc of the ball
      for (int i = 0; i < 40; ++i) {
        const double t = i / 39.0;
        Disc(im, 14 + 120 * t, 66 - 52 * std::sin(t * kPi), 1.5, {246, 238, 210});
      }
      Disc(im, 134, 66, 4, {255, 255, 255});
      break;
    case 2:  // curve: a ball bending right
      for (int i = 0; i < 40; ++i) {
        const double t = i / 39.0;
        // Squaring t holds the sideways drift back at first: halfway up the ball has moved 22.5 of
        // the 90 pixels, and the rest comes in the second half.
        Disc(im, 30 + 90 * t * t, 70 - 58 * t, 1.5, {246, 238, 210});
      }
      Disc(im, 120, 12, 4, {255, 255, 255});
      break;
    default:  // loft: a steep flight over a bunker onto the green
      Ellipse(im, 60, 66, 26, 7, 0, {226, 208, 150});
      Ellipse(im, 120, 66, 22, 7, 0, {96, 176, 80});
      for (int i = 0; i < 40; ++i) {
        const double t = i / 39.0;
        // Stopping at 0.95 of the half wave ends the dots at about y 57, just above the green's
        // top edge at 59.
        Disc(im, 16 + 100 * t, 66 - 56 * std::sin(t * kPi * 0.95), 1.5, {246, 238, 210});
      }
      break;
  }
  return im;
}

MkImage DrawStrip(int w, int h, Rgb fill) {
  MkImage im(w, h);
  Panel(im, 0, 0, w, h, fill, 5);
  // A scale of ticks every 17 pixels.
  for (int x = 12; x < w - 8; x += 17) Line(im, x, h - 6, x, h - 3, 1, {214, 176, 84});
  return im;
}

MkImage DrawHistogram() {
  MkImage im(256, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double t = x / 255.0;
      im.Set(x, y, static_cast<uint8_t>(60 + 180 * t), static_cast<uint8_t>(200 - 120 * t), 50);
    }
  }
  return im;
}

MkImage DrawBall(int size) {
  MkImage im(size, size);
  // The half pixel taken off the radius lets the soft edge fade out at the image border instead of
  // being cut: for size 8 the radius is 3.5 and the cover reaches 0 at 4.
  Disc(im, size / 2.0, size / 2.0, size / 2.0 - 0.5, {250, 250, 246});
  Disc(im, size / 2.0 - 1, size / 2.0 - 1, size / 5.0, {255, 255, 255});
  return im;
}

MkImage DrawArrow() {
  MkImage im(12, 14);
  for (int y = 0; y < 14; ++y) {
    // half is the half-width of the row, 6 at the top and 0 at the bottom, so the arrow points
    // down. Comparing it with the pixel's distance from the middle at x = 6 softens the slanting
    // sides.
    const double half = 6 * (1 - y / 13.0);
    for (int x = 0; x < 12; ++x) Blend(im, x, y, {214, 176, 84}, std::clamp(half + 0.5 - std::abs(x + 0.5 - 6), 0.0, 1.0));
  }
  return im;
}

// A mouse seen from above, with its movement: `motion` 0 still, 1 the back swing's slide, 2 the
// down swing's slide back across. The swing reads the sideways movement only; for the mouse
// direction a new player has (player detail 7 set) the back swing is a slide to the right, and
// `mirrored` draws the other direction's pictures (back to the left). `tilt` -1, 0 or 1 leans
// the movement up or down (the down swing's pictures of a hand drifting off the line).
MkImage DrawMouse(int motion, int tilt, bool pressed, bool mirrored = false) {
  MkImage im(32, 28);
  const double cx = 16, cy = 14;
  Ellipse(im, cx, cy, 8, 11, 0, {40, 44, 52});
  Ellipse(im, cx, cy, 7, 10, 0, {206, 210, 220});
  Line(im, cx, cy - 10, cx, cy - 3, 1, {90, 96, 108});
  if (pressed) Ellipse(im, cx - 3.5, cy - 6, 3, 3.5, 0, {214, 40, 44});
  if (motion != 0) {
    // Speed lines trailing on the side the mouse comes from, the arrow's head on the side it goes.
    const double dir = (motion == 1 ? 1 : -1) * (mirrored ? -1 : 1);
    const double sy = tilt * 3.0;
    for (int k = 0; k < 3; ++k) {
      const double x = cx - dir * (10.5 + k * 3);
      Line(im, x, cy - 4 + k + sy * (k / 2.0), x, cy + 4 - k + sy * (k / 2.0), 0.6, {214, 176, 84});
    }
    // The tip lies 15 pixels from the centre, at x 31 or 1 of the 32, so a longer arrow would be
    // clipped by Blend. A tilt of 1 moves the tip down by 3 * 1.5 = 4.5 pixels, since y grows
    // downwards.
    const double tip = cx + dir * 15;
    Line(im, cx + dir * 9, cy + sy, tip, cy + sy * 1.5, 2, {214, 176, 84});
    Line(im, tip, cy + sy * 1.5, tip - dir * 3, cy - 3 + sy * 1.5, 1, {214, 176, 84});
    Line(im, tip, cy + sy * 1.5, tip - dir * 3, cy + 3 + sy * 1.5, 1, {214, 176, 84});
  }
  return im;
}

// ---- videos ------------------------------------------------------------------------------------------------

constexpr int kVideoW = 160, kVideoH = 120;

// A video frame's 5-6-5 pixels.
std::vector<uint16_t> Frame565(const MkImage& im) {
  // The alpha is dropped here, so a frame has to be painted over a full backdrop, as the videos do
  // with DrawVideoBack.
  std::vector<uint16_t> px(static_cast<size_t>(im.width) * im.height);
  for (int y = 0; y < im.height; ++y) {
    for (int x = 0; x < im.width; ++x) {
      const uint8_t* p = im.At(x, y);
      px[static_cast<size_t>(y) * im.width + x] = MkPack565(p[0], p[1], p[2]);
    }
  }
  return px;
}

// Draws a picture with alpha over another at x, y.
void Stamp(MkImage& im, const MkImage& sprite, int x0, int y0) {
  for (int y = 0; y < sprite.height; ++y) {
    for (int x = 0; x < sprite.width; ++x) {
      const uint8_t* p = sprite.At(x, y);
      // The sprite's alpha is the share of the mix: clear pixels leave the picture below alone,
      // and Blend cuts off what falls outside.
      if (p[3] > 0) Blend(im, x0 + x, y0 + y, {p[0], p[1], p[2]}, p[3] / 255.0);
    }
  }
}

// The backdrop of the lesson videos.
MkImage DrawVideoBack() {
  // MkWriteLessons also saves this picture on its own as VIDBACK.P24. A change here reaches both,
  // so the frames and the backdrop round them keep the same design.
  MkImage im(kVideoW, kVideoH);
  for (int y = 0; y < kVideoH; ++y) {
    for (int x = 0; x < kVideoW; ++x) {
      const double t = y / double(kVideoH - 1);
      im.Set(x, y, static_cast<uint8_t>(30 + 40 * t), static_cast<uint8_t>(70 + 60 * t), static_cast<uint8_t>(110 - 50 * t));
    }
  }
  Panel(im, 0, 86, kVideoW, 34, {40, 110, 50}, 2);
  return im;
}

// One frame of the demonstration: the golfer's arms and club at `angle` (radians from straight
// down, positive back) and the mouse moved by `mouse` pixels (back is positive).
MkImage DrawSwingFrame(double angle, double mouse, bool putting, const MkImage& back) {
  MkImage im = back;
  const double hx = 52, hy = 34;  // the golfer's head
  Disc(im, hx, hy, 7, {236, 196, 160});
  Line(im, hx, hy + 7, hx, hy + 34, 5, {200, 40, 40});     // the body
  Line(im, hx, hy + 34, hx - 8, hy + 58, 4, {40, 40, 60});  // the legs
  Line(im, hx, hy + 34, hx + 8, hy + 58, 4, {40, 40, 60});
  const double shoulderY = hy + 13;
  const double arm = 20, club = putting ? 16 : 30;
  // The angle is measured from straight down, so the sine moves the hands sideways and the cosine
  // down: 0 puts them 20 pixels below the shoulder, and a small positive angle moves them to the
  // right.
  const double ax = hx + arm * std::sin(angle), ay = shoulderY + arm * std::cos(angle);
  Line(im, hx, shoulderY, ax, ay, 3, {236, 196, 160});
  // The club turns 1.4 times as far as the arms, like wrists bending: with the arms at 2.4 radians
  // the club stands at 3.36. At 0 both hang in one line.
  const double cxEnd = ax + club * std::sin(angle * 1.4), cyEnd = ay + club * std::cos(angle * 1.4);
  Line(im, ax, ay, cxEnd, cyEnd, 2, {200, 200, 210});
  Disc(im, hx + 3, hy + 60, 2.5, {255, 255, 255});  // the ball
  // The mouse beside him, sliding to the right for the back swing and back across (the new
  // player's mouse direction).
  const MkImage mouseIm = DrawMouse(0, 0, false);
  // The factor and the start at 110 keep the mouse in the 160-pixel frame: 20 gives x 126 and,
  // with its 32 pixels, ends at 158; -22 gives 93, as the cast cuts -17.6 to -17.
  const int mx = 110 + static_cast<int>(mouse * 0.8), my = 48;
  Stamp(im, mouseIm, mx, my);
  Line(im, 108, 80, 152, 80, 1, {214, 176, 84});
  return im;
}

MkVideo SwingVideo(bool putting, int frames) {
  const MkImage back = DrawVideoBack();
  MkVideo v;
  v.width = kVideoW;
  v.height = kVideoH;
  for (int f = 0; f < frames; ++f) {
    // Runs from 0 in the first frame to 1 in the last. frames must be at least 2, because 1 would
    // divide zero by zero.
    const double t = f / double(frames - 1);
    // Back for the first half, through the ball and on for the second.
    const double reach = putting ? 0.7 : 2.4;
    const double angle = t < 0.5 ? reach * std::sin(t * kPi) : -reach * 0.9 * std::sin((t - 0.5) * kPi);
    const double mouse = t < 0.5 ? 20 * std::sin(t * kPi) : -22 * std::sin((t - 0.5) * kPi);
    const MkImage im = DrawSwingFrame(angle, mouse, putting, back);
    v.frames.push_back(Frame565(im));
  }
  return v;
}

// The intro: the title card reduced, the ball rolling across; the hand video: two mice, right
// and left, lit in turn.
MkVideo IntroVideo(bool hands) {
  const MkImage back = DrawVideoBack();
  MkVideo v;
  v.width = kVideoW;
  v.height = kVideoH;
  const int frames = hands ? 20 : 30;
  for (int f = 0; f < frames; ++f) {
    MkImage im = back;
    if (hands) {
      // Changes sides every five frames: 0 to 4 light the right mouse, 5 to 9 the left, so the 20
      // frames hold two full rounds. It goes to DrawMouse as pressed, so the lit mouse is the one
      // with the red button.
      const bool right = (f / 5) % 2 == 0;
      const MkImage a = DrawMouse(1, 0, right), b = DrawMouse(1, 0, !right);
      Stamp(im, a, 96, 40);
      Stamp(im, b, 32, 40);
    } else {
      const double t = f / double(frames - 1);
      Ellipse(im, 110, 100, 30, 8, 0, {96, 176, 80});
      Line(im, 110, 100, 110, 60, 2, {246, 246, 240});
      for (int k = 0; k < 10; ++k) Line(im, 111, 60 + k, 128, 65 + k / 2.0, 1, {214, 40, 44});
      Disc(im, 10 + 96 * t, 100, 3, {255, 255, 255});
    }
    v.frames.push_back(Frame565(im));
  }
  return v;
}

// ---- words ---------------------------------------------------------------------------------------------------

struct GroupWords {
  const char* talk;    // A: the lesson's opening words
  const char* video;   // V: over the video
  const char* mouse;   // B: the mouse picture
  const char* before;  // C: before the player swings
  const char* again;   // F: the second chapter
  const char* demo;    // the demonstration
};
// One entry serves three lessons in a row: MkLessonStepTexts takes entry (n - 5) / 3 for lesson n,
// so lessons 5 to 7 get the tee words and 26 to 28 the bunker. The order is fixed by that sum;
// inserting an entry would shift the words of the lessons after it.
const GroupWords kGroupWords[8] = {
    {"From the tee the driver gives length: a full, smooth back swing, not a rushed one.",
     "Watch: the mouse slides slowly aside, pauses, then sweeps back through the ball.",
     "Slide the mouse sideways for the back swing, then sweep it back across to swing.",
     "Now you: click Swing, hold the left button, take the club right back and swing through.",
     "Once more: click Swing, hold the button, keep the rhythm even and finish the swing.",
     "Here is a full drive. See how long the back swing is."},
    {"In the rough the grass grips the club. Swing a little harder and keep the face square.",
     "See how the golfer keeps a firm swing through the long grass.",
     "Keep the mouse sliding level across the desk, sideways both ways.",
     "Your turn: click Swing, hold the button and swing firmly to get back to the fairway.",
     "Again: click Swing, hold the button down and keep the swing firm and straight.",
     "Watch a shot played out of the rough."},
    {"On the green the putter rolls the ball. A short back swing gives a short putt.",
     "Watch the golfer's putting stroke: short, smooth and even.",
     "For a putt slide the mouse only a little aside, then back at the same pace.",
     "Now putt: click Swing, hold the button, and let the back swing set the length.",
     "Again: click Swing, hold the button, and judge the length by the back swing.",
     "Here is a putt rolled at the hole."},
    {"This putt is longer. Take the putter back a little further.",
     "See how the longer putt needs a longer stroke.",
     "The mouse slides further to the side for a longer putt.",
     "Your putt: click Swing, hold the button down and roll it up close to the hole.",
     "Once more from here: click Swing, hold the button down and putt.",
     "Watch this longer putt."},
    {"A putt across the slope breaks towards the low side. Aim a little above the hole.",
     "Watch how the ball curls down the slope.",
     "Slide the mouse level to the side and back; aim with the view, not with the stroke.",
     "Aim: click above the hole in the view. Then click Swing, hold the button and putt.",
     "Again: aim higher or lower as the last putt showed, click Swing, hold the button, putt.",
     "Here is a putt across the slope."},
    {"A short putt should be struck firmly at the back of the cup.",
     "See how the short putt is hit with confidence.",
     "A small, firm slide of the mouse to the side and back is enough.",
     "Your turn: click Swing, hold the button down and hole the short putt.",
     "Again: click Swing, hold the button down, firm and straight.",
     "Watch a short putt holed."},
    {"Short of the green a chip lifts the ball over the fringe and lets it roll to the hole.",
     "Watch the short, crisp chipping swing.",
     "Half a back swing to the side and a smooth sweep back across is all a chip needs.",
     "Now chip: click Swing, hold the button, land the ball on the green and let it run.",
     "Again: click Swing, hold the button down, land it on the green and let it roll.",
     "Here is a chip played to the pin."},
    {"In the bunker swing through the sand under the ball. Do not stop at the ball.",
     "See the golfer swing right through the sand.",
     "Slide the mouse well over to the side and keep it going back across.",
     "Your bunker shot: click Swing, hold the button and swing through the sand.",
     "Once more from the sand: click Swing, hold the button down and follow through.",
     "Watch a shot splashed out of the bunker."},
};

std::map<std::string, std::string> IntroWords(bool detail7IsOne) {
  std::map<std::string, std::string> w = {
      {"INTRO01", "Welcome! The mouse is your golf club: as you swing it, the golfer swings."},
      {"INTRO02", "Sliding the mouse one way takes the club back; sliding it back swings it through."},
      {"DEMOINT", "Watch a full swing first."},
      {"INTRO04", "Now you: click Swing, hold the left button, slide the mouse slowly aside, sweep it quickly back and let go."},
      {"INTRO05", "Now hit the ball: click Swing, hold the left button, take the club back slowly and swing through."},
      {"INTRO06", "Click Swing when you are ready, hold down the left button and swing."},
      {"INTRO07", "The strike sets the height. Click Swing, hold the left button and swing straight through."},
      {"INTRO08", "Click Swing when you are ready, hold down the left button and swing."},
      {"INTRO", "The rhythm of the swing."},
      {"INTRO2", "The full swing."},
      {"INTRO3", "The strike."},
      {"INTROP", "The lesson."},
      {"INTRO2P", "Power."},
      {"INTRO3P", "Loft."},
      {"INTROEND", "That is the end of the lesson. Well done."},
  };
  // The two directions have names of their own, INTRO03L and INTRO03R, while the entries above are
  // the same for both. MkLessonStepTexts calls this once for each, and merging the two results
  // gives a file that serves either player.
  w[detail7IsOne ? "INTRO03L" : "INTRO03R"] =
      detail7IsOne ? "Slide to the right for the back swing, then sweep to the left to swing through."
                   : "Slide to the left for the back swing, then sweep to the right to swing through.";
  return w;
}

}  // namespace

// ---- pictures --------------------------------------------------------------------------------------------

std::vector<std::pair<int, int>> MkLessonSpotCentres() {
  std::vector<std::pair<int, int>> out;
  for (const auto& s : kSpots) out.push_back({s[0] + 20, s[1] + 10});
  return out;
}

std::vector<std::pair<std::string, MkImage>> MkDrawLessonPictures() {
  // Pairs each file name with its picture, 13 single ones and then the 24 mouse pictures. The
  // names matter to MkWriteLessonPictures, which picks the pixel depth by them.
  std::vector<std::pair<std::string, MkImage>> out;
  out.push_back({"PRACBACK.TGA", DrawPracticeBackground()});
  out.push_back({"PANEL.TGA", DrawLessonPanel()});
  out.push_back({"SMALLPAN.TGA", DrawSmallPanel()});
  out.push_back({"TKM_LOGO.TGA", DrawTopic(0)});
  out.push_back({"POWER.TGA", DrawTopic(1)});
  out.push_back({"CURVE.TGA", DrawTopic(2)});
  out.push_back({"LOFT.TGA", DrawTopic(3)});
  out.push_back({"PLAYPAN.TGA", DrawStrip(280, 32, {14, 22, 30})});
  out.push_back({"FEEDPAN.TGA", DrawStrip(280, 32, {14, 22, 30})});
  out.push_back({"HISTOGRM.TGA", DrawHistogram()});
  out.push_back({"BALL1.TGA", DrawBall(8)});
  out.push_back({"BALL2.TGA", DrawBall(8)});
  out.push_back({"ARROW.TGA", DrawArrow()});
  // The back swing (1240-1247) and down swing (1250-1257): still, moving, and pressed or leaning;
  // each once for the new player's mouse direction (back to the right) and once mirrored, its
  // name ending in M, for the other.
  struct MousePicture {
    const char* name;
    int motion, tilt;
    bool pressed;
  };
  // The columns after the name are motion, tilt and pressed, as DrawMouse takes them. Motion 0 has
  // no arrow, so MOUSE1 and MOUSE2 look the same in both directions; their mirrored files are
  // written all the same, so that a name ending in M exists for each entry.
  static constexpr MousePicture kMice[] = {
      {"MOUSE1", 0, 0, false}, {"MOUSE1B", 1, 0, false}, {"MOUSE1D", 1, 0, true}, {"MOUSE2", 0, 0, true},
      {"MOUSE2B", 2, -1, false}, {"MOUSE2D", 2, 1, false}, {"MOUSE3B", 1, 0, true}, {"MOUSE3D", 2, 0, true},
      {"MOUSE4B", 2, -1, true}, {"MOUSE4D", 2, 1, true}, {"MOUSE3", 2, 0, false}, {"MOUSE4", 1, 1, false},
  };
  for (const bool mirrored : {false, true}) {
    for (const MousePicture& m : kMice) {
      out.push_back({std::string(m.name) + (mirrored ? "M" : "") + ".TGA", DrawMouse(m.motion, m.tilt, m.pressed, mirrored)});
    }
  }
  return out;
}

bool MkWriteLessonPictures(const std::string& dataFolder) {
  MkTgaOptions tga;
  // Ends at the first file that cannot be written, and the ones before it stay. Unlike
  // MkWriteLessons, this function makes no folder itself.
  for (const auto& [name, image] : MkDrawLessonPictures()) {
    // Pictures with clear corners are written with alpha; the game keys them.
    tga.bits = name == "PRACBACK.TGA" ? 24 : 32;
    if (!MkWriteBytes(dataFolder + "/" + name, MkEncodeTga(image, tga))) return false;
  }
  return true;
}

// ---- texts ---------------------------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> MkLessonStepTexts() {
  // A map, so each name holds one text and the result comes out sorted by name; a later assignment
  // to the same name replaces the words.
  std::map<std::string, std::string> words;
  words["NEWINTRO"] =
      "Welcome to the golf lesson: in a few minutes you will swing the club with the mouse. Press any key to skip this.";
  words["NEWHANDED"] = "Do you play right-handed or left-handed? Click on your choice below.";
  words["intro1"] = "Choose a level to start a lesson, or play the hole as you like.";
  for (bool left : {false, true}) {
    for (const auto& [k, v] : IntroWords(left)) words[k] = v;
  }
  for (u16 n = 5; n <= 28; ++n) {
    // Lessons 5 to 28 are 24 scripts in eight groups of three: n = 13 gives (13 - 5) / 3 = 2, the
    // first putting entry. A wider range of n needs more entries in kGroupWords.
    const GroupWords& g = kGroupWords[(n - 5) / 3];
    for (const LessonRecord& r : LesGetPracticeScript(n, 0)) {
      const std::string name = LesRecordName(&r);
      if (name.find('.') != std::string::npos) continue;  // a video's name, not a text
      // back() needs a name of at least one character. From here the form of the name picks the
      // words, and the order of the tests counts: a DEMO name and a three-character name are taken
      // out before the last letter decides. A name that fits no test gets no entry from this loop.
      const char last = name.back();
      if (name.rfind("DEMO", 0) == 0) {
        words[name] = g.demo;
      } else if (name.size() == 3) {
        words[name] = "A new chapter.";
      } else if (last == 'A') {
        words[name] = g.talk;
      } else if (last == 'V') {
        words[name] = g.video;
      } else if (last == 'B') {
        words[name] = g.mouse;
      } else if (last == 'C' || last == 'D') {
        words[name] = g.before;
      } else if (last == 'F' || last == 'G' || last == '2') {
        words[name] = g.again;
      } else if (last == 'P') {
        words[name] = "The subject of this lesson.";
      } else if (last == 'E') {
        words[name] = "That is the end of this part. Choose another level or play on.";
      }
    }
  }
  return {words.begin(), words.end()};
}

std::vector<std::pair<std::string, std::string>> MkFeedbackTexts() {
  // Words by key; rows the analyses never mark still get a short comment of their own.
  static const std::map<std::string, std::string> kWords = {
      {"BETTER", "That's better."}, {"GREAT", "Great swing!"}, {"NICE", "Nice one."}, {"GOOD", "Good."},
      {"WELLDONE", "Well done."}, {"EXCELLENT", "Excellent!"}, {"NOTHING", "Hold the left button and slide the mouse."},
      {"NOBUTTON1", "Hold the button down while you swing."}, {"NORHYTHM", "Keep an even rhythm."},
      {"BUTTONS1", "Use only the swing button."}, {"MOUSEUPDOWN", "Slide sideways, not towards or away from you."},
      {"MOUSEDIR", "Slide level: straight across and back."}, {"SLOWERSWING", "Swing a little slower."},
      {"MOREBACKSWING", "Take the club further back."}, {"NOBUTTON2", "Press the button as you start the swing."},
      {"CLUBOPEN", "The club face was open: the ball went right."}, {"CLUBCLOSED", "The club face was closed: the ball went left."},
      {"DIRCHANGE", "Don't change direction during the swing."}, {"FIRE1", "Let the swing go."},
      {"SWINGRUSHED", "Don't rush the swing."}, {"BUTTONLETGO1", "Let go of the button after the shot."},
      {"FEEBLE", "That was very gentle. Move the mouse further."}, {"SLOW", "A little quicker through the ball."},
      {"SWINGTHRU", "Swing through the ball."}, {"FOLLOWTHRU1", "Follow through after the ball."},
      {"FOLLOWTHRU2", "Finish the swing high."}, {"RECAL1", "The mouse may need setting up again."},
      {"RECAL2", "Try setting up the mouse in the options."}, {"MOUSECLICK", "Don't click during the swing."},
      {"BUTTONLETGO2", "Release the button after impact."}, {"EXPLAINMOVE", "Sideways for the back swing, then back across."},
      {"FIRE2", "Click Swing, hold the button and swing."}, {"NORHYTHM2", "Find a steady rhythm."},
      {"POWERGREAT", "Great power!"}, {"POWERLONG", "That went a long way."},
      {"POWERBACKSWING", "A longer back swing gives more power."}, {"POWERFAST1", "Speed comes from the back swing."},
      {"POWERFAST2", "Don't force the swing."}, {"CURVEFADE", "It curved right: swing straight through."},
      {"CURVEDRAW", "It curved left: swing straight through."}, {"LOFTEARLY", "You struck too early: the ball flew low."},
      {"LOFTLATE", "You struck late: the ball flew too high."}, {"TOHITBALL", "Swing forward to hit the ball."},
      {"NICE1", "Nicely struck."}, {"LIKESWING", "I like that swing."}, {"STRIKEWELL", "You struck that well."},
      {"SLOWERSWING1", "Slow down a little."}, {"SLOWERSWING2", "Easy does it."}, {"HANDSFAST", "Your hands are too quick."},
      {"MOUSECLICK1", "No clicking while you swing."}, {"MOUSEDIR1", "Level across, level back."},
      {"CLUBOPEN1", "Square the club face."}, {"CLUBCLOSED1", "The face was closed at impact."},
      {"WIDEOPEN", "The face was wide open."}, {"VERYCLOSED", "The face was very closed."},
      {"EXPLAINMOVE1", "Keep the movement straight."}, {"CHANGEANGLE", "Keep the same angle through the swing."},
      {"WRISTSLOCKED", "Let your wrists turn through the ball."}, {"JERKY1", "That was jerky."},
      {"JERKY2", "Smoothly now."}, {"JERKY3", "Try a smoother movement."}, {"BUTTONLETGO3", "Let go of the button."},
      {"TIMID", "Don't be timid: move the mouse."}, {"HITTHRU", "Hit through the ball."},
      {"TEE2A", "Too early: wait a moment longer."}, {"TEE2B", "Good length."}, {"TEE2C", "Good height."},
      {"TEE2D", "Too late: strike a little sooner."}, {"TEE3A", "Turn the wrists through."},
      {"TEE3B", "Nearly a full swing."}, {"TEE3C", "A full swing!"}, {"ROUGH2A", "A firm swing got you out."},
      {"ROUGH2B", "Swing harder in the rough."}, {"ROUGH2C", "Very firm. Well played."}, {"ROUGH3A", "It ran a long way."},
      {"PUTTING1A", "Keep the putter straight."}, {"PUTTING1B", "Too strong: a shorter stroke."},
      {"PUTTING1C", "Too short: a longer stroke."}, {"PUTTING1D", "Short: you slowed down."},
      {"PUTTING1E", "Keep the pace through the ball."}, {"PUTTING2A", "Close, but aim a little differently."},
      {"PUTTING2B", "Short and wide: more pace and aim."}, {"APPROACH1A", "Short: a longer swing."},
      {"APPROACH1B", "Close!"}, {"APPROACH1C", "Struck late: swing through earlier."},
      {"APPROACH1D", "Very close!"}, {"APPROACH1E", "Almost in!"}, {"APPROACH1F", "In the hole!"},
      {"APPROACH2A", "Right next to the hole."}, {"APPROACH2B", "Struck too early."},
      {"BUNKER1A", "Out and close."}, {"BUNKER1B", "Out of the sand and near the pin."},
      {"BUNKERSHORT", "Short: swing through the sand."}, {"BUNKERFAR", "Too far: less swing."},
      {"BUNKER3A", "Well out."}, {"BUNKER3B", "Good sand shot."}, {"BUNKER3C", "Keep the swing going."},
      {"BUNKER3D", "Struck late in the sand."},
  };
  std::vector<std::pair<std::string, std::string>> out;
  // One entry a table row, in row order and with repeated keys kept, unlike the sorted map of the
  // step texts. A new row without words in kWords still gets a line, the general one at the end.
  for (u16 i = 0; i < kLesFeedbackRowCount; ++i) {
    const std::string key = LesGetFeedbackRow(i).key.data();
    const auto it = kWords.find(key);
    out.push_back({key, it != kWords.end() ? it->second : "Keep practising."});
  }
  return out;
}

std::string MkLessonSpeechName(const std::string& prefix, const std::string& words) {
  // Named by the words, so that sections saying the same share one speech file (FNV-1a).
  uint32_t h = 2166136261u;
  // Each byte is mixed in by exclusive or, then a multiply that wraps at 32 bits. The cast to an
  // unsigned byte keeps the result the same whether char is signed or not.
  for (const char c : words) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  char name[24];
  // The low 24 bits make six hex digits, so a prefix of two characters gives eight before the dot.
  // The 24-byte buffer has room for a prefix of up to 13 characters; a longer one would cut the
  // ending.
  std::snprintf(name, sizeof name, "%s%06X.SPK", prefix.c_str(), h & 0xFFFFFFu);
  return name;
}

std::string MkLessonTextFile(const std::vector<std::pair<std::string, std::string>>& sections,
                             const std::string& speechPrefix) {
  std::string text;
  for (const auto& [name, words] : sections) {
    // A section is two lines: the name in brackets with its speech file, then the words. New words
    // give a new speech name, so text and speech have to be written in the same run. The old
    // speech file stays in its folder, as nothing here deletes it.
    text += "[" + name + "] " + MkLessonSpeechName(speechPrefix, words) + "\n" + words + "\n";
  }
  text += "[END]\n";
  return text;
}

// ---- writing -----------------------------------------------------------------------------------------------

namespace {

bool WriteSpeech(const std::vector<std::string>& folders, const std::string& prefix,
                 const std::vector<std::pair<std::string, std::string>>& sections) {
  std::set<std::string> written;
  for (const auto& entry : sections) {
    const std::string& words = entry.second;
    const std::string file = MkLessonSpeechName(prefix, words);
    // Words already handled in this call are skipped, so sections that share a text have it coded
    // and written once.
    if (!written.insert(file).second) continue;
    // The name holds the words' hash: a file already there says the same.
    std::vector<uint8_t> speech;
    // The first folder alone is asked, so folders must not be empty. An existing file is read and
    // written to each folder again, which fills in a copy missing from the second. The name
    // follows from the prefix and the words, so after a change to the voice or the coding the old
    // files have to be removed to be made anew.
    if (MkFileExists(folders[0] + "/" + file)) {
      const std::string bytes = MkReadTextFile(folders[0] + "/" + file);
      speech.assign(bytes.begin(), bytes.end());
    } else {
      speech = MkCodePreviewSpeech(MkPreviewSpeech(words));
    }
    for (const std::string& f : folders) {
      if (!MkWriteBytes(f + "/" + file, speech)) return false;
    }
  }
  return true;
}

bool WriteTeePhoto(const std::string& start) {
  const std::string folder = start + "/cd/TEEMARK/course00";
  // mkdir makes one level at a time, so the outer folder comes first and start/cd/TEEMARK must
  // already be there. The result is not looked at, because a folder that exists also counts as an
  // error; a real failure shows when the file is written.
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "/HOLE01").c_str(), 0755);
  const std::string path = folder + "/HOLE01/TEEPOS.JPG";
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  // The photograph depends only on the hole model (its land, trees and areas, not only the pin)
  // and this camera.
  const std::string key = "teepos v2 " + MkHoleRenderKey(hole);
  // Both must hold: a key without its picture, or a picture with another key, is rendered again. A
  // match saves building and rendering the scene.
  if (MkReadTextFile(path + ".KEY") == key && MkFileExists(path)) return true;
  const int threads = MkWorkerCount();
  const auto scene = MkBuildHoleScene(hole, threads);
  const double ground = MkSceneGroundHeight(*scene, -5.0, 8.5);
  const MkCamera camera = MkMakeCamera(-5.0, ground + 1.8, 14.0, hole.pin.x, ground, hole.pin.z);
  const MkImage view = MkRenderView(*scene, camera, 640, 480, threads);
  std::vector<uint8_t> rgb(640 * 480 * 3);
  for (int i = 0; i < 640 * 480; ++i) {
    // Pixel i moves from byte 4 * i to 3 * i, which drops the alpha: MkEncodeJpeg takes three
    // packed bytes a pixel.
    for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = view.rgba[i * 4 + k];
  }
  std::vector<uint8_t> jpeg;
  if (!MkEncodeJpeg(rgb.data(), 640, 480, 88, &jpeg)) return false;
  // The key follows the picture: written first, it would vouch for a photograph that may have
  // failed.
  return MkWriteBytes(path, jpeg) && MkWriteTextFile(path + ".KEY", key);
}

}  // namespace

bool MkWriteLessons(const std::string& start) {
  const std::vector<std::string> lessonFolders = {start + "/LESSONS", start + "/cd/TEEMARK/LESSONS"};
  std::vector<std::string> language;
  for (const std::string& f : lessonFolders) {
    mkdir(f.c_str(), 0755);
    // English lies inside the folder made just before, so the order counts.
    mkdir((f + "/English").c_str(), 0755);
    language.push_back(f + "/English");
  }
  const auto steps = MkLessonStepTexts();
  const auto feedback = MkFeedbackTexts();
  for (const std::string& f : language) {
    // The prefixes P_ and F_ have to match the WriteSpeech calls below, or the texts would name
    // speech files that are not there.
    if (!MkWriteTextFile(f + "/Player.ENG", MkLessonTextFile(steps, "P_")) ||
        !MkWriteTextFile(f + "/feedback.ENG", MkLessonTextFile(feedback, "F_"))) {
      return false;
    }
  }
  if (!WriteSpeech(language, "P_", steps) || !WriteSpeech(language, "F_", feedback)) {
    return false;
  }
  // The videos and the backdrop they play on.
  std::vector<std::pair<std::string, MkVideo>> videos = {
      {"intro.evf", IntroVideo(false)}, {"handed.evf", IntroVideo(true)}, {"POWER.EVF", SwingVideo(false, 26)},
      {"CHIP.EVF", SwingVideo(false, 20)}, {"PUTT.EVF", SwingVideo(true, 20)}};
  for (auto& [name, video] : videos) {
    std::vector<uint8_t> bytes;
    // Each video is coded once, and the same bytes go to both folders.
    if (!MkEncodeEvf(video, kMkEvfRunningIndex, 1, &bytes)) return false;
    for (const std::string& f : lessonFolders) {
      if (!MkWriteBytes(f + "/" + name, bytes)) return false;
    }
  }
  const std::vector<uint8_t> back = MkEncodeP24(DrawVideoBack());
  for (const std::string& f : lessonFolders) {
    if (!MkWriteBytes(f + "/VIDBACK.P24", back)) return false;
  }
  return WriteTeePhoto(start);
}
