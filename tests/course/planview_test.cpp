// The plan view: camera files read by their tags (fixtures written here), the metres-per-pixel
// scale worked from a camera looking along -z, the aim line's clip against a window, and the
// aim end dragged with the pointer.
#include "play/planview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "course/camera.h"
#include "course/course.h"
#include "play/player.h"
#include "platform/system.h"

namespace {

void PutTag(std::vector<u8>* out, u16 tag) {
  out->insert(out->end(), {static_cast<u8>(tag & 0xFF), static_cast<u8>(tag >> 8), 0x00, 0x01});
}

void PutFloat(std::vector<u8>* out, float value) {
  u32 bits = 0;
  std::memcpy(&bits, &value, 4);
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<u8>(bits >> shift));
}

std::vector<u8> CameraFile(float fov, float eyeX = 1.5f) {
  std::vector<u8> file = {'G', 'P', 'L', 'N', 9, 9};
  PutTag(&file, kPlanTagEye);
  for (float v : {eyeX, 100.0f, -2.25f}) PutFloat(&file, v);
  PutTag(&file, kPlanTagTarget);
  for (float v : {0.0f, 0.0f, -300.0f}) PutFloat(&file, v);
  PutTag(&file, kPlanTagFov);
  PutFloat(&file, fov);
  return file;
}

TEST(PlanCamera, TagsAreReadAsSwappedFloatsAndTheLastOneCounts) {
  std::vector<u8> file = CameraFile(1.0f);
  PlanCamera camera;
  ASSERT_EQ(PlanParseCamera(file, &camera), kErrNone);
  EXPECT_EQ(camera.eye.x, 0x18000);     // 1.5 m in 16.16
  EXPECT_EQ(camera.eye.y, 100 << 16);
  EXPECT_EQ(camera.eye.z, -0x24000);    // -2.25 m
  EXPECT_EQ(camera.target.z, -300 << 16);
  EXPECT_FLOAT_EQ(camera.fov, 1.0f);
  // A second eye later in the file wins.
  PutTag(&file, kPlanTagEye);
  for (float v : {7.0f, 8.0f, 9.0f}) PutFloat(&file, v);
  ASSERT_EQ(PlanParseCamera(file, &camera), kErrNone);
  EXPECT_EQ(camera.eye.x, 7 << 16);
  // A third one cut off by the file's end is not read: the whole second one still counts.
  PutTag(&file, kPlanTagEye);
  PutFloat(&file, 11.0f);
  ASSERT_EQ(PlanParseCamera(file, &camera), kErrNone);
  EXPECT_EQ(camera.eye.x, 7 << 16);
}

TEST(PlanCamera, MissingTagsAndAFieldOfViewOfMinusOneAreErrors) {
  PlanCamera camera;
  EXPECT_EQ(PlanParseCamera(CameraFile(-1.0f), &camera), kErrReadFileNamed);
  const std::vector<u8> whole = CameraFile(0.8f);
  // Cut before the field of view is whole: missing.
  for (size_t cut : {size_t{0}, size_t{10}, whole.size() - 1}) {
    const std::vector<u8> part(whole.begin(), whole.begin() + cut);
    EXPECT_EQ(PlanParseCamera(part, &camera), kErrReadFileNamed) << cut;
  }
  // A tag number without the 0x0100 mark is no tag.
  std::vector<u8> unmarked = whole;
  unmarked[unmarked.size() - 6] = 0x02;
  EXPECT_EQ(PlanParseCamera(unmarked, &camera), kErrReadFileNamed);
}

TEST(PlanCamera, NoFileGives57) {
  os::MarkMainThread();
  if (!MemIsInitialised()) {
    ASSERT_EQ(MemInit(0x880000, 17301504), kErrNone);
  }
  CrsSetCurrentHole(17);
  EXPECT_EQ(PlanLoadCamera(), kErrOpenFileNamed);
}

