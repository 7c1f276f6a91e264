/*
 * Opens a bare window that plays three table-driven sounds by timer and shows which of them
 * started. Opening it stops the running stream, prints the sound state and posts one delayed
 * message per table entry, carrying the entry's index. The window procedure plays that entry, logs
 * the result, stores it in g_started and repaints. Painting reads only those flags, the table and
 * the current sound settings, so the window can be redrawn at any moment.
 */
#include "testscreens/soundscreen.h"

#include <cstdio>

#include "core/errors.h"
#include "core/options.h"
#include "display/draw.h"
#include "display/font.h"
#include "platform/audio.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winclassids.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kSoundScreenClass = kWcTest504;
constexpr WindowMessage kPlayStepMessage = 1100;
constexpr u8 kBackground = 1;
constexpr u8 kInk = 32;
constexpr u8 kWaiting = 8;
constexpr u8 kPlaying = 40;

// One flag per entry of kSoundScreenSteps, in the same order; set from the play call's result and
// read by the painter.
bool g_started[3] = {};
const StateReset kSoundScreenReset(kStateLayerTestScreens, [] {
  for (bool& started : g_started) started = false;
});

void PaintSoundScreen() {
  ScrFillRect(0, kBackground, 0, 0, 640, 480);
  ScrSetTextColour(kInk);
  ScrSetTextSecondColour(kBackground);
  ScrDrawTextLine("Sound test", 40, 40, nullptr);
  ScrDrawTextLine(SndIsAvailable() ? "Sound output: on" : "Sound output: none (silent)", 40, 80, nullptr);
  ScrDrawTextLine(OptGetOption(18) ? "Option 18 (sound): on" : "Option 18 (sound): off", 40, 100, nullptr);
  for (int step = 0; step < 3; ++step) {
    // Rows are 60 pixels apart, at y = 140, 200 and 260, and the label sits 4 pixels below the top
    // of its square.
    const i16 y = static_cast<i16>(140 + step * 60);
    ScrFillRect(0, g_started[step] ? kPlaying : kWaiting, 40, y, 24, 24);
    ScrDrawTextLine(kSoundScreenSteps[step].label, 80, static_cast<i16>(y + 4), nullptr);
  }
}

i16 SoundScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) PaintSoundScreen();
  // The bound keeps wParam inside both the step table and g_started.
  if (msg == kPlayStepMessage && wParam < 3) {
    const SoundScreenStep& step = kSoundScreenSteps[wParam];
    // Read before the play: the sound cannot start before this frame.
    const unsigned long long frame = aud::RenderedFrames();
    const i32 started = SndPlayEffect(step.sampleId, step.pan, 127, kSndAny);
    std::printf("SOUNDLOG %d %d %llu %d\n", step.sampleId, step.pan, frame, started);
    std::fflush(stdout);
    // Zero from the play call leaves the square in its waiting colour, so a silent run still
    // paints correctly.
    g_started[wParam] = started != 0;
    WinRepaintWindow(hwnd);
    return 0;
  }
  // A paint message also ends up here, after the screen's own drawing.
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

ErrorCode WinOpenSoundScreen() {
  WinRegisterClass(kSoundScreenClass, 0, &SoundScreenProc);
  WinHandle screen = 0;
  if (const ErrorCode error = WinCreateWindow(&screen, kSoundScreenId, kSoundScreenClass, kWsEnabled, 0, 0, 640,
                                              480, kWinRootHandle, 0);
      error != kErrNone) {
    return error;
  }
  // The screen's own sounds are heard alone.
  SndStopStream();
  std::printf("SOUNDLOG available %u option18 %u\n", static_cast<unsigned>(SndIsAvailable()),
              static_cast<unsigned>(OptGetOption(18)));
  // All three delays are counted from this point and not from one another, so they are posted
  // together.
  for (u16 step = 0; step < 3; ++step) {
    WinPostDelayedMessage(kSoundScreenSteps[step].delayMs, screen, kPlayStepMessage, step, 0);
  }
  WinRepaintWindow(screen);
  return kErrNone;
}
