/*
 * Draws pixels, bitmaps, filled rectangles and lines in one of three pixel formats, and holds the
 * palettes that turn colour indices into pixels. ScrSelectDrawSet picks a table of seven routines,
 * all instantiated from one template per format, and the public drawing calls go through that
 * table. A routine clips its rectangle first, then locks the surface through the callbacks given
 * to ScrSetDrawTarget, writes, and unlocks on leaving. Until a target is set, drawing calls
 * quietly do nothing. The pixels passed in must already be in the selected format, because the
 * blits copy them without conversion.
 */
#include "display/draw.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "core/services.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct DrawState {
  // Both palettes hold three bytes per colour, in the order blue, green, red. They are all zero,
  // so every index is black in the 16-bit formats, until someone writes through
  // ScrGetPaletteTable.
  std::array<u8, kScrPaletteBytes> defaultPalette{};
  std::array<u8, kScrPaletteBytes> shirtPalette{};
  bool shirtSelected = false;  // the shirt palette is the current one

  // A copy of the caller's callbacks; haveTarget tells whether they may be used.
  ScrDrawTarget target{};
  bool haveTarget = false;

  // The format and the table must change together: the key colour and the bytes per pixel are
  // derived from the format, while the drawing goes through the table.
  ScrPixelFormat format = ScrPixelFormat::k565;
  const ScrDrawTable* table = nullptr;  // set below, once the sets exist
};
DrawState gDraw;

const u8* CurrentPalette() { return gDraw.shirtSelected ? gDraw.shirtPalette.data() : gDraw.defaultPalette.data(); }

constexpr u16 kKey565 = 0xF81F;
constexpr u16 kKey555 = 0x7C1F;
// The 8-bit set treats palette index 0 as transparent, as the cursor pictures do.
constexpr u8 kKeyIndexed = 0;

// Reversed copies stop this often for the sound service.
constexpr u32 kReverseStep = 10000;

// ---- pixel formats ---------------------------------------------------------------------------

template <ScrPixelFormat F>
struct Format;

template <>
struct Format<ScrPixelFormat::k565> {
  using Pixel = u16;
  // Compared with source pixels as they are stored, so it has to be a value of this format.
  static constexpr Pixel kKey = kKey565;
  // Entry n starts at byte 3n, so index 2 reads bytes 6, 7 and 8.
  static Pixel FromIndex(u8 index, const u8* palette) {
    const u8* e = palette + index * 3;
    return ScrPack565(e[0], e[1], e[2]);
  }
};

template <>
struct Format<ScrPixelFormat::k555> {
  using Pixel = u16;
  static constexpr Pixel kKey = kKey555;
  static Pixel FromIndex(u8 index, const u8* palette) {
    const u8* e = palette + index * 3;
    return ScrPack555(e[0], e[1], e[2]);
  }
};

template <>
struct Format<ScrPixelFormat::kIndexed8> {
  using Pixel = u8;
  static constexpr Pixel kKey = kKeyIndexed;
  // The palette plays no part here: the index itself is the pixel, so selecting the shirt palette
  // leaves the bytes written unchanged.
  static Pixel FromIndex(u8 index, const u8*) { return index; }
};

// ---- clipping and the target -----------------------------------------------------------------

// The visible part of a rectangle: its screen corner and size, and how far into the source it
// starts. Worked in 32 bits so that positions near the ends of i16 cannot wrap.
struct Clip {
  i32 x0 = 0;
  i32 y0 = 0;
  i32 width = 0;
  i32 height = 0;
  i32 skipX = 0;
  i32 skipY = 0;
};

