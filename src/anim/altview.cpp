// The alternative-view golfer stills; see altview.h.
#include "anim/altview.h"

#include "anim/animservices.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "course/camera.h"
#include "display/draw.h"
#include "display/picture.h"
#include "display/rle.h"
#include "display/screen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "platform/statereset.h"
#include "scene/camerascene.h"
#include "scene/sceneservices.h"

// Draws the golfer as a single scaled still in a small window over one of two secondary camera
// views. Opening projects the ball, reads the still for the facing angle into unscaled pixels,
// creates the window and passes on to scaling; masking then keys out what must not show and makes
// the window visible. All steps share gAltView, so scaling needs a successful opening and masking
// needs a fresh scaled picture. The hidden flag stops masking after a failure, and closing resets
// mode, pixels and window.
u16 AnimAltViewAngleFrom(i32 aimDegrees, f64 eyeBearingDegrees, bool rightHanded, u8 set) {
  // The cast drops the fraction toward zero before any rounding to a still.
  i32 a = static_cast<i32>(aimDegrees - eyeBearingDegrees);
  if (!rightHanded) a = -a;
  // The stills of these two sets were taken with the golfer turned a little.
  if (set == 2) a -= 15;
  if (set == 129) a -= 5;
  // The remainder keeps the sign of a negative angle, so a full turn is added: -20 becomes 340.
  a = ((a % 360) + 360) % 360;
  // Rounds to the nearest 30 degrees; the last remainder folds 360 back to 0. So 340 gives 330,
  // while 350 gives 360 and then 0.
  return static_cast<u16>(((a + 15) / 30 * 30) % 360);
}

u16 AnimAltViewAngle(u16 cameraSlot) {
  // Before any player has been chosen (the start, tools) no golfer stands anywhere: face him
  // straight at the camera rather than stop the program.
  if (AnimGetServices().currentPlayer() == 0xFFFF) return 0;
  WorldPos ball;
  WorldPos eye;
  AnimGetServices().ballPosition(&ball);
  CamGetEye(&eye, static_cast<i16>(cameraSlot));
  // The z difference is taken the other way round from the x difference, so the bearing is 0 when
  // the ball has the eye's x and a smaller z.
  const f64 bearing = std::atan2(static_cast<f64>(ball.x) - eye.x, static_cast<f64>(eye.z) - ball.z) * 180.0 / 3.1415927;
  return AnimAltViewAngleFrom(static_cast<i16>(AnimGetServices().detail(33, 0)), bearing, AnimGetServices().rightHanded() != 0,
                              AnimGetLoadedSwingSet());
}

// ---- the sprite ---------------------------------------------------------------------------

