/*
 * Makes an overhead picture of each hole and the camera file that goes with it, and stores both in
 * two folders of the course. For each hole the camera is placed from tee and pin and encoded; if
 * both folders already hold that camera and a picture, the hole is skipped. Otherwise the scene is
 * rendered at double scale, averaged down, framed and written. Holes run in parallel and share
 * only a success flag, so their numbers, which name the files, must differ within a course.
 */
#include "planview.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "parallel.h"
#include "pictures.h"
#include "render.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPitchDegrees = 70.0;

// The tag goes low byte first, then a fixed 00 01: 0x0300 gives 00 03 00 01. The floats after it
// use the opposite byte order.
void PutTag(std::vector<uint8_t>* out, uint16_t tag) {
  out->push_back(static_cast<uint8_t>(tag & 0xFF));
  out->push_back(static_cast<uint8_t>(tag >> 8));
  out->push_back(0x00);
  out->push_back(0x01);
}

// Narrows to single precision and writes the high byte first, so 1.0 becomes 3F 80 00 00.
void PutFloat(std::vector<uint8_t>* out, double value) {
  const float f = static_cast<float>(value);
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(bits >> shift));
}

// A file that cannot be opened yields an empty vector, which never equals an encoded camera, so a
// missing file counts as out of date.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Looks at the midpoint between the first tee and the pin from the tee's side, 70 degrees down.
// The hole needs at least one tee, and it must not lie at the pin's x and z, since the direction
// is divided by their distance.
MkPlanCamera MkPlacePlanCamera(const MkHoleModel& hole) {
  const MkPoint tee = hole.tees[0];
  const double dx = hole.pin.x - tee.x;
  const double dz = hole.pin.z - tee.z;
  const double length = std::hypot(dx, dz);
  MkPlanCamera c{};
  c.fovRadians = kMkPlanFovDegrees * kPi / 180.0;
  c.target[0] = tee.x + dx / 2;
  c.target[2] = tee.z + dz / 2;
  // The ground height is looked up at the target's x and z, so those must be set first.
  c.target[1] = hole.HeightAt(c.target[0], c.target[2]);
  // Far enough that the hole and a margin fill the picture's height.
  const double distance = length * 0.6 / std::tan(c.fovRadians / 2);
  // The distance runs along the line of sight and is split into a level and an upright part: at 70
  // degrees about 0.34 of it lies back towards the tee and 0.94 goes up.
  const double pitch = kPitchDegrees * kPi / 180.0;
  const double back = distance * std::cos(pitch);
  c.eye[0] = c.target[0] - dx / length * back;
  c.eye[2] = c.target[2] - dz / length * back;
  c.eye[1] = c.target[1] + distance * std::sin(pitch);
  return c;
}

std::vector<uint8_t> MkEncodePlanCamera(const MkPlanCamera& camera) {
  std::vector<uint8_t> out = {'G', 'P', 'L', 'N', 0, 0, 0, 1};
  PutTag(&out, 0x0300);
  for (double v : camera.eye) PutFloat(&out, v);
  PutTag(&out, 0x0400);
  for (double v : camera.target) PutFloat(&out, v);
  PutTag(&out, 0x0C00);
  PutFloat(&out, camera.fovRadians);
  return out;
}

MkCamera MkPlanRenderCamera(const MkPlanCamera& camera, int factor) {
  MkCamera c = MkMakeCamera(camera.eye[0], camera.eye[1], camera.eye[2], camera.target[0],
                            camera.target[1], camera.target[2], kMkPlanFovDegrees);
  // As the game sets the plan camera: its viewport is the window inset by one pixel.
  const int32_t k = (kMkPlanHeight - 3) * 33100;
  // The angle is used in single precision, as the camera file stores it.
  const float fov = static_cast<float>(camera.fovRadians);
  const int32_t scale = static_cast<int32_t>(std::trunc(k / std::tan(fov / 2.0) / 65536.0));
  // The factor is applied after the truncation, so the enlarged view is an exact multiple of the
  // plain one: a scale of 300.7 becomes 300 and then 600, not 601.
  c.scaleX = c.scaleY = scale * factor;
  return c;
}

