// viewlab: what the demo course's photographs show of each hole, through the game's own choice
// of photograph (see viewworld.h for the zones and the figures).
//
//   viewlab [--grid METRES] [--hole N] [--misses] [--putts FOLDER] [--left] [--data FOLDER]
//   viewlab --rests FILE [--data FOLDER] [--misses]
//   viewlab --probe N X Z [--sketch FOLDER]
//   viewlab --line N METRES [--sketch FOLDER]
//
// For every hole (or hole N) the cameras mkdata places (or, with --data, the photo databases
// of a data set mkdata made, course03/GENERAL/HOLEhh.DBF: another build's cameras to compare
// with) are loaded as the hole's photo database,
// and points on a grid of METRES (default 2) are asked for their photograph. Per hole and zone
// it prints the points, the share with a photograph, and of those the share with the pin
// inside the picture and with the golfer at least half his full size, the smallest golfer and
// the mean and widest angle between the view and the line to the pin; then the course's.
// --off-line lists the points off the green whose photograph looks more than 25 degrees off the
// line to the pin or hides the ball behind nearer ground. --misses lists every point without a photograph, and the green's points whose photograph
// shows the golfer under half his size or not the pin. --putts writes, for holes 1 to 3, the
// photograph chosen for a putt of 2, 10 and 30 feet (the ball short of the pin on the line of
// approach), rendered as mkdata renders it, with marks where the game draws the ball (white),
// the golfer (a dark figure his height on screen, standing left of the ball) and the pin and
// flag: a sketch of the view, not the game's own screen. --left measures for a left-handed
// golfer (his swing reaches to the right of the ball). --rests reads the balls at rest that
// ailab --rests logged and asks each again for its photograph, as the game does where a ball
// comes to rest (its lie's mode, the golfer's hand), and prints the share "Out of view" per
// level: a new placement measured against the same rounds in seconds. --probe lists, for the point (X, Z) of
// hole N, the photograph the choice gives a right- and a left-handed golfer, and every camera
// within the choice's window that would show the point on its own, with its cost rank; for the
// chosen photograph where the point lies on screen, the golfer's size, the angle off the line
// to the pin and whether nearer ground hides the ball. --line probes the point of hole N's
// centre line METRES from the pin (the first, walking back from the green, that far away);
// --sketch writes the sketch of each hand's chosen view there (the marks as for --putts).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/memory.h"
#include "jpegwrite.h"
#include "render.h"
#include "platform/system.h"
#include "viewworld.h"

namespace {

void Mark(MkImage* image, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
  for (int y = std::max(0, y0); y <= std::min(image->height - 1, y1); ++y) {
    for (int x = std::max(0, x0); x <= std::min(image->width - 1, x1); ++x) image->Set(x, y, r, g, b);
  }
}

// The sketch of the view the choice gives a ball at (bx, bz) of the hole (see the head of this
// file) in FOLDER/NAME.jpg, for a ball whose lie's mode is `mode`; false when it has no
// photograph.
bool WriteSketch(const std::string& folder, const char* fileName, int number, const std::vector<MkCamera>& cameras,
                 double bx, double bz, u8 mode, u16* chosen);

// The sketch of one putt's view; false when it has no photograph.
bool WritePutt(const std::string& folder, int number, const std::vector<MkCamera>& cameras, double feet) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[static_cast<size_t>(number - 1)];
  // The line of approach: from the centre line's point some 40 m short of the pin.
  const MkPoint& from = hole.centreLine[hole.centreLine.size() >= 2 ? hole.centreLine.size() - 2 : 0];
  const double length = std::hypot(from.x - hole.pin.x, from.z - hole.pin.z);
  const double metres = feet * 0.3048;
  const double bx = hole.pin.x + (from.x - hole.pin.x) / length * metres;
  const double bz = hole.pin.z + (from.z - hole.pin.z) / length * metres;
  char name[64];
  std::snprintf(name, sizeof name, "putt_h%02d_%02.0fft", number, feet);
  u16 photo = 0;
  if (!WriteSketch(folder, name, number, cameras, bx, bz, 1, &photo)) return false;
  const WorldPos ball = FlwAt(bx, bz);
  CamSetSlot(PhoGetCameraPtr(photo), 0);
  CamScreenPoint at{};
  CamProjectPoint(&ball, &at, 0);
  std::printf("hole %d putt %.0f ft: photograph %u, golfer %d%%, %s.jpg\n", number, feet, photo, CamGolferPercent(CamGetLastDepth()), name);
  return true;
}

