// What core asks of the floors above it.
//
// Core lies under every other floor, yet a few of its services need them: long operations of
// every floor let the sound manager run between their pieces, the window loop keeps the music
// stream fed, the options ask whether there is a sound card and set the streams' volumes, the
// memory report counts the network's packet buffers, a file wanted from the CD-ROM asks for the
// course disc and a failed read asks the player whether to try again, the fatal error names
// where the ball lay, takes the machine down in the main routine's stages and lets the screen
// go, the main window's return repaints the screen, and the set-up's handedness becomes the
// players' default. Those calls go through this one table, as an engine reaches its game
// module: each higher module fills its own entries when it is part of the program (a static
// CoreServicesFiller beside its code: sound/manager.cpp, sound/stream.cpp, net/zamp.cpp,
// play/media.cpp, window/dialogue.cpp, play/player.cpp, display/ddraw.cpp, display/screen.cpp,
// core/mainroutine.cpp), never by an include from below. An entry left empty answers as a
// program without that module: nothing to service or feed, no sound card, no network memory, no
// disc to ask for, no retry, the ball at the default position, no stages to run, no screen to
// let go or repaint, no players to tell.
#pragma once

#include "core/types.h"

struct CoreServices {
  void (*serviceSound)() = nullptr;          // the sound manager's service (SndService)
  void (*feedStream)() = nullptr;            // tops up the music stream (SndFeedStream)
  u16 (*soundAvailable)() = nullptr;         // a sound card is there (SndIsAvailable)
  void (*setStreamVolumes)() = nullptr;      // the options' volumes to the streams
  i32 (*networkMemory)() = nullptr;          // bytes held by the network's packet codec
  u32 (*askForCourseDisc)() = nullptr;       // nonzero: look on the drives again
  u16 (*askRetryRead)() = nullptr;           // 1: the player wants the read tried again
  i32* (*ballPosition)(i32 out[3]) = nullptr;  // where the current ball lies, or the default
  void (*releaseScreen)() = nullptr;         // lets the screen's surfaces go (SysReleaseDirectDraw)
  void (*repaintScreen)() = nullptr;         // marks the whole screen for drawing again
  void (*setDefaultLeftHanded)(u8 flag) = nullptr;  // the players' default hand (PlrSetDefaultLeftHanded)
  u16 (*restoreMachineState)() = nullptr;    // the fatal error's staged shutdown (core/mainroutine.cpp)
};

// The table, for the higher modules to fill their entries (at static initialisation).
CoreServices& CoreGetServices();

// A module fills its entries with one static object beside its code, as it joins the reset:
//   const CoreServicesFiller kFillCoreServices([](CoreServices& s) { s.feedStream = SndFeedStream; });
struct CoreServicesFiller {
  explicit CoreServicesFiller(void (*fill)(CoreServices& services)) { fill(CoreGetServices()); }
};

// Nonzero on the thread that services the sound (the main thread, once the main routine has
// said so): long loops service streamed sound when it answers so.
u16 IsSoundServiceThread();
void CoreSetSoundServiceThread();

// The calls core and the floors above make through the table.
// Runs the sound manager's service if this is the thread that services it (between the pieces
// of any long operation: loading, decoding, drawing, waiting).
void CoreServiceSound();
void CoreFeedStream();
u16 CoreSoundAvailable();
void CoreSetStreamVolumes();
i32 CoreNetworkMemory();
u32 CoreAskForCourseDisc();
u16 CoreAskRetryRead();
// The ball's position for the crash report (16.16 m), `out` holding it; the default without
// the player table.
i32* CoreBallPosition(i32 out[3]);
void CoreReleaseScreen();
void CoreRepaintScreen();
void CoreSetDefaultLeftHanded(u8 flag);
// The staged shutdown of the fatal error; without the main routine only the closing-down mark.
void CoreRestoreMachineState();
