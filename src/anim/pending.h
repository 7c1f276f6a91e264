// Video and intro services that the core, the display and window system and the course scene
// call: placeholders until the video and intro modules are written.
//
// Each of those modules, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include. Until then every function gives the neutral answer of a program in
// which no intro or video plays.
#pragma once

#include "core/types.h"

// ---- Intro --------------------------------------------------------------------------------------
// Placeholder: there is no intro to play.

// Sets the intro's enable flag.
void IntroEnable();
// Placeholder: sets up the intro's windows at start; there is no intro, so none is made.
void IntroCreateWindows();
// Plays the intro and title sequence when enabled.
void IntroPlay();
// Stores the program clock's present time as the start of the opening sequence's waits.
void IntroMarkTime();

// ---- Video and the course fly-by ---------------------------------------------------------------
// Placeholder: no video is open and no fly-by plays.

// 1 while the course fly-by plays.
u16 EcbIsPlaying();
// Frees the video blocks and clears the open flag.
void VidFreeBuffers();

// Placeholder: a single golfer animation (the putt follow's reaction, the swing after a drop)
// is loaded as the current player's swing animation n, into the golfer's own picture; the
// picture handle is not used until the special animations load on their own.
ErrorCode AnimLoadSingleAnimation(MemHandle picture, u32 animation);
// Placeholder: the hole's fly-over video is never prepared, so none is open.
ErrorCode VidPrepareHoleVideo();
u16 VidIsOpen();
