/*
 * Plays short picture sequences over the scene: the clump and mark of a divot, and spray, rough
 * and water effects. DivLoadCourse copies a course's sequences from its archive into gDivot, the
 * state shared by all the code here. DivMakeDivot and DivTriggerHotSpot then start an effect in a
 * fixed slot, DivPlaceEffects projects it to a screen rectangle and DivStartLoads queues its
 * layer, whose callback DrawEffect decodes and scales the frame. DivUpdateEffects supplies the
 * time that picks the frame and moves the clump. The sets must be loaded before an effect starts,
 * or the slot stays inactive.
 */
#include "play/divot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "course/borders.h"
#include "anim/altview.h"
#include "anim/swingtable.h"
#include "core/bytes.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/group.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/options.h"
#include "course/camera.h"
#include "course/collide.h"
#include "sim/flightsolids.h"
#include "course/course.h"
#include "course/landscape.h"
#include "anim/shadow.h"
#include "display/draw.h"
#include "display/picture.h"
#include "display/screen.h"
#include "sim/ballflight.h"
#include "play/balldraw.h"
#include "play/holestart.h"
#include "play/player.h"
#include "sound/manager.h"
#include "platform/statereset.h"

namespace {

constexpr SystemOption kOptDivots = 23;
constexpr SystemOption kOptHotSpots = 24;
// Names of archives and members leave the folder out: the archive's path is whole.
constexpr DataPathIndex kNoDataPath = 11;
// 256 entries of three bytes each.
constexpr u32 kPaletteBytes = 768;
constexpr u32 kTgaHeader = 18;
// Clock ticks in one second. A clump frame is a fortieth of that: 1193046 * 0.025 = 29826 with the
// fraction dropped.
constexpr u32 kTicks1s = 1193046;
constexpr u32 kClumpTicksPerFrame = 29826;  // 25 ms
// The clump's motion is worked out in steps of this many seconds, whatever the frame rate.
constexpr f64 kStep = 0.025;
constexpr f64 kGravity = 9.8;
constexpr f64 kDrag = 0.06;
// The clump leaves the turf at this speed: a full iron's divot flies 1 to 3 m.
constexpr f64 kClumpSpeed = 4.5;
constexpr i16 kWaterSound = 33;
constexpr f64 kFixed = 65536.0;

// The underscores in a prefix are places for the size and direction letters. A kind with one size
// or one direction keeps its underscore there.
struct SetKind {
  const char* prefix;
  u16 sizes;
  u16 directions;
  SystemOption option;
};
// The set kind is the index, so the rows must stay in the order of the kDivSet numbers.
constexpr std::array<SetKind, kDivSetKinds> kKinds = {{
    {"s__", 3, 3, kOptHotSpots},
    {"d__", 3, 3, kOptDivots},
    {"g__", 3, 3, kOptDivots},
    {"r__", 1, 3, kOptHotSpots},
    {"w__", 1, 1, kOptHotSpots},
}};

using ClockFn = u32 (*)();
// The module's state: one struct, which the tests' one reset makes fresh.
struct DivotState {
  std::array<std::array<std::array<DivPictureSet, kDivDirections>, kDivSizes>, kDivSetKinds> sets{};
  std::array<DivEffect, kDivEffects> effects{};
  std::array<u16, 256> colours{};
  // How strongly each palette entry whitens the scene, 0 to 15; used only by sets with whiten on.
  std::array<u8, 256> levels{};
  // These two tell what is loaded, not what the options say now. After a failed load both are 0.
  u16 divotsOn = 0;
  u16 hotSpotsOn = 0;
  // One buffer shared by all effects, as large as the biggest loaded frame. Its contents last only
  // for one DrawEffect call.
  MemHandle decode = 0;
  u32 decodeSize = 0;
  ClockFn clock = nullptr;
};
DivotState gDivot;

u32 Now() { return gDivot.clock ? gDivot.clock() : SysGetTicks32(); }

void FreeSets() {
  for (auto& kind : gDivot.sets) {
    for (auto& size : kind) {
      for (auto& set : size) {
        MemFreeMemory(&set.frames);
        set = DivPictureSet{};
      }
    }
  }
}

void ClearEffects() {
  for (DivEffect& e : gDivot.effects) {
    e.active = 0;
    e.visible = 0;
    e.moving = 0;
    e.running = 0;
    e.onScreen = 0;
    e.set = nullptr;
    e.savedSet = nullptr;
  }
}

// The palette picture's 256 entries as screen colours and levels.
bool ReadPalette(const u8* data, u32 size) {
  // The smallest size let through is 786, the 18 header bytes and the 768 of the map.
  if (size <= kTgaHeader + kPaletteBytes - 1 + 0 || size <= 785) return false;
  // The first header byte is the length of an identification field that sits between the header
  // and the map.
  const u32 start = kTgaHeader + data[0];
  if (start + kPaletteBytes > size) return false;
  const u32 greenBits = ScrGetGreenBits();
  for (u32 i = 0; i < 256; ++i) {
    const u8 b = data[start + i * 3];
    const u8 g = data[start + i * 3 + 1];
    const u8 r = data[start + i * 3 + 2];
    // The top four bits of green serve as the level, so a green of 200 gives 12.
    gDivot.levels[i] = static_cast<u8>(g >> 4);
    // Near-pure magenta becomes the key colour, which DrawEffect skips, so those pixels let the
    // scene show through.
    gDivot.colours[i] = (r > 240 && g < 16 && b > 240) ? ScrGetKeyColour() : ScrPackPixel(b, g, r, greenBits);
  }
  return true;
}

struct HotSpotLine {
  long x = 0, y = 0, first = 0, last = 0;
  f32 scale = 0.2f;
};

// The line that starts with the name (at the start of the text or after a newline).
bool FindHotSpotLine(const std::string& text, const std::string& name, HotSpotLine* out) {
  size_t at = 0;
  while (true) {
    const size_t hit = text.find(name, at);
    if (hit == std::string::npos) return false;
    const size_t end = hit + name.size();
    // Both ends are checked, so a longer name that merely begins with this one is passed over and
    // the search goes on one character further.
    if ((hit == 0 || text[hit - 1] == '\n') && (end >= text.size() || text[end] == ' ' || text[end] == '\t')) {
      const size_t eol = text.find('\n', hit);
      const std::string line = text.substr(hit, eol == std::string::npos ? std::string::npos : eol - hit);
      HotSpotLine l;
      const int n = std::sscanf(line.c_str(), "%*s %ld %ld %ld %ld %f", &l.x, &l.y, &l.first, &l.last, &l.scale);
      // The skipped name is not counted, so 4 means the whole numbers were read and only the scale
      // is absent; it is then 0.2.
      if (n < 4) return false;
      if (n < 5) l.scale = 0.2f;
      // The frame count must fit the set's offset table. The scale test is written as a negation
      // so that a value that is not a number fails it too.
      if (l.first < 0 || l.first > 5000 || l.last < l.first ||
          l.last - l.first + 1 > static_cast<long>(kDivMaxFrames) || !(l.scale > 0.0f && l.scale < 1000.0f)) {
        return false;
      }
      *out = l;
      return true;
    }
    at = hit + 1;
  }
}

// One colour-mapped run-length TGA frame: its size and the run-length data after the map.
bool ReadFrame(const u8* data, u32 size, i32* width, i32* height, const u8** body, u32* bodySize) {
  if (size < kTgaHeader + kPaletteBytes) return false;
  // Only one layout passes: no identification field, a full 24-bit map, 8-bit run-length pixels
  // and rows stored from the bottom up. The fixed body offset below and the row flip in DrawEffect
  // depend on this.
  if (data[0] != 0 || data[1] != 1 || data[2] != 9 || ReadLeU16(data + 3) != 0 || ReadLeU16(data + 5) != 256 ||
      data[7] != 24 || data[16] != 8 || data[17] != 0) {
    return false;
  }
  *width = ReadLeU16(data + 12);
  *height = ReadLeU16(data + 14);
  if (*width == 0 || *height == 0) return false;
  *body = data + kTgaHeader + kPaletteBytes;
  *bodySize = size - kTgaHeader - kPaletteBytes;
  return true;
}

// Course 7 with kind 0, size 1 and direction 2 gives "07smp"; the water kind, with one size and
// one direction, gives "07w__". The same name finds the hot-spot line and the frames.
std::string SequenceName(u32 course, u16 kind, u16 size, u16 direction) {
  std::string prefix = kKinds[kind].prefix;
  if (kKinds[kind].sizes > 1) prefix[1] = "sml"[size];
  if (kKinds[kind].directions > 1) prefix[2] = "ncp"[direction];
  char name[16];
  std::snprintf(name, sizeof name, "%02u%s", course % 100, prefix.c_str());
  return name;
}

// Fills one set from its hot-spot line and its numbered frames, which stay run-length coded until
// drawn. A fault may leave the set half filled; DivLoadCourse then clears every set.
bool LoadSet(MemHandle archive, const std::string& text, u32 course, u16 kind, u16 size, u16 direction) {
  const std::string sequence = SequenceName(course, kind, size, direction);
  HotSpotLine line;
  if (!FindHotSpotLine(text, sequence, &line)) return false;
  DivPictureSet& set = gDivot.sets[kind][size][direction];
  set = DivPictureSet{};
  // The scale is a height in metres, kept as 16.16 fixed point: 0.2 becomes 13107.
  set.scale = static_cast<i32>(line.scale * 65536.0f);
  set.anchorX = static_cast<i32>(line.x);
  set.anchorY = static_cast<i32>(line.y);
  set.whiten = kind == kDivSetWater ? 1 : 0;
  set.holdLast = (kind == kDivSetClump || kind == kDivSetMark) ? 1 : 0;
  // DivBuildFrameName swaps the zeros for the frame number, so frame 12 of "07smp" is
  // "07smp012.tga".
  const std::string templ = sequence + "000.tga";
  std::string bytes;
  for (long n = line.first; n <= line.last; ++n) {
    char name[64];
    DivBuildFrameName(templ.c_str(), static_cast<i32>(n), name, sizeof name);
    u32 memberSize = 0;
    const u8* member = GrpFindMember(archive, name, &memberSize);
    if (member == nullptr) return false;
    i32 w = 0, h = 0;
    const u8* body = nullptr;
    u32 bodySize = 0;
    if (!ReadFrame(member, memberSize, &w, &h, &body, &bodySize)) return false;
    // Every frame must match the first in size, because the set holds a single size and a single
    // anchor for all of them.
    if (n == line.first) {
      set.width = w;
      set.height = h;
    } else if (w != set.width || h != set.height) {
      return false;
    }
    set.offsets[set.frameCount++] = static_cast<i32>(bytes.size());
    bytes.append(reinterpret_cast<const char*>(body), bodySize);
  }
  // One entry beyond the last frame marks the end of the data, so the length of frame i is
  // offsets[i + 1] - offsets[i], the last frame included.
  set.offsets[set.frameCount] = static_cast<i32>(bytes.size());
  if (bytes.empty()) bytes.push_back('\0');
  u8* block = nullptr;
  if (MemAllocateMemory(static_cast<u32>(bytes.size()), &set.frames, &block, MID_MAT13, 0) != kErrNone) {
    return false;
  }
  std::memcpy(block, bytes.data(), bytes.size());
  const u32 frameBytes = static_cast<u32>(set.width) * static_cast<u32>(set.height);
  gDivot.decodeSize = std::max(gDivot.decodeSize, frameBytes);
  return true;
}

// Loads the sets of the options that are on; false on any fault.
bool LoadSets(u16 divots, u16 hotSpots) {
  const u32 course = CrsGetCurrentCourse();
  char folder[512];
  CrsBuildDataPath(-1, folder, sizeof folder);
  char name[600];
  std::snprintf(name, sizeof name, "%sdivot%02u.grp", folder, course % 100);
  MemHandle archive = GrpLoadFile(kNoDataPath, name);
  if (archive == 0) return false;
  bool ok = true;
  char member[32];
  std::snprintf(member, sizeof member, "%02udsc001.tga", course % 100);
  u32 size = 0;
  const u8* palette = GrpFindMember(archive, member, &size);
  ok = palette != nullptr && ReadPalette(palette, size);
  std::string text;
  if (ok) {
    std::snprintf(member, sizeof member, "hotsp%02u.txt", course % 100);
    const u8* hot = GrpFindMember(archive, member, &size);
    ok = hot != nullptr;
    if (ok) text.assign(reinterpret_cast<const char*>(hot), size);
  }
  gDivot.decodeSize = 0;
  for (u16 kind = 0; ok && kind < kDivSetKinds; ++kind) {
    const bool wanted = kKinds[kind].option == kOptDivots ? divots != 0 : hotSpots != 0;
    if (!wanted) continue;
    for (u16 s = 0; ok && s < kKinds[kind].sizes; ++s) {
      for (u16 d = 0; ok && d < kKinds[kind].directions; ++d) ok = LoadSet(archive, text, course, kind, s, d);
    }
  }
  // The palette, the text and the frames have been copied by now, so nothing points into the
  // archive any longer.
  MemFreeMemory(&archive);
  // The buffer can be sized only after the last set, when the biggest frame is known.
  if (ok && gDivot.decodeSize != 0) {
    MemFreeMemory(&gDivot.decode);
    ok = MemAllocateMemory(gDivot.decodeSize, &gDivot.decode, static_cast<void**>(nullptr), MID_PRFSIMPLE, 0) == kErrNone;
  }
  return ok;
}

// Kinds with fewer sizes or directions fall back to their last one, so any size index is fit for a
// one-size kind.
DivPictureSet* SetFor(u16 kind, u16 size, u16 direction) {
  size = std::min<u16>(size, kKinds[kind].sizes - 1);
  direction = std::min<u16>(direction, kKinds[kind].directions - 1);
  return &gDivot.sets[kind][size][direction];
}

// The flag decides where a limit itself belongs: with limits 40 and 70, a value of 40 is small
// when inclusive and medium when not.
u16 SizeIndex(i32 value, i32 small, i32 medium, bool inclusive) {
  if (inclusive) return value <= small ? 0 : value <= medium ? 1 : 2;
  return value < small ? 0 : value < medium ? 1 : 2;
}

i16 DrawEffect(OverlayLayer* layer);

// Fills a slot and replaces whatever effect it held. The caller sets it moving if it should fly,
// and places it afterwards.
void StartEffect(DivEffect* e, i32 kind, const DivPictureSet* set, const WorldPos* point, f64 sizeFactor) {
  e->kind = kind;
  e->set = set;
  e->savedSet = set;
  // An empty set means its pictures are not loaded; the slot goes inactive and nothing is drawn.
  if (set == nullptr || set->frameCount == 0) {
    e->active = 0;
    return;
  }
  e->active = 1;
  e->visible = 1;
  e->moving = 0;
  e->running = 1;
  e->frame = 0;
  e->start = e->current = e->lastUpdate = 0;
  // The clock starts at the first DivUpdateEffects, so time spent before that does not use up
  // frames.
  e->started = 0;
  e->position = *point;
  if (kind == kDivKindClump) e->groundHeight = SplGetGroundHeight(point);
  e->size = static_cast<i32>(set->scale * sizeFactor);
  const f64 metres = std::max(0.0, e->size / kFixed);
  // The time something needs to rise to this height and fall back, twice sqrt(2h/g), is shared out
  // over the frames. A height of 0.2 m gives about 0.40 s, so ten frames last 0.04 s each.
  const f64 seconds = std::sqrt(metres * 8.0 / kGravity);
  // At least 1, because DrawEffect divides by it.
  e->ticksPerFrame = std::max<i32>(1, static_cast<i32>(seconds * kTicks1s / set->frameCount));
  e->layer.draw = &DrawEffect;
  // The callback is handed only the layer, so the layer carries a pointer back to its slot.
  e->layer.context = e;
}

void PlaceEffect(DivEffect* e) {
  // Cleared first, so that each early return below leaves the effect out of DivStartLoads.
  e->onScreen = 0;
  if (e->active == 0 || e->set == nullptr || e->set->height <= 0) return;
  CamScreenPoint at;
  if (CamProjectPoint(&e->position, &at, 0) == kClipBehind) return;
  // Depths are negative in front of the camera, and this one belongs to the point projected just
  // above; another projection in between would change it.
  i32 depth = CamGetLastDepth();
  if (e->kind == kDivKindSpray) {
    const u16 bearing = AnimAltViewAngle(0);
    // The spray is put a metre behind its point or a metre before it, depending on the view angle.
    // The next line keeps it at least a metre from the camera, so the division by depth holds.
    depth += (bearing < 90 || bearing > 270) ? -65536 : 65536;
    if (depth >= -65536) depth = -65536;
  }
  e->depth = depth;
  // Half the 480-line picture over the tangent of half a 35 degree view, about 761 pixels. An
  // effect 0.2 m high at 10 m is thus 761 * 0.2 / 10 = 15 pixels high.
  const f64 focal = 240.0 / std::tan(17.5 * 3.14159265358979 / 180.0);
  f64 h = focal * static_cast<f64>(e->size) / -static_cast<f64>(depth);
  if (e->kind == kDivKindClump || e->kind == kDivKindMark) h *= ShdGetSizeFactor();
  // The limits keep a distant effect visible and a close one from filling the screen. The width
  // follows from the clamped height, so the shape is kept.
  const i32 height = std::clamp<i32>(static_cast<i32>(h), 4, 150);
  const i32 width = std::max<i32>(1, height * e->set->width / e->set->height);
  // The anchor is the picture point that sits on the projected position, scaled like the picture:
  // 32 in a set 64 high drawn 16 high becomes 8.
  const i32 ax = e->set->anchorX * height / e->set->height;
  const i32 ay = e->set->anchorY * height / e->set->height;
  const i32 x0 = at.x - ax;
  const i32 y0 = at.y - ay;
  // Only an effect wholly off the screen is dropped. One that crosses an edge keeps its full
  // rectangle, which the scaling in DrawEffect relies on.
  if (x0 >= 640 || y0 >= 480 || x0 + width <= 0 || y0 + height <= 0) return;
  e->rect = {static_cast<i16>(x0), static_cast<i16>(y0), static_cast<i16>(x0 + width), static_cast<i16>(y0 + height)};
  e->layer.x0 = e->rect[0];
  e->layer.y0 = e->rect[1];
  e->layer.x1 = e->rect[2];
  e->layer.y1 = e->rect[3];
  e->layer.depthKey = depth;
  e->onScreen = 1;
}

void EndEffect(DivEffect* e) {
  e->active = 0;
  e->running = 0;
  e->moving = 0;
}

// Picks the frame for the present time, decodes it into the shared buffer and scales it into the
// layer's pixels. The result is 0 when nothing was drawn, else 1.
i16 DrawEffect(OverlayLayer* layer) {
  DivEffect* e = static_cast<DivEffect*>(layer->context);
  if (e == nullptr || e->active == 0 || e->visible == 0 || e->set == nullptr || gDivot.decode == 0) return 0;
  const DivPictureSet& set = *e->set;
  i32 frame = e->frame;
  // The frame follows from the time elapsed, so a slow redraw skips frames instead of stretching
  // the effect: 100000 ticks into a clump is frame 3. The unsigned difference also holds when the
  // clock wraps.
  if (e->running != 0) frame = static_cast<i32>((e->current - e->start) / static_cast<u32>(e->ticksPerFrame));
  if (frame >= set.frameCount) {
    // A set that holds its last frame stays on it and stops running; the others end here.
    if (set.holdLast == 0) {
      EndEffect(e);
      return 0;
    }
    frame = set.frameCount - 1;
    e->running = 0;
  }
  e->frame = frame;
  const i32 columns = layer->x1 - layer->x0;
  const i32 rows = layer->y1 - layer->y0;
  // Both steps below divide by one less than these counts.
  if (columns < 2 || rows < 2) return 0;
  if (MemGetSizeofMemoryBlock(layer->pixels) < static_cast<u32>(columns * rows * 2)) return 0;
  const u8* frames = nullptr;
  u8* decoded = nullptr;
  u16* pixels = nullptr;
  MemGetPointerFromID(set.frames, &frames);
  MemGetPointerFromID(gDivot.decode, &decoded);
  MemGetPointerFromID(layer->pixels, &pixels);
  const u32 frameBytes = static_cast<u32>(set.width) * static_cast<u32>(set.height);
  if (frameBytes > MemGetSizeofMemoryBlock(gDivot.decode)) return 0;
  const std::span<const u8> data(frames + set.offsets[frame],
                                 static_cast<size_t>(set.offsets[frame + 1] - set.offsets[frame]));
  const u32 got = DivDecodeFrame(data, std::span<u8>(decoded, frameBytes));
  // A frame that decodes short is filled up with index 0; otherwise pixels of the frame decoded
  // before it would show.
  if (got < frameBytes) std::memset(decoded + got, 0, frameBytes - got);
  const u16 key = ScrGetKeyColour();
  const bool is565 = ScrGetGreenBits() != 15;
  // A 16.16 step that spreads the source columns from first to last over the drawn ones.
  const i32 step = ((set.width - 1) << 16) / (columns - 1);
  for (i32 y = 0; y < rows; ++y) {
    // Source rows run from the bottom up, so the top row drawn is the last one stored: 5 rows
    // drawn as 3 take rows 4, 2 and 0.
    const i32 sy = (set.height - 1) - y * (set.height - 1) / (rows - 1);
    const u8* src = decoded + sy * set.width;
    u16* dst = pixels + y * columns;
    // Starting an eighth of a pixel in makes up for the fraction the step lost. With 64 columns
    // drawn as 100 the step is 41704, and 99 steps fall 72 short of column 63; the start carries
    // them over.
    i32 sx = 0x2000;
    for (i32 x = 0; x < columns; ++x, sx += step) {
      const u8 index = src[std::min(sx >> 16, set.width - 1)];
      const u16 colour = gDivot.colours[index];
      if (colour == key) continue;
      if (set.whiten == 0) {
        dst[x] = colour;
        continue;
      }
      // A whitening set never copies its own colour; its level moves the pixel already there
      // towards white.
      const u32 l = gDivot.levels[index];
      const u16 p = dst[x];
      // The weights add up to 15 and the sum is divided by 16, so a result cannot outgrow its
      // field. A channel of 10 at level 8 becomes (70 + 248) / 16 = 19.
      const auto lift = [l](u32 c, u32 top) { return static_cast<u16>((c * (15 - l) + l * top) >> 4); };
      if (is565) {
        dst[x] = static_cast<u16>(lift(p >> 11, 31) << 11 | lift((p >> 5) & 63, 62) << 5 | lift(p & 31, 31));
      } else {
        dst[x] = static_cast<u16>(lift((p >> 10) & 31, 31) << 10 | lift((p >> 5) & 31, 31) << 5 | lift(p & 31, 31));
      }
    }
  }
  return 1;
}

// One landing of the clump: water (the ground's, or a water solid's) splashes, the ground
// bounces it.
void LandClump(DivEffect* e, f64 v[3], const WorldPos& at, bool waterSolid) {
  e->position = at;
  // Without a hole's borders (a tool's course, a test's ground) there is no water to find.
  const u16 lieClass = BorderHasNoData() != 0 ? 0 : BorderGetSurfaceCode(&at) >> 8;
  // The class is the high byte of the surface code.
  if (waterSolid || lieClass == 18 || lieClass == 21) {
    // Ten times the vertical speed: 4 m/s plays at 40, and anything under 2 m/s at the lowest
    // volume, 20.
    const i32 volume = std::clamp<i32>(static_cast<i32>(10.0 * std::fabs(v[1])), 20, 127);
    SndPlayEffect(kWaterSound, 0, volume, -2);
    // The clump must end before the splash starts, because both use slot 0; the other way round
    // this would end the splash.
    EndEffect(e);
    DivTriggerHotSpot(kDivKindSplash, 100, &at);
    return;
  }
  // Harder landings lose a larger share of their speed: at 4 m/s the factor is 0.3 / 2 = 0.15,
  // leaving a rebound of 0.6 m/s.
  f64 k = 0.3;
  if (std::fabs(v[1]) > 1.0) k /= std::sqrt(std::fabs(v[1]));
  v[0] *= k;
  v[2] *= k;
  v[1] = std::fabs(v[1]) * k;
  // Below 1 m/s on every axis the clump comes to rest. It stays active, so it goes on being drawn
  // where it lies.
  if (std::fabs(v[0]) < 1.0 && std::fabs(v[1]) < 1.0 && std::fabs(v[2]) < 1.0) {
    e->moving = 0;
    v[0] = v[1] = v[2] = 0;
  }
}

// Moves the clump through the given time, against solids first and then the ground. Velocity is in
// metres per second here and goes back to the slot as 16.16 fixed point at the end.
void StepClump(DivEffect* e, f64 seconds) {
  f64 v[3] = {e->velocity[0] / kFixed, e->velocity[1] / kFixed, e->velocity[2] / kFixed};
  for (f64 t = 0; t < seconds && e->moving != 0 && e->active != 0; t += kStep) {
    const f64 speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] -= kDrag * speed * v[0] * kStep;
    v[1] -= (kGravity + kDrag * speed * v[1]) * kStep;
    v[2] -= kDrag * speed * v[2] * kStep;
    WorldPos from = e->position;
    WorldPos to{from.x + static_cast<i32>(v[0] * kStep * kFixed), from.y + static_cast<i32>(v[1] * kStep * kFixed),
                from.z + static_cast<i32>(v[2] * kStep * kFixed)};
    f64 spin[3] = {0, 0, 0};
    // The test gets copies of the path and the velocity, so a result that is not used, as with
    // foliage, leaves the flight as it was.
    WorldPos a = from, b = to;
    f64 bounced[3] = {v[0], v[1], v[2]};
    const u16 hit = ColTestBallPath(&a, &b, spin, bounced);
    if (hit == kColWater) {
      LandClump(e, v, b, true);
      break;
    }
    if (hit != 0 && hit != kColFoliage) {
      // Off a tree or a post the clump goes on with the bounced velocity from the contact.
      std::copy(bounced, bounced + 3, v);
      e->position = b;
      continue;
    }
    const i32 ground = SplGetGroundHeight(&to);
    // Only a falling clump can land; without the speed test, one just bounced would land again
    // while still rising.
    if (to.y <= ground && v[1] < 0) {
      WorldPos hit;
      BflIntersectGround(&from, &hit, &to);
      // The contact is set to the ground height at that very spot, so the next step starts on the
      // surface.
      hit.y = SplGetGroundHeight(&hit);
      LandClump(e, v, hit, false);
      // Going on, not breaking off, lets the rebound use the rest of the time. After a splash or
      // at rest, moving is 0 and the loop ends by itself.
      continue;
    }
    e->position = to;
  }
  for (int i = 0; i < 3; ++i) e->velocity[i] = static_cast<i32>(v[i] * kFixed);
}

}  // namespace

