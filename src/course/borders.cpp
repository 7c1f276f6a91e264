/*
 * Tells which surface code lies at a point of the hole by testing the point against outlines read
 * from a border file. BorderLoadFile checks and decodes the bytes into module-wide state, copies
 * them into memory-manager blocks, then joins the green's edge strings into one outline block. The
 * surface lookups read the decoded data, and a state value decides whether they search, give a
 * fixed code or report a fatal error. A load therefore has to come before the lookups, and a new
 * load first frees the previous one. The simulation override is kept apart from that state and
 * outlasts loads and frees.
 */
#include "course/borders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "course/hitmasks.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "course/course.h"
#include "core/memory.h"
#include "platform/statereset.h"

namespace {

u32 CurrentCourse() { return CrsGetCurrentCourse(); }
u8 CurrentHole() { return CrsGetCurrentHole(); }

// ---- the file ------------------------------------------------------------------------------

constexpr u32 kHeaderSize = 88;
constexpr u32 kStringSize = 60;
constexpr u32 kVertexSize = 8;
constexpr u32 kIndexEntrySize = 12;
// The loader's limits on the blocks' byte sizes; the index has none of its own in the format,
// so it gets one here, far above what a hole needs.
constexpr i64 kMaxBlockBytes = 100000;
constexpr i64 kMaxDistanceBytes = 10000;
constexpr i64 kMaxIndexBytes = 4 << 20;
// Coordinates beyond 16384 m are refused, so that the crossing test's products of two
// coordinate differences fit in 64 bits.
constexpr i64 kMaxCoordinate = i64{1} << 30;
constexpr i32 kOneMetre = 65536;
constexpr u32 kAreaKind = 1;

// A neutral hole's file is decoded in full, and its extent and crossing list stay in use; the
// surface and distance queries are the ones that answer without reading it.
enum : u16 { kStateLoaded = 0, kStateNoData = 1, kStateNeutral = 2 };

// first and last are both inclusive and index Borders::vertices. The loader makes sure that first
// <= last, so a string has at least one vertex and the loops over it need no empty case.
struct StringRec {
  u32 first = 0, last = 0;
  u32 kind = 0;
  u16 code = 0, code2 = 0, flag = 0;
};

struct Vertex {
  i32 x = 0, z = 0;
};

// Holds the coordinates themselves, so the band lookup does not have to go back to the vertex
// table. maxX lets it pass over an edge that lies left of the point without any multiplication.
struct Edge {
  i32 ax = 0, az = 0, bx = 0, bz = 0;
  i32 maxX = 0;
};

// One area string's share of one band: a run of edgeCount edges starting at firstEdge in
// Borders::edges. The even-odd test runs over this one run, so it has to hold every edge of the
// string that the ray could meet in the band.
struct BandEntry {
  u32 string = 0, firstEdge = 0, edgeCount = 0;
};

// What the queries read, decoded from the file's blocks once at load.
struct Borders {
  i32 xMin = 0, xMax = 0, zMin = 0, zMax = 0;
  u16 defaultCode = 0;
  std::array<u32, 8> greenWords{};
  std::vector<StringRec> strings;
  std::vector<Vertex> vertices;
  // Both lists hold indices into strings, checked at load. In the distance list the order matters
  // as well, because the green rebuild walks it as a chain.
  std::vector<u32> crossing;
  std::vector<u32> distance;
  i32 bandHeight = 0;  // 0: no index
  // Has one element more than there are bands: band b owns the entries from bandStarts[b] up to,
  // but not including, bandStarts[b + 1].
  std::vector<u32> bandStarts;
  std::vector<BandEntry> bandEntries;
  std::vector<Edge> edges;
};

// ---- module state --------------------------------------------------------------------------

// The module's state: one struct, which the tests' one reset makes fresh.
struct BordersState {
  u16 state = kStateNoData;
  // Freeing the hole data leaves this and fixedCode as they are, so both can be set before a load.
  u16 simulationOverride = 0;
  u16 fixedCode = 0;
  Borders data;
  // The five blocks of the file and the rebuilt green border, memory id 118.
  std::array<MemHandle, 6> blocks{};
  u16 greenCount = 0;
  std::array<f32, 36> surfaceCost{};
};
BordersState gBorders;

// The fill gives the surfaces a default, single ones are then overwritten, and the last loop
// scales them all: 983040 becomes about 589824, and surface 1 stays 0. Because each run starts
// with the fill, running it twice, as BorderLoadHoleData does through BorderLoadFile, does not
// scale the costs twice.
void SetUpSurfaceCosts() {
  gBorders.surfaceCost.fill(983040.0f);
  gBorders.surfaceCost[1] = 0.0f;
  gBorders.surfaceCost[2] = gBorders.surfaceCost[3] = gBorders.surfaceCost[4] = 524288.0f;
  gBorders.surfaceCost[5] = gBorders.surfaceCost[6] = gBorders.surfaceCost[7] = 655360.0f;
  gBorders.surfaceCost[11] = 196608.0f;
  gBorders.surfaceCost[15] = gBorders.surfaceCost[16] = gBorders.surfaceCost[18] = 983040.0f;
  for (f32& cost : gBorders.surfaceCost) cost *= 0.6f;
}

bool InRange(i64 v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; }

// Decodes the whole file; false for anything that does not fit together.
bool DecodeBorders(std::span<const u8> file, Borders* out) {
  // The size is tested first, because the signature and the header fields are read straight from
  // the buffer.
  if (file.size() < kHeaderSize || std::memcmp(file.data(), "NBRD", 4) != 0) return false;
  const u8* h = file.data();
  const i64 v = ReadLeI32(h + 8), s = ReadLeI32(h + 12), c = ReadLeI32(h + 16);
  const i64 e1 = ReadLeI32(h + 36), e2 = ReadLeI32(h + 40), e3 = ReadLeI32(h + 44);
  const i64 d = ReadLeI32(h + 80);
  // Counts are signed in the file: a negative one must not slip under the size limits.
  if (v < 0 || s < 0 || c < 0 || d < 0 || e1 < 0 || e2 < 0 || e3 < 0) return false;
  // The counts are held as i64, so these products cannot wrap. A block has to stay below its
  // limit: 1666 strings make 99960 bytes and pass, 1667 make 100020 and fail.
  if (s * kStringSize >= kMaxBlockBytes || v * kVertexSize >= kMaxBlockBytes ||
      c * 4 >= kMaxBlockBytes || d * 4 >= kMaxDistanceBytes) {
    return false;
  }
  const i64 indexBytes = (e2 + e3) * kIndexEntrySize + e1 * 4;
  if (indexBytes > kMaxIndexBytes) return false;
  const i64 total = kHeaderSize + s * kStringSize + v * kVertexSize + c * 4 + d * 4 + indexBytes;
  // The match has to be exact. The reads below move through the buffer without testing for its
  // end, and StoreBlocks takes the size of the index as whatever the other blocks leave over.
  if (total != static_cast<i64>(file.size())) return false;

  Borders b;
  b.xMin = ReadLeI32(h + 20);
  b.xMax = ReadLeI32(h + 24);
  b.zMin = ReadLeI32(h + 28);
  b.zMax = ReadLeI32(h + 32);
  if (b.xMin > b.xMax || b.zMin > b.zMax) return false;
  if (!InRange(b.xMin) || !InRange(b.xMax) || !InRange(b.zMin) || !InRange(b.zMax)) return false;
  for (int i = 0; i < 8; ++i) b.greenWords[i] = ReadLeU32(h + 48 + 4 * i);
  b.defaultCode = ReadLeU16(h + 84);

  const u8* at = h + kHeaderSize;
  b.strings.resize(s);
  for (auto& str : b.strings) {
    const i32 first = ReadLeI32(at + 4), last = ReadLeI32(at + 8);
    // Read as signed, so a number of 2^31 or more shows up as negative and is refused. This check
    // is what lets the queries index the vertices from first to last directly.
    if (first < 0 || first > last || last >= v) return false;
    str.first = static_cast<u32>(first);
    str.last = static_cast<u32>(last);
    str.kind = ReadLeU32(at + 12);
    str.code = ReadLeU16(at + 48);
    str.code2 = ReadLeU16(at + 50);
    str.flag = ReadLeU16(at + 52);
    at += kStringSize;
  }
  b.vertices.resize(v);
  for (auto& vertex : b.vertices) {
    vertex.x = ReadLeI32(at);
    vertex.z = ReadLeI32(at + 4);
    // FindContainingString answers -1 for a point outside the extent without looking at an
    // outline, so no outline may reach beyond it. The check also brings the vertices under the
    // coordinate limit that the extent has just passed.
    if (vertex.x < b.xMin || vertex.x > b.xMax || vertex.z < b.zMin || vertex.z > b.zMax) {
      return false;
    }
    at += kVertexSize;
  }
  for (auto* list : {&b.crossing, &b.distance}) {
    const i64 n = list == &b.crossing ? c : d;
    list->resize(n);
    for (auto& index : *list) {
      index = ReadLeU32(at);
      if (index >= s) return false;
      at += 4;
    }
  }

  if (e1 == 0) {
    if (e2 != 0 || e3 != 0) return false;
  } else {
    // The smallest index has three words: the band height, a start of 0 and the entry count, which
    // together make a single band.
    if (e1 < 3) return false;
    b.bandHeight = ReadLeI32(at);
    if (b.bandHeight <= 0) return false;
    b.bandStarts.resize(e1 - 1);
    for (i64 i = 0; i < e1 - 1; ++i) b.bandStarts[i] = ReadLeU32(at + 4 + 4 * i);
    if (b.bandStarts.front() != 0 || b.bandStarts.back() != e3) return false;
    // Equal neighbours are allowed and make an empty band, but a start may not fall. With the
    // first at 0 and the last at e3, each band's range then lies inside bandEntries.
    for (size_t i = 1; i < b.bandStarts.size(); ++i) {
      if (b.bandStarts[i] < b.bandStarts[i - 1]) return false;
    }
    at += e1 * 4;
    b.bandEntries.resize(e3);
    for (auto& entry : b.bandEntries) {
      entry.string = ReadLeU32(at);
      entry.firstEdge = ReadLeU32(at + 4);
      entry.edgeCount = ReadLeU32(at + 8);
      if (entry.string >= s || (b.strings[entry.string].kind & kAreaKind) == 0) return false;
      // Added in 64 bits, because a first edge near 2^32 plus a count would wrap in 32 bits and
      // could pass.
      if (static_cast<u64>(entry.firstEdge) + entry.edgeCount > static_cast<u64>(e2)) return false;
      at += kIndexEntrySize;
    }
    b.edges.resize(e2);
    for (auto& edge : b.edges) {
      // The third word of an edge entry is not read. The larger x is worked out from the two
      // vertices instead, so maxX agrees with the ends the crossing test uses.
      const u32 a = ReadLeU32(at), bb = ReadLeU32(at + 4);
      if (a >= v || bb >= v) return false;
      edge.ax = b.vertices[a].x;
      edge.az = b.vertices[a].z;
      edge.bx = b.vertices[bb].x;
      edge.bz = b.vertices[bb].z;
      edge.maxX = std::max(edge.ax, edge.bx);
      at += kIndexEntrySize;
    }
  }
  *out = std::move(b);
  // The result is handed over only at this point, so a refused file leaves *out as it was.
  return true;
}

void FreeBlocks() {
  // Passes all six handles, filled or not: the first load comes through here before anything has
  // been allocated.
  for (MemHandle& handle : gBorders.blocks) MemFreeMemory(&handle);
  gBorders.greenCount = 0;
}

// Keeps each block of the file in a block of its own (size + 1 bytes, memory id 118), as the
// memory report expects to see them.
void StoreBlocks(const std::vector<u8>& file, const Borders& b) {
  // The fifth size, the search index, is what remains after the other four. DecodeBorders has
  // already matched the file's length to its counts, so the subtraction cannot go below zero.
  const size_t sizes[5] = {b.strings.size() * kStringSize, b.vertices.size() * kVertexSize,
                           b.crossing.size() * 4, b.distance.size() * 4,
                           file.size() - kHeaderSize - b.strings.size() * kStringSize -
                               b.vertices.size() * kVertexSize - b.crossing.size() * 4 -
                               b.distance.size() * 4};
  size_t offset = kHeaderSize;
  for (int i = 0; i < 5; ++i) {
    u8* p = nullptr;
    const ErrorCode error =
        MemAllocateMemory(static_cast<u32>(sizes[i] + 1), &gBorders.blocks[i], &p, MID_MERRIT2, 0);
    if (error != kErrNone) {
      ErrFatalError(error);
      return;
    }
    if (sizes[i] > 0) std::memcpy(p, file.data() + offset, sizes[i]);
    offset += sizes[i];
  }
}

// The even-odd test of one edge against the ray from (x, z) towards +x: the edge counts when
// its ends lie on either side of z (the lower end included) and it meets the ray right of x.
bool Crosses(const Edge& e, i32 x, i32 z) {
  // A vertex exactly at z counts as not above it. Where an outline passes through the ray at a
  // vertex, just one of the two edges counts, and where it only touches the ray, none or both do.
  // Horizontal edges drop out here too, so dz below is not 0.
  if ((e.az > z) == (e.bz > z)) return false;
  const i64 dz = static_cast<i64>(e.bz) - e.az;
  // Avoids a division: the edge meets the ray's line at ax + (z - az) * (bx - ax) / dz, and
  // multiplying by a negative dz turns the comparison round. For the edge (0, 0) to (0, 10) and
  // the point (-5, 5), lhs is -50 and rhs is 0, so it counts; for the point (0, 5) both are 0 and
  // it does not.
  const i64 lhs = (static_cast<i64>(x) - e.ax) * dz;
  const i64 rhs = (static_cast<i64>(z) - e.az) * (static_cast<i64>(e.bx) - e.ax);
  return dz > 0 ? lhs < rhs : lhs > rhs;
}

Edge EdgeOf(const Vertex& a, const Vertex& b) {
  return Edge{a.x, a.z, b.x, b.z, std::max(a.x, b.x)};
}

bool StringContains(const StringRec& str, i32 x, i32 z) {
  bool inside = false;
  for (u32 i = str.first; i <= str.last; ++i) {
    // The last vertex joins back to the first, since the even-odd rule needs a closed outline. A
    // string of one vertex gives an edge of no length, which contains nothing.
    const u32 next = i == str.last ? str.first : i + 1;
    if (Crosses(EdgeOf(gBorders.data.vertices[i], gBorders.data.vertices[next]), x, z)) inside = !inside;
  }
  return inside;
}

// The string whose area holds the point, or -1.
i32 FindContainingString(i32 x, i32 z) {
  if (x < gBorders.data.xMin || x > gBorders.data.xMax || z < gBorders.data.zMin || z > gBorders.data.zMax) return -1;
  if (gBorders.data.bandHeight == 0) {
    for (i32 s = static_cast<i32>(gBorders.data.strings.size()) - 1; s >= 0; --s) {
      const StringRec& str = gBorders.data.strings[s];
      if ((str.kind & kAreaKind) != 0 && StringContains(str, x, z)) return s;
    }
    return -1;
  }
  // z is at least zMin here, so the band number is not negative. With a band height of 655360 (10
  // m), a point 25 m above zMin falls in band 2.
  const i64 band = (static_cast<i64>(z) - gBorders.data.zMin) / gBorders.data.bandHeight;
  // The loader does not require the bands to reach zMax, so a z past the last band counts as
  // inside no string. Two bands have three starts, and band 2 is refused because 2 + 1 >= 3.
  if (band + 1 >= static_cast<i64>(gBorders.data.bandStarts.size())) return -1;
  const u32 end = gBorders.data.bandStarts[band + 1];
  for (u32 k = gBorders.data.bandStarts[band]; k < end; ++k) {
    const BandEntry& entry = gBorders.data.bandEntries[k];
    const Edge* edge = gBorders.data.edges.data() + entry.firstEdge;
    const Edge* last = edge + entry.edgeCount;
    bool inside = false;
    for (; edge != last; ++edge) {
      // An edge whose larger x is not beyond the point cannot meet the ray strictly to its right,
      // so skipping it leaves the parity unchanged.
      if (edge->maxX > x && Crosses(*edge, x, z)) inside = !inside;
    }
    // The first hit ends the search, so among nested areas the stored order of the entries decides
    // which one is on top.
    if (inside) return static_cast<i32>(entry.string);
  }
  return -1;
}

// Squared ground distance (16.16 units) from the point to the segment a-b.
f64 SegmentDistanceSquared(const Vertex& a, const Vertex& b, f64 x, f64 z) {
  const f64 dx = static_cast<f64>(b.x) - a.x, dz = static_cast<f64>(b.z) - a.z;
  const f64 length = dx * dx + dz * dz;
  // t is the place of the perpendicular foot along a-b, 0 at a and 1 at b. The clamp turns a foot
  // beyond an end into that end, and a segment of no length is measured from a.
  f64 t = length > 0.0 ? ((x - a.x) * dx + (z - a.z) * dz) / length : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const f64 px = a.x + t * dx - x, pz = a.z + t * dz - z;
  return px * px + pz * pz;
}

// The nearest string of the kind asked for (areas or lines) within one metre, or -1.
i32 NearestString(bool areas, i32 x, i32 z) {
  // Squared, like the distances it is compared with, which saves the roots. A point exactly 1 m
  // away still counts, and of two equally near strings the later one wins.
  const f64 limit = static_cast<f64>(kOneMetre) * kOneMetre;
  f64 best = limit;
  i32 found = -1;
  for (size_t s = 0; s < gBorders.data.strings.size(); ++s) {
    const StringRec& str = gBorders.data.strings[s];
    if (((str.kind & kAreaKind) != 0) != areas) continue;
    for (u32 i = str.first; i <= str.last; ++i) {
      u32 next = i + 1;
      if (i == str.last) {
        // A line is not closed, so its last vertex starts no segment. A line of one vertex
        // therefore leaves the loop unmeasured and is treated as a point below it.
        if (!areas) break;
        next = str.first;
      }
      const f64 d = SegmentDistanceSquared(gBorders.data.vertices[i], gBorders.data.vertices[next], x, z);
      if (d <= best) {
        best = d;
        found = static_cast<i32>(s);
      }
    }
    if (str.first == str.last) {
      const f64 d = SegmentDistanceSquared(gBorders.data.vertices[str.first], gBorders.data.vertices[str.first], x, z);
      if (d <= best) {
        best = d;
        found = static_cast<i32>(s);
      }
    }
  }
  return found;
}

void NoData() { ErrFatalMessage("New border data unavailable!"); }

std::string HoleFileName() {
  u32 course = CurrentCourse();
  const u8 hole = CurrentHole();
  // Hole 0 ignores the course, so every course shares c00h00; course 3, hole 7 gives c03h07.
  if (hole == 0) course = 0;
  char name[64];
  std::snprintf(name, sizeof name, ".\\aidata\\c%02ldh%02ld.br2", static_cast<long>(course),
                static_cast<long>(hole));
  return name;
}

bool SameVertex(const Vertex& a, const Vertex& b) { return a.x == b.x && a.z == b.z; }

}  // namespace

