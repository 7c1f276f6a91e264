/*
 * Makes the swing trial's pictures and texts: a rendered photograph of the practice ground with
 * clouds and a ball painted in, its depth image, an advert page built from the same photograph,
 * and text pages under five language extensions. Camera and ball position come from the GscGetMtvl
 * functions and also go into a key stored beside the pictures; while the key matches and the files
 * exist, MkWriteTrialArt skips the rendering. The advert is drawn between the clouds and the ball,
 * so it shows the first and not the second.
 */
#include "trialart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "coursemodel.h"
#include "jpegwrite.h"
#include "mkdata_sources.h"
#include "parallel.h"
#include "render.h"
#include "screenart.h"
#include "skyfiles.h"
#include "uiart.h"
#include "videos.h"

#include "screens/mtvl.h"

namespace {

constexpr const char* kExtensions[] = {"ENG", "GER", "FRE", "SPA", "ITA"};
constexpr double kBallRadius = 0.02135;
constexpr double kTeePeg = 0.012;  // the ball sits this much above the ground on its tee

// A smooth value noise on a lattice, for the clouds.
double Hash(int x, int y) {
  // Unsigned multiplication wraps, so negative lattice points work too, and a point gives the same
  // value on every run. The low 16 bits divided by 65535 give 0 to 1, both ends included.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double Noise(double x, double y) {
  // floor rather than truncation keeps the cells even across zero: -0.3 lies in cell -1 with fx
  // 0.7. The s-curve weights are flat at 0 and 1, so the cell borders leave no creases.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
  return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

// Soft fair-weather clouds over the sky's pixels, thinning towards the horizon.
void PaintClouds(MkImage& image, const std::vector<uint8_t>& sky) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (sky[static_cast<size_t>(y) * image.width + x] == 0) continue;
      double n = 0, amplitude = 0.55, scale = 1.0 / 90.0;
      for (int octave = 0; octave < 5; ++octave) {
        // y runs 2.2 times faster through the noise than x, which stretches the clouds sideways.
        // The five amplitudes, halving from 0.55, sum to about 1.07, the highest n can get.
        n += amplitude * Noise(x * scale * 1.0 + 17.3, y * scale * 2.2 + 5.1);
        amplitude *= 0.5;
        scale *= 2.0;
      }
      const double height = 1.0 - std::clamp(y / 210.0, 0.0, 1.0);
      // Cover begins at n = 0.52 and is full from about 0.83; the height factor falls from 1 at
      // the top row to 0.35 at row 210 and below. With n = 0.7 on row 105 it is 0.576 * 0.675,
      // about 0.39.
      const double cover = std::clamp((n - 0.52) * 3.2, 0.0, 1.0) * (0.35 + 0.65 * height);
      if (cover <= 0) continue;
      uint8_t* p = image.At(x, y);
      const double shade = 0.86 + 0.14 * std::clamp((n - 0.5) * 2.0, 0.0, 1.0);
      for (int k = 0; k < 3; ++k) {
        const double white = 250.0 * shade;
        p[k] = static_cast<uint8_t>(std::lround(p[k] + (white - p[k]) * cover));
      }
    }
  }
}

// Pixels outside the image are dropped, so callers can paint shapes that overhang its border.
// Alpha is capped at 1 to keep the result between the old colour and rgb, and the fourth channel
// is left alone.
void Blend(MkImage& image, int x, int y, const double rgb[3], double alpha) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha <= 0) return;
  uint8_t* p = image.At(x, y);
  alpha = std::min(alpha, 1.0);
  for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(p[k] + (rgb[k] - p[k]) * alpha));
}

