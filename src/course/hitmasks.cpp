/*
 * Answers two questions about the current hole: whether a point lies in a hazard, and what an
 * object's mask holds at one of its 64 positions. AIHitLoadHoleData builds the two file names and
 * AIHitLoadFiles reads them into one shared state. Each hazard heads a chain of primitives linked
 * by index, and DecodeHazards checks every link at load time so that AIHitPointInHazard can follow
 * the chains unchecked. An absent file just leaves its data absent, whereas a malformed one takes
 * the fatal path.
 */
#include "course/hitmasks.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "course/course.h"
#include "platform/statereset.h"

namespace {

u32 CurrentCourse() { return CrsGetCurrentCourse(); }
u8 CurrentHole() { return CrsGetCurrentHole(); }

// Sizes of the packed records in the files, which differ from the structs below. Not all bytes are
// kept: a hazard uses those at 1 and 7, and a primitive's last two are skipped.
constexpr u32 kHazardSize = 9;
constexpr u32 kPrimitiveSize = 21;
constexpr u32 kMaskEntrySize = 66;
constexpr i16 kChainEnd = -2;

struct Hazard {
  i16 first = kChainEnd;
  u16 code = 0;
};

struct Primitive {
  u8 kind = 0;
  i32 x = 0, height = 0, z = 0, radius = 0;
  i16 next = kChainEnd;
};

struct Mask {
  u16 id = 0;
  std::array<u8, 64> bytes{};
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct HitMasksState {
  bool hazardsLoaded = false;
  std::vector<Hazard> hazards;
  std::vector<Primitive> primitives;
  std::string hazardFileName;
  i32 maskCount = -1;
  std::array<Mask, kAIHitMaxObjects> masks{};
};
HitMasksState gHitMasks;

// The fatal path returns only inside a shutdown; the data then stays absent.
void Corrupt(const char* name) { ErrFatalMessage("Error loading %s!", name); }

// A chain index is either the end mark or a primitive.
bool ValidIndex(i16 index, u32 count) {
  return index == kChainEnd || (index >= 0 && static_cast<u32>(index) < count);
}

// Decodes into local lists and hands them over only when everything has passed, so a rejected file
// leaves the caller's lists untouched.
bool DecodeHazards(std::span<const u8> file, std::vector<Hazard>* outHazards,
                   std::vector<Primitive>* outPrimitives) {
  if (file.size() < 4) return false;
  const u32 h = ReadLeU16(file.data());
  const u32 p = ReadLeU16(file.data() + 2);
  if (h > kAIHitMaxHazards || p > kAIHitMaxPrimitives) return false;
  // The size must match exactly: 2 hazards and 3 primitives need 4 + 18 + 63 = 85 bytes. This one
  // test covers all the reads that follow.
  if (file.size() != 4 + h * kHazardSize + p * kPrimitiveSize) return false;

  std::vector<Hazard> newHazards(h);
  std::vector<Primitive> newPrimitives(p);
  const u8* at = file.data() + 4;
  for (u32 i = 0; i < h; ++i, at += kHazardSize) {
    newHazards[i].first = ReadLeI16(at + 1);
    newHazards[i].code = ReadLeU16(at + 7);
    if (!ValidIndex(newHazards[i].first, p)) return false;
  }
  for (u32 i = 0; i < p; ++i, at += kPrimitiveSize) {
    Primitive& q = newPrimitives[i];
    q.kind = at[0];
    q.x = ReadLeI32(at + 1);
    q.height = ReadLeI32(at + 5);
    q.z = ReadLeI32(at + 9);
    q.radius = ReadLeI32(at + 13);
    q.next = ReadLeI16(at + 17);
    if (!ValidIndex(q.next, p)) return false;
  }
  // A chain longer than the primitives there are has a loop in it; the hazard test would
  // follow it for ever.
  for (const Hazard& hazard : newHazards) {
    // Counted afresh for each hazard, as several may share primitives. With 3 primitives, a fourth
    // step proves that one has come round again.
    u32 steps = 0;
    for (i16 k = hazard.first; k != kChainEnd; k = newPrimitives[k].next) {
      if (++steps > p) return false;
    }
  }
  *outHazards = std::move(newHazards);
  *outPrimitives = std::move(newPrimitives);
  return true;
}

void LoadHazards(const char* name) {
  std::vector<u8> file;
  if (!FilReadWholeFile(name, &file)) return;
  if (!DecodeHazards(file, &gHitMasks.hazards, &gHitMasks.primitives)) return Corrupt(name);
  gHitMasks.hazardsLoaded = true;
}

void LoadMasks(const char* name) {
  std::vector<u8> file;
  // The count stays at -1 until all entries are read, so after any failure the lookups find no
  // masks.
  gHitMasks.maskCount = -1;
  if (!FilReadWholeFile(name, &file)) return;
  if (file.size() < 4) return Corrupt(name);
  const u32 n = ReadLeU32(file.data());
  // The upper limit is the size of the fixed array that the entries are copied into.
  if (n < 1 || n > kAIHitMaxObjects) {
    ErrFatalMessage("Suspicious number of AI hit objects : %ld  \n", static_cast<long>(n));
    return;
  }
  if (file.size() != 4 + static_cast<size_t>(n) * kMaskEntrySize) return Corrupt(name);
  const u8* at = file.data() + 4;
  for (u32 i = 0; i < n; ++i, at += kMaskEntrySize) {
    gHitMasks.masks[i].id = ReadLeU16(at);
    for (u32 k = 0; k < 64; ++k) gHitMasks.masks[i].bytes[k] = at[2 + k];
  }
  gHitMasks.maskCount = static_cast<i32>(n);
}

// For course 3, hole 7 and "hmf" the name is .\aidata\c03h07.hmf.
std::string HoleFileName(const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, ".\\aidata\\c%02ldh%02ld.%s", static_cast<long>(CurrentCourse()),
                static_cast<long>(CurrentHole()), extension);
  return name;
}

}  // namespace

