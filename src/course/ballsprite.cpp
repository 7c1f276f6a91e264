#include "course/ballsprite.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "course/camera.h"
#include "display/draw.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct BallSpriteState {
  std::array<u8, kBallFileBytes> images{};
};
BallSpriteState gBallSprite;

// The image of each of twelve frames; images 5 to 10 only.
constexpr std::array<u16, 12> kImageOrder = {10, 10, 10, 9, 9, 8, 8, 7, 6, 5, 5, 5};

// The rows and columns of the 6 x 6 grid that make up a sprite of 2 to 6 pixels.
constexpr std::array<std::array<u8, 6>, 5> kSizeRows = {{
    {1, 5, 0, 0, 0, 0},
    {0, 2, 5, 0, 0, 0},
    {0, 1, 4, 5, 0, 0},
    {0, 1, 2, 4, 5, 0},
    {0, 1, 2, 3, 4, 5},
}};

// Samples into the image of each phase: (row 1, column 1), (1, 0), (0, 1), (0, 0).
constexpr std::array<u32, 4> kPhaseOffset = {13, 12, 1, 0};

bool Valid(u16 size, i16 phase) { return size >= 2 && size <= 6 && phase >= 0 && phase <= 3; }

// The sample of grid cell (r, c) of the current image.
const u8* Sample(u32 image, i16 phase, u32 r, u32 c) {
  const u32 at = kPhaseOffset[static_cast<size_t>(phase)] + r * 24 + c * 2;
  return &gBallSprite.images[image * kBallImageBytes + at * 4];
}

}  // namespace

ErrorCode BallLoadSprite() {
  char name[600];
  std::snprintf(name, sizeof name, "%sBALL.B24", GcfGetDataPath(0));
  int file = -1;
  FilOpen(&file, name, kFilRead | kFilFatal);
  if (file < 0) return kErrOpenFile;  // only while shutting down
  std::array<u8, kBallFileBytes> bytes{};
  const i32 got = FilRead(file, bytes.data(), kBallFileBytes);
  FilClose(file);
  if (got != static_cast<i32>(kBallFileBytes)) {
    ErrFatalMessage("%s ball sprite file is the wrong size\n", name);
    return kErrIncompatibleFile;
  }
  gBallSprite.images = bytes;
  return kErrNone;
}

ErrorCode BallUseImages(std::span<const u8> bytes) {
  if (bytes.size() < kBallFileBytes) return kErrIncompatibleFile;
  std::copy_n(bytes.begin(), kBallFileBytes, gBallSprite.images.begin());
  return kErrNone;
}

u16 BallPickImage() {
  // Kept unsigned: a point behind the camera has a positive depth, and a negative remainder
  // must not index before the table.
  const i64 seed = (-static_cast<i64>(CamGetLastDepth())) % 8847;
  return kImageOrder[static_cast<u16>(seed) % kImageOrder.size()];
}

ErrorCode BallMakeSpriteFrame(u16* pixels, u8* mask, u16 size, i16 phase) {
  if (!Valid(size, phase)) return kErrBadSpriteFrame;
  const u32 image = BallPickImage();
  std::fill_n(pixels, kBallSpriteSide * kBallSpriteSide, u16{0});
  std::fill_n(mask, kBallSpriteSide * kBallSpriteSide, u8{0});
  const bool is555 = ScrGetPixelFormat() == ScrPixelFormat::k555;
  const auto& rows = kSizeRows[size - 2];
  for (u32 r = 0; r < size; ++r) {
    for (u32 c = 0; c < size; ++c) {
      const u8* s = Sample(image, phase, rows[r], rows[c]);
      const u8 red = s[0], green = s[1], blue = s[2];
      pixels[r * kBallSpriteSide + c] =
          is555 ? static_cast<u16>(((red & 248) << 7) | ((green >> 3) << 5) | (blue >> 3))
                : static_cast<u16>(((red & 248) << 8) | ((green >> 2) << 5) | (blue >> 3));
      mask[r * kBallSpriteSide + c] = s[3];
    }
  }
  return kErrNone;
}

ErrorCode BallMakeSpriteFrame8(u8* out, u16 size, i16 phase) {
  if (!Valid(size, phase)) return kErrBadSpriteFrame;
  // The image taken as 144 bytes in rows of 24 (its first quarter), every second byte, with
  // the phase offsets 12 and 1 in bytes.
  const u8* bytes = &gBallSprite.images[BallPickImage() * kBallImageBytes];
  constexpr std::array<u32, 4> kByteOffset = {13, 12, 1, 0};
  std::fill_n(out, kBallSpriteSide * kBallSpriteSide, u8{0});
  const auto& rows = kSizeRows[size - 2];
  for (u32 r = 0; r < size; ++r) {
    for (u32 c = 0; c < size; ++c) {
      out[r * kBallSpriteSide + c] =
          bytes[kByteOffset[static_cast<size_t>(phase)] + rows[r] * 24 + rows[c] * 2];
    }
  }
  return kErrNone;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kBallSpriteReset(kStateLayerCourse, [] { gBallSprite = BallSpriteState{}; });
