#include "core/services.h"

#include "core/errors.h"

namespace {

// Zero before any static object runs, so that the higher modules may fill it from theirs. It is
// not module state: the program's make-up does not change between tests.
constinit CoreServices gServices{};

// Without the player table the ball lies at 15.0 m on each axis, as the table's own default.
constexpr i32 kDefaultBallCoordinate = 0xF0000;

thread_local u16 t_soundServiceThread = 0;

}  // namespace

CoreServices& CoreGetServices() { return gServices; }

u16 IsSoundServiceThread() { return t_soundServiceThread; }
void CoreSetSoundServiceThread() { t_soundServiceThread = 1; }

void CoreServiceSound() {
  if (IsSoundServiceThread() && gServices.serviceSound != nullptr) gServices.serviceSound();
}

void CoreFeedStream() {
  if (gServices.feedStream != nullptr) gServices.feedStream();
}

u16 CoreSoundAvailable() {
  return gServices.soundAvailable != nullptr ? gServices.soundAvailable() : 0;
}

void CoreSetStreamVolumes() {
  if (gServices.setStreamVolumes != nullptr) gServices.setStreamVolumes();
}

i32 CoreNetworkMemory() { return gServices.networkMemory != nullptr ? gServices.networkMemory() : 0; }

u32 CoreAskForCourseDisc() {
  return gServices.askForCourseDisc != nullptr ? gServices.askForCourseDisc() : 0;
}

u16 CoreAskRetryRead() { return gServices.askRetryRead != nullptr ? gServices.askRetryRead() : 0; }

i32* CoreBallPosition(i32 out[3]) {
  if (gServices.ballPosition != nullptr) return gServices.ballPosition(out);
  out[0] = out[1] = out[2] = kDefaultBallCoordinate;
  return out;
}

void CoreReleaseScreen() {
  if (gServices.releaseScreen != nullptr) gServices.releaseScreen();
}

void CoreRepaintScreen() {
  if (gServices.repaintScreen != nullptr) gServices.repaintScreen();
}

void CoreSetDefaultLeftHanded(u8 flag) {
  if (gServices.setDefaultLeftHanded != nullptr) gServices.setDefaultLeftHanded(flag);
}

void CoreRestoreMachineState() {
  if (gServices.restoreMachineState != nullptr) {
    gServices.restoreMachineState();
  } else {
    ErrSetClosingDown();
  }
}