// Answers false when nothing is visible, and the clip is then not to be used. On a 640-pixel-wide
// screen, x = -10 with width 30 gives x0 = 0, width 20 and skipX 10; x = 630 with width 30 gives
// x0 = 630, width 10 and skipX 0.
bool ClipToScreen(i32 x, i32 y, i32 width, i32 height, Clip* clip) {
  clip->x0 = std::max(x, 0);
  clip->y0 = std::max(y, 0);
  if (clip->x0 >= kScrWidth || clip->y0 >= kScrHeight) return false;
  // Takes off what lies left of or above the screen. The result is 0 or less when the rectangle
  // ends before the screen begins, and also when the caller's size is zero or negative, so the
  // next test catches both cases.
  clip->width = width + x - clip->x0;
  clip->height = height + y - clip->y0;
  if (clip->width <= 0 || clip->height <= 0) return false;
  // The right and bottom edges are cut only now, when x0 and y0 are known to lie on the screen and
  // the differences are therefore positive.
  clip->width = std::min(clip->width, kScrWidth - clip->x0);
  clip->height = std::min(clip->height, kScrHeight - clip->y0);
  clip->skipX = clip->x0 - x;
  clip->skipY = clip->y0 - y;
  return true;
}

// One lock for the whole call, never per row. Drawing into the back buffer adds the clipped
// rectangle to the update's list.
class Locked {
 public:
  // kDraw locks whichever surface the target currently draws into; kReadBack locks the back buffer
  // and reports no changed rectangle, since nothing is written.
  enum class Use { kDraw, kReadBack };
  Locked(Use use, const Clip& clip) {
    if (!gDraw.haveTarget) return;
    auto lock = use == Use::kDraw ? gDraw.target.lockForDrawing : gDraw.target.lockBackBuffer;
    if (lock == nullptr || !lock(&surface_) || surface_.pixels == nullptr) return;
    ok_ = true;
    // The front surface needs no entry in the update's list, because the pixels are written
    // straight into it.
    if (use == Use::kDraw && !surface_.front && gDraw.target.addDirtyRect != nullptr) {
      gDraw.target.addDirtyRect(static_cast<i16>(clip.x0), static_cast<i16>(clip.y0),
                           static_cast<i16>(clip.width), static_cast<i16>(clip.height));
    }
  }
  // Unlocks at the end of the scope, so an early return in a routine cannot leave the surface
  // locked. A lock that did not succeed is not unlocked.
  ~Locked() {
    if (ok_ && gDraw.target.unlock != nullptr) gDraw.target.unlock(surface_);
  }
  // A copy would unlock the same surface a second time.
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  bool ok() const { return ok_; }
  // The pitch counts bytes and x counts pixels, so the row offset is added before the cast and x
  // after it. With a pitch of 1280 and 16-bit pixels, (3, 2) lies 2 * 1280 + 3 * 2 = 2566 bytes
  // in.
  template <typename Pixel>
  Pixel* Row(i32 x, i32 y) const {
    return reinterpret_cast<Pixel*>(surface_.pixels + static_cast<std::ptrdiff_t>(y) * surface_.pitch) +
           x;
  }

 private:
  ScrSurface surface_{};
  bool ok_ = false;
};

// ---- the seven routines, once per format -------------------------------------------------------

template <ScrPixelFormat F>
struct Set {
  using Pixel = typename Format<F>::Pixel;

  static void SetPixel(i16 x, i16 y, u8 colour) {
    Clip clip;
    // Clipping comes before the lock, so a pixel off the screen costs no lock and adds nothing to
    // the update's list.
    if (!ClipToScreen(x, y, 1, 1, &clip)) return;
    const Pixel value = Format<F>::FromIndex(colour, CurrentPalette());
    Locked target(Locked::Use::kDraw, clip);
    if (!target.ok()) return;
    *target.Row<Pixel>(clip.x0, clip.y0) = value;
  }

