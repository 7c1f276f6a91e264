// Golfer shadows: the golfer's shadow laid on the ground of the hole photograph.
//
// A shadow is a 128 x 128 darkness picture per animation frame, stored run-length coded in a
// .SHD file beside the golfer's swing animation. For the ball's place the picture is draped
// over a 17 x 9 grid of ground points around the ball, projected into the view: the grid's
// cells are rasterised into an index map (screen pixel -> texel), and each frame darkens the
// photograph through it. Scenery nearer than the ball, the golfer himself and the flag stay
// undarkened. The result is the picture of window 152 (class 190), which the play screen shows
// over the photograph and repaints for each animation frame. System option 8 switches it all.
//
// .SHD layout (little-endian; bytes not listed are not read):
//   4 u16 mark 261; 22 u16 frame count; 28 i16 foot x, 30 i16 foot y (the texel under the
//   feet; the picture's centre is 64); 32 u32 offset of the frame table; 36 i16 direction in
//   degrees; 38 i16 width per cent (across the direction); 40 i16 size per cent; 42 u32 bytes
//   after the 46-byte header. Frame table: 6 bytes a frame, the first 4 the offset of its data.
//   Frame data: control byte c; bit 7 clear copies c + 1 bytes, set repeats the next byte
//   (c & 127) + 1 times, up to 16384 bytes; each byte is used shifted right by 2 (63 none).
// Every offset and size is checked when the file is taken: a file that does not hold what its
// header says, or has no frames, is refused and the shadows switch off.
// Main thread only.
#pragma once

#include <span>
#include <vector>

#include "core/types.h"
#include "window/winclassids.h"
#include "window/screenids.h"

inline constexpr u16 kShdMark = 261;
inline constexpr u32 kShdHeaderSize = 46;
inline constexpr u32 kShdTexels = 128;
inline constexpr u32 kShdFrameBytes = kShdTexels * kShdTexels;
inline constexpr u32 kShdFrameEntrySize = 6;
inline constexpr WindowID kShdWindowId = kPsShadowWindow;
inline constexpr u16 kShdWindowClass = kWcShadow;
inline constexpr i32 kShdMaxRows = 270;
inline constexpr u16 kShdNoTexel = 0xFFFF;

// The header fields the game reads.
struct ShdHeader {
  u16 mark = kShdMark;
  u16 frameCount = 0;
  i16 footX = 64;
  i16 footY = 64;
  u32 tableOffset = kShdHeaderSize;
  i16 direction = 0;
  i16 widthPercent = 100;
  i16 sizePercent = 100;
  u32 dataSize = 0;
};

// 0 when the bytes are a whole .SHD file the game can draw from (every frame's data inside the
// file); else kErrIncompatibleFile. `header` receives the fields when not null.
ErrorCode ShdCheckFile(std::span<const u8> file, ShdHeader* header);
// Decodes frame `frame` (clamped to the last) into 16384 bytes of 0..63; 0, or
// kErrIncompatibleFile for a file ShdCheckFile refuses.
ErrorCode ShdDecodeFrame(std::span<const u8> file, u16 frame, std::span<u8, kShdFrameBytes> out);

// ---- the window -----------------------------------------------------------------------------------

// Registers class 190 (once) and creates window 152 hidden at 10,10 with no size under the
// parent, with its 20 x 20 key-coloured picture.
ErrorCode ShdCreateWindow(WinHandle parent);
// A 20 x 20 picture filled with the key colour; 0 (and the shadows off) when it cannot be had.
u16 ShdSetupWindowImage(WinHandle hwnd);
void ShdHideWindow();
u16 ShdShowWindow();
// The window procedure of class 190.
i16 ShdWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// ---- loading ------------------------------------------------------------------------------------

// The loaded swing's shadow, whole (option 8 on and the previous screen not the main menu).
void ShdLoadForSwing();
// Loads the file whole (".SHD" put on the name).
void ShdLoadFile(const char* name);
// Reads the header, then the data it announces.
void ShdLoadFileChecked(const char* name);
// Through the prefetch list; 1 when started.
u16 ShdLoadFileAsync(const char* name);
void ShdLoadDone(u16 request, u16 reason);
void ShdWaitForLoad();
u16 ShdIsLoadPending();
u16 ShdIsReady();
u16 ShdIsIncomplete();
void ShdMarkRedraw();
void ShdMarkRebuild();
void ShdFreeShadows();
void ShdDisable();

// ---- building and drawing ------------------------------------------------------------------------

// Checks what changed since the last frame (ball, FB bar, frame, flag).
void ShdCheckState(i32 frame);
// Drapes the shadow over the ground round the ball: 1 on success, 0 (shadows off) on failure.
u16 ShdBuildMap();
// Darkens the photograph under the window through the index map for `frame`.
u16 ShdDraw(i32 frame);
// The size per cent of the loaded shadow as a factor (1.0 without one); the divot effects take
// their size from it.
f64 ShdGetSizeFactor();

// Mask combination over the overlap of two mask rectangles (x0, y0, x1, y1; x1, y1 exclusive):
// mode 1 clears dest where src is 0; 2 sets 255 where src is non-zero; 3 clears; 4 sets 255.
void ShdCombineMasks(u8* dest, const i16 destRect[4], const u8* src, const i16 srcRect[4], u16 mode);

// ---- the parts, for tests and tools ---------------------------------------------------------------

// A box taller than 270 rows keeps its middle 270.
void ShdLimitBoxRows(i32* top, i32* bottom);
// The projected grid's box after the last build (x0, y0, x1, y1 exclusive), the index map
// (box width x height u16, kShdNoTexel for none) and the window's picture.
void ShdGetBox(i16 box[4]);
const u16* ShdGetIndexMap();
const u16* ShdGetPicture();
// Takes a file already in memory (a copy) as the loaded shadow; 1 when accepted.
u16 ShdUseFileForTests(std::span<const u8> file);