// The ball on its tee peg, where the camera sees the trial's ball.
void PaintBall(MkImage& image, const MkCamera& camera) {
  const WorldPos ball = GscGetMtvlBall();
  const double bx = ball.x / 65536.0, by = ball.y / 65536.0, bz = ball.z / 65536.0;
  int64_t cx = 0, cy = 0, gx = 0, gy = 0;
  int32_t depth = 0;
  // Both points are projected before anything is painted, so if either fails the image stays
  // unchanged.
  if (!MkCameraProject(camera, bx, by + kTeePeg + kBallRadius, bz, &cx, &cy, &depth)) return;
  if (!MkCameraProject(camera, bx, by, bz, &gx, &gy)) return;
  // Depth is negative in front of the camera, hence the sign. The radius in pixels shrinks with
  // distance but not below 1.3, which keeps a far ball visible.
  const double metres = -depth / 65536.0;
  const double r = std::max(1.3, camera.scaleY * kBallRadius / std::max(metres, 1.0));
  const double peg[3] = {236, 226, 200};
  // The peg is painted first and starts at the ball's centre, so the ball then covers its upper
  // part.
  for (int64_t y = cy; y <= gy + 1; ++y) Blend(image, static_cast<int>(cx), static_cast<int>(y), peg, 0.8);
  const double white[3] = {250, 250, 246};
  const double shade[3] = {170, 176, 180};
  for (int y = static_cast<int>(cy - r - 2); y <= static_cast<int>(cy + r + 2); ++y) {
    for (int x = static_cast<int>(cx - r - 2); x <= static_cast<int>(cx + r + 2); ++x) {
      const double dx = x + 0.5 - (cx + 0.5), dy = y + 0.5 - (cy + 0.5);
      const double d = std::hypot(dx, dy);
      // Cover falls from 1 to 0 over one pixel at the rim: at r = 1.3 the centre pixel is full,
      // its direct neighbours get 0.8 and the diagonal ones about 0.39. Rows count downwards, so a
      // dy above 0.3 r is the shaded underside.
      const double cover = std::clamp(r + 0.5 - d, 0.0, 1.0);
      Blend(image, x, y, dy > r * 0.3 ? shade : white, cover);
    }
  }
}

// Mixes the tool's source hash, the encoded camera record and the ball position into 64 bits, byte
// by byte, so that a change in one of them leads to a new render. The closing line break is part
// of the text that is stored and compared.
std::string TrialKey(const MkCamera& camera) {
  uint64_t h = 1469598103934665603ull;
  auto bytes = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      h ^= static_cast<const uint8_t*>(p)[i];
      h *= 1099511628211ull;
    }
  };
  bytes(MKDATA_SOURCE_HASH, sizeof MKDATA_SOURCE_HASH);
  const auto record = MkEncodeCameraRecord(camera);
  bytes(record.data(), record.size());
  const WorldPos ball = GscGetMtvlBall();
  bytes(&ball, sizeof ball);
  char text[48];
  std::snprintf(text, sizeof text, "trial %016llx\n", static_cast<unsigned long long>(h));
  return text;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (MkWriteBytes(path, bytes)) return true;
  std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
  return false;
}

// Drops the fourth byte of each pixel to get packed RGB. An empty result stands for failure, which
// MkWriteTrialArt checks before it writes.
std::vector<uint8_t> Jpeg(const MkImage& image) {
  std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i) {
    for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = image.rgba[i * 4 + k];
  }
  std::vector<uint8_t> out;
  if (!MkEncodeJpeg(rgb.data(), image.width, image.height, 90, &out)) out.clear();
  return out;
}

}  // namespace

MkCamera MkTrialCamera() {
  const CameraSlot slot = GscGetMtvlCamera();
  MkCamera camera;
  camera.eyeX = slot.eye.x;
  camera.eyeY = slot.eye.y;
  camera.eyeZ = slot.eye.z;
  camera.yawSin = slot.yawSin;
  camera.yawCos = slot.yawCos;
  camera.pitchSin = slot.pitchSin;
  camera.pitchCos = slot.pitchCos;
  camera.scaleX = slot.scaleX;
  camera.scaleY = slot.scaleY;
  return camera;
}