// ---- loading -------------------------------------------------------------------------------

u16 BorderLoadHoleData() {
  SetUpSurfaceCosts();
  AIHitLoadHoleData();
  const std::string name = HoleFileName();
  return BorderLoadFile(name.c_str(), CurrentHole() == 0 ? 1 : 0);
}

u16 BorderLoadFile(const char* name, u16 neutral) {
  SetUpSurfaceCosts();
  // The old data goes before the new file is read, so a load that fails leaves no data rather than
  // the previous hole's.
  BorderFreeHoleData();
  std::vector<u8> file;
  if (!FilReadWholeFile(name, &file)) {
    ErrFatalMessage("Error loading %s!", name);
    return 0;
  }
  Borders decoded;
  if (!DecodeBorders(file, &decoded)) {
    ErrFatalMessage("File is corrupted : %s!", name);
    return 0;
  }
  gBorders.data = std::move(decoded);
  StoreBlocks(file, gBorders.data);
  // The rebuild refuses any state but this one, so it has to be set first, and a neutral hole is
  // marked as such only after the rebuild.
  gBorders.state = kStateLoaded;
  BorderRebuildGreenBorder();
  if (neutral) gBorders.state = kStateNeutral;
  return 1;
}

ErrorCode BorderCheckFile(std::span<const u8> file) {
  Borders decoded;
  return DecodeBorders(file, &decoded) ? kErrNone : kErrIncompatibleFile;
}