TEST(PlanScale, BallAndPinInOneColumnGiveThePlainDifference) {
  CamInit();
  CamSetViewport(110, 198, 11, 101, kPlanSlot);
  // Straight down the -z axis from 2 m up, level.
  const WorldPos eye{0, 2 << 16, 0};
  const WorldPos target{0, 2 << 16, -(100 << 16)};
  CamSetFromEyeTarget(&eye, &target, 1.0f, kPlanSlot);
  HoleRecord* hole = CrsGetHoleRecord();
  hole->pin = WorldPos{655, 0, -(80 << 16)};  // 0.01 m to the side: the ball's column
  PlrResetAll();
  PlrAddPlayerFromDetails();
  WorldPos ballPos{0, 0, -(20 << 16)};
  PlrSetBallPosition(&ballPos);
  PlanComputeScale();
  i32 x = 0, z = 0;
  PlanGetScale(&x, &z);
  EXPECT_EQ(x, 655);
  // The rows differ: 60 m over the rows between them (negative: the pin is further up).
  CamScreenPoint pin, ball;
  ASSERT_EQ(CamProjectPoint(&hole->pin, &pin, kPlanSlot), 0);
  ASSERT_EQ(CamProjectPoint(&ballPos, &ball, kPlanSlot), 0);
  ASSERT_NE(pin.y, ball.y);
  EXPECT_EQ(z, (-(80 << 16) + (20 << 16)) / (pin.y - ball.y));
  // A ball off the view gives no scale.
  ballPos = WorldPos{0, 0, 50 << 16};  // behind the camera
  PlrSetBallPosition(&ballPos);
  PlanComputeScale();
  PlanGetScale(&x, &z);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(z, 0);
  PlrResetAll();
}

struct Box {
  i16 left, top, right, bottom;
};

bool InBox(i16 x, i16 y, void* context) {
  const Box* box = static_cast<const Box*>(context);
  return x >= box->left && x <= box->right && y >= box->top && y <= box->bottom;
}

