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

// Layers, lowest first; a reset runs after those of every higher layer.
enum StateLayer : int {
  kStateLayerPlatform = 0,
  kStateLayerCore = 1,
  kStateLayerDisplay = 2,
  kStateLayerWindow = 3,
  kStateLayerCourse = 4,
  kStateLayerSound = 5,
  kStateLayerPlay = 6,
  kStateLayerAnim = 7,
  kStateLayerAi = 8,
  kStateLayerNet = 9,
  kStateLayerScreens = 10,
};

class StateReset {
 public:
  StateReset(StateLayer layer, void (*reset)());
  StateReset(const StateReset&) = delete;
  StateReset& operator=(const StateReset&) = delete;

 private:
  friend void StateResetAll();
  StateLayer layer_;
  void (*reset_)();
  StateReset* next_;
};

// Runs every joined module's reset, higher layers first.
void StateResetAll();
