// The demo course's hole previews; see previews.h.
#include "previews.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "lebytes.h"
#include "pictures.h"
#include "sounds.h"
#include "speech.h"
#include "videos.h"

namespace {

constexpr int kRate = 22050;

// The ordinary camera whose eye stands nearest the point.
const MkCamera* Nearest(const std::vector<MkCamera>& cameras, MkPoint p) {
  const MkCamera* best = nullptr;
  double bestDistance = 1e18;
  for (const MkCamera& c : cameras) {
    if (c.reverse) continue;
    const double d = std::hypot(c.EyeX() - p.x, c.EyeZ() - p.z);
    if (d < bestDistance) {
      bestDistance = d;
      best = &c;
    }
  }
  return best;
}

// Which side of the line of play (seen from the tee) a point lies: -1 left, 1 right.
int SideOf(const MkHoleModel& hole, MkPoint p) {
  const auto& line = hole.centreLine;
  size_t nearest = 0;
  double best = 1e18;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double d = std::hypot(line[i].x - p.x, line[i].z - p.z);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (line.size() < 2) return 1;
  const double dx = line[nearest + 1].x - line[nearest].x, dz = line[nearest + 1].z - line[nearest].z;
  const double cross = dx * (p.z - line[nearest].z) - dz * (p.x - line[nearest].x);
  // Seen from above with x to the right and -z ahead, z grows down the picture as a screen's y
  // does: a positive cross product turns clockwise, to the right of the way the hole goes.
  return cross > 0 ? 1 : -1;
}

MkPoint Centre(const MkArea& area) {
  double x = 0, z = 0;
  for (const MkPoint& p : area.outline) {
    x += p.x;
    z += p.z;
  }
  const double n = std::max<double>(1, static_cast<double>(area.outline.size()));
  return {x / n, z / n};
}

std::string HazardText(const MkHoleModel& hole) {
  int sandLeft = 0, sandRight = 0;
  for (const MkArea& a : hole.areas) {
    if (a.surface != kMkSurfaceSand) continue;
    (SideOf(hole, Centre(a)) < 0 ? sandLeft : sandRight) += 1;
  }
  std::string text;
  if (!hole.water.empty()) {
    // A pond the line of play runs through lies on neither side: it is to be carried.
    bool across = false;
    for (int k = 0; k <= 200 && !across; ++k) {
      const MkPoint p = MkAlongCentreLine(hole, k / 200.0);
      across = hole.SurfaceAt(p.x, p.z) == kMkSurfaceWater;
    }
    if (across) {
      text += "Water crosses the line of play: be sure to carry it. ";
    } else {
      text += "Water waits on the " + std::string(SideOf(hole, hole.water.front().centre) < 0 ? "left" : "right") + ". ";
    }
  }
  if (sandLeft + sandRight == 0) {
    text += "There is no sand to trouble you.";
  } else {
    text += "Sand: " + std::to_string(sandLeft) + " on the left and " + std::to_string(sandRight) + " on the right.";
  }
  return text;
}

std::string AimText(const MkHoleModel& hole) {
  const MkPoint a = MkAlongCentreLine(hole, 0.2), b = MkAlongCentreLine(hole, 0.5), c = MkAlongCentreLine(hole, 0.8);
  const double turn = (b.x - a.x) * (c.z - b.z) - (b.z - a.z) * (c.x - b.x);
  const double size = std::hypot(b.x - a.x, b.z - a.z) * std::hypot(c.x - b.x, c.z - b.z);
  const double sine = size > 0 ? turn / size : 0;
  if (std::fabs(sine) < 0.08) return "The hole runs straight: aim at the middle of the fairway.";
  // A positive cross product turns clockwise seen from above: to the right (see SideOf).
  return sine > 0 ? "The hole bends to the right: keep to the left half of the fairway."
                  : "The hole bends to the left: keep to the right half of the fairway.";
}

std::string GreenText(const MkHoleModel& hole) {
  const bool uphill = hole.green.tiltZ > 0.004, downhill = hole.green.tiltZ < -0.004;
  std::string text = "The green ";
  text += uphill ? "runs away from you" : downhill ? "slopes toward you" : "is nearly flat";
  text += hole.green.radiusZ > hole.green.radiusX ? ", long and narrow." : ", wide and shallow.";
  return text + " Take care with the pace.";
}

}  // namespace

