// The game's one streamed sound at a time: the menu music and the looping ambience of the
// course, on the sound manager's stream voice, and the music's fade.
//
// The music starts with the main menu and fades when play begins; the ambience starts when a
// hole is shown and stops at the end of the hole. Both flags start at 0, and only one stream
// plays at a time because both use the single stream voice.
#pragma once

#include "core/types.h"

// The rate the sound output runs at (22050 Hz unless the sound settings change it); the
// ambience files exist per rate, numbered rate / 11025.
void GamSetSoundOutputRate(u32 rate);
u32 GamGetSoundOutputRate();

// Fades the music (speed 3) and starts the ambience of the current course, or the lessons'.
void GamStartAmbientSound();
// Waits for the commentator and stops the ambience.
void GamStopGameSounds();
// Starts the menu music (the leader-board music when `leaderboard` is set) unless music plays.
void GamStartMusic(u32 leaderboard);
// When music plays: fades it out at speed 0 (fastest) to 4 (slowest) and restores the output
// rate.
void GamFadeOutMusic(u16 speed);
// The fade itself: pumps messages, ends at once on a key, stops the stream at the end. The
// number of steps it ran.
u16 GamRunMusicFade(u16 speed);
u16 GamIsMusicPlaying();
u16 GamIsAmbientPlaying();

// The name last handed to the stream voice ("" after the reset).
const char* GamGetLastStreamFileForTests();
