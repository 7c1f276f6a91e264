#include "display/screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/setup.h"
#include "display/ddraw.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/picture.h"
#include "display/timing.h"
#include "platform/statereset.h"

namespace {

// Constant-initialised before any static object runs, so that the higher modules may fill it
// from theirs. It is not module state: the program's make-up does not change between tests.
constinit ScrServices gServices{};

}  // namespace

ScrServices& ScrGetServices() { return gServices; }

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr u16 kFontCount = kScrFontCount;

// ---- mode words -------------------------------------------------------------------------------

u16 g_started = 0;
u16 g_bytesPerPixel = 2;
// 16 for 5-6-5, 15 for 5-5-5: taken from the front surface's format by the colour-mode choice.
u32 g_greenBits = 16;
u16 g_pixelKind = 4;
u16 g_rgbOrder = 1;
u16 g_pitchBytes = 0;
u16 g_pitchFactor = 0;
MemHandle g_offscreenCopy = 0;
u16 g_repaintAgain = 0;
u16 g_writeToDisplay = 0;
u32 g_refreshRate = 60;
// The display record as copied at start-up, and its three words that nothing else reads.
std::array<u8, 10> g_displayRecord{};
u16 g_vsyncPort = 0;
u8 g_vsyncMask = 0;
u8 g_vsyncValue = 0;

// ---- dirty rectangles -------------------------------------------------------------------------

std::array<ScrDirtyRect, kScrMaxDirtyRects> g_dirty{};
u16 g_dirtyCount = 0;
u32 g_lastUpdate = 0;

// ---- cursors ----------------------------------------------------------------------------------

struct CursorSlot {
  u8 loaded = 0;
  u16 width = 0;
  u16 height = 0;
  i16 hotX = 0;
  i16 hotY = 0;
  i16 x = 0;  // top-left corner on the screen
  i16 y = 0;
  MemHandle picture = 0;
  std::array<MemHandle, 2> under{};  // what lies under the cursor while it is drawn
};

std::array<CursorSlot, kScrCursorSlots> g_cursors{};
u16 g_currentCursor = 0;
u16 g_cursorShown = 0;
u16 g_cursorDrawn = 0;
u16 g_underIndex = 0;

struct CursorFile {
  const char* name;
  u16 id;
  i16 hotX;
  i16 hotY;
};
constexpr std::array<CursorFile, 6> kCursorFiles = {{
    {"CURSOR1.PCX", 0, 5, 1},
    {"CURSORL.PCX", 1, 1, 1},
    {"CURSORR.PCX", 2, 30, 1},
    {"CUREYE01.PCX", 3, 20, 12},
    {"CURXHAIR.PCX", kScrCursorCrosshair, 12, 12},
    {"CURHOUR.PCX", 8, 5, 1},
}};

// ---- pixels of the back buffer ----------------------------------------------------------------

// A block of width x height pixels placed at (x, y), cut to the screen.
struct Clipped {
  int x0 = 0;  // first screen column and row drawn
  int y0 = 0;
  int width = 0;  // visible size
  int height = 0;
  int skipX = 0;  // where the visible part starts inside the block
  int skipY = 0;
};

bool ClipToScreen(int x, int y, int width, int height, Clipped* c) {
  c->x0 = std::max(x, 0);
  c->y0 = std::max(y, 0);
  if (c->x0 >= kWidth || c->y0 >= kHeight) return false;
  c->width = width + x - c->x0;
  c->height = height + y - c->y0;
  if (c->width <= 0 || c->height <= 0) return false;
  c->width = std::min(c->width, kWidth - c->x0);
  c->height = std::min(c->height, kHeight - c->y0);
  c->skipX = c->x0 - x;
  c->skipY = c->y0 - y;
  return true;
}

// The back buffer, locked; null when it cannot be.
u16* LockBack(int* pitchPixels) {
  if (!SysLockBackBuffer()) return nullptr;
  *pitchPixels = static_cast<int>(SysGetSurfacePitch() / 2);
  return reinterpret_cast<u16*>(SysGetCurrentPixels());
}

