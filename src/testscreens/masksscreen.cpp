/*
 * Checks depth masks by painting red squares into a photograph and leaving the photograph wherever
 * the mask says something nearer hides them. Opening loads the photograph, builds its view list,
 * picks a tree and derives two squares from the tree's screen position and depth. BuildMask fills
 * each square's mask once and prints its hidden count; painting then only reads the stored masks
 * in gSquares. The reset empties that list.
 */
#include "testscreens/masksscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "course/camera.h"
#include "scene/depthmask.h"
#include "scene/photocache.h"
#include "course/solids.h"
#include "scene/viewsolids.h"
#include "display/draw.h"
#include "testscreens/photoscreen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winclassids.h"
#include "scene/camerascene.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kMasksScreenClass = kWcTest511;

// A square facing the camera, in screen pixels. The mask holds size * size bytes, row by row, and
// must be filled by BuildMask before PaintSquare reads it.
struct Square {
  const char* name;
  i16 left = 0, top = 0, size = 0;
  i32 depth = 0;                // camera z, 16.16
  std::vector<u8> mask;         // 255 drawn, 0 hidden
};
std::vector<Square> gSquares;
const StateReset kMasksScreenReset(kStateLayerTestScreens, [] {
  gSquares.clear();
});

// Pure red in the screen's format: the key colour is full red plus full blue in either format.
u16 Red() { return static_cast<u16>(ScrGetKeyColour() & 0xFFE0); }

// Has the camera work out the mask in a temporary memory block, then copies it into the square, so
// the block can be freed here. Running out of memory is fatal.
void BuildMask(Square* square) {
  const u32 bytes = static_cast<u32>(square->size) * static_cast<u32>(square->size);
  MemHandle mask = 0;
  u8* data = nullptr;
  if (const ErrorCode error = MemAllocateMemory(bytes, &mask, &data, MID_PHOTO, 0); error != kErrNone) {
    ErrFatalError(error);
  }
  // Every pixel starts as drawn, so what counts as hidden afterwards comes from the depth mask
  // call.
  std::fill(data, data + bytes, 255);
  // Right and bottom are inclusive: left 100 with size 40 gives right 139.
  i16 rectangle[4] = {square->left, square->top, static_cast<i16>(square->left + square->size - 1),
                      static_cast<i16>(square->top + square->size - 1)};
  CamGetDepthMask(mask, rectangle, square->depth, 0, 3);
  // The pointer is fetched again through the handle, so the copy does not rely on the block having
  // stayed in place during the call.
  MemGetPointerFromID(mask, &data);
  square->mask.assign(data, data + bytes);
  MemFreeMemory(&mask);
  const auto hidden = std::count(square->mask.begin(), square->mask.end(), 0);
  std::printf("MASKS %s %d %d %d %ld\n", square->name, square->left, square->top, square->size,
              static_cast<long>(hidden));
  std::fflush(stdout);
}

void PaintSquare(const Square& square) {
  // The square's pixels over the photograph's, the hidden ones left as the photograph has them.
  std::vector<u16> pixels(static_cast<size_t>(square.size) * static_cast<size_t>(square.size));
  u16 slot = 0;
  PhotoKey key = 0;
  PhoGetCurrentKey(&key);
  const MemHandle picture = PhoLookupCache(&key, &slot);
  const u16* photo = nullptr;
  // Without a cached picture the square is simply not painted.
  if (picture == 0 || MemGetPointerFromID(picture, &photo) != kErrNone) return;
  for (i16 y = 0; y < square.size; ++y) {
    for (i16 x = 0; x < square.size; ++x) {
      // One index counts in rows of the square, the other in rows of the photograph. With size 40,
      // x 3 and y 2 the first is 83.
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(square.size) + static_cast<size_t>(x);
      const size_t under = static_cast<size_t>(square.top + y) * kPhoPhotoWidth +
                           static_cast<size_t>(square.left + x);
      pixels[at] = square.mask[at] != 0 ? Red() : photo[under];
    }
  }
  ScrBlitBitmap(pixels.data(), square.left, square.top, square.size, square.size);
}

