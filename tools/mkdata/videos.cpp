// The demo videos and the opening's pictures; see videos.h.
#include "videos.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "cameras.h"
#include "lebytes.h"
#include "mkdata_sources.h"
#include "parallel.h"
#include "pictures.h"
#include "render.h"
#include "skyfiles.h"
#include "uiart.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The game turns the track's degrees into radians with this f32 factor.
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

int32_t Fixed(double metres) { return static_cast<int32_t>(std::lround(metres * 65536.0)); }

// The game's interpolation between keys 1, m and n at frame u (0-based), in integers.
int32_t TrackValue(const int32_t v[3], int middle, int frames, int u) {
  const int64_t k[3] = {1, middle, frames};
  const int i = k[1] <= u ? 1 : 0;
  return static_cast<int32_t>(v[i] + ((u + 1 - k[i]) * (static_cast<int64_t>(v[i + 1]) - v[i])) / (k[i + 1] - k[i]));
}
float TrackAngle(const float v[3], int middle, int frames, int u) {
  const int k[3] = {1, middle, frames};
  const int i = k[1] <= u ? 1 : 0;
  return v[i] + (static_cast<float>(u + 1 - k[i]) * (v[i + 1] - v[i])) / static_cast<float>(k[i + 1] - k[i]);
}

uint16_t Pack(uint8_t r, uint8_t g, uint8_t b) { return MkPack565(r, g, b); }

// Two neighbouring pixels of a row become one: the frames are shown doubled across.
std::vector<uint16_t> HalveAcross(const MkImage& image) {
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(image.width / 2) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x + 1 < image.width; x += 2) {
      const uint8_t* a = image.At(x, y);
      const uint8_t* b = image.At(x + 1, y);
      out.push_back(Pack(static_cast<uint8_t>((a[0] + b[0] + 1) / 2), static_cast<uint8_t>((a[1] + b[1] + 1) / 2),
                         static_cast<uint8_t>((a[2] + b[2] + 1) / 2)));
    }
  }
  return out;
}

std::vector<uint16_t> Whole(const MkImage& image) {
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      out.push_back(Pack(p[0], p[1], p[2]));
    }
  }
  return out;
}

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

}  // namespace

// ---- fly-overs -----------------------------------------------------------------------------

MkPoint MkAlongCentreLine(const MkHoleModel& hole, double fraction) {
  const auto& line = hole.centreLine;
  if (line.size() < 2) return hole.pin;
  double total = 0;
  for (size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].z - line[i - 1].z);
  double want = total * fraction;
  for (size_t i = 1; i < line.size(); ++i) {
    const double d = std::hypot(line[i].x - line[i - 1].x, line[i].z - line[i - 1].z);
    if (want <= d && d > 0) {
      const double t = want / d;
      return {line[i - 1].x + (line[i].x - line[i - 1].x) * t, line[i - 1].z + (line[i].z - line[i - 1].z) * t};
    }
    want -= d;
  }
  return line.back();
}

bool MkFileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string MkReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}