// ---- loading and switching --------------------------------------------------------------------

void DivApplyOptions() {
  const u16 divots = OptGetOption(kOptDivots) == 1 ? 1 : 0;
  const u16 hotSpots = OptGetOption(kOptHotSpots) == 1 ? 1 : 0;
  // The options are compared with what is loaded, so after a failed load the next call tries
  // again.
  if (divots == gDivot.divotsOn && hotSpots == gDivot.hotSpotsOn) return;
  // Needed even when only one option changed, because DivLoadCourse does nothing while either kind
  // is loaded.
  DivClear();
  if (divots != 0 || hotSpots != 0) DivLoadCourse();
}

// The result is 1 when the pictures are loaded or none are wanted, and 0 on a fault. Loading is
// all or nothing: one bad frame leaves both kinds off.
u16 DivLoadCourse() {
  if (gDivot.divotsOn != 0 || gDivot.hotSpotsOn != 0) return 1;
  FreeSets();
  ClearEffects();
  const u16 divots = OptGetOption(kOptDivots) == 1 ? 1 : 0;
  const u16 hotSpots = OptGetOption(kOptHotSpots) == 1 ? 1 : 0;
  if (divots == 0 && hotSpots == 0) return 1;
  if (!LoadSets(divots, hotSpots)) {
    FreeSets();
    MemFreeMemory(&gDivot.decode);
    gDivot.divotsOn = gDivot.hotSpotsOn = 0;
    return 0;
  }
  gDivot.divotsOn = divots;
  gDivot.hotSpotsOn = hotSpots;
  return 1;
}