std::vector<MkPreviewFrame> MkPlanPreview(const MkHoleModel& hole, const std::vector<MkCamera>& cameras) {
  const MkPoint places[4] = {hole.tees[3], MkAlongCentreLine(hole, hole.par == 3 ? 0.3 : 0.55),
                             MkAlongCentreLine(hole, hole.par == 3 ? 0.7 : 0.8), hole.pin};
  const int wipes[4] = {0, 3, 6, 1};
  // The length is the game's to write, in the player's units; a recorded voice cannot follow
  // them, so it names the hole and its par only.
  char first[96], spoken[64];
  std::snprintf(first, sizeof first, "Hole %d, a par %d of {length} from the back tee.", hole.number, hole.par);
  std::snprintf(spoken, sizeof spoken, "Hole %d, a par %d.", hole.number, hole.par);
  const std::string texts[4] = {first, HazardText(hole), AimText(hole), GreenText(hole)};
  std::vector<MkPreviewFrame> frames;
  std::vector<int> used;
  for (int k = 0; k < 4; ++k) {
    const MkCamera* c = Nearest(cameras, places[k]);
    if (c == nullptr) continue;
    // A photograph shown already is not shown again, unless the hole has too few.
    if (std::find(used.begin(), used.end(), c->photoNumber) != used.end() && k < 3) continue;
    used.push_back(c->photoNumber);
    MkPreviewFrame f;
    f.photo = c->photoNumber;
    f.wipe = wipes[k];
    char name[16];
    std::snprintf(name, sizeof name, "H%02dF%d", hole.number, static_cast<int>(frames.size()));
    f.section = name;
    f.chalk = f.section + ".CHK";
    f.text = texts[k];
    f.spoken = k == 0 ? std::string(spoken) : texts[k];
    frames.push_back(f);
  }
  return frames;
}

std::string MkPreviewScript(const std::vector<MkPreviewFrame>& frames) {
  std::string s = "; The caddie's book of the hole: one frame a photograph.\n";
  for (size_t k = 0; k < frames.size(); ++k) {
    const MkPreviewFrame& f = frames[k];
    s += "Frame=" + std::to_string(k) + "\n";
    s += "PhotoNo=" + std::to_string(f.photo) + "\n";
    s += "Time=" + std::to_string(f.timeMs) + "\n";
    s += "Wipe=" + std::to_string(f.wipe) + "\n";
    s += "ChalkFile=" + f.chalk + "\n";
    s += "SoundFile=" + f.section + "\n";
  }
  return s;
}

std::vector<uint8_t> MkPreviewChalk(const MkHoleModel& hole, const MkCamera& camera) {
  // The line of play every 1 per cent of its length, drawn as a hand draws chalk: at an even
  // pace over the picture, 30 ms a pixel of the frame, so that the far end, where the points
  // crowd together, does not flash in while the near end takes seconds. Off the frame the pen
  // jumps (10 ms a point). A point's wait is the one before the next point is drawn.
  struct Point {
    int64_t x, y;
    bool joined;
  };
  std::vector<Point> points;
  bool joined = false;
  for (double f = 0; f <= 1.0001 && points.size() < 999; f += 0.01) {
    const MkPoint p = MkAlongCentreLine(hole, std::min(f, 1.0));
    int64_t sx = 0, sy = 0;
    if (!MkCameraProject(camera, p.x, hole.HeightAt(p.x, p.z) + 0.2, p.z, &sx, &sy) || sx < -640 || sx > 1280 ||
        sy < -480 || sy > 960) {
      joined = false;
      continue;
    }
    points.push_back({sx * 256 / 640, sy * 192 / 480, joined});
    joined = true;
  }
  const auto inFrame = [](const Point& p) { return p.x >= 0 && p.x < 256 && p.y >= 0 && p.y < 192; };
  std::vector<uint8_t> out;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    uint32_t ms = 10;
    if (i + 1 < points.size() && points[i + 1].joined && inFrame(p) && inFrame(points[i + 1])) {
      const double pixels = std::hypot(static_cast<double>(points[i + 1].x - p.x), static_cast<double>(points[i + 1].y - p.y));
      ms = std::clamp(static_cast<uint32_t>(std::lround(30.0 * pixels)), 10u, 600u);
    }
    MkAppendU16(out, static_cast<uint32_t>(static_cast<int16_t>(p.x)));
    MkAppendU16(out, static_cast<uint32_t>(static_cast<int16_t>(p.y)));
    MkAppendU32(out, (ms << 1) | (p.joined ? 1u : 0u));
  }
  MkAppendU16(out, 0xFFFF);
  MkAppendU16(out, 0xFFFF);
  MkAppendU32(out, 0);
  return out;
}

