// The photographer of the demo course: renders every photograph of every hole from the course
// model, with the sky mask and depth image the game reads beside it.
//
// A hole is prepared once into a scene: a 1 m height grid over the hole and its surroundings, a
// coarse grid out to the distant hills, a 0.5 m surface grid (areas filled row by row in their
// painting order, with the distance along and across the line of play for the mown stripes and
// the two roughs), a woodland canopy round the hole and the ground shadows of the trees. A
// photograph is then ray-marched column by column (each ray in a column starts where the ray
// below it met the ground) on several threads, with tree crowns and trunks as analytic shapes.
//
// The camera is the photo database's record: eye in 16.16 metres, 2.14 sines and cosines of yaw
// and pitch, scales in pixels. Rays are cast through the inverse of exactly the rotation and
// scale the game's projection applies, so a point drawn at a pixel projects back to it, and the
// depth image is built over the same scene: what the game hides is what the picture hides.
//
// MkRenderCourse renders the whole course into the photo containers of the disc tree
// (cd/TEEMARK/courseNN/HOLEhh/HOLEhh.IND and .CMP, members "hhnnnn.JPG", ".SKY", ".ZB"); a key
// of the model, the cameras and the renderer's version is kept beside each container, and a
// hole whose key is unchanged is not rendered again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cameras.h"
#include "coursemodel.h"
#include "pictures.h"
#include "skyfiles.h"

// A camera as the photo database record holds it (placed by MkPlaceCameras).
using MkRenderCamera = MkCamera;

// The 28-byte camera record (eye, yaw and pitch sines and cosines, scales), little-endian.
std::array<uint8_t, 28> MkEncodeCameraRecord(const MkRenderCamera& camera);

// The renderer's own projection of a point (metres) to the screen, in pixels before any
// rounding; false when the point is not at least 1 m in front of the camera.
bool MkProjectPoint(const MkRenderCamera& camera, double x, double y, double z, double* sx,
                    double* sy);

// A hole prepared for rendering. Building one takes a fraction of a second.
class MkHoleScene;
std::shared_ptr<const MkHoleScene> MkBuildHoleScene(const MkHoleModel& hole, int threads);

struct MkPhoto {
  MkImage image;              // 640 x 480, opaque
  std::vector<uint8_t> sky;   // 640 x 480, 1 for a sky pixel
  MkDepthImage depth;         // columns of the depth image, before coding
  bool modest = false;        // a modest view: rendered at half resolution, coded at a lower quality
};
MkPhoto MkRenderPhoto(const MkHoleScene& scene, const MkRenderCamera& camera, int threads);
// The picture alone of a frame of any size, its optical centre in the middle (the videos).
MkImage MkRenderView(const MkHoleScene& scene, const MkRenderCamera& camera, int width, int height,
                     int threads);
// The depth image of such a frame, its columns reaching `extraReach` radians further on each
// side (a fly-over's one depth image covers its whole pan).
MkDepthImage MkRenderPanDepth(const MkHoleScene& scene, const MkRenderCamera& camera, int width,
                              int height, double extraReach, int threads);

// The scene's own answer: true when the straight line from the camera's eye to the point
// (metres) meets neither ground nor tree before it.
bool MkSceneSeesPoint(const MkHoleScene& scene, const MkRenderCamera& camera, double x,
                      double y, double z);
// The scene's ground height (metres), woodland canopy not included.
double MkSceneGroundHeight(const MkHoleScene& scene, double x, double z);

// The member files of one photograph: JPEG, .SKY and compressed .ZB.
struct MkPhotoFiles {
  std::vector<uint8_t> jpeg, sky, depth;
};
MkPhotoFiles MkEncodePhoto(const MkPhoto& photo);

// The key kept beside a hole's photographs: it changes with the hole's model, its cameras and
// the renderer. A picture rendered elsewhere from the same model keeps it too.
std::string MkHoleRenderKey(const MkHoleModel& hole);

// Renders one hole's photographs into its containers under the start folder unless its key is
// unchanged (`*rendered` tells which). False when a file cannot be written.
bool MkRenderHole(const std::string& startFolder, const MkHoleModel& hole, int courseNumber,
                  int threads, bool* rendered);

// Renders every camera of every hole of the demo course into the disc tree under the start
// folder, skipping holes whose key is unchanged. False when a file cannot be written.
bool MkRenderCourse(const std::string& startFolder);
// The same with the thread count given (0: as many as the machine has, at most 4) and, for the
// bench, without writing anything when `write` is false.
bool MkRenderCourseWith(const std::string& startFolder, int threads, bool write);

// The ten cloud pictures "CldN.PCX" (128 x 64, 8-bit; palette entry = opacity x 4, brightness
// x 4) into the folder (data path 0).
bool MkWriteCloudPictures(const std::string& dataFolder);