void DivClear() {
  if (gDivot.divotsOn == 0 && gDivot.hotSpotsOn == 0) return;
  ClearEffects();
  FreeSets();
  MemFreeMemory(&gDivot.decode);
  gDivot.divotsOn = gDivot.hotSpotsOn = 0;
}

u16 DivAreDivotsOn() { return gDivot.divotsOn; }
u16 DivAreHotSpotsOn() { return gDivot.hotSpotsOn; }

// ---- the overlay layers ------------------------------------------------------------------------

void DivAllocLoadSlots() {
  // Layers are freed before being set up again, so a repeated call does not leak.
  for (DivEffect& e : gDivot.effects) {
    OvlFreeLayer(&e.layer);
    e.layer.draw = &DrawEffect;
    e.layer.context = &e;
    OvlInitLayer(&e.layer, 0, 0);
  }
}

void DivFreeLoadSlots() {
  for (DivEffect& e : gDivot.effects) OvlFreeLayer(&e.layer);
}

void DivStartLoads() {
  for (DivEffect& e : gDivot.effects) {
    if (e.active != 0 && e.visible != 0 && e.onScreen != 0) OvlQueueLayer(&e.layer);
  }
}

void DivWaitForLoads() {
  if (gDivot.divotsOn == 0 && gDivot.hotSpotsOn == 0) return;
  // The wait ends once no effect is moving, or after kDivWaitTicks at the latest. Only the clump
  // is ever set moving, so the other effects are not waited for.
  const u32 start = Now();
  const auto busy = [] {
    return std::any_of(gDivot.effects.begin(), gDivot.effects.end(),
                       [](const DivEffect& e) { return e.active != 0 && e.visible != 0 && e.moving != 0; });
  };
  while (busy() && Now() - start < kDivWaitTicks) GamRedrawScene(0);
  // The layers redraw the effects only while they run: what the effects show now is put into
  // the photograph before they end, or the divot's mark would vanish with the shot.
  DivDrawEffects();
  DivEndEffects();
}

