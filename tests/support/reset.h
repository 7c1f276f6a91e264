// The one reset of the tests: every module's state as a fresh process has it. The tests' main
// calls it before each test; a test that starts the game a second time inside itself calls it
// between the two.
#pragma once

#include "platform/statereset.h"

namespace testsupport {

inline void ResetAll() { StateResetAll(); }

}  // namespace testsupport