// Copies the back buffer's area under a block into the block; the block's parts off screen are
// left as they were.
void SaveBackArea(u16* block, int x, int y, int width, int height) {
  Clipped c;
  if (!ClipToScreen(x, y, width, height, &c)) return;
  int pitch = 0;
  const u16* screen = LockBack(&pitch);
  if (!screen) return;
  for (int row = 0; row < c.height; ++row) {
    std::memcpy(block + (c.skipY + row) * width + c.skipX, screen + (c.y0 + row) * pitch + c.x0,
                c.width * sizeof(u16));
  }
  SysUnlockBackBuffer();
}

// Draws a block into the back buffer, skipping the key colour when masked, and adds the drawn
// rectangle to the dirty list.
void DrawBackBlock(const u16* block, int x, int y, int width, int height, bool masked) {
  Clipped c;
  if (!ClipToScreen(x, y, width, height, &c)) return;
  ScrAddDirtyRect(static_cast<i16>(c.x0), static_cast<i16>(c.y0), static_cast<i16>(c.width),
                  static_cast<i16>(c.height));
  int pitch = 0;
  u16* screen = LockBack(&pitch);
  if (!screen) return;
  const u16 key = SysGetKeyColour();
  for (int row = 0; row < c.height; ++row) {
    const u16* from = block + (c.skipY + row) * width + c.skipX;
    u16* to = screen + (c.y0 + row) * pitch + c.x0;
    if (masked) {
      for (int i = 0; i < c.width; ++i) to[i] = from[i] == key ? to[i] : from[i];
    } else {
      std::memcpy(to, from, c.width * sizeof(u16));
    }
  }
  SysUnlockBackBuffer();
}

template <typename T>
T* PointerOf(MemHandle handle) {
  T* pointer = nullptr;
  if (handle == 0 || MemGetPointerFromID(handle, &pointer) != 0) return nullptr;
  return pointer;
}

// ---- the drawing routines' target -------------------------------------------------------------

bool LockForDrawing(ScrSurface* surface) {
  surface->front = g_writeToDisplay != 0 && SysCanLockFrontBuffer() != 0;
  const u32 locked = surface->front ? SysLockFrontBuffer() : SysLockBackBuffer();
  surface->pixels = locked ? SysGetCurrentPixels() : nullptr;
  surface->pitch = static_cast<i32>(SysGetSurfacePitch());
  return surface->pixels != nullptr;
}

bool LockBackForDrawing(ScrSurface* surface) {
  surface->front = false;
  surface->pixels = SysLockBackBuffer() ? SysGetCurrentPixels() : nullptr;
  surface->pitch = static_cast<i32>(SysGetSurfacePitch());
  return surface->pixels != nullptr;
}

void UnlockForDrawing(const ScrSurface& surface) {
  if (!surface.pixels) return;
  if (surface.front) {
    SysUnlockFrontBuffer();
  } else {
    SysUnlockBackBuffer();
  }
}

void AddDirtyForDrawing(i16 x, i16 y, i16 width, i16 height) {
  ScrAddDirtyRect(x, y, width, height);
}

constexpr ScrDrawTarget kDrawTarget = {LockForDrawing, LockBackForDrawing, UnlockForDrawing,
                                       AddDirtyForDrawing};

// ---- cursors ----------------------------------------------------------------------------------

// The row the crosshair's hot spot sits on: just above the pin.
i16 CrosshairRow() { return static_cast<i16>(ScrGetServices().pinScreenRow() - 3); }

void PlaceCurrentCursor(i16 x, i16 y) {
  CursorSlot& slot = g_cursors[g_currentCursor];
  if (g_currentCursor == kScrCursorCrosshair) y = CrosshairRow();
  slot.x = static_cast<i16>(x - slot.hotX);
  slot.y = static_cast<i16>(y - slot.hotY);
}

void FreeCursor(CursorSlot& slot) {
  MemFreeMemory(&slot.picture);
  MemFreeMemory(&slot.under[0]);
  MemFreeMemory(&slot.under[1]);
  slot = CursorSlot{};
}

