// What the benchmarks draw into: a 640 x 480 5-6-5 back buffer in plain memory as the drawing
// routines' target, the memory manager started under it, and (for the screens) the window
// system with the demo data's fonts, texts, buttons, gadgets and the game's classes.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/picture.h"
#include "display/screen.h"
#include "screens/gameinit.h"
#include "screens/screentable.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/window.h"

namespace benchsupport {

inline std::vector<u16>& BackBuffer() {
  static std::vector<u16> pixels(640 * 480, 0);
  return pixels;
}

inline bool LockBackBuffer(ScrSurface* surface) {
  surface->front = false;
  surface->pixels = reinterpret_cast<u8*>(BackBuffer().data());
  surface->pitch = 640 * 2;
  return true;
}
inline void UnlockBackBuffer(const ScrSurface&) {}
inline void NoDirtyRect(i16, i16, i16, i16) {}

// The memory manager and the memory back buffer (every pixel `fill`) as the 5-6-5 draw target.
inline void StartMemoryScreen(u16 fill) {
  MemInit(0x880000, 17301504);
  BackBuffer().assign(640 * 480, fill);
  static const ScrDrawTarget target{LockBackBuffer, LockBackBuffer, UnlockBackBuffer, NoDirtyRect};
  ScrSetDrawTarget(&target);
  ScrSelectDrawSet(ScrPixelFormat::k565);
  ScrSetModeWordsForTests(2, 16, 4, 1);
}

// The memory screen with a fresh window system on it (a root window of 8 children).
inline void StartMemoryWindows(u16 fill) {
  StartMemoryScreen(fill);
  WinInitialiseWithoutData();
  WinCreateRootWindow(8);
}

// The window looks of the screens, from the demo data in `data`: fonts, texts, the button and
// labelled-control pictures, the gadgets and the game's window classes. Data folder 0 is the
// demo data's DATA folder.
inline void LoadScreenLooks(const std::string& data) {
  for (u16 id = 0; id < kScrFontCount; ++id) {
    ScrLoadFont(id, (data + "/DATA/" + ScrGetFontFileName(id)).c_str());
  }
  static std::string folder;
  folder = data + "/DATA/";
  GcfSetDataPath(0, folder.c_str());
  WinLoadTextForTests();
  WinLoadPushButtonPictures();
  WinLoadButtonPictureSets();
  WinLoadLabelledControlPictures();
  GadInitialise();
  GscInstallGameTable();
  GamRegisterClasses();
}

// Reading the pictures with the picture reader alone, once: the reference a screen's build is
// measured against (support/paired.h runs the two in turns).
struct ReadPictures {
  std::vector<std::string> names;
  void operator()() const {
    for (const std::string& name : names) {
      PictureRecord picture;
      if (ScrLoadPicture(name.c_str(), &picture) != 0) std::abort();
      benchmark::DoNotOptimize(picture.pixels);
      ScrFreePicture(&picture);
    }
  }
};

}  // namespace benchsupport
