/*
 * Decides whether a golfer can stand and swing at the ball, stopping at the first test that fails.
 * The camera's horizontal view direction becomes the forward axis, and the stance, the golfer's
 * place and the club's point are all laid out sideways from it, mirrored for a left-hander. Water
 * and ground slope are tried first, then the collision solids, then the picture solids. Pictures
 * are tested either by counting opaque pixels behind the golfer's body or by the ellipse test. The
 * view goes through a shared camera slot, so whatever that slot held before is overwritten.
 */
#include "play/swingspace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "anim/swingtable.h"
#include "core/bytes.h"
#include "core/memory.h"
#include "course/camera.h"
#include "course/collide.h"
#include "course/landscape.h"
#include "scene/photodb.h"
#include "course/solids.h"
#include "sim/ballflight.h"
#include "play/player.h"

namespace {

constexpr i16 kSlot = 6;
constexpr f64 kQuarterTurn = 1.57079635;
constexpr f64 kHalfTurn = 3.1415927;
constexpr f64 kThirtyDegrees = 0.5235987833333333;
constexpr f64 kFortyDegrees = 0.698131711111111;
constexpr i32 kClearance = 10000;  // about 0.15 m
constexpr i32 kMargin = 16384;     // 0.25 m round a solid
constexpr i32 kAlongView = 32768;  // pictures farther than 0.5 m along the view are not tested
constexpr i32 kOpaqueLimit = 20;

i64 Abs(i64 v) { return v < 0 ? -v : v; }

// (v >> 8) dividing toward zero, as the stance points are stepped out.
i64 Down8(i64 v) { return v / 256; }

// The stance half-width of the first swing of a kind, 16.16 at the ball's scale.
Fixed StanceWidth(u8 kind, f64 scale) {
  // The list handle belongs to this function once the swings are built, so both ways out free it.
  MemHandle list = 0;
  const u16 count = AnimBuildValidSwings(&list, kind);
  if (count == 0 || list == 0) {
    MemFreeMemory(&list);
    // No swing table (no player yet): no golfer stands there, so no stance is tried out.
    return 0;
  }
  const u8* entry = ColLock<const u8>(list);
  // Byte 6 of the entry counts hundredths: 80 at scale 1 gives 80 * 655.36, cut to 52428, or about
  // 0.8 in 16.16.
  const Fixed width = entry != nullptr ? static_cast<Fixed>(std::trunc(entry[6] * 655.36 * scale)) : 0;
  MemFreeMemory(&list);
  return width;
}

// Always returns 0, so a caller can record the code and leave in one statement. Bit 7 survives:
// 0x80 with code 0x11 becomes 0x91.
u16 Refuse(u8* verdict, u8 code) {
  verdict[1] = static_cast<u8>((verdict[1] & 0x80) | (code & 0x7F));
  return 0;
}

// Counts the opaque pixels of the picture in columns c0 .. c1 and rows r0 .. r1 (from the
// bottom).
i32 OpaqueIn(const ColPicture& pic, i32 c0, i32 c1, i32 r0, i32 r1) {
  if (pic.shape == 0) return 0;
  const u8* shape = ColLock<const u8>(pic.shape);
  if (shape == nullptr) return 0;
  const u32 size = MemGetSizeofMemoryBlock(pic.shape);
  i32 opaque = 0;
  for (i32 c = c0; c <= c1; ++c) {
    ColColumnReader reader;
    ColStartColumn(&reader, shape, size, c);
    ColSkipPixels(&reader, r0);
    for (i32 r = r0; r <= r1; ++r) opaque += ColReadPixel(&reader) != 0 ? 1 : 0;
  }
  return opaque;
}

// Takes the memory mutex for a scope, so that each early return of the solid and picture scans
// gives it back.
struct Held {
  Held() { MemHoldMemoryMutex(1); }
  ~Held() { MemHoldMemoryMutex(0); }
};

}  // namespace