std::string DataPath(u16 index, const char* name) {
  return std::string(GcfGetDataPath(index)) + name;
}

void LoadPalette(const char* name, u16 which) {
  const std::string path = DataPath(0, name);
  MemHandle block = 0;
  if (const ErrorCode code = ScrLoadPcxPalette(path.c_str(), &block))
    ErrFatalError(code, path.c_str());
  const u8* bytes = PointerOf<u8>(block);
  // A reader's block shorter than a palette would leave the table half read: refuse it.
  if (!bytes || MemGetSizeofMemoryBlock(block) < 768) ErrFatalError(kErrPcxOpen, path.c_str());
  const auto table = ScrGetPaletteTable(which);
  std::copy(bytes, bytes + 768, table.begin());
  MemFreeMemory(&block);
}

void ShowLogo() {
  PictureRecord logo{};
  logo.dataFolder = 0;
  std::strncpy(logo.fileName.data(), "VOSTRA.TGA", logo.fileName.size() - 1);
  const std::string path = DataPath(0, "VOSTRA.TGA");
  if (const ErrorCode code = ScrLoadPicture(path.c_str(), &logo)) ErrFatalError(code, path.c_str());
  // Drawn at the size it was read: a picture other than 640x480 must not be read past its end.
  if (logo.pixels != 0) {
    ScrDrawBitmap(logo.pixels, 0, 0, static_cast<i16>(std::min<int>(logo.width, 0x7FFF)),
                  static_cast<i16>(std::min<int>(logo.height, 0x7FFF)));
  }
  ScrFreePicture(&logo);
  ScrUpdateScreen();
  ScrGetServices().logoShown();
}

}  // namespace

// ---- start-up and shutdown --------------------------------------------------------------------

ErrorCode ScrInitScreen() {
  const SetupDisplayRecord* record = SetupGetDisplayRecord();
  std::memcpy(g_displayRecord.data(), record, g_displayRecord.size());
  ScrSetDisplayMode(g_displayRecord.data(), 0);
  g_rgbOrder = 1;
  g_vsyncPort = static_cast<u16>(g_displayRecord[6] | (g_displayRecord[7] << 8));
  g_vsyncMask = g_displayRecord[8];
  g_vsyncValue = g_displayRecord[9];

  if (const ErrorCode code = ScrLoadFonts()) ErrFatalError(code);

  g_pitchBytes = 1280;
  g_pitchFactor = 2;
  g_started = 1;

  LoadPalette("TEEMARK.PCX", 0);
  LoadPalette("SHIRT.PCX", 1);

  PtrResetMotion();
  g_refreshRate = TimMeasureRefresh();
  ShowLogo();
  ScrLoadCursors();

  ScrGetServices().screenOpened();
  return 0;
}

void ScrCloseScreen() {
  if (!g_started) return;
  MemFreeMemory(&g_offscreenCopy);
  for (u16 font = 0; font < kFontCount; ++font) ScrFreeFont(font);
  for (CursorSlot& slot : g_cursors) {
    if (slot.loaded) FreeCursor(slot);
  }
  g_started = 0;
}

u16 ScrIsScreenStarted() { return g_started; }

void ScrSetDisplayMode(const void* displayRecord, u16 keepBuffers) {
  const u8* bytes = static_cast<const u8*>(displayRecord);
  const u16 flags = static_cast<u16>(bytes[4] | (bytes[5] << 8));
  if (SysIsDirectDrawUp()) g_greenBits = SysGetFormatBits();
  // The surfaces are always 16 bits a pixel, whatever the set-up file asks for: the 8-bit set
  // would need a banked display nobody provides, and modes 3 to 7 would leave the table empty.
  ScrSelectDrawSet(ScrGetGreenBits() == 15 ? ScrPixelFormat::k555 : ScrPixelFormat::k565);
  ScrSetDrawTarget(&kDrawTarget);
  g_pixelKind = 4;
  g_bytesPerPixel = 2;
  if (keepBuffers != 0) return;
  if ((flags & 0x10) == 0) {
    g_repaintAgain = 1;
  } else if (g_offscreenCopy == 0) {
    void* pointer = nullptr;
    const ErrorCode code = MemAllocateMemory(static_cast<u32>(kWidth) * kHeight * g_bytesPerPixel,
                                             &g_offscreenCopy, &pointer, MID_SCREEN, 0);
    if (code) ErrFatalError(code);
  }
  if (flags & 0x08) g_rgbOrder = 0;
}