std::vector<int16_t> MkPreviewSpeech(const std::string& text) {
  if (std::vector<int16_t> pcm = MkSynthesise(text, 165); !pcm.empty()) return pcm;
  // Tones about as long as the words: 65 ms a letter.
  const size_t count = std::max<size_t>(kRate / 4, text.size() * kRate * 65 / 1000);
  std::vector<int16_t> pcm(count);
  const size_t syllable = kRate / 8;
  for (size_t i = 0; i < count; ++i) {
    const size_t k = i / syllable;
    const double f = 160.0 + 35.0 * static_cast<double>((k * 5 + static_cast<unsigned char>(text[k % text.size()])) % 6);
    const double envelope = std::sin(3.14159265358979 * static_cast<double>(i % syllable) / static_cast<double>(syllable));
    pcm[i] = static_cast<int16_t>(8000.0 * envelope * std::sin(2.0 * 3.14159265358979 * f * static_cast<double>(i) / kRate));
  }
  return pcm;
}

std::vector<uint8_t> MkCodePreviewSpeech(const std::vector<int16_t>& pcm) {
  MkCodecState state;
  std::vector<uint8_t> out;
  MkAppendU16(out, 0);
  MkAppendU16(out, 0);
  const std::vector<uint8_t> code = MkEncodeDelta(pcm.data(), pcm.size(), &state);
  out.insert(out.end(), code.begin(), code.end());
  return out;
}

bool MkWritePreviews(const std::string& start, const MkCourseModel& course) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", course.number);
  const std::string folders[] = {start + "/course" + number + "/GENERAL", start + "/cd/TEEMARK/course" + number + "/GENERAL"};
  for (const std::string& folder : folders) mkdir((folder + "/English").c_str(), 0755);
  std::string notes;
  for (const MkHoleModel& hole : course.holes) {
    const std::vector<MkCamera> cameras = MkPlaceCameras(hole);
    std::vector<MkPreviewFrame> frames = MkPlanPreview(hole, cameras);
    int time = 0;
    for (MkPreviewFrame& f : frames) {
      // The speech: made again only when its words changed.
      const std::string speechName = f.section + ".SPK";
      const std::string keyPath = folders[0] + "/English/" + f.section + ".KEY";
      std::vector<uint8_t> speech;
      const std::string& words = f.spoken.empty() ? f.text : f.spoken;
      if (MkReadTextFile(keyPath) == words && MkFileExists(folders[0] + "/English/" + speechName)) {
        const std::string old = MkReadTextFile(folders[0] + "/English/" + speechName);
        speech.assign(old.begin(), old.end());
      } else {
        speech = MkCodePreviewSpeech(MkPreviewSpeech(words));
      }
      // The frame lasts as long as its words and a second more, at least 5 s.
      const int speechMs = static_cast<int>((speech.size() * 2) / 22.05);
      time += std::max(5000, speechMs + 1000);
      f.timeMs = time;
      notes += "[" + f.section + "] " + speechName + "\n" + f.text + "\n";
      const MkCamera* camera = nullptr;
      for (const MkCamera& c : cameras) {
        if (c.photoNumber == f.photo) camera = &c;
      }
      for (const std::string& folder : folders) {
        if (!MkWriteBytes(folder + "/English/" + speechName, speech)) return false;
        if (camera != nullptr && !MkWriteBytes(folder + "/" + f.chalk, MkPreviewChalk(hole, *camera))) return false;
      }
      if (!MkWriteTextFile(keyPath, words)) return false;
    }
    char script[32];
    std::snprintf(script, sizeof script, "/English/HOLE%02d.ENG", hole.number);
    for (const std::string& folder : folders) {
      if (!MkWriteTextFile(folder + script, MkPreviewScript(frames))) return false;
    }
  }
  for (const std::string& folder : folders) {
    if (!MkWriteTextFile(folder + "/English/ECBTXT.ENG", notes)) return false;
  }
  return true;
}