TEST(PlanClip, AnAimLineLeavingTheWindowEndsOnItsLastPixel) {
  Box box{10, 10, 50, 50};
  struct Case {
    i16 x0, y0, x1, y1;
    i16 endX, endY;
  };
  const Case cases[] = {
      {20, 20, 100, 20, 50, 20},   // out through the right edge
      {20, 20, 20, -40, 20, 10},   // out through the top, and off the screen
      {20, 20, 90, 90, 50, 50},    // diagonally through the corner
      {20, 20, 30, 25, 30, 25},    // wholly inside: its own end
      {0, 20, 30, 20, 30, 20},     // starting outside: the walk takes the pixels inside
      {0, 0, 5, 100, 0, 0},        // never inside: the start
  };
  for (const Case& c : cases) {
    i16 out[2];
    PlanClipLineWith(c.x0, c.y0, c.x1, c.y1, out, &InBox, &box);
    EXPECT_EQ(out[0], c.endX) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    EXPECT_EQ(out[1], c.endY) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
  // Off the screen's right edge the line is cut at column 639 first.
  Box screen{0, 0, 1000, 1000};
  i16 out[2];
  PlanClipLineWith(600, 20, 700, 20, out, &InBox, &screen);
  EXPECT_EQ(out[0], 639);
  EXPECT_EQ(out[1], 20);
}

TEST(PlanDrag, TheAimEndFollowsThePointerWithinTheClubsReach) {
  // The plan window is the box (10, 10)-(110, 110); the ball at (60, 100); the club reaches
  // 50 pixels on the plan.
  Box box{10, 10, 110, 110};
  struct Case {
    const char* what;
    i16 px, py;
    i16 endX, endY;
    bool moved, off;
  };
  const Case cases[] = {
      {"within reach: the end is the pointer", 60, 70, 60, 70, false, false},
      {"at the reach exactly", 60, 50, 60, 50, false, false},
      {"beyond: held at 50 pixels on the line", 60, 20, 60, 50, true, false},
      {"beyond on a slant: 3-4-5", 90, 60, 90, 60, false, false},  // 50 pixels exactly
      {"beyond on a slant, farther", 105, 40, 90, 60, true, false},  // (45, -60) scaled by 50/75
      {"off the plan: nothing drawn", 200, 100, 60, 100, false, true},
  };
  for (const Case& c : cases) {
    const PlanDrag drag = PlanDragAimWith(60, 100, c.px, c.py, 50.0, &InBox, &box);
    EXPECT_EQ(drag.end[0], c.endX) << c.what;
    EXPECT_EQ(drag.end[1], c.endY) << c.what;
    EXPECT_EQ(drag.movePointer, c.moved) << c.what;
    EXPECT_EQ(drag.offWindow, c.off) << c.what;
    if (c.moved) {
      EXPECT_EQ(drag.pointer[0], c.endX) << c.what;
      EXPECT_EQ(drag.pointer[1], c.endY) << c.what;
    }
  }
  // A reach past the window's edge ends on the window's last pixel.
  const PlanDrag edge = PlanDragAimWith(60, 100, 60, 11, 500.0, &InBox, &box);
  EXPECT_EQ(edge.end[1], 11);
  EXPECT_FALSE(edge.movePointer);
}


// While the aim follows the pointer (the plan window's own aim value, 218) it is a line and a
// cross at its end: two diagonals 2 pixels each way, colour 7; otherwise the line is an arrow,
// two head strokes from the end, each the line turned 0x1800 (33.75 degrees) to a side and an
// eighth as long. The ball at (60, 100), the end at (60, 20), 80 pixels up: the head strokes
// run 10 pixels back down, 10 sin 33.75 = 5.56 to each side and 10 cos 33.75 = 8.31 down.
TEST(PlanAim, ALineAndACrossWhileItFollowsThePointerAnArrowOtherwise) {
  const std::vector<PlanStroke> follows = PlanAimStrokes(60, 100, 60, 20, true);
  ASSERT_EQ(follows.size(), 3u);
  EXPECT_EQ(std::vector<i16>({follows[0].x0, follows[0].y0, follows[0].x1, follows[0].y1}),
            std::vector<i16>({60, 100, 60, 20}));
  EXPECT_EQ(std::vector<i16>({follows[1].x0, follows[1].y0, follows[1].x1, follows[1].y1}),
            std::vector<i16>({58, 18, 62, 22}));
  EXPECT_EQ(std::vector<i16>({follows[2].x0, follows[2].y0, follows[2].x1, follows[2].y1}),
            std::vector<i16>({58, 22, 62, 18}));
  EXPECT_EQ(follows[1].colour, 7);
  EXPECT_EQ(follows[2].colour, 7);
  for (const PlanStroke& k : follows) EXPECT_FALSE(k.x0 == 60 && k.y0 == 20);  // no head from the end

  const std::vector<PlanStroke> arrow = PlanAimStrokes(60, 100, 60, 20, false);
  ASSERT_EQ(arrow.size(), 3u);
  EXPECT_EQ(std::vector<i16>({arrow[0].x0, arrow[0].y0, arrow[0].x1, arrow[0].y1}),
            std::vector<i16>({60, 100, 60, 20}));
  std::vector<i16> heads;
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(arrow[i].x0, 60);
    EXPECT_EQ(arrow[i].y0, 20);
    EXPECT_EQ(arrow[i].y1, 28);  // 20 + 8.31
    EXPECT_TRUE(arrow[i].clip);
    EXPECT_EQ(arrow[i].colour, arrow[0].colour);
    heads.push_back(arrow[i].x1);
  }
  std::sort(heads.begin(), heads.end());
  EXPECT_EQ(heads, std::vector<i16>({54, 66}));  // 60 -+ 5.56
  // A ball at its end has no aim to draw.
  EXPECT_TRUE(PlanAimStrokes(60, 100, 60, 100, true).empty());
  EXPECT_TRUE(PlanAimStrokes(60, 100, 60, 100, false).empty());
}

}  // namespace