void BorderFreeHoleData() {
  FreeBlocks();
  gBorders.data = Borders{};
  gBorders.state = kStateNoData;
}

u16 BorderHasNoData() { return gBorders.state != kStateLoaded ? 1 : 0; }

// ---- surface queries -----------------------------------------------------------------------

u16 BorderGetSurfaceCode(const WorldPos* point, u16* flag) {
  // Cleared ahead of the early returns, so the override, the neutral hole and a point inside no
  // string all report a flag of 0.
  if (flag) *flag = 0;
  // Tested before the state, so the override gives its answer even when no data is loaded.
  if (gBorders.simulationOverride) return kBorderSimulationCode;
  if (gBorders.state == kStateNeutral) return gBorders.fixedCode;
  if (gBorders.state != kStateLoaded) {
    NoData();
    return 0;
  }
  const i32 s = FindContainingString(point->x, point->z);
  if (s < 0) return gBorders.data.defaultCode;
  if (flag) *flag = gBorders.data.strings[s].flag;
  return gBorders.data.strings[s].code;
}

u16 BorderGetSurfaceType(const WorldPos* point, u16 fixedSurface) {
  if (gBorders.simulationOverride || fixedSurface) return kBorderSimulationCode & 0xFF;
  return BorderGetSurfaceCode(point) & 0xFF;
}

