// The plan view of every demo hole: the plan camera GPLANhh.CAM and the plan picture
// GENERAL\PLANhh.P24, installed (start/course03/GENERAL) and on the disc
// (start/cd/TEEMARK/course03/GENERAL).
//
// The camera stands high behind the middle of the hole, looking down at 70 degrees along the
// line from the back tee to the pin, so that the whole hole fits the picture's height with the
// tee at the bottom. The picture is rendered by the course photographer through that camera as
// the game projects it for the plan window (kMkPlanWidth x kMkPlanHeight, its viewport the
// window inset by one pixel): rendered at twice the game's scale and averaged 2 x 2.
//
// The camera file holds tagged values: the u16 tag number and the u16 0x0100 (both stored low
// byte first, so 00 03 00 01 is tag 0x0300), then the value as 32-bit floats stored most
// significant byte first: 0x0300 eye x, y, z; 0x0400 target x, y, z; 0x0C00 the vertical field
// of view in radians.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cameras.h"
#include "coursemodel.h"

inline constexpr int kMkPlanWidth = 112;
inline constexpr int kMkPlanHeight = 200;
inline constexpr double kMkPlanFovDegrees = 60.0;

struct MkPlanCamera {
  double eye[3];
  double target[3];
  double fovRadians;
};
MkPlanCamera MkPlacePlanCamera(const MkHoleModel& hole);
std::vector<uint8_t> MkEncodePlanCamera(const MkPlanCamera& camera);
// The camera the game makes of it for the plan window, at `factor` times its scale.
MkCamera MkPlanRenderCamera(const MkPlanCamera& camera, int factor);

// Writes both files of every hole into both GENERAL folders, skipping a hole whose camera file
// is unchanged and whose picture exists. False when a file cannot be written.
bool MkWritePlanViews(const std::string& start, const MkCourseModel& course);