i16 MasksScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) {
    // The photograph goes down first, as the squares are painted over it.
    WinPaintTeePhotograph();
    for (const Square& square : gSquares) PaintSquare(square);
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

// The nearest tree of the view whose middle shows on screen.
bool PickTree(ColPicture* tree, CamScreenPoint* middle, i32* depth) {
  const MemHandle table = ColGetBmapTable();
  if (table == 0) return false;
  const u8* records = ColLock<const u8>(table);
  i16 count = 0;
  ColGetViewList(0, &count);
  // Stands for "no tree yet"; the return at the end tests for it, and the outputs are set only
  // when a tree was found.
  f64 best = 1e300;
  for (i16 i = 0; i < count; ++i) {
    const ColViewEntry entry = ColGetViewEntry(0, i);
    const ColPicture pic = ColReadPicture(ColGetRecord(records, static_cast<u16>(entry.index)));
    WorldPos centre = pic.position;
    // Raises the point by half the height, to aim at the tree's middle.
    centre.y += pic.height / 2;
    CamScreenPoint at;
    if (CamProjectPoint(&centre, &at, 0) != 0 || entry.distance >= best) continue;
    // This depth belongs to the latest projection, so it must be read before another point is
    // projected.
    const i32 z = CamGetLastDepth();

    // Whole squares on screen. (The depth image holds the trees too: a crown's middle is hidden
    // by its own front, so the scene is not asked.)
    if (at.x < 80 || at.x > 560 || at.y < 60 || at.y > 400) continue;
    // Set only after all tests have passed, so a near tree outside the limits does not shut out a
    // farther one inside them.
    best = entry.distance;
    *tree = pic;
    *middle = at;
    *depth = z;
  }
  return best < 1e300;
}

}  // namespace

ErrorCode WinOpenMasksScreen() {
  WinLoadTeePhotograph();
  // The solids are selected and the view list built before PickTree, which walks that list.
  ColSelectPhotoSolids();
  ColBuildViewSolids(0);
  ColPicture tree;
  CamScreenPoint middle;
  i32 depth = 0;
  if (!PickTree(&tree, &middle, &depth)) ErrFatalMessage("No tree stands in view of the tee photograph");
  // The tree's half-width on screen at its distance.
  const i16 half = static_cast<i16>(std::clamp<i64>(
      static_cast<i64>(tree.halfWidth) * CamGetSlot(0)->scaleX / -static_cast<i64>(depth), 6, 60));
  // Depth is negative in front of the camera, so it is negated above to give a positive
  // half-width, held to 6 to 60 pixels; the size is thus 12 to 120.
  const i16 size = static_cast<i16>(2 * half);
  gSquares.clear();
  // Its right half covers the tree's left half: with middle.x 300 and half 20 it spans 260 to 299,
  // the tree 280 to 319. Farther means more negative, so a tree at -40 m puts the square at -50 m.
  Square behind{"behind", static_cast<i16>(middle.x - 2 * half), static_cast<i16>(middle.y - half), size,
                depth - 10 * 65536, {}};
  // Centred under the tree and starting 4 rows below the other square's end, so the two never
  // overlap.
  Square front{"front", static_cast<i16>(middle.x - half), static_cast<i16>(middle.y + half + 4), size,
               -15 * 65536, {}};
  for (Square* square : {&behind, &front}) {
    // The mask is built before the push, because the list takes a copy of the square.
    BuildMask(square);
    gSquares.push_back(*square);
  }

  WinRegisterClass(kMasksScreenClass, 0, &MasksScreenProc);
  WinHandle screen = 0;
  if (const ErrorCode error = WinCreateWindow(&screen, kMasksScreenId, kMasksScreenClass, kWsEnabled,
                                              0, 0, 640, 480, kWinRootHandle, 0);
      error != kErrNone) {
    return error;
  }
  WinRepaintWindow(screen);
  return kErrNone;
}
