// The lessons' demonstration swings: each is recorded through the game's own shot set-up,
// launch corrections and ball flight on the lesson hole (hole 1 of the demo course, its
// landscape, borders and trees as the game loads them), then written the way the lessons read
// a recorded swing: the 133-byte shot header (version word 769, course 0, hole 1, the club,
// the ball's start, the aim screen x of the tee's photograph, the lie and the stance word),
// then the recorded shot block (swing header, path block with the rest point, flight record).
//
// A swing is scripted as a golfer would describe it: the club, how hard (the swing-speed value
// v, 1.0 a full swing), the release timing, slice and fade, the shot-setting flag. Given a
// target length instead, v is searched (bisection over real flights) so that the ball comes to
// rest that far from the tee: the chips, bunker shots and putts finish at the pin.
//
// Files: "<name>.rec" in LESSONS\ and cd\TEEMARK\LESSONS\, one per demonstration step of the
// game's compiled scripts. They are kept while their key (the scripts' swings, the lesson hole,
// the ground effects and materials, the block and header versions) is unchanged.
//
// The tool swingrec records a swing of one's own choosing with the same code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coursemodel.h"

struct MkScriptedSwing {
  std::string name;        // the file stem
  double x = 0, z = 0;     // where the ball lies, metres
  int club = 0;            // 0 driver .. 17 sand wedge, 18 putter
  double v = 1.0;          // swing-speed value; with a target, the most it may be
  double target = 0;       // metres from the start to the rest point wanted; 0: v as given
  double timing = 0;       // release timing
  double slice = 0;
  double fade = 0;
  bool shotFlag = false;   // the stance word's shot-setting flag (a chip, a punch)
};

struct MkRecordedSwing {
  std::vector<uint8_t> file;  // header and block, as written
  double v = 0;               // the swing-speed value played
  double restX = 0, restZ = 0;
  double length = 0;          // metres from the start to rest
  uint16_t lie = 0;           // the lie word at rest
  uint32_t flightMs = 0;      // the flight's length in game time, launch to rest
};

// The demonstration swings the lessons' scripts name, from their tees: the full drive from the
// practice tee, a long iron from the rough, a chip from the fairway, a bunker shot and putts to
// the pin.
std::vector<MkScriptedSwing> MkLessonDemoSwings();

// Records one swing on `hole`; `aimScreenX` goes into the header (the column the player aims
// at in the photograph the lesson shows). The world the game's modules hold is the hole's
// afterwards.
MkRecordedSwing MkRecordSwing(const MkHoleModel& hole, const MkScriptedSwing& swing, uint16_t aimScreenX);

// The aim screen x for a ball at (x, z): the pin's column in the ordinary photograph whose eye
// stands nearest behind the ball on the line to the pin, read from the hole's photo database
// file (HOLEhh.DBF as mkdata writes it); 320 when the file holds no such photograph.
uint16_t MkAimScreenXFor(const std::string& databaseFile, const MkHoleModel& hole, double x, double z);

// Writes every demonstration swing into the lesson folders under `start` unless they are up
// to date. False when a file cannot be written.
bool MkWriteDemoSwings(const std::string& start, const MkCourseModel& course);