void DivDrawEffects() {
  if (gDivot.divotsOn == 0 && gDivot.hotSpotsOn == 0) return;
  OvlDrawLayersKept();
}

// ---- effects ---------------------------------------------------------------------------------------

void DivUpdateEffects(u32 now) {
  for (DivEffect& e : gDivot.effects) {
    if (e.active == 0) continue;
    // The first update sets all the times to now, so an effect begins at frame 0 with no time to
    // catch up.
    if (e.started == 0) {
      e.started = 1;
      e.start = now;
      e.lastUpdate = now;
    }
    e.current = now;
    if (e.kind == kDivKindClump && e.moving != 0) {
      // At most one second is made up for, so a long pause does not set off a long run of
      // collision tests.
      const f64 seconds = std::min(1.0, static_cast<f64>(now - e.lastUpdate) / kTicks1s);
      StepClump(&e, seconds);
      // A clump that moved needs a new rectangle and depth; the other effects keep theirs until
      // DivPlaceEffects runs.
      PlaceEffect(&e);
    }
    e.lastUpdate = now;
  }
}

void DivEndEffects() {
  for (DivEffect& e : gDivot.effects) {
    if (e.active != 0) {
      e.active = 0;
      e.running = 0;
    }
  }
}

void DivResetEffects() {
  for (DivEffect& e : gDivot.effects) {
    // The mark is only hidden, not ended: DivStartLoads and DrawEffect both check visible.
    e.set = e.savedSet;
    if (e.kind == kDivKindMark) e.visible = 0;
  }
  DivPlaceEffects();
}