namespace {

constexpr u16 kSlotView1 = 4;
constexpr u16 kSlotView2 = 2;
constexpr WindowID kFlyOverWindow = 244;
constexpr u8 kPutter = 18;

// The header and pixels stay at the still's own size; percent is applied only when placing or
// scaling, so scaling can be repeated without loss.
struct Sprite {
  u16 hidden = 1;
  u16 percent = 0;
  i32 depth = 0;
  AnimS16Header header;
  std::vector<u16> pixels;  // width x height, key 0xF81F (or the screen's key on 5-5-5)
  i16 screenX = 0, screenY = 0;
};

// The alternative view's state: one struct, which the tests' one reset makes fresh.
struct AltViewState {
  u16 mode = 0;   // the view the still is drawn for, 0 none
  Sprite sprite;
};
AltViewState gAltView;

// For view 2 the limit equals the one in Project, which already refuses a height below 10.
u16 MinimumPercent(u16 view) { return view == 1 ? 5 : 10; }

// The window's place for the sprite at the current size.
void PlaceOf(i16* x, i16* y) {
  const i32 p = gAltView.sprite.percent;
  // ReadStill reverses the rows for a left-hander, so his hot spot is measured from the other
  // edge. With width 100, hotX 30 and 50 per cent, the offset is 35 instead of 15.
  const i32 hx = AnimGetServices().rightHanded() != 0 ? gAltView.sprite.header.hotX : gAltView.sprite.header.width - gAltView.sprite.header.hotX;
  *x = static_cast<i16>(gAltView.sprite.screenX - hx * p / 100);
  *y = static_cast<i16>(gAltView.sprite.screenY - gAltView.sprite.header.hotY * p / 100);
}

// Projects the ball into the view: the screen point, and the size and depth there.
ErrorCode Project(const WorldPos* ball, u16 view) {
  CamScreenPoint at;
  if (view == 1) {
    if (CamProjectPoint(ball, &at, kSlotView1) != 0) return kErrPositionNotInPhoto;
    // The depth belongs to the projection just made, so no other projection may come between. It
    // is kept for the depth mask of view 1.
    gAltView.sprite.depth = CamGetLastDepth();
    gAltView.sprite.percent = static_cast<u16>(std::clamp<i32>(CamDepthScale(gAltView.sprite.depth), 0, 65535));
  } else {
    i16 height = 0;
    if (CamGetScreenHeight(ball, &at, &height) != 0 || height < 10) return kErrPositionNotInPhoto;
    // View 2 uses the height on the screen directly as the per cent and leaves depth untouched,
    // since its mask needs none.
    gAltView.sprite.percent = static_cast<u16>(height);
  }
  gAltView.sprite.screenX = at.x;
  gAltView.sprite.screenY = at.y;
  return 0;
}

// Reads frame 0 of the still of the facing angle into the decoded sprite.
ErrorCode ReadStill(u16 slot) {
  char name[260] = "";
  AnimBuildCurrentSwingFolder(name);
  char file[16];
  std::snprintf(file, sizeof file, "%s%03u.S16", AnimGetServices().club() == kPutter ? "PTS" : "MIS",
                static_cast<unsigned>(AnimAltViewAngle(slot)));
  std::strncat(name, file, sizeof name - std::strlen(name) - 1);
  std::vector<u8> bytes;
  AnimS16Header h;
  // Nothing is stored until the whole file has passed its check, so a bad file leaves the previous
  // header and pixels in place.
  if (!FilReadWholeFile(name, &bytes) || AnimCheckS16File(bytes, &h) != 0) return kErrBadSpriteFrame;
  gAltView.sprite.header = h;
  gAltView.sprite.pixels.assign(static_cast<size_t>(h.width) * h.height, kAnimKeyColour);
  // Frame 0 begins right after the header, so no index lookup is needed.
  RleDecodeToSurface(gAltView.sprite.pixels.data(), bytes.data() + kAnimS16HeaderBytes, static_cast<i16>(h.width));
  const bool fifteen = ScrGetPixelFormat() == ScrPixelFormat::k555;
  for (u16& p : gAltView.sprite.pixels) {
    // The key is tested before the conversion, which would otherwise change it into an ordinary
    // colour.
    if (p == kAnimKeyColour) {
      p = ScrGetKeyColour();
    } else if (fifteen) {
      // Packs 5-6-5 into 5-5-5 by dropping the lowest green bit and moving green and red down one:
      // 0xFFFF becomes 0x7FFF.
      p = static_cast<u16>((p & 0x1F) | ((p & 0x7C0) >> 1) | ((p & 0xF800) >> 1));
    }
  }
  if (AnimGetServices().rightHanded() == 0) {
    for (u32 r = 0; r < h.height; ++r) {
      u16* row = gAltView.sprite.pixels.data() + static_cast<size_t>(r) * h.width;
      std::reverse(row, row + h.width);
    }
  }
  return 0;
}

WinHandle Find(WindowID wid) { return WinWindowIDExists(wid) != 0 ? WinGetWinHandleFromWindowID(wid) : 0; }
WinHandle Window() { return Find(kAnimAltViewWindow); }

void DestroyWindow() {
  WinHandle hwnd = Window();
  if (hwnd != 0) WinDestroyWindow(&hwnd);
}

// A window's rectangle: left, top, right and bottom (exclusive).
void RectOf(WinHandle hwnd, i16 rect[4]) {
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(hwnd, &x, &y, &w, &h);
  rect[0] = static_cast<i16>(x);
  rect[1] = static_cast<i16>(y);
  rect[2] = static_cast<i16>(x + w);
  rect[3] = static_cast<i16>(y + h);
}

// Gives window 232 a picture of its own, freeing the one it had.
void SetPicture(MemHandle pixels, u16 width, u16 height) {
  const WinHandle hwnd = Window();
  if (hwnd == 0) return;
  BitmapInfo old;
  // A picture marked as lent belongs to someone else and must not be freed here.
  if (WinGetWindowImage(hwnd, &old) == 0 && (old.format & kBmiFormatLent) == 0) MemFreeMemory(&old.pixels);
  BitmapInfo look;
  look.format = static_cast<u8>(WinScreenFormatCode() | kBmiFormatKeyed);
  look.width = width;
  look.height = height;
  look.pixels = pixels;
  WinSetWindowImage(hwnd, &look);
}

}  // namespace

