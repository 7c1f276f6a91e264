// The demo course's hole previews: per hole a script GENERAL\English\HOLEnn.ENG of four frames
// on photographs of the hole's own database (the back tee, the landing area, the approach, the
// green; wipes 0, 3, 6 and 1), a chalk file per frame drawing the line of play (the model's
// centre line projected through that photograph's camera, reduced to 256 x 192), the caddie's
// notes GENERAL\English\ECBTXT.ENG (one section a frame, written from the course model: length
// and par, the hazards, where to aim, the green; the length is the field "{length}", which the
// game fills in the player's units, and the speech leaves it out) and their speech in GENERAL\English\ (espeak-ng
// when it is installed, else tones), coded as the teletype's speech is read: i16 first sample,
// i16 step index, then the 4-bit codes of 22050 Hz samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cameras.h"
#include "coursemodel.h"

struct MkPreviewFrame {
  int photo = 0;
  int wipe = 0;
  int timeMs = 0;
  std::string chalk;    // file name, at most 12 characters
  std::string section;  // at most 19 characters
  std::string text;     // the caddie's words
  std::string spoken;   // the words of the speech, where they differ from the text
};

// The frames of a hole's preview, with the cameras of its photographs.
std::vector<MkPreviewFrame> MkPlanPreview(const MkHoleModel& hole, const std::vector<MkCamera>& cameras);
std::string MkPreviewScript(const std::vector<MkPreviewFrame>& frames);
// The chalk points of the line of play seen through the camera: 8-byte points, ended by x = -1.
std::vector<uint8_t> MkPreviewChalk(const MkHoleModel& hole, const MkCamera& camera);
// 22050 Hz speech of a text: espeak-ng when it runs, else tones as long as the words.
std::vector<int16_t> MkPreviewSpeech(const std::string& text);
std::vector<uint8_t> MkCodePreviewSpeech(const std::vector<int16_t>& pcm);

// Writes every hole's preview into the course's GENERAL folders. False when a file cannot be
// written.
bool MkWritePreviews(const std::string& start, const MkCourseModel& course);
