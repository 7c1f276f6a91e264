#include "sound/soundservices.h"

namespace {

// Constant-initialised before any static object runs, so that the game may fill it from its
// static objects. It is not module state: the program's make-up does not change between tests.
constinit SoundServices gServices{};

}  // namespace

SoundServices& SndGetServices() { return gServices; }
