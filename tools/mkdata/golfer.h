// The demo golfers: an articulated 3-D figure (capsules for torso, arms and legs, a head with a
// cap, box shoes, hands, a club with a wood, iron, wedge or putter head) posed by joint angles
// keyed at address, takeaway, top, downswing, impact, follow-through and finish, interpolated
// smoothly, and rendered side-on as the photographs see a golfer at the ball: lit by ambient,
// key and rim light, supersampled 3 x 3, keyed out below half coverage and outlined one pixel
// darker. The shirt is kept as 8-bit shades (ramp divisor 200), so the player's shirt colour
// tints it in the game.
//
// Each set folder (SWINGS\MPLR0001, MPLR0002, FPLR0001) gets SWING.BIN (version 514, 15
// swings: DR for clubs 0-6, IR 7-15, WG 16, SD 17, PT 18, each at headings -15, 0 and 15
// degrees on flat ground), one .S16 a swing with its shadow (.SHD of the same name, cast on
// flat ground, one shadow frame an animation frame), the putter swings' specials B1 (watching), G1
// (fist raised) and G2 (head down), and the stills MIS000-330 and PTS000-330. golfers.ini goes
// into the start folder. Everything is remade only when the hash of the inputs changes.
//
// Other writers (the lesson videos) take the figure and its poses from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sceneart.h"

// Frames per second of the time stamps, and the scale: the upright figure stands 100 pixels
// tall at 100 %.
inline constexpr double kMkGolferStampRate = 75.0;
inline constexpr double kMkGolferUprightMetres = 1.80;

enum class MkClubKind { kWood, kIron, kWedge, kSand, kPutter };

// One swing of a set: its code, club kind and heading.
struct MkSwingSpec {
  char code[3];
  MkClubKind kind;
  int heading;       // degrees
  uint32_t clubMask; // the clubs (bits 0-18) it is valid for
};
// The 15 swings in table order.
const std::vector<MkSwingSpec>& MkDemoSwings();

// The look of one swing set.
struct MkGolferLook {
  const char* folder;  // "MPLR0001"
  bool female;
  double height;       // metres, upright with the cap
  std::array<uint8_t, 3> skin, hair, trousers, shoes, cap, glove;
  double shirtTone;    // the shirt's brightness before shading (1 = the player's colour)
};
const std::vector<MkGolferLook>& MkDemoGolferLooks();

// The joint angles of a pose, in degrees (lift and heel 0..1).
struct MkGolferPose {
  double arm = 0;           // the arms round the swing hub: 0 address, below 0 back, above through
  double cock = 0;          // the club against the arms (wrist cock)
  double shoulderTurn = 0;  // round the spine
  double hipTurn = 0;       // round the vertical
  double spineTilt = 35;    // forward bend
  double kneeFlex = 20;
  double headTurn = 0;      // towards the target
  double headLift = 0;      // looking up
  double heel = 0;          // the trail heel lifted
  double fist = 0;          // the lead arm raised in a fist (the specials)
};

// A rendered animation: frames of width x height pixels, each pixel either the key 0xF81F, a
// 5-6-5 colour, or (shade != 0) a shirt shade index.
struct MkGolferFrame {
  std::vector<uint16_t> colour;
  std::vector<uint8_t> shade;  // 1..255 for shirt pixels, else 0
};
struct MkGolferAnim {
  uint16_t width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<MkGolferFrame> frames;
  std::vector<uint16_t> stamps;
};

// The keyed swing of a club kind: frame numbers of the keys and the poses.
struct MkSwingKeys {
  int top, impact, end;  // frame numbers (time stamps are frame numbers)
};
MkSwingKeys MkSwingKeyFrames(MkClubKind kind);
// The pose at frame f of a swing (keys interpolated smoothly).
MkGolferPose MkSwingPose(MkClubKind kind, double frame);

// Screen points (pixels of the frame) of a pose: the club head's centre and the top of the head.
struct MkGolferPoints {
  double clubX, clubY, headTopY;
};
MkGolferPoints MkGolferPosePoints(const MkGolferLook& look, MkClubKind kind, const MkGolferPose& pose,
                                  int heading, int viewAngle, uint16_t hotX, uint16_t hotY);

// Renders the poses (heading and view angle in degrees) into an animation; stamps are 0, 1, ..
MkGolferAnim MkRenderGolfer(const MkGolferLook& look, MkClubKind kind,
                            const std::vector<MkGolferPose>& poses, int heading, int viewAngle,
                            bool still);
// The swing of a spec, all frames from address to the end of the follow-through.
MkGolferAnim MkRenderSwing(const MkGolferLook& look, const MkSwingSpec& spec);

// The shadow of the poses on flat ground, one frame a pose, the foot texel under the ball.
MkShadow MkRenderGolferShadow(const MkGolferLook& look, MkClubKind kind, const std::vector<MkGolferPose>& poses,
                              int heading);

// The .S16 bytes of an animation (shirt pixels as 8-bit shade runs).
std::vector<uint8_t> MkEncodeS16(const MkGolferAnim& anim);
// The SWING.BIN bytes of the demo swings (version 514, ramp divisor 200) for a look.
std::vector<uint8_t> MkEncodeSwingTable(const MkGolferLook& look);
// golfers.ini: "[Male]" 1 and 2, "[Female]" 1.
std::string MkGolfersIni();

// Writes SWINGS\ under `root` and golfers.ini into `root`; false on a write failure.
bool MkWriteGolfers(const std::string& root);
// A contact sheet (BMP) per swing of every set, for people to look at.
bool MkWriteGolferSheets(const std::string& folder);