u16 BorderFindSurfaceCode(const WorldPos* point, u16* code) {
  if (gBorders.simulationOverride) return *code = kBorderSimulationCode;
  if (gBorders.state == kStateNeutral) return *code = gBorders.fixedCode;
  if (gBorders.state != kStateLoaded) {
    NoData();
    // *code holds the caller's own value here and goes back unchanged.
    return *code;
  }
  const i32 s = FindContainingString(point->x, point->z);
  if (s >= 0) return *code = gBorders.data.strings[s].code;
  // *code is an input too: only a low byte of 0 starts the wider search. A caller that passes
  // 0x0104 gets the default code at once, however near an outline may be.
  if ((*code & 0xFF) == 0) {
    const i32 inner = NearestString(true, point->x, point->z);
    if (inner >= 0) return *code = gBorders.data.strings[inner].code;
    const i32 outer = NearestString(false, point->x, point->z);
    if (outer >= 0) return *code = gBorders.data.strings[outer].code2;
    // The point 1 m lower in z is tried first. The sum is made in 64 bits, and a neighbour that
    // does not fit in 32 bits is passed over.
    for (const i32 dz : {-kOneMetre, kOneMetre}) {
      const i64 z = static_cast<i64>(point->z) + dz;
      if (z < INT32_MIN || z > INT32_MAX) continue;
      const i32 near = FindContainingString(point->x, static_cast<i32>(z));
      if (near >= 0) return *code = gBorders.data.strings[near].code;
    }
  }
  return *code = gBorders.data.defaultCode;
}