u16 AIHitLoadHoleData() {
  const std::string hazardName = HoleFileName("hmf");
  const std::string maskName = HoleFileName("chd");
  return AIHitLoadFiles(hazardName.c_str(), maskName.c_str());
}

// Runs the same checks as loading, but touches no shared state and reports a bad file by its
// result instead of ending the program.
ErrorCode AIHitCheckHazardFile(std::span<const u8> file) {
  std::vector<Hazard> h;
  std::vector<Primitive> p;
  return DecodeHazards(file, &h, &p) ? kErrNone : kErrIncompatibleFile;
}

u16 AIHitLoadFiles(const char* hazardFile, const char* maskFile) {
  AIHitFreeHoleData();
  // Kept even when the file is absent, because AIHitPointInHazard uses this name if it has to load
  // the hazards itself. The return value is 1 whatever was found.
  gHitMasks.hazardFileName = hazardFile;
  LoadHazards(hazardFile);
  LoadMasks(maskFile);
  return 1;
}

void AIHitFreeHoleData() {
  gHitMasks.hazardsLoaded = false;
  gHitMasks.hazards.clear();
  gHitMasks.primitives.clear();
  // The mask entries stay in the array; a count of -1 is enough to hide them.
  gHitMasks.maskCount = -1;
}

u16 AIHitPointInHazard(const WorldPos* point, u16* code) {
  // Hazards are loaded on demand, also after AIHitFreeHoleData. The name from the last
  // AIHitLoadFiles takes precedence over one built from the current course and hole.
  if (!gHitMasks.hazardsLoaded) {
    if (gHitMasks.hazardFileName.empty()) gHitMasks.hazardFileName = HoleFileName("hmf");
    LoadHazards(gHitMasks.hazardFileName.c_str());
  }
  if (!gHitMasks.hazardsLoaded) return 0;
  for (const Hazard& hazard : gHitMasks.hazards) {
    for (i16 k = hazard.first; k != kChainEnd; k = gHitMasks.primitives[k].next) {
      const Primitive& q = gHitMasks.primitives[k];
      if (q.kind != 1) continue;
      // In doubles: the squares of 16.16 differences overflow 64-bit integers.
      const f64 dx = static_cast<f64>(point->x) - q.x;
      const f64 dz = static_cast<f64>(point->z) - q.z;
      const f64 r = q.radius;
      // Seen from above, a primitive of kind 1 is a circle with its edge included; height plays no
      // part. With radius 2.0, a point 1.0 away along both axes is inside, as 1 + 1 <= 4. The
      // first match in file order supplies the code.
      if (dx * dx + dz * dz <= r * r) {
        *code = hazard.code;
        return 1;
      }
    }
  }
  return 0;
}

u16 AIHitHasMask(u16 objectId) {
  for (i32 i = 0; i < gHitMasks.maskCount; ++i) {
    if (gHitMasks.masks[i].id == objectId) return 1;
  }
  return 0;
}

u16 AIHitGetMask(u16 objectId, i32 index, u8* low, u8* high) {
  if (gHitMasks.maskCount <= 0 || index < 0 || index > 63) return 0;
  for (i32 i = 0; i < gHitMasks.maskCount; ++i) {
    if (gHitMasks.masks[i].id != objectId) continue;
    const u8 byte = gHitMasks.masks[i].bytes[index];
    // The byte 0x0F marks a position without data, and the outputs are then left alone. Any other
    // byte carries two values: 0x93 gives low 3 and high 9.
    if (byte == 0x0F) return 0;
    *low = byte & 15;
    *high = byte >> 4;
    return 1;
  }
  return 0;
}

u16 AIHitHazardsLoaded() { return gHitMasks.hazardsLoaded ? 1 : 0; }
i32 AIHitGetHazardCount() { return gHitMasks.hazardsLoaded ? static_cast<i32>(gHitMasks.hazards.size()) : 0; }
// Gives -1 when no masks are loaded, unlike the hazard count, which is then 0.
i32 AIHitGetMaskCount() { return gHitMasks.maskCount; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kHitMasksReset(kStateLayerCourse, [] { gHitMasks = HitMasksState{}; });
