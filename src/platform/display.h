// The game's one window, its event pump, and the two screen surfaces shown in it.
//
// The window is titled "The Teemark" and shows a 640x480 picture scaled to the screen with the
// aspect kept (full-screen on the desktop; TEEMARK_WINDOWED=1 gives a 640x480 window for
// development). Headless runs use SDL's offscreen driver and behave the same. Window events
// reach the game's window procedure as the Win32 messages it was written for: focus changes as
// 6 (activate) with wParam 1 or 0.
//
// The surfaces stand in for DirectDraw's primary surface and the system-memory back surface:
// two 640x480 blocks of 16-bit pixels, rows 1280 bytes apart, in 5-6-5 (red mask 0xF800, green
// 0x07E0, blue 0x001F) or, with TEEMARK_PIXEL_FORMAT=555 in the environment when they are made,
// in 5-5-5 (0x7C00, 0x03E0, 0x001F) so that the game's 5-5-5 paths can be run. The game draws
// into a locked surface and copies rectangles from the back to the front surface with Blt; the
// front surface is what the window shows, uploaded when it changed (PresentFront, and at every
// pump). The surfaces live in ordinary memory and are never lost: Restore always succeeds.
//
// TEEMARK_SCREENSHOT=FILE writes the front surface as a 24-bit BMP when the surfaces are
// released (the end of the program, also after a fatal error); the input script's "shot FILE"
// writes one at that moment.
#pragma once

#include <cstdint>

namespace disp {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// The Win32 messages the pump passes on.
inline constexpr unsigned kMsgActivate = 6;

using WindowProc = intptr_t (*)(unsigned message, uintptr_t wParam, intptr_t lParam);

// Opens the window; false when the video system or the window cannot be had.
bool CreateMainWindow(const char* title, WindowProc proc);
void DestroyMainWindow();

// Reads every pending system event: window events go to the window procedure, input events to
// the input devices. Called from the input pass and from every long loop. Shows the front
// surface again when it changed since it was last shown.
void PumpEvents();

// The user closed the window or the process was asked to end (SIGTERM, SIGINT).
bool QuitRequested();
// The game's window has the keyboard focus (always, when headless).
bool HasFocus();

// ---- the screen surfaces ------------------------------------------------------------------

enum class Surface : uint8_t { kFront, kBack };

inline constexpr int kSurfacePitchBytes = kScreenWidth * 2;

struct PixelFormat {
  uint32_t rgbBitCount = 0;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
};

// Right and bottom are exclusive, as in a Win32 RECT.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Makes both surfaces, cleared to black, in the format the environment asks for; making them
// again while they exist keeps them as they are. No window is needed: without one nothing is
// shown. Registers the input script's screenshot hook.
bool CreateSurfaces();
// Writes the TEEMARK_SCREENSHOT file when asked for, then frees both surfaces. Harmless when
// they do not exist.
void ReleaseSurfaces();
bool SurfacesExist();

// The format both surfaces were made in; false without surfaces.
bool GetPixelFormat(PixelFormat* format);

// The surface's first pixel and its row step in bytes; locks nest, and each lock wants an
// unlock. False without surfaces. Unlocking a surface that is not locked fails.
bool LockSurface(Surface surface, uint16_t** pixels, int* pitchBytes);
bool UnlockSurface(Surface surface);
bool IsSurfaceLocked(Surface surface);
// Brings a lost surface back; ours are never lost, so this succeeds while they exist.
bool RestoreSurface(Surface surface);

// Copies a rectangle of `source` to the rectangle of `target` of the same size. Fails, copying
// nothing, for an empty rectangle, one that leaves the surface, or two of different sizes.
bool Blt(Surface target, const Rect& targetRect, Surface source, const Rect& sourceRect);

// Waits for the start of the display's next vertical blank: the next 1/60 s boundary of the
// monotonic clock on a real display. Fails at once when headless or without a window, so that
// callers take their defaults instead of waiting.
bool WaitForVerticalBlank();

// Shows the front surface in the window when it changed since it was last shown (the changed
// area only is uploaded). Nothing happens without a window or without surfaces.
void PresentFront();

// Writes the front surface to `file` as a 640x480 24-bit BMP; each 5- or 6-bit field is widened
// to 8 bits with its top bits repeated, so white stays (255, 255, 255). False when there are no
// surfaces or the file cannot be written.
bool WriteFrontBmp(const char* file);

}  // namespace disp
