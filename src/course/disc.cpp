#include "course/disc.h"

#include "course/course.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct DiscState {
  u16 neededDisc = 0;
  u32 courseSource = 0;
  u32 spinTime = 1000;  // milliseconds
};
DiscState gDisc;

}  // namespace

u16 CrsIsCourseDiscNeeded(u16 hole) {
  return CrsGetCourseInfo(4, hole, 0) == static_cast<i32>(gDisc.neededDisc) ? 1 : 0;
}

void CrsGetDiscInfo(u16* disc, u32* source) {
  *disc = gDisc.neededDisc;
  *source = gDisc.courseSource;
}

void CrsSetNeededDisc(u16 disc) { gDisc.neededDisc = disc; }
void CrsSetCourseSource(u32 course) { gDisc.courseSource = course; }

void CrsSetSpinTime(u32 milliseconds) { gDisc.spinTime = milliseconds; }
u32 CrsGetSpinTime() { return gDisc.spinTime; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kDiscReset(kStateLayerCourse, [] { gDisc = DiscState{}; });