  // The common part of both plain blits. rowWidth is the length of a source row in pixels and may
  // exceed the width copied. The answer is 0 even when the rectangle is off the screen or the lock
  // fails, so it does not tell whether anything was drawn.
  static ErrorCode CopyRows(const void* pixels, i32 rowWidth, i32 sourceX, i32 sourceY,
                            i32 x, i32 y, i32 width, i32 height) {
    Clip clip;
    if (pixels == nullptr || !ClipToScreen(x, y, width, height, &clip)) return 0;
    Locked target(Locked::Use::kDraw, clip);
    if (!target.ok()) return 0;
    // The clipped-off part is skipped in the source too, or the picture would slide along the
    // screen's edge instead of disappearing behind it. With sourceX 5 and skipX 10, each row
    // starts at source column 15.
    const Pixel* source = static_cast<const Pixel*>(pixels) +
                          static_cast<std::ptrdiff_t>(sourceY + clip.skipY) * rowWidth +
                          sourceX + clip.skipX;
    for (i32 row = 0; row < clip.height; ++row) {
      std::memcpy(target.Row<Pixel>(clip.x0, clip.y0 + row), source,
                  static_cast<size_t>(clip.width) * sizeof(Pixel));
      source += rowWidth;
    }
    return 0;
  }

  // A whole bitmap has no gap between its rows, so its width is also its row length.
  static ErrorCode BlitBitmap(const void* pixels, i16 x, i16 y, i16 width, i16 height) {
    return CopyRows(pixels, width, 0, 0, x, y, width, height);
  }

  static ErrorCode BlitBitmapPart(const void* pixels, const ScrSourcePart& source,
                                  const ScrXYWH& destination) {
    return CopyRows(pixels, source.rowWidth, source.x, source.y, destination.x, destination.y,
                    destination.width, destination.height);
  }

  static ErrorCode BlitMasked(const void* pixels, i16 x, i16 y, i16 width, i16 height) {
    Clip clip;
    if (pixels == nullptr || !ClipToScreen(x, y, width, height, &clip)) return 0;
    Locked target(Locked::Use::kDraw, clip);
    if (!target.ok()) return 0;
    const Pixel* source = static_cast<const Pixel*>(pixels) +
                          static_cast<std::ptrdiff_t>(clip.skipY) * width + clip.skipX;
    for (i32 row = 0; row < clip.height; ++row) {
      Pixel* out = target.Row<Pixel>(clip.x0, clip.y0 + row);
      // A select, not a branch, so that the loop vectorises.
      for (i32 i = 0; i < clip.width; ++i) {
        // Key pixels write the surface's own value back, which means that the loop reads the
        // surface as well as writing it.
        out[i] = source[i] == Format<F>::kKey ? out[i] : source[i];
      }
      // Advances by the full source width, not the clipped one, to pass over the columns that were
      // cut off.
      source += width;
    }
    return 0;
  }

  // The palette is a parameter because the two callers differ: the plain fill follows the selected
  // palette, the checkered one does not.
  static ErrorCode Fill(const u8* palette, u8 colour, i16 x, i16 y, i16 width, i16 height,
                        bool checker) {
    Clip clip;
    if (!ClipToScreen(x, y, width, height, &clip)) return 0;
    const Pixel value = Format<F>::FromIndex(colour, palette);
    Locked target(Locked::Use::kDraw, clip);
    if (!target.ok()) return 0;
    for (i32 row = 0; row < clip.height; ++row) {
      Pixel* out = target.Row<Pixel>(clip.x0, clip.y0 + row);
      if (checker) {
        // The pattern follows the clipped area, not the screen: its first row starts inked.
        for (i32 i = row & 1; i < clip.width; i += 2) out[i] = value;
      } else {
        std::fill_n(out, clip.width, value);
      }
    }
    return 0;
  }

  static ErrorCode FillRect(u32, u8 colour, i16 x, i16 y, i16 width, i16 height) {
    return Fill(CurrentPalette(), colour, x, y, width, height, false);
  }

  // Uses the default palette even while the shirt palette is selected.
  static ErrorCode FillRectChecker(u32, u8 colour, i16 x, i16 y, i16 width, i16 height) {
    return Fill(gDraw.defaultPalette.data(), colour, x, y, width, height, true);
  }