u16 ScrGetBytesPerPixel() { return g_bytesPerPixel; }
u32 ScrGetGreenBits() { return g_greenBits; }
u16 ScrGetPixelKind() { return g_pixelKind; }
u16 ScrGetRgbOrder() { return g_rgbOrder; }
u16 ScrGetRepaintAgain() { return g_repaintAgain; }
MemHandle ScrGetOffscreenCopy() { return g_offscreenCopy; }

// ---- the update -------------------------------------------------------------------------------

u16 ScrAddDirtyRect(i16 x, i16 y, i16 width, i16 height) {
  if (x == 0 && y == 0 && width == kWidth && height == kHeight) {
    g_dirty[0] = {x, y, width, height};
    g_dirtyCount = 1;
    return 0;
  }
  const int right = x + width;
  const int bottom = y + height;
  for (u16 i = 0; i < g_dirtyCount; ++i) {
    const ScrDirtyRect& e = g_dirty[i];
    if (x >= e.x && right <= e.x + e.width && y >= e.y && bottom <= e.y + e.height) return 0;
  }
  // Only a rectangle that would really be added can overflow the list: one that costs nothing
  // (inside a listed one, or the whole screen, which replaces them all) never ends the game.
  if (g_dirtyCount >= kScrMaxDirtyRects) {
    g_dirtyCount = 0;
    ErrFatalMessage("Too many dirty rectangles !\n");
  }
  g_dirty[g_dirtyCount++] = {x, y, width, height};
  return 0;
}

u32 ScrUpdateScreen() {
  CursorSlot& cursor = g_cursors[g_currentCursor];
  u16* under = PointerOf<u16>(cursor.under[g_underIndex]);
  const u16* picture = PointerOf<u16>(cursor.picture);
  const bool drawCursor =
      g_cursorShown && g_cursorDrawn && cursor.loaded && under != nullptr && picture != nullptr;
  if (drawCursor) {
    g_writeToDisplay = 0;
    SaveBackArea(under, cursor.x, cursor.y, cursor.width, cursor.height);
    DrawBackBlock(picture, cursor.x, cursor.y, cursor.width, cursor.height, true);
  }

  const u32 now = SysGetTicks32();
  g_lastUpdate = now;

  for (u16 i = 0; i < g_dirtyCount; ++i) {
    const ScrDirtyRect& e = g_dirty[i];
    const int left = std::max<int>(e.x, 0);
    const int top = std::max<int>(e.y, 0);
    const int right = std::min<int>(e.x + e.width, kWidth);
    const int bottom = std::min<int>(e.y + e.height, kHeight);
    // A rectangle wholly off the screen, or of no size, has nothing to copy.
    if (left >= right || top >= bottom || !SysIsDirectDrawUp()) continue;
    SysBlitBackToFront(static_cast<i16>(left), static_cast<i16>(top), static_cast<i16>(right),
                       static_cast<i16>(bottom));
  }
  g_dirtyCount = 0;

  if (drawCursor) {
    // The back buffer gets the scene back; its rectangle goes with the next update.
    g_writeToDisplay = 0;
    DrawBackBlock(under, cursor.x, cursor.y, cursor.width, cursor.height, false);
  }
  g_writeToDisplay = 0;
  SysPresentFrontBuffer();
  return now;
}

u32 ScrGetLastUpdateTime() { return g_lastUpdate; }

u16 ScrGetDirtyRectCount() { return g_dirtyCount; }

ScrDirtyRect ScrGetDirtyRect(u16 index) {
  return index < g_dirtyCount ? g_dirty[index] : ScrDirtyRect{};
}

u16 ScrGetWriteToDisplay() { return g_writeToDisplay; }

