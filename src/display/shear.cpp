#include "display/shear.h"

#include "core/errors.h"
#include "core/memory.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct ShearState {
  MemHandle stepsHandle = 0;    // width x (height + extra) source steps: width or 0
  MemHandle offsetsHandle = 0;  // width rows gained per column
  MemHandle sourcesHandle = 0;  // width indices of each column's bottom pixel
  i32 builtWidth = 0;
  i32 builtHeight = 0;
  i32 builtExtra = 0;
};
ShearState gShear;

template <typename T>
T* Allocate(u32 bytes, MemHandle* handle, const char* failure) {
  T* pointer = nullptr;
  if (MemAllocateMemory(bytes, handle, &pointer, MID_FENN, 0) != kErrNone) {
    ErrFatalMessage(failure, static_cast<long>(bytes));
  }
  return pointer;
}

}  // namespace

ErrorCode ShearBuildTables(i16 width, i16 height, i16 extra) {
  if (width < 1 || height < 1 || extra < 0) return kErrBadSpriteFrame;
  ShearFreeTables();
  const i32 w = width;
  const i32 h0 = height;
  const i32 rows = h0 + extra;
  u16* steps = Allocate<u16>(static_cast<u32>(w * rows * 2), &gShear.stepsHandle,
                             "Unable to allocate shear table memory (%ld Bytes)\n");
  u16* offsets = Allocate<u16>(static_cast<u32>(w * 2), &gShear.offsetsHandle,
                               "Unable to allocate shear offsets memory (%ld Bytes)\n");
  u16* sources = Allocate<u16>(static_cast<u32>(w * 2), &gShear.sourcesHandle,
                               "Unable to allocate source offsets memory (%ld Bytes)\n");
  for (i32 x = 0; x < w; ++x) {
    offsets[x] = static_cast<u16>(x * extra / w);
    const i32 h = h0 + offsets[x];
    i32 previous = h0 - 1;
    for (i32 y = h - 1; y >= 0; --y) {
      // The source row of output row y; a repeat of the row above keeps the source in place.
      const i32 s = (y - 1) * h0 / h;
      if (s == previous) {
        steps[x * rows + y] = 0;
      } else {
        steps[x * rows + y] = static_cast<u16>(w);
        previous = s;
      }
    }
    sources[x] = static_cast<u16>((h0 - 1) * w + x);
  }
  gShear.builtWidth = w;
  gShear.builtHeight = h0;
  gShear.builtExtra = extra;
  return kErrNone;
}

ErrorCode ShearApplyTables(u16* pixels, i16 width, i16 height, i32 extra, i16 direction) {
  const u16* steps = nullptr;
  const u16* offsets = nullptr;
  const u16* sources = nullptr;
  if (gShear.stepsHandle == 0 || gShear.offsetsHandle == 0 || gShear.sourcesHandle == 0) {
    ErrFatalError(kErrInvalidMemoryHandle);
    return kErrInvalidMemoryHandle;
  }
  // Tables built for other sizes would walk outside the frame.
  if (width != gShear.builtWidth || height != gShear.builtHeight || extra != gShear.builtExtra) {
    return kErrBadSpriteFrame;
  }
  MemGetPointerFromID(gShear.stepsHandle, &steps);
  MemGetPointerFromID(gShear.offsetsHandle, &offsets);
  MemGetPointerFromID(gShear.sourcesHandle, &sources);
  const i32 w = width;
  const i32 rows = height + extra;
  for (i32 x = 0; x < w; ++x) {
    const i32 c = direction >= 1 ? x : w - 1 - x;
    const i32 h = height + offsets[c];
    const u16* step = steps + c * rows;
    i32 destination = (h - 1) * w + x;
    i32 source = sources[x];
    for (i32 y = h - 1; y >= 0; --y) {
      pixels[destination] = pixels[source];
      source -= step[y];
      destination -= w;
    }
  }
  return kErrNone;
}

void ShearFreeTables() {
  MemFreeMemory(&gShear.stepsHandle);
  MemFreeMemory(&gShear.offsetsHandle);
  MemFreeMemory(&gShear.sourcesHandle);
  gShear.builtWidth = gShear.builtHeight = gShear.builtExtra = 0;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kShearReset(kStateLayerDisplay, [] { gShear = ShearState{}; });
