#include "play/flightevents.h"

#include "play/divot.h"
#include "display/screen.h"
#include "play/holestart.h"
#include "sim/ballflight.h"
#include "sound/commentary.h"
#include "sound/manager.h"

namespace {

// The play screen shows a flight from the frame it was launched or rewound in.
void ShowStarts() { GamSetShotStartFrame(ScrGetLastUpdateTime()); }

void Surface(LieWord lie, u16 phase) { CmntNoteBallSurface(&lie, phase); }

void Fact(u16 fact, i32 value) { CmntSetFact(fact, value); }

// The sound at the ball's place in the stereo field's middle (pan 0), tag -2 (an effect of the
// flight); a splash also leaves its ring on the water.
void Event(u8 code, u8 strength, const WorldPos* at) {
  SndPlayEffect(code, 0, strength, -2);
  if (code == kBflEventSplashLarge || code == kBflEventSplashSmall) {
    DivTriggerHotSpot(1, strength, at);
  }
}

void Moment(i32 moment) { CmntQueueEvent(moment); }

void Speak() { CmntSayPending(0); }

void Holed() { CmntShotFinished(); }

constexpr BflListener kListener{ShowStarts, Surface, Fact, Event, Moment, Speak, Holed};

// Programs that link the game (the tools, the unit tests) fly with the game's listener from the
// start, as the game itself does.
struct InstallAtStart {
  InstallAtStart() { BflSetListener(&kListener); }
} const kInstallAtStart;

}  // namespace

void GamInstallFlightEvents() { BflSetListener(&kListener); }
