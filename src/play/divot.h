// Divots and hot spots: short animations drawn into the hole photograph.
//
// A club that takes turf throws a clump (a flying animation that lands and rests) and leaves a
// mark in the ground; a ball landing in sand, rough or water throws a spray or a splash. The
// pictures are sequences of run-length colour-mapped TGA frames of the current course, kept in
// one group archive, "divot%02u.grp" in the course's GENERAL folder, with a palette picture and
// a text "hotsp%02u.txt" that gives each sequence's anchor, frames and size in metres. Sets are
// named by the course, a prefix and letters for size ("sml") and direction ("ncp").
//
// Three effects run at once (0 the clump or a spray, 1 the ground mark, 2 the water effect),
// each an overlay layer (play/overlay.h) placed at its ground point's depth and scaled to
// its distance. System option 23 switches divots, 24 hot spots.
// Main thread only.
#pragma once

#include <array>
#include <span>

#include "core/types.h"
#include "play/overlay.h"

inline constexpr int kDivSetKinds = 5;  // 0 "s__", 1 "d__", 2 "g__", 3 "r__", 4 "w__"
inline constexpr int kDivSizes = 3;
inline constexpr int kDivDirections = 3;
inline constexpr int kDivEffects = 3;
inline constexpr u32 kDivMaxFrames = 256;
inline constexpr u32 kDivWaitTicks = 4772184;  // 4 s

enum : u16 {
  kDivSetSpray = 0,
  kDivSetClump = 1,
  kDivSetMark = 2,
  kDivSetRough = 3,
  kDivSetWater = 4,
};

// Hot-spot and effect kinds.
enum : i32 {
  kDivKindWater = 1,
  kDivKindSpray = 2,
  kDivKindRough = 3,
  kDivKindClump = 4,
  kDivKindSplash = 5,
  kDivKindMark = 6,
};

struct DivPictureSet {
  i32 scale = 0;  // 16.16 metres
  i32 anchorX = 0;
  i32 anchorY = 0;
  i32 frameCount = 0;
  i32 width = 0;
  i32 height = 0;
  std::array<i32, kDivMaxFrames + 1> offsets{};  // into the frame data block
  MemHandle frames = 0;
  u16 whiten = 0;
  u16 holdLast = 0;
};

struct DivEffect {
  u16 active = 0;
  u16 visible = 0;
  u16 moving = 0;
  u16 running = 0;
  const DivPictureSet* set = nullptr;
  const DivPictureSet* savedSet = nullptr;
  std::array<i16, 4> rect{};  // x0, y0, x1, y1 (exclusive)
  i32 size = 0;               // 16.16 metres
  i32 ticksPerFrame = 1;
  u32 start = 0;
  u32 current = 0;
  u32 lastUpdate = 0;
  u16 started = 0;            // the first update has set the times
  i32 depth = 0;
  WorldPos position;
  i32 groundHeight = 0;
  std::array<i32, 3> velocity{};  // 16.16 m/s
  i32 kind = 0;
  i32 frame = 0;
  u16 onScreen = 0;           // placed in front of the camera and on the screen
  OverlayLayer layer;
};

// ---- loading and switching ---------------------------------------------------------------------

// Options 23 and 24 against the current state: on a change, DivClear and, when either is now
// on, DivLoadCourse.
void DivApplyOptions();
// Only when both features are off: loads the current course's sets for the options that are
// on. 1 on success (the features follow options 23 and 24); 0 when the load failed (both off,
// nothing held). The two file-name faults of the archive are fatal.
u16 DivLoadCourse();
// When either feature is on: every effect ends, the frames are freed, both are off.
void DivClear();
u16 DivAreDivotsOn();
u16 DivAreHotSpotsOn();

// ---- the overlay layers --------------------------------------------------------------------------

void DivAllocLoadSlots();
void DivFreeLoadSlots();
// Queues the layers of the effects that show something this frame.
void DivStartLoads();
// Redraws the scene until no effect is active, visible and moving (at most 4 s), draws what
// they show into the photograph for good (DivDrawEffects), then ends them.
void DivWaitForLoads();
// When either feature is on: the active effects that show on the screen drawn onto the back
// buffer once and left there (the overlay layers' OvlDrawLayersKept), so that a divot's mark
// or a splash stays in the photograph once the layers stop.
void DivDrawEffects();

// ---- effects ---------------------------------------------------------------------------------------

// Advances the effects to `now` (ticks); the flying clump is stepped and placed again.
void DivUpdateEffects(u32 now);
void DivEndEffects();
// Each effect's saved set back, ground marks stopped, every effect placed again.
void DivResetEffects();
// Places every effect for camera slot 0 (after a change of view or position).
void DivPlaceEffects();
// The effect's size for the club (0..18), impact (negative is a strike) and full swing.
i32 DivGetEffectSize(u16 club, f32 impact, u16 full);
// The clump and the mark of a divot at the current player's ball; `direction` is the launch
// bearing in radians.
void DivMakeDivot(f32 impact, u16 full, u16 club, f32 direction);
// Kinds 1 (water), 2 (spray), 3 (rough), 5 (splash at a point); strength 0..100.
void DivTriggerHotSpot(u16 kind, u16 strength, const WorldPos* point);

// ---- the parts, for tools and tests ----------------------------------------------------------------

// The frame name of a sequence template ("03dsc000.tga") with the digits before the extension
// replaced by `number` at their width. An empty name or one without digits is fatal.
void DivBuildFrameName(const char* templateName, i32 number, char* out, size_t size);
// Decodes a frame's run-length data into width x height bytes; stops at either end. Returns
// the bytes written.
u32 DivDecodeFrame(std::span<const u8> data, std::span<u8> out);
// The set of a kind, size and direction (null outside the table).
const DivPictureSet* DivGetSet(u16 kind, u16 size, u16 direction);
DivEffect* DivGetEffect(u16 index);
// The palette's screen colour of an index.
u16 DivGetPaletteColour(u8 index);
// Test hook: the clock the wait reads; null restores SysGetTicks32.
void DivSetClockForTests(u32 (*clock)());