MkFlyby MkPlanFlyby(const MkHoleModel& hole) {
  MkFlyby f;
  const MkPoint pin = hole.pin;
  // The landing area: well down the fairway (on a short hole, short of the green).
  const MkPoint landing = MkAlongCentreLine(hole, hole.LengthMetres(3) > 300 ? 0.55 : 0.35);
  double dx = pin.x - landing.x, dz = pin.z - landing.z;
  const double length = std::max(1.0, std::hypot(dx, dz));
  dx /= length;
  dz /= length;
  // The eye: 30 m behind the green, 18 m above the ground there (near enough for the game's
  // reach test: 30 + 18 / 2 = 39 m against 80 / (3.82 x 26.4 degrees) = 45 m).
  const double ex = pin.x + dx * 30, ez = pin.z + dz * 30;
  f.eye[0] = Fixed(ex);
  f.eye[1] = Fixed(hole.HeightAt(ex, ez) + 18);
  f.eye[2] = Fixed(ez);
  const MkPoint middle{landing.x + (pin.x - landing.x) * 0.6, landing.z + (pin.z - landing.z) * 0.6};
  const MkPoint points[3] = {landing, middle, pin};
  for (int k = 0; k < 3; ++k) {
    f.keys[k][0] = Fixed(points[k].x);
    f.keys[k][1] = Fixed(hole.HeightAt(points[k].x, points[k].z));
    f.keys[k][2] = Fixed(points[k].z);
  }
  // Narrow on the far landing area, opening as the view comes down to the green.
  f.angles[0] = 14.0f;
  f.angles[1] = 20.0f;
  f.angles[2] = 28.0f;
  for (int u = 0; u < kMkFlybyFrames; ++u) {
    std::array<int32_t, 3> t{};
    for (int axis = 0; axis < 3; ++axis) {
      const int32_t v[3] = {f.keys[0][axis], f.keys[1][axis], f.keys[2][axis]};
      t[static_cast<size_t>(axis)] = TrackValue(v, kMkFlybyMiddleKey, kMkFlybyFrames, u);
    }
    f.targets.push_back(t);
    f.degrees.push_back(TrackAngle(f.angles, kMkFlybyMiddleKey, kMkFlybyFrames, u));
  }
  return f;
}

std::vector<uint8_t> MkEncodeFlybyList(const MkFlyby& f) {
  std::vector<uint8_t> out;
  out.push_back('A');
  out.push_back(0);
  MkAppendU16(out, kMkFlybyFrames);
  for (int a = 0; a < 3; ++a) MkAppendI32(out, f.eye[a]);
  for (int axis = 0; axis < 3; ++axis) {
    for (int k = 0; k < 3; ++k) MkAppendI32(out, f.keys[k][axis]);
    MkAppendU16(out, kMkFlybyMiddleKey);
  }
  for (int k = 0; k < 3; ++k) MkAppendF32(out, f.angles[k]);
  MkAppendU16(out, kMkFlybyMiddleKey);
  return out;
}

std::vector<uint8_t> MkEncodeFlybyTrack(const MkFlyby& f) {
  std::vector<uint8_t> out;
  MkAppendU16(out, 0);
  MkAppendU16(out, static_cast<uint32_t>(f.targets.size()));
  for (int a = 0; a < 3; ++a) MkAppendI32(out, f.eye[a]);
  out.resize(48, 0);
  for (const auto& t : f.targets) {
    for (int32_t v : t) MkAppendI32(out, v);
  }
  return out;
}

namespace {

MkCamera FlybyCamera(const MkFlyby& f, int frame) {
  const auto& t = f.targets[static_cast<size_t>(frame)];
  return MkMakeCameraFixed(f.eye[0], f.eye[1], f.eye[2], t[0], t[1], t[2],
                           f.degrees[static_cast<size_t>(frame)] * kDegreesToRadians, kMkFlybyHeight);
}

}  // namespace

namespace {

MkVideo RenderFlybyFrames(const MkHoleScene& scene, const MkFlyby& f, int threads) {
  MkVideo video;
  video.width = kMkFlybyWidth;
  video.height = kMkFlybyHeight;
  for (int k = 0; k < static_cast<int>(f.targets.size()); ++k) {
    video.frames.push_back(HalveAcross(MkRenderView(scene, FlybyCamera(f, k), 2 * kMkFlybyWidth, kMkFlybyHeight, threads)));
  }
  return video;
}

}  // namespace

MkVideo MkRenderFlybyFrames(const MkHoleModel& hole, const MkFlyby& f, int threads) {
  return RenderFlybyFrames(*MkBuildHoleScene(hole, threads), f, threads);
}

