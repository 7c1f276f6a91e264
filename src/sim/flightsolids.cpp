#include "sim/flightsolids.h"

#include "course/collide.h"
#include "sim/ballflight.h"

namespace {

// The flight's side of a contact with a solid.
const ColFlight kFlight{BflBounceOffObject, BflGetFirstLandingStep, BflNoteFact};

}  // namespace

u16 ColTestBallPath(WorldPos* start, WorldPos* end, f64 spin[3], f64 velocity[3]) {
  return ColTestSegment(start, end, spin, velocity, kFlight);
}
