// The demo videos and the opening's pictures, rendered from the demo course by the photo
// renderer (render.h) and written with the .EVF writer (evf.h).
//
// Fly-overs: one variant "A" per hole, a fixed eye high behind the green whose view pans and
// zooms from the landing area to the green over 60 frames (5 s at 12 frames a second):
// HOLEnn.LST (one 72-byte variant record: keys 1, 30 and 60), HOLEnnAB.VID (48-byte header with
// the record count and the eye, then one 16.16 target a frame), HOLEnnAB.VZB (the depth image
// seen from that eye, its columns covering the whole pan) and HOLEnnAB.EVF (112 x 168 frames,
// rendered at 224 x 168 through exactly the camera the game builds for each frame, a viewport
// 168 pixels high, and halved across). They go into the course's GENERAL folder, installed
// and on the disc; a key file of the inputs skips holes that are unchanged.
//
// The opening: BLANK, PRESENTS, TITLEBG, TITLESCN (the title inside the 512 x 256 rectangle at
// 65, 172), INTRO (230 x 172, the part of the title where the sting plays) and INTROBG (.TGA),
// and STING.EVF: 3 s at 20 frames a second sweeping low over the first green while a shaded
// ball rolls into the cup.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "coursemodel.h"
#include "evf.h"
#include "pictures.h"

// The point `fraction` of the way along the hole's centre line from the tee (the pin for a
// hole without one).
MkPoint MkAlongCentreLine(const MkHoleModel& hole, double fraction);
// Small file helpers of the generators that keep a key beside what they made.
bool MkFileExists(const std::string& path);
std::string MkReadTextFile(const std::string& path);

inline constexpr int kMkFlybyFrames = 60;
inline constexpr int kMkFlybyMiddleKey = 30;
inline constexpr int kMkFlybyWidth = 112;
inline constexpr int kMkFlybyHeight = 168;

// The variant record of a hole (72 bytes) and the track it gives: eye and one target a frame
// (16.16), and the field of view a frame in degrees, interpolated as the game interpolates.
struct MkFlyby {
  int32_t eye[3] = {};
  int32_t keys[3][3] = {};  // [key][axis]: the targets at frames 1, 30 and 60
  float angles[3] = {};     // degrees at the same keys
  std::vector<std::array<int32_t, 3>> targets;
  std::vector<float> degrees;
};
MkFlyby MkPlanFlyby(const MkHoleModel& hole);
std::vector<uint8_t> MkEncodeFlybyList(const MkFlyby& flyby);
std::vector<uint8_t> MkEncodeFlybyTrack(const MkFlyby& flyby);

// The frames of a hole's fly-over as the renderer makes them (5-6-5), for the writer and tests.
MkVideo MkRenderFlybyFrames(const MkHoleModel& hole, const MkFlyby& flyby, int threads);

// Writes the fly-overs of every hole of the course. False when a file cannot be written.
bool MkWriteFlybys(const std::string& start, const MkCourseModel& course);

// The sting's frames and the opening's pictures into the data folder (data path 0).
MkVideo MkRenderSting(const MkCourseModel& course, int threads);
// The opening's pictures by file name: BLANK, PRESENTS, TITLEBG, TITLESCN, INTRO, INTROBG.
std::vector<std::pair<std::string, MkImage>> MkDrawIntroPictures();
bool MkWriteIntro(const std::string& dataFolder, const MkCourseModel& course);