namespace {

// One hole's fly-over, unless its key is unchanged.
bool WriteFlyby(const std::string (&folders)[2], const MkHoleModel& hole, int threads) {
  const MkFlyby f = MkPlanFlyby(hole);
  char base[16];
  std::snprintf(base, sizeof base, "HOLE%02d", hole.number);
  const std::vector<uint8_t> list = MkEncodeFlybyList(f), track = MkEncodeFlybyTrack(f);
  // The key: the generator's sources, the hole's design and its track.
  uint64_t key = 1469598103934665603ull;
  key = Fnv(key, MKDATA_SOURCE_HASH, sizeof MKDATA_SOURCE_HASH);
  key = Fnv(key, list.data(), list.size());
  key = Fnv(key, &hole.baseHeight, sizeof hole.baseHeight);
  for (const auto& o : hole.objects) key = Fnv(key, &o.at, sizeof o.at);
  char keyText[32];
  std::snprintf(keyText, sizeof keyText, "%016llx\n", static_cast<unsigned long long>(key));
  const std::string keyPath = folders[0] + "/" + base + "AB.KEY";
  bool fresh = MkReadTextFile(keyPath) == keyText;
  for (const std::string& folder : folders) {
    for (const char* ext : {"AB.EVF", "AB.VZB", "AB.VID", ".LST"}) fresh = fresh && MkFileExists(folder + "/" + base + ext);
  }
  if (fresh) return true;
  const auto scene = MkBuildHoleScene(hole, threads);  // the frames' and the depth image's
  const MkVideo video = RenderFlybyFrames(*scene, f, threads);
  std::vector<uint8_t> evf;
  {
    // The coder runs on the game's own memory manager and Huffman coder, whose state is
    // one per process: one hole at a time codes its frames.
    static std::mutex coderLock;
    const std::lock_guard<std::mutex> hold(coderLock);
    if (!MkEncodeEvf(video, kMkEvfRunningIndex, 1, &evf)) {
      std::fprintf(stderr, "mkdata: cannot code the fly-over of hole %d\n", hole.number);
      return false;
    }
  }
  // One depth image from the eye, turned to the middle of the pan and wide enough for it.
  const MkCamera middle = FlybyCamera(f, kMkFlybyMiddleKey - 1);
  const auto bearing = [&](const std::array<int32_t, 3>& t) {
    return std::atan2(static_cast<double>(t[0]) - f.eye[0], static_cast<double>(f.eye[2]) - t[2]);
  };
  const double b0 = bearing(f.targets.front()), b1 = bearing(f.targets.back()), bm = bearing(f.targets[kMkFlybyMiddleKey - 1]);
  const double extra = std::max(std::fabs(std::remainder(b0 - bm, 2 * kPi)), std::fabs(std::remainder(b1 - bm, 2 * kPi))) + 0.05;
  const std::vector<uint8_t> depth =
      MkEncodeDepthImage(MkRenderPanDepth(*scene, middle, 2 * kMkFlybyWidth, kMkFlybyHeight, extra, threads));
  if (depth.empty()) {
    std::fprintf(stderr, "mkdata: the fly-over depth of hole %d does not fit its file\n", hole.number);
    return false;
  }
  for (const std::string& folder : folders) {
    if (!MkWriteBytes(folder + "/" + base + ".LST", list) || !MkWriteBytes(folder + "/" + base + "AB.VID", track) ||
        !MkWriteBytes(folder + "/" + base + "AB.VZB", depth) || !MkWriteBytes(folder + "/" + base + "AB.EVF", evf)) {
      std::fprintf(stderr, "mkdata: cannot write the fly-over of hole %d in %s\n", hole.number, folder.c_str());
      return false;
    }
  }
  return MkWriteTextFile(keyPath, keyText);
}

}  // namespace

bool MkWriteFlybys(const std::string& start, const MkCourseModel& course) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", course.number);
  const std::string folders[] = {start + "/course" + number + "/GENERAL", start + "/cd/TEEMARK/course" + number + "/GENERAL"};
  // The holes side by side, one thread each: building a hole's scene is serial, so holes in
  // parallel keep every core busy where threads inside one hole would not.
  const size_t workers = static_cast<size_t>(MkWorkerCount());
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  const auto work = [&] {
    for (size_t i = next++; i < course.holes.size() && ok; i = next++) {
      if (!WriteFlyby(folders, course.holes[i], 1)) ok = false;
    }
  };
  std::vector<std::thread> pool;
  for (size_t t = 1; t < workers; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return ok;
}

