#include "course/disc.h"

#include "course/course.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct State {
  u16 neededDisc = 0;
  u32 courseSource = 0;
  u32 spinTime = 1000;  // milliseconds
};
State g;

}  // namespace

u16 CrsIsCourseDiscNeeded(u16 hole) {
  return CrsGetCourseInfo(4, hole, 0) == static_cast<i32>(g.neededDisc) ? 1 : 0;
}

void CrsGetDiscInfo(u16* disc, u32* source) {
  *disc = g.neededDisc;
  *source = g.courseSource;
}

void CrsSetNeededDisc(u16 disc) { g.neededDisc = disc; }
void CrsSetCourseSource(u32 course) { g.courseSource = course; }

void CrsSetSpinTime(u32 milliseconds) { g.spinTime = milliseconds; }
u32 CrsGetSpinTime() { return g.spinTime; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kStateReset(kStateLayerCourse, [] { g = State{}; });
