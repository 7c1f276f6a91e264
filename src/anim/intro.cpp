// The opening sequence; see intro.h.
#include "anim/intro.h"

namespace {

WinHandle gWindow = 0;
u16 gVideoPlaying = 0;

}  // namespace

WinHandle IntroGetWindow() { return gWindow; }
u16 IntroIsVideoPlaying() { return gVideoPlaying; }
