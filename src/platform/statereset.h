// The one reset of every module's state, for the unit tests that share a process. It lies in
// the lowest floor so that every module, the platform's own included, can join it.
//
// A module that keeps state between calls holds it in one struct in its .cpp and joins the
// reset with one line there:
//   const StateReset kShearReset(kStateLayerDisplay, [] { gShear = ShearState{}; });
// The struct, its one value and the reset are named for the module (ShearState, gShear,
// kShearReset in shear.cpp), never plain State and g: the sanitised test build compiles the
// library's sources several to a unit (CMakeLists.txt, unity builds), where two modules' file-local
// names would meet.
// StateResetAll() then gives every joined module a fresh state, the higher layers first (a
// screen may still hand memory back to the memory manager before the manager is wiped). Only
// the modules linked into a program join, and a module that is not linked has no state to reset.
#pragma once

#include <source_location>
#include <vector>

// Layers, lowest first; a reset runs after those of every higher layer. They are the floors of
// docs/design.md ("Floors"), folders of one floor sharing a layer: a module joins with its own
// folder's layer, which a test checks against the floors' table for every joined module
// (tests/screens/statelayers_test.cpp).
enum StateLayer : int {
  kStateLayerPlatform = 0,
  kStateLayerCore = 1,
  kStateLayerDisplay = 2,
  kStateLayerWindow = 3,
  kStateLayerCourse = 4,
  kStateLayerSim = 5,
  kStateLayerScene = 6,
  kStateLayerAnim = 7,
  kStateLayerSound = 7,
  kStateLayerAi = 8,
  kStateLayerPlay = 9,
  kStateLayerNet = 9,
  kStateLayerScreens = 10,
  kStateLayerTestScreens = 11,
};

// A joined module's layer and the source file it joined from.
struct StateResetJoined {
  StateLayer layer;
  const char* file;
};

class StateReset {
 public:
  // `where` is the joining module's own line, for the check of its layer.
  StateReset(StateLayer layer, void (*reset)(), std::source_location where = std::source_location::current());
  StateReset(const StateReset&) = delete;
  StateReset& operator=(const StateReset&) = delete;

 private:
  friend void StateResetAll();
  friend std::vector<StateResetJoined> StateResetList();
  StateLayer layer_;
  void (*reset_)();
  const char* file_;
  StateReset* next_;
};

// A module that runs threads of its own joins with how they stop as well:
//   const StateResetThreads kRouterThreads(StopNetworkThreads);
// StateResetAll stops every joined module's threads before it resets any module's state: a
// thread reads and writes the state of its own floor's modules, which reset in no set order,
// and reaches the floors above through services, which are reset before its own. Stopping
// twice must do no harm (the module's reset may stop them again).
class StateResetThreads {
 public:
  explicit StateResetThreads(void (*stop)());
  StateResetThreads(const StateResetThreads&) = delete;
  StateResetThreads& operator=(const StateResetThreads&) = delete;

 private:
  friend void StateResetAll();
  void (*stop_)();
  StateResetThreads* next_;
};

// Stops every joined module's threads, then runs every joined module's reset, higher layers
// first.
void StateResetAll();

// Every joined module's layer and the source file it joined from (the tests' check of the
// layers against the floors).
std::vector<StateResetJoined> StateResetList();