  // The buffer is laid out for the full rectangle, and only its visible part is written; the rest
  // keeps its old contents. BlitBitmap with the same rectangle clips alike and reads exactly the
  // positions filled here.
  static ErrorCode SaveRect(void* pixels, i16 x, i16 y, i16 width, i16 height) {
    Clip clip;
    if (pixels == nullptr || !ClipToScreen(x, y, width, height, &clip)) return 0;
    Locked target(Locked::Use::kReadBack, clip);
    if (!target.ok()) return 0;
    Pixel* out = static_cast<Pixel*>(pixels) + static_cast<std::ptrdiff_t>(clip.skipY) * width +
                 clip.skipX;
    for (i32 row = 0; row < clip.height; ++row) {
      std::memcpy(out, target.Row<Pixel>(clip.x0, clip.y0 + row),
                  static_cast<size_t>(clip.width) * sizeof(Pixel));
      out += width;
    }
    return 0;
  }

  // The entries are matched by position. Some neighbours share a signature, such as FillRect and
  // FillRectChecker, so swapping them would still compile and draw the wrong thing.
  static constexpr ScrDrawTable kTable{SetPixel,  BlitBitmap,      BlitBitmapPart, BlitMasked,
                                       FillRect,  FillRectChecker, SaveRect};
};

}  // namespace

// For code that writes pixels itself. After an answer of true the caller owes one
// ScrUnlockDrawTarget with the same surface.
bool ScrLockDrawTarget(ScrSurface* surface) {
  return gDraw.haveTarget && gDraw.target.lockForDrawing != nullptr && gDraw.target.lockForDrawing(surface);
}

// The changed rectangle is given here, at the unlock, and passed on without clipping, so the
// caller must keep it on the screen.
void ScrUnlockDrawTarget(const ScrSurface& surface, i16 x, i16 y, i16 width, i16 height) {
  if (!surface.front && gDraw.target.addDirtyRect != nullptr) gDraw.target.addDirtyRect(x, y, width, height);
  if (gDraw.target.unlock != nullptr) gDraw.target.unlock(surface);
}

// ---- the draw target and table -------------------------------------------------------------------

void ScrSetDrawTarget(const ScrDrawTarget* target) {
  // The callbacks are copied, so the caller's struct need not outlive the call. Null clears them,
  // and later drawing does nothing.
  gDraw.haveTarget = target != nullptr;
  gDraw.target = target != nullptr ? *target : ScrDrawTarget{};
}

const ScrDrawTable& ScrGetDrawSet(ScrPixelFormat format) {
  switch (format) {
    case ScrPixelFormat::kIndexed8:
      return Set<ScrPixelFormat::kIndexed8>::kTable;
    case ScrPixelFormat::k555:
      return Set<ScrPixelFormat::k555>::kTable;
    case ScrPixelFormat::k565:
      break;
  }
  return Set<ScrPixelFormat::k565>::kTable;
}

// Bitmaps made for the previous format are not converted, so they must be rebuilt or reloaded
// before they are drawn again.
void ScrSelectDrawSet(ScrPixelFormat format) {
  gDraw.format = format;
  gDraw.table = &ScrGetDrawSet(format);
}

ScrPixelFormat ScrGetPixelFormat() { return gDraw.format; }

u16 ScrGetKeyColour() {
  switch (gDraw.format) {
    case ScrPixelFormat::kIndexed8:
      return kKeyIndexed;
    case ScrPixelFormat::k555:
      return kKey555;
    case ScrPixelFormat::k565:
      break;
  }
  return kKey565;
}

u16 ScrGetDrawBytesPerPixel() { return gDraw.format == ScrPixelFormat::kIndexed8 ? 1 : 2; }

namespace {
// Before the first ScrSelectDrawSet the table is null, and the set of the default format, 5-6-5,
// is used.
const ScrDrawTable& Table() { return gDraw.table != nullptr ? *gDraw.table : ScrGetDrawSet(gDraw.format); }
}  // namespace