bool MkWritePlanViews(const std::string& start, const MkCourseModel& course) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", course.number);
  const std::string folders[] = {start + "/course" + number + "/GENERAL",
                                 start + "/cd/TEEMARK/course" + number + "/GENERAL"};
  // The holes side by side, one thread each.
  std::atomic<bool> ok{true};
  // The call returns once all holes are done, so the flag is final when it is read below. A failed
  // hole does not stop the others.
  MkParallelFor(static_cast<int>(course.holes.size()), MkWorkerCount(), [&](int index) {
    const MkHoleModel& hole = course.holes[static_cast<size_t>(index)];
    const MkPlanCamera plan = MkPlacePlanCamera(hole);
    const std::vector<uint8_t> camera = MkEncodePlanCamera(plan);
    char cameraName[32], pictureName[32];
    std::snprintf(cameraName, sizeof cameraName, "/GPLAN%02d.CAM", hole.number);
    std::snprintf(pictureName, sizeof pictureName, "/PLAN%02d.P24", hole.number);
    // Both folders must match for a hole to be skipped. The camera is compared byte for byte but
    // the picture only has to exist, so a change to the drawing alone redraws nothing until one of
    // these files is removed.
    bool current = true;
    for (const std::string& folder : folders) {
      current = current && ReadAll(folder + cameraName) == camera &&
                std::filesystem::exists(folder + pictureName);
    }
    if (current) return;

    // Rendered at twice the scale round the renderer's centre, then averaged 2 x 2: picture
    // pixel (u, v) is render pixels 320 + 2 (u - W / 2) and 240 + 2 (v - H / 2), and the next.
    // The picture alone: the plan has no sky mask or depth image.
    const auto scene = MkBuildHoleScene(hole, 1);
    const MkImage render = MkRenderView(*scene, MkPlanRenderCamera(plan, 2), kMkPhotoWidth, kMkPhotoHeight, 1);
    MkImage picture(kMkPlanWidth, kMkPlanHeight);
    for (int v = 0; v < kMkPlanHeight; ++v) {
      for (int u = 0; u < kMkPlanWidth; ++u) {
        // At() does not check bounds, so the plan may be at most half the render's size each way.
        const int px = kMkPhotoWidth / 2 + 2 * (u - kMkPlanWidth / 2);
        const int py = kMkPhotoHeight / 2 + 2 * (v - kMkPlanHeight / 2);
        int sum[3] = {0, 0, 0};
        for (int j = 0; j < 2; ++j) {
          for (int i = 0; i < 2; ++i) {
            const uint8_t* p = render.At(px + i, py + j);
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
          }
        }
        // Four samples of 255 add up to 1020, which divides back to 255, so the average fits a
        // byte.
        picture.Set(u, v, static_cast<uint8_t>(sum[0] / 4), static_cast<uint8_t>(sum[1] / 4),
                    static_cast<uint8_t>(sum[2] / 4));
      }
    }
    // A one-pixel frame: the window's edge, outside the camera's viewport.
    for (int u = 0; u < kMkPlanWidth; ++u) {
      // Drawn after the averaging, so the frame stays one pixel wide and exactly this grey.
      picture.Set(u, 0, 40, 40, 40);
      picture.Set(u, kMkPlanHeight - 1, 40, 40, 40);
    }
    for (int v = 0; v < kMkPlanHeight; ++v) {
      picture.Set(0, v, 40, 40, 40);
      picture.Set(kMkPlanWidth - 1, v, 40, 40, 40);
    }
    const std::vector<uint8_t> p24 = MkEncodeP24(picture);
    for (const std::string& folder : folders) {
      // The picture goes first: if it cannot be written, no new camera file is left to make the
      // pair look current on the next run.
      if (!MkWriteBytes(folder + pictureName, p24) || !MkWriteBytes(folder + cameraName, camera)) {
        std::fprintf(stderr, "mkdata: cannot write the plan view of hole %d in %s\n", hole.number,
                     folder.c_str());
        ok = false;
        return;
      }
    }
  });
  return ok;
}