ErrorCode AnimOpenAltViewSprite(const WorldPos* ball, u16 viewFlags, WinHandle parent) {
  u16 view = 0;
  if (viewFlags & 1) {
    view = 1;
  } else if (viewFlags & 2) {
    view = 2;
    // View 2 drops its old window before projecting, so none remains if the ball is out of view.
    // View 1 keeps the old one until the new still has been read.
    DestroyWindow();
  } else {
    gAltView.sprite.hidden = 1;
    gAltView.mode = 0;
    return kErrReverseViewOnly;
  }
  gAltView.mode = view;
  if (Project(ball, view) != 0) {
    // The mode stays set to the requested view after this failure; only the hidden flag tells that
    // there is no golfer to mask.
    gAltView.sprite.hidden = 1;
    return kErrPositionNotInPhoto;
  }
  gAltView.sprite.hidden = 0;
  if (const ErrorCode e = ReadStill(view == 1 ? kSlotView1 : kSlotView2)) {
    gAltView.sprite.hidden = 1;
    return e;
  }
  i16 x = 0, y = 0;
  PlaceOf(&x, &y);
  DestroyWindow();
  WinHandle hwnd = 0;
  if (const ErrorCode e = WinCreateWindow(&hwnd, kAnimAltViewWindow, kAnimAltViewClass, kWsEnabled, static_cast<u16>(x),
                                          static_cast<u16>(y), 1, 1, parent, 0)) {
    return e;
  }
  return AnimScaleAltViewSprite(ball, view);
}

ErrorCode AnimScaleAltViewSprite(const WorldPos* ball, u16 view) {
  const WinHandle hwnd = Window();
  if (hwnd == 0 || gAltView.sprite.pixels.empty()) return kErrPositionNotInPhoto;
  // Only view 2 is projected again here; view 1 keeps the place and size found when it was opened.
  if (view == 2) {
    if (Project(ball, view) != 0) {
      gAltView.sprite.hidden = 1;
      return kErrPositionNotInPhoto;
    }
    i16 x = 0, y = 0;
    PlaceOf(&x, &y);
    WinSetWindowPos(hwnd, static_cast<u16>(x), static_cast<u16>(y));
  }
  // This only hides the window and leaves the hidden flag alone; AnimMaskAltViewSprite repeats the
  // test and closes the view.
  if (gAltView.sprite.percent < MinimumPercent(view)) {
    WinSendMessage(hwnd, kWmHide, 0, 0);
    return 0;
  }
  PictureRecord source;
  source.format = kPicCodeTwoBytes;
  source.width = gAltView.sprite.header.width;
  source.height = gAltView.sprite.header.height;
  u16* p = nullptr;
  // The scaler works on memory handles, so the pixels are copied into a temporary block, freed
  // right after scaling.
  if (MemAllocateMemory(static_cast<u32>(gAltView.sprite.pixels.size() * 2), &source.pixels, &p, MID_SWING, 0) != 0) {
    ErrFatalMessage("Problem scaling alternative view sprite\n");
  }
  std::copy(gAltView.sprite.pixels.begin(), gAltView.sprite.pixels.end(), p);
  PictureRecord scaled;
  scaled.format = kPicCodeTwoBytes;
  // At least one pixel is kept: a width of 12 at 5 per cent would otherwise divide to 0.
  scaled.width = static_cast<u16>(std::max<u32>(1, gAltView.sprite.header.width * gAltView.sprite.percent / 100u));
  scaled.height = static_cast<u16>(std::max<u32>(1, gAltView.sprite.header.height * gAltView.sprite.percent / 100u));
  const ErrorCode e = ScrScaleImage(&source, &scaled);
  MemFreeMemory(&source.pixels);
  if (e != 0) ErrFatalMessage("Problem scaling alternative view sprite\n");
  SetPicture(scaled.pixels, scaled.width, scaled.height);
  return 0;
}