void ScrClearWriteToDisplay(u16 /*ignored*/) { g_writeToDisplay = 0; }

void ScrToggleWriteToDisplay() { ErrFatalMessage("Surprisingly in ScrToggleWriteToDisplay"); }

void ScrShowStatusText(const char* text, u16 x, u16 y) {
  const u16 saved = g_writeToDisplay;
  ScrSetTextColour(18);
  ScrSetFont(kFontSmall);
  u16 width = 0;
  u16 height = 0;
  ScrGetTextExtent(text, &width, &height);
  const auto draw = [&] {
    ScrFillRect(0, 1, static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width + 2),
                static_cast<i16>(height + 2));
    ScrDrawTextLines(text, static_cast<i16>(x + 1), static_cast<i16>(y + 1));
  };
  g_writeToDisplay = 1;
  draw();
  if (g_repaintAgain) {
    g_writeToDisplay = 0;
    draw();
  }
  g_writeToDisplay = saved;
}

// ---- cursors ----------------------------------------------------------------------------------

void ScrShowCursor() {
  g_cursorShown = 1;
  g_cursorDrawn = 1;
}

void ScrHideCursor() { g_cursorShown = 0; }

u16 ScrIsCursorShown() { return g_cursorShown; }

void ScrSetCursor(u16 id) {
  if (id >= kScrCursorSlots) return;
  const CursorSlot& old = g_cursors[g_currentCursor];
  const i16 hotSpotX = static_cast<i16>(old.x + old.hotX);
  const i16 hotSpotY = static_cast<i16>(old.y + old.hotY);
  g_currentCursor = id;
  PlaceCurrentCursor(hotSpotX, hotSpotY);

  // The pointer is the hot spot, and it reaches every pixel of the screen; the picture is cut
  // at the screen's edge where it is drawn. Kept whole on the screen instead, the arrow's 24 rows
  // held its point 23 rows above the foot, and a button along the screen's foot (the lesson's
  // hand choice, the score card's, the network screens') could be pointed at by its top rows only.
  PtrSetOuterClipRect(0, 0, kWidth - 1, kHeight - 1);
}

u16 ScrGetCursor() { return g_currentCursor; }

void ScrSetCursorPosition(i16 x, i16 y) { PlaceCurrentCursor(x, y); }

void ScrGetCursorHotSpot(i16* x, i16* y) {
  const CursorSlot& slot = g_cursors[g_currentCursor];
  *x = static_cast<i16>(slot.x + slot.hotX);
  *y = static_cast<i16>(slot.y + slot.hotY);
}

void ScrMoveCursorHotSpot(i16 x, i16 y) {
  CursorSlot& slot = g_cursors[g_currentCursor];
  slot.x = static_cast<i16>(x - slot.hotX);
  slot.y = static_cast<i16>(y - slot.hotY);
}

void ScrDrawCrosshair() {
  const CursorSlot& slot = g_cursors[kScrCursorCrosshair];
  const u16* picture = PointerOf<u16>(slot.picture);
  if (!slot.loaded || !picture) return;
  DrawBackBlock(picture, slot.x, slot.y, slot.width, slot.height, true);
}

u16 ScrDrawCursorOnce(i16 x, i16 y) {
  CursorSlot& slot = g_cursors[g_currentCursor];
  if (g_currentCursor == kScrCursorCrosshair) y = CrosshairRow();
  const i16 left = static_cast<i16>(x - slot.hotX);
  const i16 top = static_cast<i16>(y - slot.hotY);
  u16* under = PointerOf<u16>(slot.under[0]);
  const u16* picture = PointerOf<u16>(slot.picture);
  if (slot.loaded && under && picture) {
    SaveBackArea(under, left, top, slot.width, slot.height);
    DrawBackBlock(picture, left, top, slot.width, slot.height, true);
    // The update must not draw the cursor a second time over the saved area.
    const u16 drawn = g_cursorDrawn;
    g_cursorDrawn = 0;
    ScrUpdateScreen();
    g_cursorDrawn = drawn;
    DrawBackBlock(under, left, top, slot.width, slot.height, false);
  }
  slot.x = left;
  slot.y = top;
  g_cursorDrawn = 0;
  return 0;
}