void DivPlaceEffects() {
  for (DivEffect& e : gDivot.effects) PlaceEffect(&e);
}

i32 DivGetEffectSize(u16 club, f32 impact, u16 full) {
  // Only a negative impact cuts turf; zero or above gives size 0, and -1 or below the full size.
  f64 t = std::clamp(-static_cast<f64>(impact), 0.0, 1.0);
  i32 base = 50;
  // Clubs 0 to 6 fall from 60 to 30, and 7 to 14 climb from 30 to 70. Club 10 has 30 + 17 = 47, so
  // an impact of -0.8 gives 37 on a full swing and 9 on any other, too little for DivMakeDivot.
  if (club <= 6) base = 60 - 5 * club;
  else if (club <= 14) base = 30 + 40 * (club - 7) / 7;
  else if (club == 15) base = 80;
  else if (club == 16) base = 90;
  else if (club == 17) base = 100;
  else if (club == 18) base = 0;
  if (full == 0) t /= 4;
  return static_cast<i32>(base * t);
}

void DivMakeDivot(f32 impact, u16 full, u16 club, f32 direction) {
  if (gDivot.divotsOn == 0) return;
  // Clubs past 18 share entry 18 of the table. The angle is in radians, so the amount taken off
  // for club 17 is about 5 degrees.
  f64 launch = BflGetClub(std::min<u16>(club, 18)).loft;
  if (club <= 6) launch *= 1.5;
  if (club == 17) launch -= 0.0877193;
  const i32 size = DivGetEffectSize(club, impact, full);
  // Too light a cut leaves neither a mark nor a clump.
  if (size < 10) return;
  const u16 sizeIndex = SizeIndex(size, 40, 70, false);
  // Without a swing table (a demonstration with no player's set loaded) the path is straight.
  AnimSwingIdent info{};
  if (PlrGetSwingID() < AnimGetSwingCount()) AnimGetSwingIdent(&info, PlrGetSwingID());
  // The path is a signed 16-bit number stored low byte first. Its sign is turned for a left-handed
  // player, so the picture is the mirrored one.
  i32 path = static_cast<i16>(info[2] | info[3] << 8);
  if (PlrIsRightHanded() == 0) path = -path;
  const u16 directionIndex = path < -10 ? 0 : path <= 10 ? 1 : 2;
  WorldPos ball;
  PlrGetBallPosition(&ball);
  // The mark has slot 1 to itself, so it stays when a splash or spray takes slot 0 from the clump.
  StartEffect(&gDivot.effects[1], kDivKindMark, SetFor(kDivSetMark, sizeIndex, directionIndex), &ball, 1.0);
  DivEffect& clump = gDivot.effects[0];
  StartEffect(&clump, kDivKindClump, SetFor(kDivSetClump, sizeIndex, directionIndex), &ball, 1.0);
  if (clump.active != 0) {
    clump.moving = 1;
    // Replaces the time StartEffect worked out from the height, which does not suit a clump that
    // flies a path of its own.
    clump.ticksPerFrame = kClumpTicksPerFrame;
    // Bearings run atan2(dx, -dz): the clump flies along the launch bearing.
    const f64 c = std::cos(launch) * kClumpSpeed;
    // At bearing 0 the clump flies along negative z. A launch of 0.5 radians splits the 4.5 m/s
    // into 3.95 along the ground and 2.16 upwards.
    clump.velocity = {static_cast<i32>(c * std::sin(direction) * kFixed),
                      static_cast<i32>(std::sin(launch) * kClumpSpeed * kFixed),
                      static_cast<i32>(-c * std::cos(direction) * kFixed)};
  }
  DivPlaceEffects();
}