bool WriteSketch(const std::string& folder, const char* fileName, int number, const std::vector<MkCamera>& cameras,
                 double bx, double bz, u8 mode, u16* chosen) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[static_cast<size_t>(number - 1)];
  const WorldPos ball = FlwAt(bx, bz);
  u16 photo = 0;
  if (PhoFindForPosition(&ball, &photo, kPhoKindOrdinary, mode) != kErrNone) return false;
  *chosen = photo;
  const MkCamera* camera = nullptr;
  for (const MkCamera& c : cameras) {
    if (c.photoNumber == photo) camera = &c;
  }
  if (camera == nullptr) return false;
  const auto scene = MkBuildHoleScene(hole, 2);
  MkImage image = MkRenderPhoto(*scene, *camera, 2).image;
  const double by = hole.HeightAt(bx, bz), py = hole.HeightAt(hole.pin.x, hole.pin.z);
  int64_t x = 0, y = 0, fx = 0, fy = 0, tx = 0, ty = 0;
  int32_t depth = 0;
  MkCameraProject(*camera, bx, by, bz, &x, &y, &depth);
  const int size = CamGolferPercent(depth);
  // The golfer: body, head, legs apart, left of the ball.
  const int gx = static_cast<int>(x) - size * 30 / 100;
  Mark(&image, gx - size / 10, static_cast<int>(y) - size * 80 / 100, gx + size / 10, static_cast<int>(y) - size * 45 / 100, 40, 40, 90);
  Mark(&image, gx - size / 16, static_cast<int>(y) - size * 95 / 100, gx + size / 16, static_cast<int>(y) - size * 82 / 100, 220, 180, 150);
  Mark(&image, gx - size / 10, static_cast<int>(y) - size * 45 / 100, gx - size / 25, static_cast<int>(y), 60, 60, 60);
  Mark(&image, gx + size / 25, static_cast<int>(y) - size * 45 / 100, gx + size / 10, static_cast<int>(y), 60, 60, 60);
  if (MkCameraProject(*camera, hole.pin.x, py, hole.pin.z, &fx, &fy) &&
      MkCameraProject(*camera, hole.pin.x, py + 2.3, hole.pin.z, &tx, &ty)) {
    const int h = static_cast<int>(fy - ty);
    Mark(&image, static_cast<int>(fx) - 1, static_cast<int>(ty), static_cast<int>(fx), static_cast<int>(fy), 235, 235, 235);
    Mark(&image, static_cast<int>(fx) + 1, static_cast<int>(ty), static_cast<int>(fx) + h / 3, static_cast<int>(ty) + h / 5, 220, 30, 30);
    Mark(&image, static_cast<int>(fx) - 2, static_cast<int>(fy) - 1, static_cast<int>(fx) + 2, static_cast<int>(fy) + 1, 10, 10, 10);
  }
  const int r = std::max(2, size / 40);
  Mark(&image, static_cast<int>(x) - r, static_cast<int>(y) - r, static_cast<int>(x) + r, static_cast<int>(y) + r, 255, 255, 255);
  std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i) {
    for (int k = 0; k < 3; ++k) rgb[i * 3 + static_cast<size_t>(k)] = image.rgba[i * 4 + static_cast<size_t>(k)];
  }
  std::vector<uint8_t> jpeg;
  if (!MkEncodeJpeg(rgb.data(), image.width, image.height, 90, &jpeg)) return false;
  std::FILE* f = std::fopen((folder + "/" + fileName + ".jpg").c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(jpeg.data(), 1, jpeg.size(), f) == jpeg.size();
  return std::fclose(f) == 0 && written;
}