void ScrSetPixel(i16 x, i16 y, u8 colour) { Table().setPixel(x, y, colour); }
ErrorCode ScrBlitBitmap(const void* pixels, i16 x, i16 y, i16 width, i16 height) {
  return Table().blitBitmap(pixels, x, y, width, height);
}
ErrorCode ScrBlitBitmapPart(const void* pixels, const ScrSourcePart& source,
                            const ScrXYWH& destination) {
  return Table().blitBitmapPart(pixels, source, destination);
}
ErrorCode ScrBlitMasked(const void* pixels, i16 x, i16 y, i16 width, i16 height) {
  return Table().blitMasked(pixels, x, y, width, height);
}
ErrorCode ScrFillRect(u32 unused, u8 colour, i16 x, i16 y, i16 width, i16 height) {
  return Table().fillRect(unused, colour, x, y, width, height);
}
ErrorCode ScrFillRectChecker(u32 unused, u8 colour, i16 x, i16 y, i16 width, i16 height) {
  return Table().fillRectChecker(unused, colour, x, y, width, height);
}
ErrorCode ScrSaveRect(void* pixels, i16 x, i16 y, i16 width, i16 height) {
  return Table().saveRect(pixels, x, y, width, height);
}

// ---- entry points that take a memory block -----------------------------------------------------

namespace {

// The block's address, once it is known to hold width x height pixels of the current format.
ErrorCode BlockPixels(MemHandle handle, i16 width, i16 height, void** pixels) {
  *pixels = nullptr;
  if (const ErrorCode error = MemGetPointerFromID(handle, pixels); error != 0) return error;
  // A 100 x 50 bitmap in a 16-bit format needs 10000 bytes. A zero or negative size skips the
  // test, because the clipping draws nothing for it; cast to u32, a negative size would look
  // enormous.
  if (width > 0 && height > 0 &&
      MemGetSizeofMemoryBlock(handle) <
          static_cast<u32>(width) * static_cast<u32>(height) * ScrGetDrawBytesPerPixel()) {
    *pixels = nullptr;
    return kErrInvalidMemoryHandle;
  }
  return 0;
}

}  // namespace

// An error means only that the block could not be used. A bitmap outside the screen, or a failed
// lock, still answers 0.
ErrorCode ScrDrawBitmap(MemHandle handle, i16 x, i16 y, i16 width, i16 height) {
  void* pixels = nullptr;
  if (const ErrorCode error = BlockPixels(handle, width, height, &pixels); error != 0) {
    return error;
  }
  ScrBlitBitmap(pixels, x, y, width, height);
  return 0;
}

ErrorCode ScrDrawMaskedBitmap(MemHandle handle, i16 x, i16 y, i16 width, i16 height) {
  void* pixels = nullptr;
  if (const ErrorCode error = BlockPixels(handle, width, height, &pixels); error != 0) {
    return error;
  }
  ScrBlitMasked(pixels, x, y, width, height);
  return 0;
}

// The block must have room for the whole rectangle, even when part of it lies off the screen.
ErrorCode ScrSaveScreenArea(MemHandle handle, i16 x, i16 y, i16 width, i16 height) {
  void* pixels = nullptr;
  if (const ErrorCode error = BlockPixels(handle, width, height, &pixels); error != 0) {
    return error;
  }
  ScrSaveRect(pixels, x, y, width, height);
  return 0;
}

// Mirrored drawing is not available: a call draws nothing and raises the fatal message.
void ScrDisplayMirrorBitmap(MemHandle, i16, i16, i16, i16) {
  ErrFatalMessage("Unsupported function - ScrDisplayMirrorBitmap - see RMQ");
}

// ---- palettes and colours ----------------------------------------------------------------------

std::span<u8, kScrPaletteBytes> ScrGetPaletteTable(u16 which) {
  // The span is the live table, so writing to it affects the next colour looked up. Every value
  // other than 1 means the default palette, here and in ScrSelectPalette.
  return which == 1 ? std::span<u8, kScrPaletteBytes>(gDraw.shirtPalette)
                    : std::span<u8, kScrPaletteBytes>(gDraw.defaultPalette);
}