void DivTriggerHotSpot(u16 kind, u16 strength, const WorldPos* point) {
  if (gDivot.hotSpotsOn == 0) return;
  if (strength > 100) strength = 100;
  // A strength under 10 shows nothing, and one over 100 counts as 100.
  if (strength < 10) return;
  const u16 sizeIndex = SizeIndex(strength, 40, 70, true);
  switch (kind) {
    case kDivKindWater:
      // The water has one picture size, so its strength scales the height instead: 50 draws it
      // half as high. It alone uses slot 2.
      StartEffect(&gDivot.effects[2], kDivKindWater, SetFor(kDivSetWater, 0, 0), point, strength / 100.0);
      break;
    case kDivKindSpray: {
      // Strengths of 10 to 100 become 39 to 99, so the small set serves only 10 and 11, and the
      // large one everything from 57 up.
      const i32 s = 2 * strength / 3 + 33;
      StartEffect(&gDivot.effects[0], kDivKindSpray, SetFor(kDivSetSpray, SizeIndex(s, 40, 70, true), 1), point, 1.0);
      break;
    }
    case kDivKindRough:
      StartEffect(&gDivot.effects[0], kDivKindRough, SetFor(kDivSetRough, 0, 1), point, 1.0);
      break;
    case kDivKindSplash:
      StartEffect(&gDivot.effects[0], kDivKindSplash, SetFor(kDivSetWater, 0, 0), point, 1.0);
      OvlAllocMaskCache(&gDivot.effects[0].layer);
      break;
    default:
      (void)sizeIndex;
      return;
  }
  DivPlaceEffects();
}