// The cameras of a photo database file as mkdata writes it (see cameras.h): a 12-byte header
// with the record count at offset 6, then 34-byte records. A file that is missing, short or
// counts more records than it holds gives no cameras.
std::vector<MkCamera> ReadPhotoDatabase(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u16 = [&b](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
  const auto i32 = [&b](size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
  };
  if (b.size() < 12) return {};
  const size_t count = u16(6);
  if (b.size() < 12 + count * 34) return {};
  std::vector<MkCamera> out(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 12 + i * 34;
    MkCamera& c = out[i];
    c.photoNumber = u16(at);
    c.secondValue = u16(at + 2);
    c.aimScreenX = u16(at + 4);
    c.reverse = c.photoNumber >= kMkFirstReversePhoto;
    c.eyeX = i32(at + 6), c.eyeY = i32(at + 10), c.eyeZ = i32(at + 14);
    c.yawSin = static_cast<int16_t>(u16(at + 18)), c.yawCos = static_cast<int16_t>(u16(at + 20));
    c.pitchSin = static_cast<int16_t>(u16(at + 22)), c.pitchCos = static_cast<int16_t>(u16(at + 24));
    c.scaleX = i32(at + 26), c.scaleY = i32(at + 30);
  }
  return out;
}

// The choice for the point of the hole (as VwUseHole left it) with one camera at a time, for
// each hand: which cameras could show it, and which the whole database gives.
void Probe(int number, double x, double z, const std::string& sketches) {
  const std::vector<MkCamera> placed = MkPlaceCameras(MkGetDemoCourse().holes[static_cast<size_t>(number - 1)]);
  const MkHoleModel& hole = VwUseHole(number, placed);
  const WorldPos p = FlwAt(x, z);
  const u16 mode = static_cast<u16>((BorderGetSurfaceCode(&p) >> 8) & 0x7F);
  std::printf("hole %d point %.2f %.2f surface %04x mode %u, %zu cameras\n", number, x, z, hole.SurfaceAt(x, z), mode,
              placed.size());
  for (const u16 right : {1, 0}) {
    PlrSetCurrentPlayerDetail(2, right);
    VwUseHole(number, placed);
    u16 photo = 0;
    const u16 error = PhoFindForPosition(&p, &photo, kPhoKindOrdinary, static_cast<u8>(mode));
    std::printf("%s-handed: %s %u", right != 0 ? "right" : "left", error == kErrNone ? "photograph" : "out of view",
                error == kErrNone ? photo : 0);
    for (const MkCamera& c : placed) {
      if (error != kErrNone || c.photoNumber != photo) continue;
      int64_t sx = 0, sy = 0;
      int32_t depth = 0;
      MkCameraProject(c, x, hole.HeightAt(x, z), z, &sx, &sy, &depth);
      const double view = std::atan2(x - c.EyeX(), c.EyeZ() - z);
      const double aim = std::atan2(hole.pin.x - x, z - hole.pin.z);
      double d = std::abs(aim - view) * 180.0 / 3.14159265358979;
      if (d > 180.0) d = 360.0 - d;
      std::printf(": screen %lld %lld, golfer %d%%, %.1f degrees off the line to the pin (%.1f m away)%s", static_cast<long long>(sx),
                  static_cast<long long>(sy), CamGolferPercent(depth), d, std::hypot(hole.pin.x - x, hole.pin.z - z),
                  VwBallHidden(hole, c.EyeX(), c.EyeY(), c.EyeZ(), x, z) ? ", the ball hidden by the ground" : "");
    }
    std::printf("\n");
    if (!sketches.empty() && error == kErrNone) {
      char name[64];
      std::snprintf(name, sizeof name, "view_h%02d_%.0f_%.0f_%s", number, x, z, right != 0 ? "right" : "left");
      u16 again = 0;
      if (WriteSketch(sketches, name, number, placed, x, z, static_cast<u8>(mode), &again)) std::printf("  sketch %s.jpg\n", name);
      VwUseHole(number, placed);
    }
    for (const MkCamera& c : placed) {
      if (std::abs(c.EyeX() - x) > 32.0 || std::abs(c.EyeZ() - z) > 32.0) continue;
      VwUseHole(number, {c});
      int64_t sx = 0, sy = 0;
      int32_t depth = 0;
      const bool front = MkCameraProject(c, x, hole.HeightAt(x, z), z, &sx, &sy, &depth);
      const bool shown = PhoFindForPosition(&p, &photo, kPhoKindOrdinary, static_cast<u8>(mode)) == kErrNone;
      std::printf("  camera %4d eye %7.1f %7.1f%s: screen %4lld %4lld golfer %3d%% %s\n", c.photoNumber, c.EyeX(), c.EyeZ(),
                  c.modest ? " modest" : "", front ? static_cast<long long>(sx) : -1LL, front ? static_cast<long long>(sy) : -1LL,
                  front ? CamGolferPercent(depth) : 0, shown ? "shows it" : "-");
    }
  }
  PlrSetCurrentPlayerDetail(2, 1);
}

// The balls at rest ailab --rests logged, asked again for their photograph with these cameras
// (the placement's, or the data set's): the share "Out of view" per level and for all. A line
// that does not read as ailab writes it is counted and skipped.
int Rests(const std::string& path, const std::string& data, bool listMisses) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "viewlab: cannot read %s\n", path.c_str());
    return 1;
  }
  struct Rest {
    int hole = 0, level = 0;
    double x = 0, z = 0;
    unsigned lie = 0, right = 1;
  };
  std::vector<Rest> rests;
  int unreadable = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("hole,", 0) == 0) continue;  // the header
    Rest r;
    unsigned photo = 0;
    double pin = 0, along = 0, across = 0;
    int par = 0;
    const int fields = std::sscanf(line.c_str(), "%d,%lf,%lf,%x,%u,%u,%lf,%lf,%lf,%d,%d", &r.hole, &r.x, &r.z, &r.lie,
                                   &photo, &r.right, &pin, &along, &across, &par, &r.level);
    if (fields < 10 || r.hole < 1 || r.hole > 18 || r.level < 0 || r.level > 3 || !(std::abs(r.x) < 1e5) ||
        !(std::abs(r.z) < 1e5)) {
      ++unreadable;
      continue;
    }
    rests.push_back(r);
  }
  std::array<int, 4> count{}, out{};
  for (int number = 1; number <= 18; ++number) {
    char file[40];
    std::snprintf(file, sizeof file, "/course03/GENERAL/HOLE%02d.DBF", number);
    const std::vector<MkCamera> cameras = data.empty() ? MkPlaceCameras(MkGetDemoCourse().holes[static_cast<size_t>(number - 1)])
                                                       : ReadPhotoDatabase(data + file);
    VwUseHole(number, cameras);
    for (const Rest& r : rests) {
      if (r.hole != number) continue;
      PlrSetCurrentPlayerDetail(2, r.right != 0 ? 1 : 0);
      const WorldPos p = FlwAt(r.x, r.z);
      u16 photo = 0;
      ++count[static_cast<size_t>(r.level)];
      if (PhoFindForPosition(&p, &photo, kPhoKindOrdinary, static_cast<u8>((r.lie >> 8) & 0x7F)) != kErrNone) {
        ++out[static_cast<size_t>(r.level)];
        if (listMisses) std::printf("  out of view: hole %d %.2f %.2f lie %04x level %d\n", number, r.x, r.z, r.lie, r.level);
      }
    }
  }
  PlrSetCurrentPlayerDetail(2, 1);
  int all = 0, allOut = 0;
  for (int level = 0; level < 4; ++level) {
    all += count[static_cast<size_t>(level)];
    allOut += out[static_cast<size_t>(level)];
    if (count[static_cast<size_t>(level)] == 0) continue;
    std::printf("level %d: out of view %d of %d rests (%.2f%%)\n", level, out[static_cast<size_t>(level)],
                count[static_cast<size_t>(level)], 100.0 * out[static_cast<size_t>(level)] / count[static_cast<size_t>(level)]);
  }
  std::printf("all: out of view %d of %d rests (%.2f%%)%s\n", allOut, all, all > 0 ? 100.0 * allOut / all : 0.0,
              unreadable > 0 ? ", some lines unreadable" : "");
  if (unreadable > 0) std::printf("%d lines unreadable\n", unreadable);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double grid = 2.0;
  int only = 0;
  bool listMisses = false;
  bool left = false;
  int probeHole = 0;
  double probeX = 0, probeZ = 0;
  std::string putts;
  std::string data;
  std::string rests;
  double lineMetres = -1;
  bool listOffLine = false;
  std::string sketches;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--grid" && i + 1 < argc) {
      grid = std::atof(argv[++i]);
    } else if (a == "--hole" && i + 1 < argc) {
      only = std::atoi(argv[++i]);
    } else if (a == "--putts" && i + 1 < argc) {
      putts = argv[++i];
    } else if (a == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (a == "--rests" && i + 1 < argc) {
      rests = argv[++i];
    } else if (a == "--sketch" && i + 1 < argc) {
      sketches = argv[++i];
    } else if (a == "--off-line") {
      listOffLine = true;
    } else if (a == "--misses") {
      listMisses = true;
    } else if (a == "--left") {
      left = true;
    } else if (a == "--probe" && i + 3 < argc) {
      probeHole = std::atoi(argv[++i]);
      probeX = std::atof(argv[++i]);
      probeZ = std::atof(argv[++i]);
    } else if (a == "--line" && i + 2 < argc) {
      probeHole = std::atoi(argv[++i]);
      lineMetres = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: viewlab [--grid METRES] [--hole N] [--misses] [--off-line] [--putts FOLDER] [--left] [--data FOLDER] [--rests FILE] | (--probe N X Z | --line N METRES) [--sketch FOLDER]\n");
      return 2;
    }
  }
  if (!(grid >= 0.25) || only < 0 || only > 18) {
    std::fprintf(stderr, "viewlab: grid at least 0.25 m, hole 1..18\n");
    return 2;
  }
  os::MarkMainThread();
  VwStart();
  if (probeHole >= 1 && probeHole <= 18) {
    if (lineMetres >= 0) VwLinePoint(MkGetDemoCourse().holes[static_cast<size_t>(probeHole - 1)], lineMetres, &probeX, &probeZ);
    Probe(probeHole, probeX, probeZ, sketches);
    return 0;
  }
  if (!rests.empty()) return Rests(rests, data, listMisses);
  if (left) PlrSetCurrentPlayerDetail(2, 0);
  if (!putts.empty()) {
    for (int number = 1; number <= 3; ++number) {
      const std::vector<MkCamera> placed = MkPlaceCameras(MkGetDemoCourse().holes[static_cast<size_t>(number - 1)]);
      VwUseHole(number, placed);
      for (const double feet : {2.0, 10.0, 30.0}) {
        if (!WritePutt(putts, number, placed, feet)) std::printf("hole %d putt %.0f ft: no photograph\n", number, feet);
      }
    }
    return 0;
  }
  VwHoleTally course{};
  int cameras = 0, modestCameras = 0;
  for (int number = 1; number <= 18; ++number) {
    if (only != 0 && number != only) continue;
    char file[40];
    std::snprintf(file, sizeof file, "/course03/GENERAL/HOLE%02d.DBF", number);
    const std::vector<MkCamera> placed = data.empty() ? MkPlaceCameras(MkGetDemoCourse().holes[static_cast<size_t>(number - 1)])
                                                      : ReadPhotoDatabase(data + file);
    if (placed.empty()) {
      std::fprintf(stderr, "viewlab: no photo database for hole %d\n", number);
      return 1;
    }
    cameras += static_cast<int>(placed.size());
    int modest = 0;
    for (const MkCamera& c : placed) modest += c.modest ? 1 : 0;
    modestCameras += modest;
    const MkHoleModel& hole = VwUseHole(number, placed);
    std::vector<VwMiss> misses, offLine;
    const VwHoleTally tally = VwMeasureHole(hole, grid, &misses, &offLine);
    char label[32];
    std::snprintf(label, sizeof label, "hole %d", number);
    std::printf("%s: %zu photographs (%d modest)\n", label, placed.size(), modest);
    VwPrintTally(stdout, label, tally);
    if (listMisses) {
      for (const VwMiss& m : misses) {
        if (m.photo == 0) {
          std::printf("  no photograph: %s %.1f %.1f\n", kVwZoneNames[m.zone], m.x, m.z);
        } else {
          std::printf("  weak photograph: %s %.1f %.1f photo %d golfer %d%% pin %s\n", kVwZoneNames[m.zone], m.x, m.z,
                      m.photo, m.golfer, m.pinInside ? "inside" : "outside");
        }
      }
    }
    for (const VwMiss& m : listOffLine ? offLine : std::vector<VwMiss>{}) {
      std::printf("  off the line: %s %.1f %.1f, %.0f m from the pin: photo %d, screen x %d, golfer %d%%, %.1f degrees%s\n",
                  kVwZoneNames[m.zone], m.x, m.z, std::hypot(m.x - hole.pin.x, m.z - hole.pin.z), m.photo, m.screenX, m.golfer, m.angle,
                  m.hidden ? ", the ball hidden" : "");
    }
    for (int zone = 0; zone < kVwZoneCount; ++zone) course[static_cast<size_t>(zone)].Add(tally[static_cast<size_t>(zone)]);
    std::fflush(stdout);
  }
  std::printf("course: %d photographs (%d modest), grid %.2f m, %s-handed golfer\n", cameras, modestCameras, grid,
              left ? "left" : "right");
  VwPrintTally(stdout, "course", course);
  return 0;
}