// The order sets the file names: pages are numbered from 301, so these ten become PVINF301 to
// PVINF310, and inserting one shifts those after it.
std::vector<std::string> MkInfoPageTexts() {
  return {
      "The Teemark\nGolf on the photographs of a real course",
      "Eighteen holes of Demo Links, every view a photograph.",
      "Your golfer stands in the picture: behind the trees and the\nhills that stand nearer, in front of the rest.",
      "Swing with the mouse. The back swing and the down swing are\nyours, and the ball flies as you struck it.",
      "Stroke play, match play and Stableford, or a tournament.",
      "Up to four players, or computer golfers to play against.",
      "Lessons on the practice ground teach the swing step by step,\nwith a coach who watches every try.",
      "Save a game, keep your best shots and watch them again in the\nhall of fame.",
      "Wind and weather, lies and slopes, and the bounce of the ball\non every surface of the course.",
      "Try your swing on the practice tee before you play:\nthe trial swing waits on the player's page.",
  };
}

MkImage MkDrawAdvertPage(const MkImage& photo) {
  // A band along the very foot (the background would otherwise carry the main menu's title,
  // which the page draws its own way beside the panel).
  MkScreenLayout layout{"TKADVERT.JPG", 0, 477, 480, {{214, 18, 418, 420}}};
  MkImage page = MkDrawScreenBackground(photo, layout);
  MkDrawTitleText(page, "The", 30, 106, 150, {255, 255, 250}, {250, 214, 120});
  MkDrawTitleText(page, "Teemark", 34, 106, 192, {255, 255, 250}, {250, 214, 120});
  MkDrawTitleText(page, "golf on photographs", 14, 106, 228, {226, 232, 238}, {180, 196, 210});
  // The practice tee itself, small and framed, under the name.
  const MkImage inset = MkDrawCoursePicture(photo);
  for (int y = 0; y < inset.height; ++y) {
    for (int x = 0; x < inset.width; ++x) {
      const uint8_t* p = inset.At(x, y);
      page.Set(14 + x, 262 + y, p[0], p[1], p[2]);
    }
  }
  return page;
}

bool MkWriteTrialArt(const std::string& startFolder) {
  const std::string data = startFolder + "/DATA/";
  const MkCamera camera = MkTrialCamera();
  const std::string key = TrialKey(camera);
  const std::string photoPath = data + "MTVL_BD.JPG";
  const std::string depthPath = data + "0.ZB";
  const std::string advertPath = data + "TKADVERT.JPG";
  const bool fresh = MkReadTextFile(data + "MTVL_BD.KEY") == key && MkFileExists(photoPath) &&
                     MkFileExists(depthPath) && MkFileExists(advertPath);
  if (!fresh) {
    const int threads = MkWorkerCount();
    const auto scene = MkBuildHoleScene(MkGetPracticeGround(), threads);
    MkPhoto photo = MkRenderPhoto(*scene, camera, threads);
    PaintClouds(photo.image, photo.sky);
    const MkImage advert = MkDrawAdvertPage(photo.image);
    PaintBall(photo.image, camera);
    const std::vector<uint8_t> jpeg = Jpeg(photo.image);
    const std::vector<uint8_t> depth = MkEncodeDepthImage(photo.depth);
    const std::vector<uint8_t> advertJpeg = Jpeg(advert);
    // All three are coded before the first is written, so a coding failure leaves the files of an
    // earlier run as they were.
    if (jpeg.empty() || depth.empty() || advertJpeg.empty()) {
      std::fprintf(stderr, "mkdata: the swing trial's photograph cannot be coded\n");
      return false;
    }
    // The key goes last: if it has changed and a picture cannot be written, the old key stays and
    // the next run renders again.
    if (!WriteFile(photoPath, jpeg) || !WriteFile(depthPath, depth) || !WriteFile(advertPath, advertJpeg) ||
        !MkWriteTextFile(data + "MTVL_BD.KEY", key)) {
      return false;
    }
  }
  // The pages are written on every run, even when the pictures were fresh, and each extension gets
  // the same text.
  const std::vector<std::string> texts = MkInfoPageTexts();
  for (size_t i = 0; i < texts.size(); ++i) {
    for (const char* extension : kExtensions) {
      char name[32];
      std::snprintf(name, sizeof name, "PVINF%03zu.%s", 301 + i, extension);
      const std::vector<uint8_t> bytes(texts[i].begin(), texts[i].end());
      if (!WriteFile(data + name, bytes)) return false;
    }
  }
  return true;
}