// ---- the opening ---------------------------------------------------------------------------

namespace {

constexpr int kStingWidth = 230;
constexpr int kStingHeight = 172;
constexpr int kStingFrames = 60;  // 3 s at 20 frames a second

// A shaded ball of radius r (pixels) at (cx, cy), lit from the upper left.
void DrawBall(MkImage& image, double cx, double cy, double r) {
  r = std::max(r, 1.2);
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      const double u = (x + 0.5 - cx) / r, v = (y + 0.5 - cy) / r;
      const double d2 = u * u + v * v;
      if (d2 > 1.0 || x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const double w = std::sqrt(1.0 - d2);
      const double light = std::clamp(0.35 + 0.75 * (-0.45 * u - 0.55 * v + 0.7 * w), 0.2, 1.0);
      const auto level = static_cast<uint8_t>(std::clamp(light * 255.0, 0.0, 255.0));
      image.Set(x, y, level, level, static_cast<uint8_t>(std::min(255, level + 6)));
    }
  }
}

}  // namespace

MkVideo MkRenderSting(const MkCourseModel& course, int threads) {
  const MkHoleModel& hole = course.holes[0];
  const auto scene = MkBuildHoleScene(hole, threads);
  const MkPoint pin = hole.pin;
  const double pinY = hole.HeightAt(pin.x, pin.z);
  // The ball comes up the green from the fairway's side; the camera follows it low, a few
  // metres behind, swinging round to one side as the ball nears the cup.
  const double along = std::atan2(hole.centreLine.front().x - pin.x, hole.centreLine.front().z - pin.z);
  MkVideo video;
  video.width = kStingWidth;
  video.height = kStingHeight;
  for (int k = 0; k < kStingFrames; ++k) {
    const double t = k / static_cast<double>(kStingFrames - 1);
    const double seconds = k / 20.0;
    const double left = seconds < 2.4 ? 5.0 * std::pow(1.0 - seconds / 2.4, 2.0) + 0.03 : 0.0;
    const double a = along + 0.25 * t;
    const double radius = 7.5 - 3.0 * t;
    const double ex = pin.x + std::sin(a) * radius, ez = pin.z + std::cos(a) * radius;
    const double ey = hole.HeightAt(ex, ez) + 0.7 - 0.25 * t;
    const MkCamera camera = MkMakeCameraFixed(Fixed(ex), Fixed(ey), Fixed(ez), Fixed(pin.x), Fixed(pinY), Fixed(pin.z),
                                              15.0f * kDegreesToRadians, kStingHeight);
    MkImage frame = MkRenderView(*scene, camera, kStingWidth, kStingHeight, threads);
    const auto project = [&](double x, double y, double z, double* sx, double* sy, double* depth) {
      const MkCameraSpace c = MkWorldToCamera(camera, Fixed(x), Fixed(y), Fixed(z));
      if (c.z >= -65536) return false;
      *depth = -c.z / 65536.0;
      *sx = kStingWidth / 2 + static_cast<double>(c.x) / 65536.0 * camera.scaleX / *depth;
      *sy = kStingHeight / 2 - static_cast<double>(c.y) / 65536.0 * camera.scaleY / *depth;
      return true;
    };
    double sx = 0, sy = 0, depth = 0;
    // The cup, and the pin standing in it.
    if (project(pin.x, pinY, pin.z, &sx, &sy, &depth)) {
      const double rx = 0.054 * camera.scaleX / depth;
      for (int y = static_cast<int>(sy - rx); y <= static_cast<int>(sy + rx); ++y) {
        for (int x = static_cast<int>(sx - rx - 1); x <= static_cast<int>(sx + rx + 1); ++x) {
          const double u = (x + 0.5 - sx) / std::max(rx, 1.0), v = (y + 0.5 - sy) / std::max(rx * 0.35, 0.6);
          if (u * u + v * v <= 1.0) frame.Set(x, y, 18, 26, 14);
        }
      }
      double tx = 0, ty = 0, td = 0;
      if (project(pin.x, pinY + 2.1, pin.z, &tx, &ty, &td)) {
        for (int y = static_cast<int>(ty); y < static_cast<int>(sy); ++y) {
          frame.Set(static_cast<int>(sx), y, 246, 246, 240);
          frame.Set(static_cast<int>(sx) + 1, y, 180, 180, 176);
        }
      }
    }
    // The ball slows as it nears the cup and drops in at 2.4 s.
    if (left > 0) {
      const double bx = pin.x + std::sin(along) * left, bz = pin.z + std::cos(along) * left;
      const double by = hole.HeightAt(bx, bz) + 0.0214;
      if (project(bx, by, bz, &sx, &sy, &depth)) DrawBall(frame, sx, sy, 0.0214 * camera.scaleX / depth);
    }
    video.frames.push_back(Whole(frame));
  }
  return video;
}