void ScrInstallCursor(u16 id, MemHandle picture, u16 width, u16 height, i16 hotX, i16 hotY) {
  if (id >= kScrCursorSlots) {
    MemFreeMemory(&picture);
    return;
  }
  CursorSlot& slot = g_cursors[id];
  FreeCursor(slot);
  slot.picture = picture;
  slot.width = width;
  slot.height = height;
  const u32 bytes = static_cast<u32>(width) * height * g_bytesPerPixel;
  for (MemHandle& under : slot.under) {
    void* pointer = nullptr;
    if (const ErrorCode code = MemAllocateMemory(bytes, &under, &pointer, MID_SCREEN, 0)) {
      ErrFatalError(code);
    }
  }
  slot.hotX = hotX;
  slot.hotY = hotY;
  slot.x = 0;
  slot.y = 0;
  slot.loaded = 1;
}

void ScrLoadCursor(u16 pathIndex, const char* name, u16 id, i16 hotX, i16 hotY) {
  std::string path = DataPath(pathIndex, name);
  if (g_bytesPerPixel == 2 && path.size() >= 4) path.replace(path.size() - 4, 4, ".P24");
  MemHandle picture = 0;
  PcxHeader header{};
  if (const ErrorCode code = ScrLoadPcx(path.c_str(), &picture, &header)) {
    ErrFatalError(code, path.c_str());
  }
  const u32 needed = static_cast<u32>(header.xmax) * header.ymax * g_bytesPerPixel;
  // Drawing reads width x height pixels: a block the reader left shorter is refused here.
  if (needed == 0 || MemGetSizeofMemoryBlock(picture) < needed) {
    MemFreeMemory(&picture);
    ErrFatalError(kErrScreenWidth);
    return;
  }
  ScrInstallCursor(id, picture, header.xmax, header.ymax, hotX, hotY);
}

void ScrLoadCursors() {
  for (const CursorFile& file : kCursorFiles)
    ScrLoadCursor(0, file.name, file.id, file.hotX, file.hotY);
}

ScrCursorInfo ScrGetCursorInfo(u16 id) {
  if (id >= kScrCursorSlots) return {};
  const CursorSlot& s = g_cursors[id];
  return {s.loaded, s.width, s.height, s.hotX, s.hotY, s.x, s.y};
}

// ---- the tests' reset and hooks ---------------------------------------------------------------

namespace {

// What the layer holds freed and every word back to its value at program start.
void ResetScreen() {
  if (MemIsInitialised()) {
    MemFreeMemory(&g_offscreenCopy);
    for (CursorSlot& slot : g_cursors) FreeCursor(slot);
  }
  g_offscreenCopy = 0;
  g_cursors = {};
  g_started = 0;
  g_bytesPerPixel = 2;
  g_greenBits = 16;
  g_pixelKind = 4;
  g_rgbOrder = 1;
  g_pitchBytes = 0;
  g_pitchFactor = 0;
  g_repaintAgain = 0;
  g_writeToDisplay = 0;
  g_refreshRate = 60;
  g_displayRecord = {};
  g_dirtyCount = 0;
  g_lastUpdate = 0;
  g_currentCursor = 0;
  g_cursorShown = 0;
  g_cursorDrawn = 0;
  g_underIndex = 0;
}

}  // namespace

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kDisplayScreenReset(kStateLayerDisplay, ResetScreen);

// The main window's return to the front repaints everything through core's table
// (core/services.h).
const CoreServicesFiller kScreenFillsCoreServices([](CoreServices& s) {
  s.repaintScreen = [] { ScrAddDirtyRect(0, 0, kWidth, kHeight); };
});

void ScrSetModeWordsForTests(u16 bytesPerPixel, u32 greenBits, u16 pixelKind, u16 rgbOrder) {
  g_bytesPerPixel = bytesPerPixel;
  g_greenBits = greenBits;
  g_pixelKind = pixelKind;
  g_rgbOrder = rgbOrder;
}