f64 BorderGetDistanceToEdge(const WorldPos* point) {
  if (gBorders.state == kStateNeutral) return 0.0;
  if (gBorders.state != kStateLoaded) {
    NoData();
    return 0.0;
  }
  // The search starts from 1000 m squared, so an empty distance list, or an edge farther away than
  // that, answers 1000.
  f64 best = 65536000.0 * 65536000.0;
  for (const u32 s : gBorders.data.distance) {
    const StringRec& str = gBorders.data.strings[s];
    // Measures to vertices and not to the segments between them: a point halfway along a 10 m
    // piece, with no nearer vertex, reads 5 and not 0.
    for (u32 i = str.first; i <= str.last; ++i) {
      const f64 dx = static_cast<f64>(gBorders.data.vertices[i].x) - point->x;
      const f64 dz = static_cast<f64>(gBorders.data.vertices[i].z) - point->z;
      best = std::min(best, dx * dx + dz * dz);
    }
  }
  return std::sqrt(best) / 65536.0;
}

u16 BorderGetCrossing(const WorldPos* from, const WorldPos* to, f64* fraction) {
  // Only missing data stops this query; a neutral hole's crossing list is searched as well.
  // *fraction is left alone whenever the answer is 0.
  if (gBorders.state == kStateNoData) return 0;
  const f64 ax = from->x, az = from->z;
  const f64 dx = static_cast<f64>(to->x) - ax, dz = static_cast<f64>(to->z) - az;
  bool haveAhead = false, haveBehind = false;
  f64 ahead = 0.0, behind = 0.0;
  for (const u32 s : gBorders.data.crossing) {
    const StringRec& str = gBorders.data.strings[s];
    for (u32 i = str.first; i < str.last; ++i) {
      const Vertex& p = gBorders.data.vertices[i];
      const Vertex& q = gBorders.data.vertices[i + 1];
      // Side of the line AB, and the signed distance along it from the perpendicular at A.
      const f64 sideP = dx * (p.z - az) - dz * (p.x - ax);
      const f64 sideQ = dx * (q.z - az) - dz * (q.x - ax);
      // Ends on the same side cannot cross the line, and an end exactly on it counts with the
      // negative side. When `from` and `to` coincide both sides are 0, so nothing is found. Past
      // this test sideP and sideQ differ, so the division below is defined.
      if ((sideP > 0.0) == (sideQ > 0.0)) continue;
      const f64 alongP = dx * (p.x - ax) + dz * (p.z - az);
      const f64 alongQ = dx * (q.x - ax) + dz * (q.z - az);
      const f64 t = sideP / (sideP - sideQ);
      const f64 along = alongP + (alongQ - alongP) * t;
      // along carries the length of AB as a factor, which cancels in the final ratio. The nearest
      // crossing is kept in each direction, and one exactly at `from` counts as ahead.
      if (along >= 0.0) {
        if (!haveAhead || along < ahead) ahead = along;
        haveAhead = true;
      } else {
        if (!haveBehind || along > behind) behind = along;
        haveBehind = true;
      }
    }
  }
  // The fraction tells how far `from` has come from the crossing behind to the one ahead: with 3
  // ahead and 1 behind it is 1 - 3 / 4 = 0.25. `to` gives the direction alone, so a crossing
  // beyond it counts as well.
  if (!haveAhead || !haveBehind) return 0;
  *fraction = 1.0 - ahead / (ahead - behind);
  return 1;
}