// Pulls d toward the centre by the disc's radius, then tests that nearest point. With d 3 m long
// and a radius of 1 m, m is 2/3 and 2 m remain. The caller's d is changed, so every test needs an
// offset of its own.
u16 ColInEllipse(i32 d[3], const i32 f[3], i32 across, i32 along, i32 radius) {
  const f64 length = std::sqrt(static_cast<f64>(d[0]) * d[0] + static_cast<f64>(d[2]) * d[2]);
  if (length == 0) return 1;  // the point itself
  const f64 m = (length - radius) / length;
  if (m < 0) return 1;
  d[0] = static_cast<i32>(std::trunc(d[0] * m));
  d[2] = static_cast<i32>(std::trunc(d[2] * m));
  // 16.16 offsets times 10-bit directions: 64 bits, past 30 m too.
  const i64 fx = f[0] >> 6, fz = f[2] >> 6;
  const i64 forward = d[0] * fx + d[2] * fz;
  const i64 side = d[0] * fz - d[2] * fx;
  if (along == 0) return 0;
  // Shrinking the forward part by across / along turns the ellipse into a circle of radius
  // `across`. With across 0.468 m and along 1.014 m, a point 0.8 m straight ahead becomes about
  // 0.37 m and lies inside.
  const i64 x = (forward / 1024) * across / along;
  const i64 z = side / 1024;
  return across >= std::sqrt(static_cast<f64>(x) * x + static_cast<f64>(z) * z) ? 1 : 0;
}

u16 ColCheckSwingSpace(const WorldPos* ball, u16 photo, u8* verdict) {
  const CameraSlot camera = *PhoGetCameraPtr(photo);
  return ColCheckSwingSpaceFrom(ball, &camera, verdict);
}