// ---- the parts ---------------------------------------------------------------------------------------

void DivBuildFrameName(const char* templateName, i32 number, char* out, size_t size) {
  const size_t length = std::strlen(templateName);
  if (length == 0) ErrFatalMessage("Filename has 0 length.\n");
  const char* dot = std::strrchr(templateName, '.');
  // Without an extension the digits are looked for at the end of the name.
  size_t end = dot ? static_cast<size_t>(dot - templateName) : length;
  size_t begin = end;
  while (begin > 0 && templateName[begin - 1] >= '0' && templateName[begin - 1] <= '9') --begin;
  if (begin == end) ErrFatalMessage("Filename '%s' in filelist has no numbers before the .ext", templateName);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*ld", static_cast<int>(end - begin), static_cast<long>(number));
  std::snprintf(out, size, "%.*s%s%s", static_cast<int>(begin), templateName, digits, templateName + end);
}

// Unpacks run-length bytes until the input or the output runs out, and returns how many were
// written. The bytes 02 05 06 07 84 09 give 5, 6, 7 and then five 9s.
u32 DivDecodeFrame(std::span<const u8> data, std::span<u8> out) {
  size_t in = 0;
  size_t written = 0;
  while (in < data.size() && written < out.size()) {
    const u8 c = data[in++];
    // With the top bit clear, the next c + 1 bytes are copied as they are. The count is cut to
    // what both buffers still hold.
    if ((c & 0x80) == 0) {
      const size_t n = std::min<size_t>({static_cast<size_t>(c) + 1, data.size() - in, out.size() - written});
      std::memcpy(out.data() + written, data.data() + in, n);
      in += static_cast<size_t>(c) + 1;
      written += n;
    } else {
      if (in >= data.size()) break;
      const u8 value = data[in++];
      // With the top bit set, one byte is repeated: the low seven bits plus one, cut to the room
      // left.
      const size_t n = std::min<size_t>(static_cast<size_t>(c & 0x7F) + 1, out.size() - written);
      std::memset(out.data() + written, value, n);
      written += n;
    }
  }
  return static_cast<u32>(written);
}

// The pointer leads into the module's own table and stays valid, but DivClear empties the set
// behind it.
const DivPictureSet* DivGetSet(u16 kind, u16 size, u16 direction) {
  if (kind >= kDivSetKinds || size >= kDivSizes || direction >= kDivDirections) return nullptr;
  return &gDivot.sets[kind][size][direction];
}

DivEffect* DivGetEffect(u16 index) { return index < kDivEffects ? &gDivot.effects[index] : nullptr; }
u16 DivGetPaletteColour(u8 index) { return gDivot.colours[index]; }
// A null clock brings back the system's ticks.
void DivSetClockForTests(u32 (*clock)()) { gDivot.clock = clock; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kDivotReset(kStateLayerPlay, [] { gDivot = DivotState{}; });
