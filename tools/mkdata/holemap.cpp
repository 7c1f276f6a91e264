/*
 * Paints a hole seen from above into an image of doubles and turns that into an uncompressed
 * 24-bit BMP. MkWriteHoleMaps calls MkHoleMapBmp for each hole of the course. It samples the
 * surface and height at every pixel centre, then lays discs for crowns, trunks, tees and the pin
 * over the ground. Later discs cover earlier ones, so the drawing order decides what stays
 * visible.
 */
#include "holemap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "files.h"
#include "lebytes.h"

namespace {

struct Rgb {
  double r, g, b;
};

Rgb SurfaceColour(uint16_t surface) {
  switch (surface) {
    case kMkSurfaceGreen: return {90, 200, 90};
    case kMkSurfaceApron: return {110, 185, 95};
    case kMkSurfaceTee: return {120, 190, 110};
    case kMkSurfaceFairway: return {100, 170, 80};
    case kMkSurfaceLightRough: return {80, 140, 60};
    case kMkSurfaceMediumRough: return {65, 120, 50};
    case kMkSurfaceHeavyRough: return {55, 95, 45};
    case kMkSurfaceSand: return {225, 210, 160};
    case kMkSurfacePath: return {170, 160, 140};
    case kMkSurfaceWater: return {50, 100, 190};
    // Magenta marks a surface value with no case above, so a new surface kind stands out on the
    // map until it gets a colour.
    default: return {255, 0, 255};
  }
}

}  // namespace

std::vector<uint8_t> MkHoleMapBmp(const MkHoleModel& hole, double pixelsPerMetre) {
  const MkExtent& e = hole.extent;
  // The size is cut down to whole pixels: 150.7 m at 1 pixel per metre gives 150. At least one
  // pixel each way keeps an extent of no size from making an empty image.
  const int width = std::max(1, static_cast<int>((e.maxX - e.minX) * pixelsPerMetre));
  const int height = std::max(1, static_cast<int>((e.maxZ - e.minZ) * pixelsPerMetre));
  std::vector<Rgb> image(static_cast<size_t>(width) * static_cast<size_t>(height));
  const double step = 1.0 / pixelsPerMetre;
  auto at = [&](int x, int y) -> Rgb& {
    return image[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  };
  // Row 0 is the top of the picture: the smallest z (north).
  for (int y = 0; y < height; ++y) {
    const double z = e.minZ + (y + 0.5) * step;
    for (int x = 0; x < width; ++x) {
      const double wx = e.minX + (x + 0.5) * step;
      Rgb c = SurfaceColour(hole.SurfaceAt(wx, z));
      // Light from the north-west: slopes facing it are brighter.
      const double gx = hole.HeightAt(wx + 0.5, z) - hole.HeightAt(wx - 0.5, z);
      const double gz = hole.HeightAt(wx, z + 0.5) - hole.HeightAt(wx, z - 0.5);
      const double shade = std::clamp(1.0 - 1.5 * (gx + gz), 0.6, 1.4);
      // The product may pass 255 (225 * 1.4 = 315); it stays a double here and is clamped when the
      // bytes are written.
      at(x, y) = {c.r * shade, c.g * shade, c.b * shade};
    }
  }
  // Fills the pixels whose centres lie within the radius, given in metres, and moves them towards
  // the colour by alpha: at 0.85 a crown still shows 15 % of the ground. The box is clipped to the
  // image, so objects may lie partly or wholly outside the extent.
  auto disc = [&](double cx, double cz, double radius, Rgb colour, double alpha) {
    const int x0 = static_cast<int>((cx - radius - e.minX) * pixelsPerMetre);
    const int x1 = static_cast<int>((cx + radius - e.minX) * pixelsPerMetre);
    const int y0 = static_cast<int>((cz - radius - e.minZ) * pixelsPerMetre);
    const int y1 = static_cast<int>((cz + radius - e.minZ) * pixelsPerMetre);
    for (int y = std::max(0, y0); y <= std::min(height - 1, y1); ++y) {
      for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) {
        const double dx = e.minX + (x + 0.5) * step - cx;
        const double dz = e.minZ + (y + 0.5) * step - cz;
        if (dx * dx + dz * dz > radius * radius) continue;
        Rgb& p = at(x, y);
        p = {p.r + (colour.r - p.r) * alpha, p.g + (colour.g - p.g) * alpha,
             p.b + (colour.b - p.b) * alpha};
      }
    }
  };
  for (const MkObject& o : hole.objects) {
    const bool tree = o.kind == MkObjectKind::kTree;
    disc(o.at.x, o.at.z, o.crownRadius, tree ? Rgb{25, 70, 25} : Rgb{45, 90, 35}, 0.85);
    // Drawn after the tree's own crown, which would otherwise tint it.
    if (tree) disc(o.at.x, o.at.z, std::max(o.trunkRadius, 0.6 * step), {90, 60, 30}, 1.0);
  }
  for (int t = 0; t < 4; ++t) {
    disc(hole.tees[static_cast<size_t>(t)].x, hole.tees[static_cast<size_t>(t)].z,
         std::max(1.5, 2 * step), {255, 255, 255}, 1.0);
  }
  disc(hole.pin.x, hole.pin.z, std::max(1.2, 2 * step), {220, 20, 20}, 1.0);
  disc(hole.pin.x, hole.pin.z - 2.5, std::max(0.8, 1.5 * step), {250, 240, 40}, 1.0);

  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t dataSize = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.reserve(54 + dataSize);
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header, so it is also the offset of the
  // pixels.
  MkAppendU32(out, 54 + dataSize);
  MkAppendU32(out, 0);
  MkAppendU32(out, 54);
  MkAppendU32(out, 40);
  MkAppendU32(out, static_cast<uint32_t>(width));
  MkAppendU32(out, static_cast<uint32_t>(height));  // positive: rows stored bottom-up
  MkAppendU16(out, 1);
  MkAppendU16(out, 24);
  MkAppendU32(out, 0);
  MkAppendU32(out, dataSize);
  MkAppendU32(out, 2835);
  MkAppendU32(out, 2835);
  MkAppendU32(out, 0);
  MkAppendU32(out, 0);
  auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); };
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Rgb& p = at(x, y);
      out.push_back(byte(p.b));
      out.push_back(byte(p.g));
      out.push_back(byte(p.r));
    }
    for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

bool MkWriteHoleMaps(const std::string& folder, const MkCourseModel& course,
                     double pixelsPerMetre) {
  for (const MkHoleModel& hole : course.holes) {
    char name[32];
    std::snprintf(name, sizeof name, "/HOLE%02d.BMP", hole.number);
    // Stops at the first failure; maps already written stay in the folder.
    if (!MkWriteBytes(folder + name, MkHoleMapBmp(hole, pixelsPerMetre))) return false;
  }
  return true;
}