ErrorCode AnimMaskAltViewSprite(u16 viewFlags) {
  if (gAltView.sprite.hidden != 0) return 0;
  const u16 view = (viewFlags & 1) ? 1 : (viewFlags & 2) ? 2 : 0;
  // Reached only while the sprite is not hidden; flags with neither view bit then end the program.
  if (view != 1 && view != 2) ErrFatalMessage("Error: Generating mask for invalid alternative view.");
  if (gAltView.sprite.percent < MinimumPercent(view)) {
    AnimCloseAltView();
    return 0;
  }
  const WinHandle hwnd = Window();
  BitmapInfo look;
  if (hwnd == 0 || WinGetWindowImage(hwnd, &look) != 0 || look.pixels == 0) return 0;
  i16 rect[4] = {0, 0, 0, 0};
  RectOf(hwnd, rect);
  const u32 w = look.width, h = look.height;
  MemHandle maskBlock = 0;
  u8* mask = nullptr;
  if (MemAllocateMemory(w * h, &maskBlock, &mask, MID_SWING, 0) != 0) return kErrInsufficientMemory;
  // In the mask 255 keeps a pixel and 0 keys it out, so everything starts as kept.
  std::fill(mask, mask + w * h, 255);
  // These right and bottom edges are inclusive, unlike those of RectOf: left 100 and width 40 give
  // 139. The size comes from the picture, not the window.
  i16 area[4] = {rect[0], rect[1], static_cast<i16>(rect[0] + w - 1), static_cast<i16>(rect[1] + h - 1)};
  if (view == 1) {
    CamGetDepthMask(maskBlock, area, gAltView.sprite.depth, kSlotView1, 3);
    MemGetPointerFromID(maskBlock, &mask);
  } else {
    i16 fly[4] = {0, 0, 0, 0};
    const WinHandle flyOver = Find(kFlyOverWindow);
    if (flyOver != 0) RectOf(flyOver, fly);
    for (u32 r = 0; r < h; ++r) {
      for (u32 c = 0; c < w; ++c) {
        const i32 sx = area[0] + static_cast<i32>(c), sy = area[1] + static_cast<i32>(r);
        // Without a fly-over window every pixel counts as outside and is keyed out. With one
        // spanning 200 to 400, columns 204 to 395 are kept.
        const bool inside = flyOver != 0 && sx >= fly[0] + 4 && sx < fly[2] - 4 && sy >= fly[1] + 4 && sy < fly[3] - 4;
        if (!inside) mask[r * w + c] = 0;
      }
    }
  }
  u16* pixels = nullptr;
  MemGetPointerFromID(look.pixels, &pixels);
  for (u32 i = 0; i < w * h; ++i) {
    // This overwrites the window's scaled picture, so keyed pixels return only when
    // AnimScaleAltViewSprite builds a new one from the unscaled still.
    if (mask[i] == 0) pixels[i] = ScrGetKeyColour();
  }
  MemFreeMemory(&maskBlock);
  WinSendMessage(hwnd, kWmShow, 0, 0);
  return 0;
}

// The window and its scaled picture stay, but AnimScaleAltViewSprite refuses to work until a still
// is read again.
void AnimFreeAltViewSprite() {
  gAltView.sprite.pixels.clear();
  gAltView.sprite.pixels.shrink_to_fit();
}

void AnimCloseAltView() {
  AnimFreeAltViewSprite();
  gAltView.mode = 0;
  gAltView.sprite.hidden = 1;
  DestroyWindow();
}

u16 AnimGetAltViewMode() { return gAltView.mode; }
u16 AnimIsAltViewHidden() { return gAltView.sprite.hidden; }
// This is the size from the last successful projection; neither a failed one nor closing the view
// resets it.
u16 AnimGetAltViewPercent() { return gAltView.sprite.percent; }

// The scene's flag asks which view is up (scene/sceneservices.h).
const SceneServicesFiller kAltviewFillsSceneServices([](SceneServices& s) { s.altViewMode = AnimGetAltViewMode; });

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kAltViewReset(kStateLayerAnim, [] { gAltView = AltViewState{}; });