void ScrSelectPalette(u16 which) {
  gDraw.shirtSelected = which == 1;
}

void ScrGetPaletteEntry(u8 index, u8* entry) {
  std::memcpy(entry, CurrentPalette() + index * 3, 3);
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. Blue 0x40, green 0x80, red 0xFF gives
// 0xF800 + 0x0400 + 0x0008 = 0xFC08.
u16 ScrPack565(u8 blue, u8 green, u8 red) {
  return static_cast<u16>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// Green loses one more bit than in 5-6-5 and the top bit stays 0: the same colour, blue 0x40,
// green 0x80, red 0xFF, gives 0x7C00 + 0x0200 + 0x0008 = 0x7E08.
u16 ScrPack555(u8 blue, u8 green, u8 red) {
  return static_cast<u16>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

// This and the 5-5-5 version convert to their own format whatever is selected; ScrColourToPixel
// follows the selected format.
void ScrColourToPixel565(u8 index, u16* pixel) {
  *pixel = Format<ScrPixelFormat::k565>::FromIndex(index, CurrentPalette());
}

void ScrColourToPixel555(u8 index, u16* pixel) {
  *pixel = Format<ScrPixelFormat::k555>::FromIndex(index, CurrentPalette()) & 0x7FFF;
}

u16 ScrColourToPixel(u8 index) {
  switch (gDraw.format) {
    case ScrPixelFormat::kIndexed8:
      return index;
    case ScrPixelFormat::k555:
      return Format<ScrPixelFormat::k555>::FromIndex(index, CurrentPalette());
    case ScrPixelFormat::k565:
      break;
  }
  return Format<ScrPixelFormat::k565>::FromIndex(index, CurrentPalette());
}

// ---- rectangles --------------------------------------------------------------------------------

u16 ScrIntersectRect(ScrRect* out, const ScrRect& a, const ScrRect& b) {
  // An empty or inverted rectangle meets nothing. Whenever the answer is 0, out is left as it was.
  if (a.left >= a.right || a.top >= a.bottom || b.left >= b.right || b.top >= b.bottom) return 0;
  const ScrRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
  // Right and bottom are exclusive, so rectangles that merely touch do not intersect: 0..10 and
  // 10..20 give left 10 and right 10.
  if (r.left >= r.right || r.top >= r.bottom) return 0;
  *out = r;
  return 1;
}

// A rectangle wholly off the screen comes out with left >= right or top >= bottom, which
// ScrIntersectRect treats as empty.
void ScrClipRectToScreen(ScrRect* rect) {
  if (rect->left < 1) rect->left = 0;
  if (rect->top < 1) rect->top = 0;
  if (rect->right > kScrWidth) rect->right = kScrWidth;
  if (rect->bottom > kScrHeight) rect->bottom = kScrHeight;
}

void ScrRectFromXYWH(ScrRect* out, const ScrXYWH& in) {
  // The input is read whole before out is written, so both may share storage. The right edge is
  // exclusive: x 10 and width 20 give right 30.
  const ScrXYWH copy = in;
  *out = ScrRect{copy.x, copy.y, static_cast<i16>(copy.x + copy.width),
                 static_cast<i16>(copy.y + copy.height)};
}

void ScrRectToXYWH(ScrXYWH* out, const ScrRect& in) {
  const ScrRect copy = in;
  *out = ScrXYWH{copy.left, copy.top, static_cast<i16>(copy.right - copy.left),
                 static_cast<i16>(copy.bottom - copy.top)};
}

// ---- other drawing -----------------------------------------------------------------------------

namespace {

// The points must already lie on the screen, as they are written without a test; bounds only
// serves the update's list.
template <ScrPixelFormat F>
void DrawPoints(const std::vector<std::array<i32, 2>>& points, const Clip& bounds, u8 colour) {
  using Pixel = typename Format<F>::Pixel;
  const Pixel value = Format<F>::FromIndex(colour, CurrentPalette());
  Locked target(Locked::Use::kDraw, bounds);
  if (!target.ok()) return;
  for (const auto& p : points) *target.Row<Pixel>(p[0], p[1]) = value;
}

// Rounds a / b to the nearest whole number, halves away from zero (b > 0).
i32 DivideRounded(i32 a, i32 b) { return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)); }

}  // namespace

// Takes one step per pixel along the longer axis and rounds the other coordinate, both ends
// included. From (0, 0) to (4, 2) there are 4 steps, giving (0, 0), (1, 1), (2, 1), (3, 2) and (4,
// 2).
void ScrDrawLine(i16 x0, i16 y0, i16 x1, i16 y1, u8 colour) {
  const i32 dx = x1 - x0;
  const i32 dy = y1 - y0;
  const i32 steps = std::max(std::abs(dx), std::abs(dy));
  std::vector<std::array<i32, 2>> points;
  // The bounds start inside out, so the first visible point sets all four.
  i32 left = kScrWidth, top = kScrHeight, right = -1, bottom = -1;
  for (i32 i = 0; i <= steps; ++i) {
    // When both ends coincide, steps is 0 and would be a divisor; the line is then that single
    // pixel.
    const i32 x = steps == 0 ? x0 : x0 + DivideRounded(dx * i, steps);
    const i32 y = steps == 0 ? y0 : y0 + DivideRounded(dy * i, steps);
    // Dropping single points, rather than moving the ends to the screen's edge, keeps the visible
    // part on the same pixels as the full line.
    if (x < 0 || x >= kScrWidth || y < 0 || y >= kScrHeight) continue;
    points.push_back({x, y});
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  if (points.empty()) return;
  Clip bounds;
  bounds.x0 = left;
  bounds.y0 = top;
  // Left and right are both drawn columns, hence the 1 added.
  bounds.width = right - left + 1;
  bounds.height = bottom - top + 1;
  switch (gDraw.format) {
    case ScrPixelFormat::kIndexed8:
      DrawPoints<ScrPixelFormat::kIndexed8>(points, bounds, colour);
      break;
    case ScrPixelFormat::k555:
      DrawPoints<ScrPixelFormat::k555>(points, bounds, colour);
      break;
    case ScrPixelFormat::k565:
      DrawPoints<ScrPixelFormat::k565>(points, bounds, colour);
      break;
  }
}

// Reverses the order of the pixels but not the bytes within one: with count 5, destination pixel 0
// comes from source pixel 4. The pixel size is that of the selected format.
void ScrReversePixels(const void* source, void* destination, u32 count) {
  if (source == nullptr || destination == nullptr || count == 0) return;
  const size_t size = ScrGetDrawBytesPerPixel();
  const size_t bytes = static_cast<size_t>(count) * size;
  const u8* from = static_cast<const u8*>(source);
  u8* to = static_cast<u8*>(destination);
  // Reversing in place would read pixels already overwritten: work from a copy then.
  std::vector<u8> copy;
  // True for a partial overlap as well as for identical addresses.
  if (from < to + bytes && to < from + bytes) {
    copy.assign(from, from + bytes);
    from = copy.data();
  }
  for (u32 done = 0; done < count;) {
    const u32 step = std::min(kReverseStep, count - done);
    for (u32 i = done; i < done + step; ++i) {
      std::memcpy(to + static_cast<size_t>(i) * size,
                  from + static_cast<size_t>(count - 1 - i) * size, size);
    }
    done += step;
    // The sound is served between steps and not after the last: 25000 pixels go in steps of 10000,
    // 10000 and 5000, with two calls.
    if (done < count) CoreServiceSound();
  }
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kDrawReset(kStateLayerDisplay, [] { gDraw = DrawState{}; });