u16 ColCheckSwingSpaceFrom(const WorldPos* ball, const CameraSlot* camera, u8* verdict) {
  if (ColProbeWaterColumn(ball) == 1) return 0;
  // The slot must be filled before the projection and the eye position further down, which both
  // read it.
  CamSetSlot(camera, kSlot);
  const CameraSlot* cam = CamGetSlot(kSlot);
  i32 f[3] = {0, 0, 0};
  {
    const f64 s = cam->yawSin, c = -static_cast<f64>(cam->yawCos);
    const f64 length = std::sqrt(s * s + c * c);
    // A view with no horizontal part leaves f at zero instead of dividing by zero.
    if (length > 0) {
      f[0] = static_cast<i32>(std::trunc(s / length * 65536));
      f[2] = static_cast<i32>(std::trunc(c / length * 65536));
    }
  }

  // Sizes at the ball's distance.
  CamScreenPoint at;
  CamProjectPoint(ball, &at, kSlot);
  // The depth is the one left by the projection just above, so nothing may project another point
  // in between.
  const i32 q = CamDepthScale(CamGetLastDepth());
  // The lower bound keeps the division below from meeting zero, and the upper one keeps the u16
  // cast from wrapping: 70000 would turn into 4464.
  const i32 clamped = std::clamp<i32>(q, 1, 65535);  // beyond 1100 m the scale would be 0
  const f64 k = CamSpriteScale(static_cast<u16>(clamped)) / static_cast<f64>(clamped);
  const i32 hand = PlrIsRightHanded() != 0 ? 1 : -1;
  const Fixed r0 = StanceWidth(0, k);
  const Fixed r18 = StanceWidth(18, k);
  const f64 v = BflGetClub(0).coefficient;
  // For a positive v the larger term is 0.65 * v: 1.56 gives 1.014 m, so the picture scan looks
  // about 10 m round the golfer.
  const i64 reach = static_cast<i64>(std::trunc(std::max(0.3 * v, 0.65 * v) * 65536));

  // The ground round the stance.
  if (verdict[0] != 1) {
    // Three passes: 30 degrees to either side of square to the view, and square itself. The end
    // value lies 0.1 rad past 30 degrees, so rounding in the sum cannot drop the last pass.
    for (f64 a = -kThirtyDegrees; a < 0.6235987833333333; a += kThirtyDegrees) {
      const f64 turn = a + kQuarterTurn;
      i64 sx = static_cast<i64>(std::trunc(f[0] * std::cos(turn) + f[2] * std::sin(turn)));
      i64 sz = static_cast<i64>(std::trunc(f[2] * std::cos(turn) - f[0] * std::sin(turn)));
      if (hand < 0) {
        sx = -sx;
        sz = -sz;
      }
      const Fixed distances[3] = {r18, (r0 + r18) / 2, r0};
      for (int i = 0; i < 3; ++i) {
        // Each factor of 256 is taken out separately to keep the product in 16.16: a full unit of
        // 65536 becomes 256, and 256 * distance / 256 is the distance again.
        const WorldPos point{static_cast<Fixed>(ball->x + Down8(Down8(sx) * distances[i])), ball->y,
                             static_cast<Fixed>(ball->z + Down8(Down8(sz) * distances[i]))};
        const i64 ground = SplGetGroundHeight(&point);
        // Only the point at r0 is probed for water, and this refusal leaves the verdict code as it
        // was.
        if (i == 2 && ColProbeWaterColumn(&point) == 1) return 0;
        // The limit is a 40 degree slope, up or down, measured from the ball: 1 m away the ground
        // may differ by about 0.84 m.
        if (std::tan(kFortyDegrees) * distances[i] < static_cast<f64>(Abs(ground - ball->y))) {
          return Refuse(verdict, kColNoRoom);
        }
      }
    }
  }

  // Where the golfer stands, and the club's point.
  WorldPos golfer{static_cast<Fixed>(ball->x + std::trunc(hand * 0.75 * r0 * f[2] / 65536.0)), 0,
                  static_cast<Fixed>(ball->z + std::trunc(hand * 0.75 * r0 * -f[0] / 65536.0))};
  golfer.y = SplGetGroundHeight(&golfer);
  // Here v is in metres and f in 16.16, so the product needs no division by 65536, unlike the
  // golfer's offset from r0. With v 1.56 the point lies 0.234 m from the ball.
  const WorldPos club{static_cast<Fixed>(ball->x + std::trunc(hand * 0.15 * v * f[2])), ball->y,
                      static_cast<Fixed>(ball->z + std::trunc(hand * 0.15 * v * -f[0]))};

  Held held;
  // Collision solids, but the flag pole (record 0).
  if (const MemHandle table = ColGetCollTable(); table != 0) {
    const u8* records = ColLock<const u8>(table);
    for (u16 i = 1; records != nullptr && i < ColGetCollCount(); ++i) {
      const u8* record = ColGetRecord(records, i);
      const u16 word = ReadLeU16(record);
      if ((word & kColSelectedBit) || ColSolidKind(word) > kColKindPlate) continue;
      const ColPrimitive solid = ColReadPrimitive(record);
      const i64 top = static_cast<i64>(solid.position.y) + solid.scale[1];
      // A solid whose top is less than about 0.15 m above the golfer's feet does not hinder him.
      if (top < static_cast<i64>(golfer.y) + kClearance) continue;
      const i64 g[3] = {golfer.x, golfer.y, golfer.z};
      const i64 p[3] = {solid.position.x, solid.position.y, solid.position.z};
      bool near = true;
      for (int axis = 0; axis < 3 && near; ++axis) {
        // All three axes must be close at once. A solid with a scale of 0.5 m on an axis counts as
        // near up to 0.75 m from its position there.
        near = Abs(g[axis] - p[axis]) <= Abs(solid.scale[axis]) + kMargin;
      }
      if (near) return Refuse(verdict, kColNoRoom);
    }
  }

  // Picture solids near the golfer.
  const MemHandle table = ColGetBmapTable();
  // Without pictures the answer is already yes, because the earlier tests have passed.
  if (table == 0) return 1;
  const u8* records = ColLock<const u8>(table);
  if (records == nullptr) return 1;
  const WorldPos eye = cam->eye;
  for (u16 i = 0; i < ColGetBmapCount(); ++i) {
    const u8* record = ColGetRecord(records, i);
    if (ReadLeU16(record) & kColSelectedBit) continue;
    const ColPicture pic = ColReadPicture(record);
    const i64 within = 10 * reach + pic.halfWidth;
    if (Abs(static_cast<i64>(pic.position.x) - golfer.x) > within ||
        Abs(static_cast<i64>(pic.position.z) - golfer.z) > within) {
      continue;
    }
    const bool tree = (pic.materialA == kColFoliage && pic.materialB == kColWood) ||
                      (pic.materialA == kColWood && pic.materialB == kColFoliage);
    // These pictures are judged by their pixels, so gaps in them leave room. u runs along the
    // picture and n across it: from the heading when facing is 0, otherwise from the line between
    // eye and picture.
    if (pic.facing == 0 || tree) {
      f64 ux, uz, nx, nz;
      if (pic.facing == 0) {
        ux = std::trunc(std::sin(pic.heading + kQuarterTurn) * 65536);
        uz = std::trunc(-std::cos(pic.heading + kQuarterTurn) * 65536);
        nx = std::trunc(std::sin(pic.heading + kHalfTurn) * 65536);
        nz = std::trunc(-std::cos(pic.heading + kHalfTurn) * 65536);
      } else {
        nx = static_cast<f64>(pic.position.x) - eye.x;
        nz = static_cast<f64>(pic.position.z) - eye.z;
        const f64 length = std::sqrt(nx * nx + nz * nz);
        if (length == 0) continue;
        ux = std::trunc(-nz / length * 65536);
        uz = std::trunc(nx / length * 65536);
      }
      const f64 divisor = uz * nx - ux * nz;
      if (divisor == 0) continue;  // the line of view runs along the picture
      // Finds where the line through the golfer along n crosses the picture. t is the distance in
      // metres from the picture's centre along u, because u has length 65536; the length of n
      // cancels out, so it need not be a unit vector.
      const f64 t = (nz * (static_cast<f64>(pic.position.x) - golfer.x) -
                     nx * (static_cast<f64>(pic.position.z) - golfer.z)) /
                    divisor;
      const f64 px = pic.position.x + t * ux, pz = pic.position.z + t * uz;
      if (std::hypot(px - golfer.x, pz - golfer.z) > kAlongView) continue;
      // The golfer's body on the picture, in metres from its centre and up from its foot.
      const f64 left = hand > 0 ? t - 0.5 : t - 0.7;
      const f64 right = hand > 0 ? t + 0.7 : t + 0.5;
      const f64 up0 = (static_cast<f64>(golfer.y) - pic.position.y) / 65536.0;
      const f64 up1 = up0 + 1.6;
      const u8* shape = pic.shape != 0 ? ColLock<const u8>(pic.shape) : nullptr;
      const ColPictureSize dim = ColGetPictureSize(shape, pic.shape != 0 ? MemGetSizeofMemoryBlock(pic.shape) : 0);
      if (dim.width < 1 || dim.height < 1) continue;
      const f64 w = dim.width, h = dim.height;
      const f64 halfWidth = pic.halfWidth / 65536.0, height = pic.height / 65536.0;
      auto columnOf = [&](f64 across) {
        // Maps metres from the centre to a column: with 64 columns and a half-width of 2 m, 0.5 m
        // gives 32 + 8 = 40. Values past an edge stop at the edge column.
        return std::clamp(static_cast<i32>(std::trunc(w / 2 + across / halfWidth * w / 2)), 0,
                          dim.width - 1);
      };
      auto rowOf = [&](f64 up) {
        return std::clamp(static_cast<i32>(std::trunc(up / height * h)), 0, dim.height - 1);
      };
      const i32 c0 = columnOf(left), c1 = columnOf(right);
      const i32 r0 = rowOf(up0), r1 = rowOf(up1);
      // When the body lies wholly past one edge, both ends clamp to the same column or row, and
      // the picture is not counted. Otherwise 20 opaque pixels still pass and 21 refuse.
      if (c0 != c1 && r0 != r1 &&
          OpaqueIn(pic, std::min(c0, c1), std::max(c0, c1), std::min(r0, r1), std::max(r0, r1)) >
              kOpaqueLimit) {
        return Refuse(verdict, kColBodyBlocked);
      }
      continue;
    }
    // Any other picture that turns to the camera: an obstacle in the body's or the club's
    // ellipse.
    const i64 top = static_cast<i64>(pic.position.y) + pic.height - ball->y;
    i32 d[3] = {static_cast<i32>(static_cast<i64>(pic.position.x) - golfer.x), 0,
                static_cast<i32>(static_cast<i64>(pic.position.z) - golfer.z)};
    // The body's ellipse round the golfer, 0.468 m across and 1.014 m along the view for v 1.56.
    // Obstacles no more than about 0.15 m above the ball's height are let through.
    if (ColInEllipse(d, f, static_cast<i32>(std::trunc(0.3 * v * 65536)),
                     static_cast<i32>(std::trunc(0.65 * v * 65536)), pic.halfWidth) &&
        top > kClearance) {
      return Refuse(verdict, kColNoRoom);
    }
    // A fresh offset, measured from the club's point, since the body test has already moved d.
    i32 e[3] = {static_cast<i32>(static_cast<i64>(pic.position.x) - club.x), 0,
                static_cast<i32>(static_cast<i64>(pic.position.z) - club.z)};
    const f64 apart = std::hypot(static_cast<f64>(pic.position.x) - ball->x,
                                 static_cast<f64>(pic.position.z) - ball->z);
    // A longer, narrower ellipse for the club. The obstacle counts only if twice its height above
    // the ball exceeds the gap from the ball to its near edge: with a gap of 1.2 m, a top at 0.5 m
    // passes and one at 0.7 m refuses.
    if (ColInEllipse(e, f, static_cast<i32>(std::trunc(0.2 * v * 65536)),
                     static_cast<i32>(std::trunc(1.0 * v * 65536)), pic.halfWidth) &&
        2.0 * top > apart - pic.halfWidth) {
      return Refuse(verdict, kColNoRoom);
    }
  }
  return 1;
}
