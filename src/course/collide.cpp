/*
 * Tests one straight step of the ball against the course's pictures, primitives and meshes, and
 * turns the nearest contact into a bounce, a slowing or a changed end point. TestPath runs the
 * picture test and then the shape test over one shared Contact, which each candidate must beat on
 * squared distance, and then works out the response in a frame whose y axis is the surface normal.
 * ColProbeWaterColumn sends vertical steps through the same path without a flight, so nothing is
 * bounced or reported. The column reader decodes packed picture pixels, which must be read in
 * order from the bottom of a column. The class of the last contact is the state kept between
 * calls.
 */
#include "course/collide.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "course/landscape.h"
#include "course/materials.h"
#include "course/solids.h"
#include "platform/statereset.h"

namespace {

constexpr f64 kDegreesPerRadian = 57.29577866666166;
constexpr f64 kHalfTurn = 3.1415927;
constexpr f64 kQuarterTurn = 1.57079635;
constexpr f64 kFixed = 65536.0;
constexpr f64 kFar = 9e15;
constexpr i32 kSearchMargin = 0x28000;  // 2.5 m round every solid's reach
constexpr i32 kStayPut = 3277;          // 0.05 m: a hit this near the start leaves the ball there
constexpr u16 kNotLanded = 0x7FFF;

enum ContactClass : u16 { kNone = 0, kPrimitive = 1, kMesh = 2, kTree = 3, kPicture = 4 };

// The module's state: one struct, which the tests' one reset makes fresh.
struct CollideState {
  u16 lastClass = kNone;
};
CollideState gCollide;

// The reach is a cube, not a sphere: each axis is compared by itself. The subtraction is done in
// 64 bits because two 32-bit coordinates can lie further apart than 32 signed bits hold.
bool Near(const WorldPos& a, const WorldPos& b, i64 reach) {
  return std::llabs(static_cast<i64>(a.x) - b.x) <= reach &&
         std::llabs(static_cast<i64>(a.y) - b.y) <= reach &&
         std::llabs(static_cast<i64>(a.z) - b.z) <= reach;
}

void Relative(const WorldPos& point, const WorldPos& origin, f64 out[3]) {
  out[0] = (static_cast<f64>(point.x) - origin.x) / kFixed;
  out[1] = (static_cast<f64>(point.y) - origin.y) / kFixed;
  out[2] = (static_cast<f64>(point.z) - origin.z) / kFixed;
}

// ---- a primitive's shape space -------------------------------------------------------------

struct Shape {
  f64 scale[3];     // metres per shape unit
  f64 rotation[3];  // radians
};

// Scales come in as 16.16 and rotations in degrees. A scale of 65536 becomes 1 metre per shape
// unit, so a box running from -5 to 5 is then 10 m wide.
Shape ShapeOf(const ColPrimitive& solid) {
  Shape s{};
  for (int i = 0; i < 3; ++i) {
    s.scale[i] = solid.scale[i] / kFixed;
    s.rotation[i] = solid.rotation[i] / kDegreesPerRadian;
  }
  return s;
}

// Turns about x, then y, then z. WorldToShape must undo the same turns in the opposite order, so a
// change to the order here has to be mirrored there.
void RotateShape(f64 v[3], const Shape& s) {
  if (s.rotation[0] != 0) ColRotateXZ(&v[1], &v[2], s.rotation[0]);
  ColRotateXZ(&v[2], &v[0], s.rotation[1]);
  if (s.rotation[2] != 0) ColRotateXZ(&v[0], &v[1], s.rotation[2]);
}

void ShapeToWorld(f64 p[3], const Shape& s) {
  for (int i = 0; i < 3; ++i) p[i] *= s.scale[i];
  RotateShape(p, s);
}

// Used for points as the last step of WorldToShape, and for normals in TestPath, where dividing by
// the scale before rotating keeps the normal at right angles to an unevenly stretched surface.
void UnscaleShape(f64 v[3], const Shape& s) {
  // The loader refuses a scale of 0, so each division is sound.
  v[2] /= s.scale[2];
  v[1] /= s.scale[1];
  v[0] /= s.scale[0];
}

void WorldToShape(f64 p[3], const Shape& s) {
  if (s.rotation[2] != 0) ColRotateXZ(&p[0], &p[1], -s.rotation[2]);
  ColRotateXZ(&p[2], &p[0], -s.rotation[1]);
  if (s.rotation[0] != 0) ColRotateXZ(&p[1], &p[2], -s.rotation[0]);
  UnscaleShape(p, s);
}

// ---- the unit shapes' hit tests (P, Q in shape units) --------------------------------------------

bool HitPlate(const f64 p[3], const f64 q[3], f64 hit[3], f64 normal[3]) {
  // The plate is the square from -5 to 5 in the plane z = 0, edges included, and it can be crossed
  // from either side.
  f64 t = 0;
  if (!ColPlaneCrossing(p[2], q[2], 0, &t)) return false;
  hit[0] = p[0] + t * (q[0] - p[0]);
  hit[1] = p[1] + t * (q[1] - p[1]);
  hit[2] = 0;
  if (hit[0] < -5 || hit[0] > 5 || hit[1] < -5 || hit[1] > 5) return false;
  normal[0] = 0;
  normal[1] = 0;
  // The normal points back to the side the ball came from, so the caller's check against the
  // direction of travel passes from both sides.
  normal[2] = p[2] > q[2] ? 1 : -1;
  return true;
}

bool HitBox(const f64 p[3], const f64 q[3], f64 hit[3], f64 normal[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    // Only the face turned towards the start can be entered. Moving from x = 7 to x = 4 tests the
    // face at 5 and gives t = (5 - 7) / (4 - 7) = 2/3. A step that starts inside the box meets no
    // face.
    const f64 face = q[axis] - p[axis] <= 0 ? 5 : -5;
    f64 t = 0;
    if (!ColPlaneCrossing(p[axis], q[axis], face, &t)) continue;
    bool inside = true;
    for (int other = 0; other < 3; ++other) {
      if (other == axis) continue;
      hit[other] = p[other] + t * (q[other] - p[other]);
      inside = inside && hit[other] > -5 && hit[other] < 5;
    }
    if (!inside) continue;
    hit[axis] = face;
    normal[0] = normal[1] = normal[2] = 0;
    normal[axis] = face > 0 ? 1 : -1;
    return true;
  }
  return false;
}

bool HitSphere(const f64 p[3], const f64 q[3], f64 hit[3], f64 normal[3]) {
  f64 d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const f64 length2 = ColDotProduct(d, d);
  ColNormalize(d);
  // b is the distance along the step to the point nearest the centre, and disc is 25 less the
  // squared miss distance there. From (0, 8, 0) to (0, 4, 0), b is 8, disc is 25 and s is 3, so
  // the hit is at y = 5.
  const f64 b = -ColDotProduct(p, d);
  const f64 disc = 25 - (ColDotProduct(p, p) - b * b);
  if (disc < 0) return false;
  const f64 s = b - std::sqrt(disc);
  // A negative s means the sphere was entered before the start, or the start is inside it; s
  // beyond the step's length means it is not reached yet.
  if (s < 0 || s * s > length2) return false;
  for (int i = 0; i < 3; ++i) {
    hit[i] = p[i] + s * d[i];
    normal[i] = hit[i] / 5;
  }
  return true;
}

bool HitCylinder(const f64 p[3], const f64 q[3], f64 hit[3], f64 normal[3]) {
  // The cylinder stands along y with radius 1 and ends at -2.5 and 2.5. The end cap facing the
  // start is tried first; a crossing outside its circle falls through to the side.
  const f64 cap = q[1] - p[1] <= 0 ? 2.5 : -2.5;
  f64 t = 0;
  if (ColPlaneCrossing(p[1], q[1], cap, &t)) {
    const f64 x = p[0] + t * (q[0] - p[0]);
    const f64 z = p[2] + t * (q[2] - p[2]);
    if (x * x + z * z <= 1) {
      hit[0] = x;
      hit[1] = cap;
      hit[2] = z;
      normal[0] = normal[2] = 0;
      normal[1] = cap > 0 ? 1 : -1;
      return true;
    }
  }
  // With y dropped, the side becomes a circle of radius 1 in the x-z plane, solved in the same way
  // as the sphere.
  const f64 o[3] = {p[0], 0, p[2]};
  f64 d[3] = {q[0] - p[0], 0, q[2] - p[2]};
  const f64 length2 = d[0] * d[0] + d[2] * d[2];
  ColNormalize(d);
  const f64 b = -ColDotProduct(o, d);
  const f64 disc = 1 - (ColDotProduct(o, o) - b * b);
  if (disc < 0) return false;
  const f64 s = b - std::sqrt(disc);
  if (s < 0 || s * s > length2) return false;
  hit[0] = p[0] + s * d[0];
  hit[2] = p[2] + s * d[2];
  hit[1] = p[1];  // the side is met at the start's height
  if (hit[1] > 2.5 || hit[1] < -2.5) return false;
  normal[0] = hit[0];
  normal[1] = 0;
  normal[2] = hit[2];
  return true;
}

// ---- the nearest contact ---------------------------------------------------------------------------

struct Contact {
  // Squared metres, so comparing needs no root; the first value is larger than any distance
  // between 16.16 positions. Pictures must be strictly nearer to replace it, while primitives and
  // meshes also win a tie.
  f64 best = kFar;
  u16 cls = kNone;
  u16 material = 0;
  f64 normal[3] = {0, 0, 0};
  f64 point[3] = {0, 0, 0};  // metres, world
  f64 foliage = 1;           // velocity factor through foliage
  Shape shape{};             // the primitive met, for its normal
};

// Material 0 becomes 1, and a number above the highest becomes the highest: with 12 materials, 20
// gives 12. A highest of 0 sets no upper limit.
u16 ClampMaterial(u16 material) {
  const u32 highest = ColGetHighestMaterial();
  if (material == 0) material = 1;
  if (highest != 0 && material > highest) material = static_cast<u16>(highest);
  return material;
}

// Picture value 3 counts as 2.
u8 Value(u8 pixel) { return pixel == 3 ? 2 : pixel; }

void TestPictures(const WorldPos& start, const WorldPos& end, Contact* c) {
  const MemHandle table = ColGetBmapTable();
  const u16 count = ColGetBmapCount();
  if (table == 0 || count == 0) return;
  const u8* records = ColLock<const u8>(table);
  if (records == nullptr) return;
  for (u16 i = 0; i < count; ++i) {
    const u8* record = ColGetRecord(records, i);
    if (ReadLeU16(record) & kColSelectedBit) continue;
    const ColPicture pic = ColReadPicture(record);
    if (!Near(end, pic.position, static_cast<i64>(std::max(pic.height, pic.halfWidth)) + kSearchMargin)) {
      continue;
    }
    f64 p[3], q[3];
    Relative(start, pic.position, p);
    Relative(end, pic.position, q);
    // The squared horizontal length of the step, taken before the rotation, which would not change
    // it. Multiplied by t squared below, it gives the squared horizontal distance from the start
    // to the crossing.
    const f64 d2 = (p[2] - q[2]) * (p[2] - q[2]) + (p[0] - q[0]) * (p[0] - q[0]);
    // Turns both ends into the picture's own frame, where x runs across its width, y runs up from
    // its foot and the picture lies in the plane z = 0.
    ColRotateXZ(&p[0], &p[2], -static_cast<f64>(pic.heading));
    ColRotateXZ(&q[0], &q[2], -static_cast<f64>(pic.heading));
    f64 t = 0;
    if (!ColPlaneCrossing(p[2], q[2], 0, &t)) continue;
    const f64 x = p[0] + t * (q[0] - p[0]);
    const f64 y = p[1] + t * (q[1] - p[1]);
    if (!(std::fabs(x) * kFixed <= pic.halfWidth && y * kFixed <= pic.height && y >= 0)) continue;
    const f64 distance = d2 * t * t;
    if (!(distance < c->best)) continue;

    if (pic.shape == 0) continue;
    const u8* shape = ColLock<const u8>(pic.shape);
    if (shape == nullptr) continue;
    const u32 size = MemGetSizeofMemoryBlock(pic.shape);
    const ColPictureSize dim = ColGetPictureSize(shape, size);
    const i32 w = dim.width, h = dim.height;
    if (w < 1 || h < 1) continue;
    const f64 halfWidth = pic.halfWidth / kFixed;
    const f64 height = pic.height / kFixed;
    // Columns count from the +x side. With 64 columns, x = 0 gives 64 - 32 = 32, x at half of
    // halfWidth gives 64 - 48 = 16, and x = halfWidth gives 0. The far -x edge gives 64, which the
    // range check below refuses.
    const i32 k = w - static_cast<i32>(std::trunc(x / halfWidth * w / 2 + std::trunc(w / 2)));
    // Row 0 is the top. With 100 rows, the foot gives 99 and half the height gives 49; the very
    // top gives -1 and is refused below.
    const i32 r = static_cast<i32>(std::trunc(h - 1 - h * y / height));
    if (k < 0 || k >= w || r < 0 || r >= h) continue;
    ColColumnReader reader;
    ColStartColumn(&reader, shape, size, k);
    ColSkipPixels(&reader, h - r - 1);
    const u8 pixel = Value(ColReadPixel(&reader));
    // Value 0 is a gap in the picture: the ball passes, and a later picture or shape can still be
    // met.
    if (pixel == 0) continue;

    // The normal starts along the picture's z axis with length 3, which sets how strongly the wood
    // pixels counted below can tilt it.
    f64 n[3] = {0, 0, 3.0};
    // Foliage and wood may be given in either order, so the pixel value standing for each is
    // worked out from the order found.
    const bool tree = (pic.materialA == kColFoliage && pic.materialB == kColWood) ||
                      (pic.materialA == kColWood && pic.materialB == kColFoliage);
    u16 cls = kPicture;
    u16 material = pixel == 1 ? pic.materialA : pic.materialB;
    f64 foliageFactor = 1;
    if (tree) {
      const u8 foliageValue = pic.materialA == kColFoliage ? 1 : 2;
      const u8 woodValue = pic.materialA == kColWood ? 1 : 2;
      i32 foliage = 0, wood = 0;
      if (pixel == foliageValue) {
        // A direct hit on foliage counts as a full neighbourhood of nine, without reading the
        // pixels around it.
        foliage = 9;
      } else {
        const i32 c0 = std::max(k - 1, 0), c1 = std::min(k + 1, w - 1);
        const i32 r0 = std::max(r - 1, 0), r1 = std::min(r + 1, h - 1);
        for (i32 ci = c0; ci <= c1; ++ci) {
          ColColumnReader around;
          ColStartColumn(&around, shape, size, ci);
          // Rows are stored bottom up: row r1 comes first.
          ColSkipPixels(&around, h - r1 - 1);
          for (i32 ri = r1; ri >= r0; --ri) {
            const u8 v = Value(ColReadPixel(&around));
            if (v == woodValue) {
              ++wood;
              // Each wood pixel shifts the normal by its offset, and even surroundings cancel out.
              // With wood in columns k and k + 1 over three rows, the x part becomes 3, leaning
              // the normal 45 degrees towards +x, away from the wood, since columns run against x.
              n[0] += ci - k;
              n[1] -= ri - r;
            } else if (v == foliageValue) {
              ++foliage;
            }
          }
        }
      }
      if (wood >= 4) {
        cls = kTree;
        material = kColWood;
      } else if (foliage > 2) {
        cls = kTree;
        material = kColFoliage;
        // The more foliage, the more speed is lost: 9 pixels leave a tenth of the velocity and 5
        // leave half.
        foliageFactor = 1 - foliage / 10.0;
      } else {
        // A glancing touch of a trunk's edge: no material to hit, so nothing is met here.
        continue;
      }
    }
    // The contact is written after the last test that can reject this picture, so a rejected one
    // leaves the earlier nearest contact intact.
    c->best = distance;
    c->cls = cls;
    c->material = material;
    c->foliage = foliageFactor;
    // The contact point is the step's start, not the crossing. When the ball bounces, it therefore
    // ends the step where it began.
    c->point[0] = start.x / kFixed;
    c->point[1] = start.y / kFixed;
    c->point[2] = start.z / kFixed;
    ColRotateXZ(&n[0], &n[2], static_cast<f64>(pic.heading));
    for (int a = 0; a < 3; ++a) c->normal[a] = n[a];
  }
}

void Vertex(const u8* table, u32 size, u32 vertexAt, u32 index, f64 out[3]) {
  // The offset is formed in 64 bits so that a huge index cannot wrap round and pass the size
  // check.
  const u64 at = vertexAt + static_cast<u64>(index) * kColVertexSize;
  if (at + kColVertexSize > size) {  // refused at load; never trusted here either
    out[0] = out[1] = out[2] = 0;
    return;
  }
  for (int i = 0; i < 3; ++i) out[i] = ReadLeF64(table + at + 8 * i);
}

void Sub(const f64 a[3], const f64 b[3], f64 out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

void Cross(const f64 a[3], const f64 b[3], f64 out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void TestMesh(const u8* table, u32 size, const ColMesh& mesh, const WorldPos& start,
              const WorldPos& end, Contact* c) {
  if (!Near(end, mesh.position, static_cast<i64>(mesh.reach) + kSearchMargin)) return;
  const u32 vertexAt = ReadLeU32(table + 4);
  const u32 faceAt = ReadLeU32(table + 8);
  f64 p[3], q[3];
  Relative(start, mesh.position, p);
  Relative(end, mesh.position, q);
  f64 d[3];
  Sub(q, p, d);
  // Faces have no fixed length: each is a corner count followed by that many vertex indices, so
  // they must be walked in order from the first word.
  u64 word = static_cast<u64>(std::max(mesh.firstFaceWord, 0));
  for (i32 face = 0; face < mesh.faceCount; ++face) {
    if (faceAt + 4 * (word + 1) > size) return;
    const u32 corners = ReadLeU32(table + faceAt + 4 * word);
    // The next face can be found only through a valid count, so a bad count or an overrun ends the
    // whole mesh instead of skipping one face.
    if (corners < 3 || corners > 5 || faceAt + 4 * (word + 1 + corners) > size) return;
    f64 m[5][3];
    for (u32 k = 0; k < 5; ++k) {
      // Unused corners repeat the first one. Indices 7, 8, 9 become 7, 8, 9, 7, 7, so the third
      // edge, from corner 2 to corner 3, closes the triangle without a special case.
      const u32 index = k < corners ? ReadLeU32(table + faceAt + 4 * (word + 1 + k))
                                    : ReadLeU32(table + faceAt + 4 * (word + 1));
      Vertex(table, size, vertexAt, index, m[k]);
    }
    word += 1 + corners;

    f64 e1[3], e2[3], normal[3];
    Sub(m[1], m[0], e1);
    Sub(m[2], m[0], e2);
    Cross(e1, e2, normal);
    const f64 length = ColVectorLength(normal);
    if (length == 0) continue;  // a face with no area has no side to hit
    f64 mp[3], mq[3];
    Sub(m[0], p, mp);
    Sub(m[0], q, mq);
    const f64 da = ColDotProduct(mp, normal);
    const f64 db = ColDotProduct(mq, normal);
    // Both ends strictly on one side means no crossing; an end lying exactly on the plane is still
    // tested.
    if ((da < 0 && db < 0) || (da > 0 && db > 0)) continue;
    const f64 dan = da / length;
    if (!(dan * dan <= c->best)) continue;
    const f64 dbn = db / length;
    // dan and dbn are signed distances to the plane in metres. A start at -2 and an end at 1 give
    // t = 2/3. If they differ by less than 0.00001, the step runs along the plane and the start is
    // taken.
    const f64 t = std::fabs(dbn - dan) >= 1e-05 ? -dan / (dbn - dan) : 0.0;
    f64 h[3] = {p[0] + t * d[0], p[1] + t * d[1], p[2] + t * d[2]};

    // Edges: (m0, m1), (m1, m2), (m2, m3) and, for four or five corners, (m3, m4), and for
    // five (m4, m0); the last closes the face.
    f64 side[3];
    Sub(m[2], m[1], side);
    // The edge value s below grows with the normal's length, the edge's length and the distance
    // from the edge, so this allows about 1 mm outside an edge as long as m1 to m2.
    const f64 tolerance = -0.001 * length * ColVectorLength(side);
    const int edges = corners == 3 ? 3 : corners == 4 ? 4 : 5;
    bool inside = true;
    for (int e = 0; e < edges && inside; ++e) {
      const f64* a = m[e];
      const f64* b = m[e == 4 ? 0 : e + 1];
      f64 ab[3], ah[3], x[3];
      Sub(b, a, ab);
      Sub(h, a, ah);
      Cross(ab, ah, x);
      const f64 s = ColDotProduct(x, normal);
      if (s < tolerance) inside = false;
      // In a mesh of several faces the closing edge gets no such allowance.
      if (mesh.faceCount > 1 && e == edges - 1 && s < 0) inside = false;
    }
    if (!inside) continue;
    if (mesh.faceCount == 1) {
      // A lone face is two-sided: it is turned to face the ball (its normal against the
      // segment), and the ball stops a tenth of its step short of it.
      if (ColDotProduct(normal, d) > 0) {
        for (f64& v : normal) v = -v;
      }
      for (int i = 0; i < 3; ++i) h[i] -= 0.1 * d[i];
    }
    c->best = dan * dan;
    c->cls = kMesh;
    c->material = mesh.material == 0 ? 1 : mesh.material;
    for (int i = 0; i < 3; ++i) {
      c->normal[i] = normal[i];
      c->point[i] = (i == 0 ? mesh.position.x : i == 1 ? mesh.position.y : mesh.position.z) / kFixed + h[i];
    }
  }
}

void TestShapes(const WorldPos& start, const WorldPos& end, Contact* c) {
  const MemHandle table = ColGetCollTable();
  const u16 count = ColGetCollCount();
  if (table == 0 || count == 0) return;
  const u8* records = ColLock<const u8>(table);
  if (records == nullptr) return;
  const u32 size = MemGetSizeofMemoryBlock(table);
  for (u16 i = 0; i < count; ++i) {
    const u8* record = ColGetRecord(records, i);
    const u16 word = ReadLeU16(record);
    if (word & kColSelectedBit) continue;
    const u16 kind = ColSolidKind(word);
    if (kind == kColKindMesh) {
      TestMesh(records, size, ColReadMesh(record), start, end, c);
      continue;
    }
    if (kind > kColKindPlate || kind == kColKindNothing) continue;
    const ColPrimitive solid = ColReadPrimitive(record);
    if (kind == kColKindPlate) {
      const f32 rx = solid.rotation[0];
      // A turn of 90 degrees about x lays the plate flat. It can then be crossed only if its
      // height lies between the step's two ends, which rejects it cheaply: at 2 m, a step from 5 m
      // down to 4 m is skipped.
      const bool level = (rx > 89.99f && rx < 90.01f) || (rx > -90.01f && rx < -89.99f);
      if (level && !((solid.position.y >= std::min(start.y, end.y)) &&
                     (solid.position.y <= std::max(start.y, end.y)))) {
        continue;
      }
    }
    i64 largest = 0;
    for (i32 s : solid.scale) largest = std::max<i64>(largest, std::llabs(s));
    // Ten scale units cover every unit shape in any rotation: the furthest point, a box corner, is
    // 5 times the root of 3, or about 8.7 units, from the centre.
    if (!Near(end, solid.position, 10 * largest + kSearchMargin)) continue;
    const Shape shape = ShapeOf(solid);
    f64 p[3], q[3];
    Relative(start, solid.position, p);
    Relative(end, solid.position, q);
    // Both ends go through the same linear mapping, so the fraction of the step at which a surface
    // is crossed is the same in shape space as in the world.
    WorldToShape(p, shape);
    WorldToShape(q, shape);
    f64 hit[3], normal[3];
    bool met = false;
    switch (kind) {
      case kColKindBox: met = HitBox(p, q, hit, normal); break;
      case kColKindSphere: met = HitSphere(p, q, hit, normal); break;
      case kColKindCylinder: met = HitCylinder(p, q, hit, normal); break;
      case kColKindPlate: met = HitPlate(p, q, hit, normal); break;
      default: break;
    }
    if (!met) continue;
    const f64 d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    // A step moving along the normal is leaving the surface and is not a hit.
    if (ColDotProduct(d, normal) > 0) continue;
    ShapeToWorld(hit, shape);
    hit[0] += solid.position.x / kFixed;
    hit[1] += solid.position.y / kFixed;
    hit[2] += solid.position.z / kFixed;
    const f64 s[3] = {start.x / kFixed, start.y / kFixed, start.z / kFixed};
    // Distance is measured after the return to world metres, since shape units differ between
    // solids and even between the axes of one solid.
    const f64 distance = ColPointDistance(hit, s);
    const f64 distance2 = distance * distance;
    if (!(distance2 <= c->best)) continue;
    c->best = distance2;
    c->cls = kPrimitive;
    c->material = ClampMaterial(solid.material);
    // The normal stays in shape space for now; TestPath turns it into the world once, for the
    // contact that wins.
    c->shape = shape;
    for (int a = 0; a < 3; ++a) {
      c->normal[a] = normal[a];
      c->point[a] = hit[a];
    }
  }
}

Fixed ToFixed(f64 metres) {
  // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
  // The fraction is cut towards zero: -1.5 m gives -98304.
  return static_cast<Fixed>(std::clamp(std::trunc(metres * kFixed), -2147483648.0, 2147483647.0));
}

// The whole test; a probe (no flight) bounces nothing and sends no facts (only whether
// something is met matters to it).
u16 TestPath(WorldPos* start, WorldPos* end, f64 spin[3], f64 velocity[3], const ColFlight* flight) {
  const bool probe = flight == nullptr;
  Contact c;
  TestPictures(*start, *end, &c);
  TestShapes(*start, *end, &c);
  if (c.cls == kNone) return 0;
  // Set before the check for leaving a surface further down, so it also changes for a contact that
  // is then dropped, and during probes.
  gCollide.lastClass = c.cls;

  if (c.cls == kPrimitive) {
    UnscaleShape(c.normal, c.shape);
    RotateShape(c.normal, c.shape);
  }
  bool told = false;
  // A tree met before the first landing reports its own facts, and told keeps the general report
  // near the end from following it.
  if (c.cls == kTree && !probe && flight->firstLandingStep() == kNotLanded) {
    flight->noteFact(36, -1);
    flight->noteFact(37, -1000);
    told = true;
  }
  if (c.cls == kTree && c.material == kColFoliage) {
    // Foliage only slows the ball: the end point and spin stay as they are and there is no bounce.
    // With a factor of 0.1, a velocity part of 20 becomes 2.
    for (int i = 0; i < 3; ++i) velocity[i] *= c.foliage;
    return kColFoliage;
  }

  // The contact frame: y along the normal.
  f64* n = c.normal;
  // Two turns bring the normal onto y: the first removes its x part, the second its z part. Where
  // the y part is nearly 0, a quarter turn by sign is used. An upright normal (0, 0, 3) takes a
  // negative quarter turn in both and becomes (0, 3, 0).
  const f64 angle1 = std::fabs(n[1]) >= 0.001 ? std::atan2(n[0], n[1])
                     : n[0] > 0                ? kQuarterTurn
                                               : -kQuarterTurn;
  ColRotateXZ(&n[0], &n[1], angle1);
  f64 angle2 = std::fabs(n[1]) >= 0.001 ? -std::atan2(n[2], n[1])
               : n[2] > 0                ? -kQuarterTurn
                                         : kQuarterTurn;
  f64 v[3] = {velocity[0], velocity[1], velocity[2]};
  f64 s[3] = {spin[0], spin[1], spin[2]};
  ColRotateXZ(&v[0], &v[1], angle1);
  ColRotateXZ(&v[1], &v[2], angle2);
  if (v[1] > 0) {
    if (c.cls == kPrimitive || c.cls == kMesh) return 0;  // leaving a one-sided surface
    // A picture has two faces: met from behind, turn the frame half round.
    v[1] = -v[1];
    v[2] = -v[2];
    angle2 += kHalfTurn;
  }
  // The spin is turned after the possible half turn above, so that it shares the velocity's frame;
  // bounce needs both in the same axes.
  ColRotateXZ(&s[0], &s[1], angle1);
  ColRotateXZ(&s[1], &s[2], angle2);
  const u16 material = ClampMaterial(c.material);
  if (!probe) flight->bounce(v, s, static_cast<u8>(material));
  // The turns are undone in reverse order with the same angles, including the half turn if one was
  // added.
  ColRotateXZ(&s[1], &s[2], -angle2);
  ColRotateXZ(&s[0], &s[1], -angle1);
  ColRotateXZ(&v[1], &v[2], -angle2);
  ColRotateXZ(&v[0], &v[1], -angle1);
  for (int i = 0; i < 3; ++i) {
    velocity[i] = v[i];
    spin[i] = s[i];
  }

  WorldPos contact{ToFixed(c.point[0]), ToFixed(c.point[1]), ToFixed(c.point[2])};
  // On water the ball keeps the exact contact point. Elsewhere it is drawn back a twentieth of the
  // way to the start, clear of the surface: a contact 20 m away ends at 19 m.
  if (material != kColWater) {
    if (Near(contact, *start, kStayPut)) {
      contact = *start;
    } else {
      contact.x = static_cast<Fixed>(contact.x - (static_cast<i64>(contact.x) - start->x) / 20);
      contact.y = static_cast<Fixed>(contact.y - (static_cast<i64>(contact.y) - start->y) / 20);
      contact.z = static_cast<Fixed>(contact.z - (static_cast<i64>(contact.z) - start->z) / 20);
    }
  }
  *end = contact;
  if (!told && !probe && flight->firstLandingStep() == kNotLanded) {
    flight->noteFact(36, material == kColWater ? 4 : -2);
    flight->noteFact(37, -1000);
  }
  // ClampMaterial gives at least 1, so this result cannot be mistaken for the 0 that means nothing
  // was met.
  return material;
}

}  // namespace

// ---- .WTF pictures -------------------------------------------------------------------------------

ColPictureSize ColGetPictureSize(const u8* picture, u32 size) {
  if (picture == nullptr || size < 8) return {};
  return {static_cast<i16>(ReadLeU16(picture + 4)), static_cast<i16>(ReadLeU16(picture + 6))};
}

void ColStartColumn(ColColumnReader* reader, const u8* picture, u32 size, i32 column) {
  *reader = ColColumnReader{};
  reader->data = picture;
  // After an 8-byte header comes one 32-bit word per column: the low 18 bits are the byte offset
  // of its data, the high 14 bits the starting count. 0x00100400 means offset 1024 and count 4.
  // The next word's offset marks the end, so the last column needs a word after it too.
  const u64 entryAt = 8 + 4 * static_cast<u64>(column);
  if (picture == nullptr || column < 0 || entryAt + 8 > size) return;  // an empty column
  const u32 entry = ReadLeU32(picture + entryAt);
  const u32 next = ReadLeU32(picture + entryAt + 4);
  const u32 from = entry & 0x3FFFF;
  const u32 to = next & 0x3FFFF;
  if (from > to || to > size) return;
  reader->bit = from * 8;
  reader->end = to;
  reader->count = static_cast<i32>(entry >> 18);
}

u32 ColPeekBits(const ColColumnReader* r) {
  // Takes eight bits, lowest first, which may span two bytes: at bit 13, three come from byte 1
  // and five from byte 2. Bytes past the column's end read as 0, and the position does not move.
  const u32 at = r->bit >> 3;
  u32 word = 0;
  if (at < r->end) word = r->data[at];
  if (at + 1 < r->end) word |= static_cast<u32>(r->data[at + 1]) << 8;
  return (word >> (r->bit & 7)) & 0xFF;
}

void ColSkipBits(ColColumnReader* r, u32 bits) { r->bit += bits; }

u8 ColReadPixel(ColColumnReader* r) {
  const auto atEnd = [r] { return (r->bit >> 3) >= r->end; };
  if (r->count == 0 && atEnd()) return 0;
  // Value 3 marks the mode in which pixels are stored singly, two bits each. A further 3 there
  // ends the mode, and a new code is read below.
  if (r->value == 3 && (ColPeekBits(r) & 3) == 3) {
    ColSkipBits(r, 2);
    r->value = 0;
    r->count = 0;
    if (atEnd()) return 0;
  }
  if (r->count < 1 && r->value != 3) {
    const u32 b = ColPeekBits(r);
    if ((b & 3) < 3) {
      ColSkipBits(r, 8);
      r->value = static_cast<i32>(b & 3);
      // A run is one byte: the low two bits hold the value and the upper six the length less 4, so
      // lengths go from 4 to 67. Byte 0x15 is nine pixels of value 1.
      r->count = static_cast<i32>(b >> 2) + 4;
    } else {
      ColSkipBits(r, 2);
      r->value = 3;
      r->count = 0;
    }
  }
  if (r->value != 3) {
    --r->count;
    return static_cast<u8>(r->value);
  }
  if (atEnd()) return 0;
  const u32 b = ColPeekBits(r);
  ColSkipBits(r, 2);
  r->count = 0;
  if ((b & 15) != 15) return static_cast<u8>(b & 3);
  ColSkipBits(r, 2);
  return 0;
}

void ColSkipPixels(ColColumnReader* r, i32 count) {
  while (count > 0) {
    // A run is skipped in one go, but single pixels must be decoded one by one because their codes
    // can change the mode. A count of 0 or less moves nothing.
    if (r->value != 3 && r->count > 0) {
      const i32 take = std::min(count, r->count);
      r->count -= take;
      count -= take;
    } else {
      ColReadPixel(r);
      --count;
    }
  }
}

// ---- geometry -----------------------------------------------------------------------------------

void ColRotateXZ(f64* a, f64* b, f64 angle) {
  const f64 c = std::cos(angle), s = std::sin(angle);
  // Both old values are copied first because each result needs both. A positive angle turns a
  // towards b, and callers pass any pair of axes, not just x and z.
  const f64 x = *a, y = *b;
  *a = x * c - y * s;
  *b = x * s + y * c;
}

f64 ColDotProduct(const f64 a[3], const f64 b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
f64 ColVectorLength(const f64 v[3]) { return std::sqrt(ColDotProduct(v, v)); }
f64 ColPointDistance(const f64 a[3], const f64 b[3]) {
  const f64 d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return ColVectorLength(d);
}

void ColTriangleNormal(f64 out[3], const f64 p[3], const f64 q[3], const f64 r[3]) {
  f64 a[3], b[3];
  Sub(q, p, a);
  Sub(r, p, b);
  Cross(a, b, out);
}

void ColNormalize(f64 v[3]) {
  const f64 length2 = ColDotProduct(v, v);
  // A vector shorter than 0.01 becomes the x axis instead of being divided by almost nothing, so
  // the result always has unit length.
  if (length2 < 0.0001) {
    v[0] = 1;
    v[1] = v[2] = 0;
    return;
  }
  const f64 length = std::sqrt(length2);
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

u16 ColPlaneCrossing(f64 a, f64 b, f64 level, f64* t) {
  // A positive level is crossed only downwards and a negative one only upwards, which makes the
  // faces of a box one-sided; level 0 is crossed both ways. Merely touching the level does not
  // count.
  const bool enters = level > 0   ? (a > level && level > b)
                      : level < 0 ? (a < level && level < b)
                                  : ((a > 0 && b < 0) || (a < 0 && b > 0));
  if (!enters) return 0;
  if (std::fabs(b - a) >= 0.0001) {
    *t = (level - a) / (b - a);
    return 1;
  }
  *t = 0.5;
  return 0;
}

// ---- the path test --------------------------------------------------------------------------------

u16 ColTestSegment(WorldPos* start, WorldPos* end, f64 spin[3], f64 velocity[3], const ColFlight& flight) {
  // When this returns 0, the end, spin and velocity are unchanged; otherwise they are updated in
  // place as the contact requires.
  return TestPath(start, end, spin, velocity, &flight);
}

u16 ColProbeWaterColumn(const WorldPos* point) {
  const MemHandle table = ColGetCollTable();
  const u16 count = ColGetCollCount();
  if (table == 0 || count == 0) return 0;
  const u8* records = ColLock<const u8>(table);
  if (records == nullptr) return 0;
  const i64 ground = SplGetGroundHeight(point);
  i64 low = 10000000, high = -10000000;
  bool found = false;
  for (u16 i = 0; i < count; ++i) {
    const u8* record = ColGetRecord(records, i);
    const u16 word = ReadLeU16(record);
    if (word & kColSelectedBit) continue;
    const u16 kind = ColSolidKind(word);
    i64 across = 0, up = 0;
    WorldPos at;
    if (kind == kColKindPlate) {
      const ColPrimitive plate = ColReadPrimitive(record);
      if (plate.material != kColWater) continue;
      // A plate's square runs 5 scales each way from its centre, whichever way it is turned.
      i64 largest = 0;
      for (i32 s : plate.scale) largest = std::max<i64>(largest, std::llabs(s));
      across = 5 * largest;
      up = std::llabs(plate.scale[1]);
      at = plate.position;
    } else if (kind == kColKindMesh) {
      const ColMesh mesh = ColReadMesh(record);
      if (mesh.material != kColWater) continue;
      across = std::llabs(static_cast<i64>(mesh.reach));
      up = across;
      at = mesh.position;
    } else {
      continue;
    }
    if (std::llabs(static_cast<i64>(at.x) - point->x) > across ||
        std::llabs(static_cast<i64>(at.z) - point->z) > across || !(at.y + up > ground)) {
      continue;
    }
    low = std::min(low, at.y - up);
    high = std::max(high, at.y + up);
    found = true;
  }
  if (!found || high < ground) return 0;
  low = std::max(low, ground);
  // A margin of 1/256 m at both ends lets the probe pass right through a surface at the very edge
  // of the span, since touching a plane is no crossing.
  high += 256;
  low -= 256;
  // The number of whole 2 m steps. A span just over 5 m gives 2, and the last call below covers
  // the rest.
  const i64 steps = (high - low) >> 17;
  auto meets = [&](i64 from, i64 to) {
    WorldPos a{point->x, static_cast<Fixed>(from), point->z};
    WorldPos b{point->x, static_cast<Fixed>(to), point->z};
    f64 spin[3] = {0, 0, 0};
    // With zero velocity, the check for leaving a surface never drops a contact, so a probe going
    // upwards still counts what it meets.
    f64 velocity[3] = {0, 0, 0};
    return TestPath(&a, &b, spin, velocity, nullptr) != 0;
  };
  i64 y = low;
  for (i64 i = 0; i < steps; ++i, y += 0x20000) {
    // Each step runs 1/256 m into the next, so a surface exactly at a join is crossed by one of
    // them.
    if (meets(y, y + 0x20100)) return 1;
  }
  return meets(y, high + 256) ? 1 : 0;
}

// A step that meets nothing does not clear this, so it describes the latest contact, not
// necessarily the latest step.
u16 ColGetLastContactClass() { return gCollide.lastClass; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kCollideReset(kStateLayerCourse, [] { gCollide = CollideState{}; });