std::vector<std::pair<std::string, MkImage>> MkDrawIntroPictures() {
  std::vector<std::pair<std::string, MkImage>> pictures;
  MkImage blank(640, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) blank.Set(x, y, 0, 0, 0);
  }
  pictures.emplace_back("BLANK.TGA", blank);
  const std::array<uint8_t, 3> white = {250, 250, 246}, gold = {232, 196, 110};
  MkImage presents = blank;
  MkDrawTitleText(presents, "Teemark Studios", 40, 320, 236, white, gold);
  MkDrawTitleText(presents, "presents", 26, 320, 282, white, white);
  pictures.emplace_back("PRESENTS.TGA", presents);
  const MkImage background = MkDrawTitleCard(false);
  pictures.emplace_back("TITLEBG.TGA", background);
  // The finished title: the name inside the rectangle (65, 172) to (576, 427) that dissolves in.
  MkImage title = background;
  MkDrawTitleText(title, "The Teemark", 76, 320, 270, white, gold);
  MkDrawTitleText(title, "Demo Links", 30, 320, 330, white, white);
  pictures.emplace_back("TITLESCN.TGA", title);
  // The sting's window shows the title's own top until the sting plays, framed.
  MkImage window(kStingWidth, kStingHeight);
  for (int y = 0; y < kStingHeight; ++y) {
    for (int x = 0; x < kStingWidth; ++x) {
      const uint8_t* p = title.At(205 + x, y);
      const bool edge = x < 2 || y < 2 || x >= kStingWidth - 2 || y >= kStingHeight - 2;
      window.Set(x, y, edge ? 240 : p[0], edge ? 220 : p[1], edge ? 160 : p[2]);
    }
  }
  pictures.emplace_back("INTRO.TGA", window);
  // The lessons' background: the course, darkened and soft. The title's ball (382, 430) goes:
  // the lesson's opening words are typed over that place (221, 414 to 417, 470), and the ball
  // stood in the middle of them. The green a little to its left takes its place.
  MkImage lessons = background;
  for (int y = 423; y <= 437; ++y) {
    for (int x = 375; x <= 389; ++x) {
      if ((x - 382) * (x - 382) + (y - 430) * (y - 430) > 49) continue;
      const uint8_t* from = background.At(x - 16, y);
      lessons.Set(x, y, from[0], from[1], from[2]);
    }
  }
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t* p = lessons.At(x, y);
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * 0.55 + 20);
    }
  }
  pictures.emplace_back("INTROBG.TGA", lessons);
  return pictures;
}

bool MkWriteIntro(const std::string& dataFolder, const MkCourseModel& course) {
  const std::string data = dataFolder + "/";
  const MkTgaOptions tga{24, true, true};
  const auto pictures = MkDrawIntroPictures();
  for (const auto& [name, image] : pictures) {
    if (!MkWriteBytes(data + name, MkEncodeTga(image, tga))) return false;
  }
  std::vector<uint8_t> sting;
  if (!MkEncodeEvf(MkRenderSting(course, 4), kMkEvfRunningIndex, 1, &sting)) return false;
  return MkWriteBytes(data + "STING.EVF", sting);
}