void BorderGetExtent(WorldPos* minimum, WorldPos* maximum) {
  *minimum = WorldPos{};
  *maximum = WorldPos{};
  if (gBorders.state == kStateNoData) return;
  minimum->x = gBorders.data.xMin;
  minimum->z = gBorders.data.zMin;
  maximum->x = gBorders.data.xMax;
  maximum->z = gBorders.data.zMax;
}

void BorderSetFixedSurfaceCode(u16 code) { gBorders.fixedCode = code; }

u16 BorderGetListPointer(const u8** list) {
  if (list) *list = nullptr;
  return 0;
}

void BorderPlotBorder() {
  ErrFatalMessage("The plot border function is not supported by new borders.");
}

void BorderSetSimulationOverride(u16 on) { gBorders.simulationOverride = on; }
u16 BorderGetSimulationOverride() { return gBorders.simulationOverride; }

// ---- the rebuilt green border --------------------------------------------------------------

void BorderRebuildGreenBorder() {
  if (gBorders.state != kStateLoaded) {
    ErrFatalMessage("Bad .nbr data making old green border!");
    return;
  }
  MemFreeMemory(&gBorders.blocks[5]);
  gBorders.greenCount = 0;

  // The chain, as (string, forwards) pairs, starting point first.
  std::vector<std::pair<u32, bool>> chain;
  const std::vector<u32>& list = gBorders.data.distance;
  const auto& v = gBorders.data.vertices;
  if (list.size() == 1) {
    chain.emplace_back(list[0], true);
  } else if (list.size() >= 2) {
    const StringRec& s0 = gBorders.data.strings[list[0]];
    const StringRec& s1 = gBorders.data.strings[list[1]];
    Vertex current;
    // The chain starts at the end of the first string that the second does not share. If the first
    // runs A to B and the second C to B, it starts at A, takes the first forwards and the second
    // backwards. Two strings sharing both ends match in this first test, and the chain starts at
    // the first string's last vertex.
    if (SameVertex(v[s0.first], v[s1.first]) || SameVertex(v[s0.first], v[s1.last])) {
      current = v[s0.last];
    } else if (SameVertex(v[s0.last], v[s1.first]) || SameVertex(v[s0.last], v[s1.last])) {
      current = v[s0.first];
    } else {
      ErrFatalMessage("First string mismatch in green border reconstruction");
      return;
    }
    for (const u32 s : list) {
      const StringRec& str = gBorders.data.strings[s];
      const bool forwards = SameVertex(v[str.first], current);
      chain.emplace_back(s, forwards);
      current = forwards ? v[str.last] : v[str.first];
    }
  }

  // The block holds every vertex the chain can give, whatever capacity the file claims.
  u32 available = 0;
  for (const auto& [s, forwards] : chain) {
    available += gBorders.data.strings[s].last - gBorders.data.strings[s].first + 1;
  }
  // If the header claims 20 vertices and the chain can give 50, the block gets 50 * 8 + 32 = 432
  // bytes.
  const u32 capacity = std::max<u32>(available, gBorders.data.greenWords[2] & 0xFFFF);
  u8* block = nullptr;
  const ErrorCode error = MemAllocateMemory(capacity * 8 + 32, &gBorders.blocks[5], &block, MID_MERRIT2, 0);
  if (error != kErrNone) {
    ErrFatalError(error);
    return;
  }

  i32 previousX = 131072000;  // 2000 m: no vertex shares it
  i32 previousZ = 131072000;
  u32 written = 0;
  auto take = [&](const Vertex& vertex) {
    // A vertex sharing either coordinate with the one before is dropped, as the green grid's
    // clipping has always expected.
    if (vertex.x == previousX || vertex.z == previousZ) return;
    WriteLeU32(block + 32 + written * 8, static_cast<u32>(vertex.x));
    WriteLeU32(block + 36 + written * 8, static_cast<u32>(vertex.z));
    // Updated only when a vertex is kept, so the comparison is with the last one written: after
    // (1, 1), the vertex (1, 2) is dropped, and (3, 2) is then kept because it differs from (1, 1)
    // in both.
    previousX = vertex.x;
    previousZ = vertex.z;
    ++written;
  };
  for (const auto& [s, forwards] : chain) {
    const StringRec& str = gBorders.data.strings[s];
    // A lone string gives all its vertices. In a longer chain each string leaves out its far end,
    // because the next one begins there, and the last one's far end is the start again when the
    // outline closes.
    if (chain.size() == 1) {
      for (u32 i = str.first; i <= str.last; ++i) take(v[i]);
    } else if (forwards) {
      for (u32 i = str.first; i < str.last; ++i) take(v[i]);
    } else {
      for (u32 i = str.last; i > str.first; --i) take(v[i]);
    }
  }
  // Has to wait for the loop above, since the vertex count replaces the low half of the third
  // word. The eighth word is the vertices' offset and not the one from the file.
  const u32 header[8] = {gBorders.data.greenWords[0], gBorders.data.greenWords[1],
                         (gBorders.data.greenWords[2] & 0xFFFF0000u) | written,
                         gBorders.data.greenWords[3], gBorders.data.greenWords[4], gBorders.data.greenWords[5],
                         gBorders.data.greenWords[6], 32};
  for (int i = 0; i < 8; ++i) WriteLeU32(block + 4 * i, header[i]);
  gBorders.greenCount = static_cast<u16>(written);
}

MemHandle BorderGetGreenBorderHandle() { return gBorders.blocks[5]; }
u16 BorderGetGreenBorderCount() { return gBorders.greenCount; }

// A surface number of 36 or more costs 0, the same as surface 1.
f32 BorderGetSurfaceCost(u16 surface) { return surface < gBorders.surfaceCost.size() ? gBorders.surfaceCost[surface] : 0.0f; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kBordersReset(kStateLayerCourse, [] { gBorders = BordersState{}; });
