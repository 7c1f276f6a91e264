#include "scene/sceneservices.h"

namespace {

// Constant-initialised before any static object runs, so that the higher modules may fill it
// from theirs. It is not module state: the program's make-up does not change between tests.
constinit SceneServices gServices{};

}  // namespace

SceneServices& SceneGetServices() { return gServices; }
