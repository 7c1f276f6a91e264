// The cameras of the demo course's photographs and the photo database files they go into.
//
// Each hole gets a set of cameras chosen for where balls come to rest, each place shown the
// way the game's choice of photograph asks: the position more than 10 pixels inside the
// 640 x 480 frame, the golfer standing there between 30 and 150 per cent (pixels) tall with
// his whole swing inside the frame (for a right-handed golfer), the view seen from behind the
// ball toward the pin (aim angle at most 50 degrees), the eye within 32 m of the position in
// x and z. The cameras stand 3 m (4 m on the tees) above the ground: behind each tee looking
// down the hole, along and beside the centre line looking toward the pin or down the line, in
// rings round the pin looking at it, and behind points of the hole on their line to the pin.
// The places are the points of a 2 m grid, weighted by how often balls stop there: every
// point of the green needs a putting view (the golfer nearer than 20 m, seen within 28
// degrees of the line to the pin, with the pin's foot and top inside the frame and not behind
// his swing, at a cost in the game's own terms below what any view from afar costs, so that
// the choice always prefers it); then the ground round the green and the landing areas of
// drives and approaches, out to the heavy rough where the drives come down. A lazy greedy
// cover takes the candidate that shows the most weight not yet shown while it adds at least
// the same threshold on every hole, then, while a kind of ground has less than its share shown
// (99.8 % of the ground round the green and of the fairway, 99.5 % of the rough beside the
// line of play, 95 % of the wide rough where the drives come down), the candidate that shows
// the most of it. A view shows a place only when the line of sight from the eye passes over
// the ground to the ball (the game's choice refuses a view of a ball behind a bank). Last, a
// round for the line of play: the game's choice weighs the golfer's size far above the angle
// to the pin, so a place is often given a view from the side that a camera nearer to it than
// the cover's took for other places; the round emulates the choice over the cameras taken and
// adds candidates that the choice would prefer and that look within 20 degrees of the line
// where the chosen view looks more than 25 off, while they mend more weight than they spoil.
// About 3,330 photographs for the course, which leave some 0.2 per cent of the balls the
// computer golfers leave at rest in play "Out of view". Tee views, putting views
// and views of the fairway with the golfer near are rendered at full resolution; the rest (the
// rough, the golfer far off) are modest ones (rendered at half resolution, coded at a
// lower quality). A few reverse views, numbered above the hole file's highest ordinary photo
// number (999), look back from the green and the landing area toward the tee.
//
// Every camera is kept exactly as the database record stores it (16.16 eye, 2.14 sines and
// cosines, integer scales), built as the game's CamSetFromEyeTarget builds a camera from an
// eye and a target with a vertical field of view of 50 degrees, so that a photograph rendered
// through MkCameraProject / MkCameraRay and a ball projected by the game agree to the pixel.
//
// Files: HOLEhh.DBF in start/course03/GENERAL/ and start/cd/TEEMARK/course03/GENERAL/: a
// 12-byte header ("TMPD", u16 version 1, i16 record count at offset 6, u16 hole, u16 0), then
// 34-byte records sorted by eye z: u16 photo number, u16 0, u16 aim screen x (the pin's
// column, or 320 when the pin is not in the frame), then the camera (eye x, y, z i32; yaw sin,
// cos, pitch sin, cos i16; scale x, y i32), all little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coursemodel.h"

inline constexpr int kMkPhotoWidth = 640;
inline constexpr int kMkPhotoHeight = 480;
inline constexpr double kMkCameraFovDegrees = 50.0;  // vertical
inline constexpr int kMkFirstReversePhoto = 1001;    // above the hole file's 999

struct MkCamera {
  int photoNumber = 0;        // the number in the photograph's name hhnnnn.JPG
  uint16_t secondValue = 0;
  uint16_t aimScreenX = 320;  // the database's view field
  bool reverse = false;       // a reverse view (numbered from kMkFirstReversePhoto)
  bool modest = false;        // rendered at half resolution and coded at a lower quality
  int32_t eyeX = 0, eyeY = 0, eyeZ = 0;  // 16.16 metres
  int16_t yawSin = 0, yawCos = 16384, pitchSin = 0, pitchCos = 16384;  // 2.14
  int32_t scaleX = 0, scaleY = 0;  // pixels per unit of lateral offset / depth

  double EyeX() const { return eyeX / 65536.0; }
  double EyeY() const { return eyeY / 65536.0; }
  double EyeZ() const { return eyeZ / 65536.0; }
};

// A camera at `eye` looking at `target` (metres), quantised as the game's CamSetFromEyeTarget
// does for a 640 x 480 viewport and CamScale 33100.
MkCamera MkMakeCamera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                      double targetZ, double fovDegrees = kMkCameraFovDegrees);
// The same for a viewport `viewportHeight` pixels high (the game's scale grows with it), from
// 16.16 eye and target and a field of view in radians as an f32, exactly as the game's
// CamSetFromEyeTarget takes them.
MkCamera MkMakeCameraFixed(int32_t eyeX, int32_t eyeY, int32_t eyeZ, int32_t targetX, int32_t targetY,
                           int32_t targetZ, float fovRadians, int viewportHeight);

// The game's projection, bit for bit: a world point (16.16) to camera space (16.16, looking
// along -z), then to the screen. False (screen untouched) when the point is less than 1.0 m in
// front of the camera; else the screen point, which may lie off the frame.
struct MkCameraSpace {
  int32_t x = 0, y = 0, z = 0;
};
MkCameraSpace MkWorldToCamera(const MkCamera& camera, int32_t x, int32_t y, int32_t z);
bool MkCameraProject(const MkCamera& camera, double x, double y, double z, int64_t* screenX,
                     int64_t* screenY, int32_t* depth = nullptr);
// The world direction (unit length) of the ray through the screen point (px, py) (pixel
// centres are at + 0.5), the inverse of the projection above for the renderer.
void MkCameraRay(const MkCamera& camera, double px, double py, double direction[3]);

// The cameras of one hole: ordinary views numbered 1.. in eye-z order, then the reverse views.
std::vector<MkCamera> MkPlaceCameras(const MkHoleModel& hole);

// A ground point a camera must show, metres; y is the ground height.
struct MkViewPoint {
  double x = 0, y = 0, z = 0;
};

// The database file of a hole's cameras (sorted by eye z as the game needs).
std::vector<uint8_t> MkEncodePhotoDatabase(int hole, const std::vector<MkCamera>& cameras);
// Writes HOLEhh.DBF of every hole, installed and on the disc. False (with the path on stderr)
// when one cannot be written.
bool MkWritePhotoDatabases(const std::string& start, const MkCourseModel& course);
