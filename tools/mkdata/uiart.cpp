/*
 * Draws the interface palettes, the title card and the mouse cursors by arithmetic and writes them
 * as picture files. Coloured shapes go through Blend, which clips to the picture and mixes by
 * coverage, so the title card is built by painting from back to front. Cursors take another path:
 * a yes-or-no shape test goes to Outline, which makes white shapes with a black border and leaves
 * the rest transparent. MkWriteUiPictures ties both together, and it needs the interface palette
 * before the cursors, because their 8-bit form is matched against that palette.
 */
#include "uiart.h"

#include "screenart.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// The index is not checked, so callers must keep it within 0 to 255; entry i takes bytes 3i to 3i
// + 2.
void SetEntry(std::array<uint8_t, 768>& palette, int index, Rgb c) {
  palette[index * 3] = c.r;
  palette[index * 3 + 1] = c.g;
  palette[index * 3 + 2] = c.b;
}

// The subtraction is done in int, so a channel may fall as well as rise: Mix(200, 100, 0.25) gives
// 175. Clamping t keeps the result between a and b, which the narrowing to a byte relies on.
uint8_t Mix(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0, 1.0)));
}

Rgb MixRgb(Rgb a, Rgb b, double t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)}; }

// Ramps between two colours over a run of indices.
void Ramp(std::array<uint8_t, 768>& palette, int first, int count, Rgb from, Rgb to) {
  // Dividing by count - 1 makes the last entry exactly `to`, so count must be at least 2. In the
  // grey ramp of 32 entries, i = 1 gives 255 / 31, rounded to 8.
  for (int i = 0; i < count; ++i) SetEntry(palette, first + i, MixRgb(from, to, i / double(count - 1)));
}

// ---- drawing ---------------------------------------------------------------------------------

void Blend(MkImage& image, int x, int y, Rgb c, double alpha) {
  // Shapes may run over the edge of the picture, since pixels outside it are dropped here; the
  // callers that draw ellipses and letters do no clipping of their own.
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha <= 0) return;
  uint8_t* p = image.At(x, y);
  const double a = std::min(alpha, 1.0);
  p[0] = Mix(p[0], c.r, a);
  p[1] = Mix(p[1], c.g, a);
  p[2] = Mix(p[2], c.b, a);
  // Coverage goes into the colour mix and not into the alpha, so a touched pixel becomes fully
  // opaque even at a soft edge.
  p[3] = 255;
}

// Fills every pixel whose centre lies inside the polygon (even-odd rule).
void FillPolygon(MkImage& image, const std::vector<std::pair<double, double>>& points,
                 const std::function<Rgb(int, int)>& colour) {
  double top = 1e9, bottom = -1e9;
  for (const auto& p : points) {
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  // Rows are clipped to the picture before the crossings are worked out, so a polygon may reach
  // beyond it.
  for (int y = std::max(0, int(std::floor(top))); y <= std::min(image.height - 1, int(bottom)); ++y) {
    const double cy = y + 0.5;
    std::vector<double> crossings;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto& a = points[i];
      const auto& b = points[(i + 1) % points.size()];
      // The half-open test counts a corner lying exactly on the scan line once for two edges that
      // pass through it, which keeps the crossings in pairs. It also passes over horizontal edges,
      // so the division below never has a zero divisor.
      if ((a.second <= cy) != (b.second <= cy)) {
        crossings.push_back(a.first + (cy - a.second) * (b.first - a.first) / (b.second - a.second));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    // Once sorted, crossings pair up as entry and exit, and the gaps between pairs stay unfilled;
    // this is what makes the rule even-odd.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // The half-pixel shift selects pixels by their centres: crossings at 2.3 and 5.6 fill x = 2
      // to 5, whose centres are 2.5 to 5.5.
      for (int x = std::max(0, int(std::ceil(crossings[i] - 0.5)));
           x <= std::min(image.width - 1, int(std::floor(crossings[i + 1] - 0.5))); ++x) {
        Blend(image, x, y, colour(x, y), 1.0);
      }
    }
  }
}

// Walks the bounding box with a pixel to spare on each side, so that partly covered border pixels
// are reached. Both radii must be above zero, as they are divisors.
void FillEllipse(MkImage& image, double cx, double cy, double rx, double ry, Rgb c) {
  for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y) {
    for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
      // Four samples a pixel give the edge a soft border.
      int inside = 0;
      // The two bits of s choose the column and the row of the sample, at 0.25 or 0.75 of the
      // pixel each way. Three samples inside give an alpha of 0.75.
      for (int s = 0; s < 4; ++s) {
        const double dx = (x + 0.25 + 0.5 * (s & 1) - cx) / rx;
        const double dy = (y + 0.25 + 0.5 * (s >> 1) - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) ++inside;
      }
      Blend(image, x, y, c, inside / 4.0);
    }
  }
}

// Returns the first folder's copy that can be opened, or null when there is none. The pointer
// refers to the static string, so it holds until the next call overwrites it.
const char* FindFont(const char* file) {
  static const char* const kFolders[] = {"/usr/share/fonts/truetype/dejavu/",
                                         "/usr/share/fonts/dejavu/", "/usr/share/fonts/TTF/"};
  static std::string found;
  for (const char* folder : kFolders) {
    found = std::string(folder) + file;
    if (std::FILE* f = std::fopen(found.c_str(), "rb")) {
      std::fclose(f);
      return found.c_str();
    }
  }
  return nullptr;
}

// Draws `text` centred on `centreX` with its baseline at `baseline`: a soft shadow, then the
// letters shaded from `top` to `bottom` colour.
void DrawTitle(MkImage& image, const char* text, int pixelSize, int centreX, int baseline, Rgb top,
               Rgb bottom) {
  const char* path = FindFont("DejaVuSerif-Bold.ttf");
  if (path == nullptr) path = FindFont("DejaVuSans-Bold.ttf");
  FT_Library library;
  // The order of the test matters: FreeType is started only once a font is found, so this early
  // return has no library to release. The picture is left without its text, and the caller is not
  // told.
  if (path == nullptr || FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "mkdata: no DejaVu font; the title card has no name\n");
    return;
  }
  FT_Face face;
  if (FT_New_Face(library, path, 0, &face) != 0) {
    FT_Done_FreeType(library);
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  // Measure first, then draw the shadow and the letters.
  int width = 0;
  // Advances are in 64ths of a pixel, hence the shift by 6. Each is cut to whole pixels just as in
  // the drawing loop, so the measured width matches the drawn one. The text is read a byte at a
  // time, so a multi-byte character would not come out as one letter.
  for (const char* c = text; *c; ++c) {
    if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_DEFAULT) == 0) {
      width += static_cast<int>(face->glyph->advance.x >> 6);
    }
  }
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  // The whole shadow is drawn before the first letter; in a single pass, the shadow of one letter
  // could darken its neighbour.
  for (int pass = 0; pass < 2; ++pass) {
    int penX = centreX - width / 2;
    for (const char* c = text; *c; ++c) {
      // A character that fails to load is left out here and added nothing to the width above, so
      // the rest stays centred.
      if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot glyph = face->glyph;
      const FT_Bitmap& bitmap = glyph->bitmap;
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
          const double coverage = bitmap.buffer[row * bitmap.pitch + column] / 255.0;
          const int x = penX + glyph->bitmap_left + static_cast<int>(column);
          const int y = baseline - glyph->bitmap_top + static_cast<int>(row);
          if (pass == 0) {
            // Four faint copies step down to the right. Where all four overlap at full coverage,
            // 0.78 to the fourth power, about 0.37, of the background remains.
            for (int d = 2; d <= 5; ++d) Blend(image, x + d, y + d, {10, 20, 30}, coverage * 0.22);
          } else {
            // Runs from 0 at the font's ascent to 1 at the baseline: with a baseline of 140 and an
            // ascent of 60, row 110 gives 0.5. Parts below the baseline exceed 1, and Mix clamps
            // them to the bottom colour.
            const double t = (y - (baseline - ascent)) / double(ascent);
            Blend(image, x, y, MixRgb(top, bottom, t), coverage);
          }
        }
      }
      penX += static_cast<int>(glyph->advance.x >> 6);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// ---- cursors -----------------------------------------------------------------------------------

// A shape is filled white and given a one-pixel black border outside it.
MkImage Outline(int width, int height, const std::function<bool(int, int)>& inside) {
  MkImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (inside(x, y)) {
        image.Set(x, y, 255, 255, 255);
        continue;
      }
      bool edge = false;
      // Looks at all eight neighbours, so the border also closes diagonally. The test is called
      // with coordinates one step outside the picture, which `inside` must accept; a shape
      // touching the picture's edge gets no border on that side.
      for (int dy = -1; dy <= 1 && !edge; ++dy) {
        for (int dx = -1; dx <= 1 && !edge; ++dx) edge = inside(x + dx, y + dy);
      }
      if (edge) image.Set(x, y, 0, 0, 0);
    }
  }
  return image;
}

// Counts the edges to the right of the point and flips the answer at each one, so an odd count
// means inside. The comparison of the y values skips horizontal edges and so avoids a division by
// zero.
bool InPolygon(double x, double y, const std::vector<std::pair<double, double>>& points) {
  bool in = false;
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const auto& a = points[i];
    const auto& b = points[j];
    if ((a.second > y) != (b.second > y) &&
        x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first) {
      in = !in;
    }
  }
  return in;
}

// The classic pointer with its tip at (tipX, tipY), pointing up and to the left (or, mirrored,
// up and to the right).
std::vector<std::pair<double, double>> Arrow(double tipX, double tipY, bool mirrored) {
  // Only the sideways offsets change sign; the tip and the long upright side stay at tipX in both
  // forms.
  const double s = mirrored ? -1.0 : 1.0;
  return {{tipX, tipY},          {tipX, tipY + 17},          {tipX + s * 4, tipY + 13},
          {tipX + s * 7, tipY + 20}, {tipX + s * 9.5, tipY + 19}, {tipX + s * 6.5, tipY + 12},
          {tipX + s * 12, tipY + 12}};
}

MkImage DrawArrowCursor(int width, int height, int tipX, int tipY, bool mirrored) {
  // The half pixel puts the upright side through the centres of column tipX. For CURSOR1, with its
  // tip at (5, 1), the centre (5.5, 1.5) lies on that side while the slanted side is at 6.0, so
  // the hot spot pixel is white.
  const auto shape = Arrow(tipX + 0.5, tipY, mirrored);
  return Outline(width, height, [&](int x, int y) { return InPolygon(x + 0.5, y + 0.5, shape); });
}

MkImage DrawEyeCursor() {
  MkImage image = Outline(41, 25, [](int x, int y) {
    const double dx = (x - 20) / 19.0, dy = (y - 12) / 10.5;
    // The second condition pinches the ellipse into pointed corners. At x = 30 it allows about 7.2
    // rows from the middle, where the ellipse alone would allow about 8.9.
    return dx * dx + dy * dy <= 1.0 && std::fabs(y - 12) <= 10.5 * (1 - std::fabs(dx) * 0.6);
  });
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 41; ++x) {
      const double d = std::hypot(x - 20, y - 12);
      // Iris, pupil and glint overwrite one another in this order. The glint's centre is about 2.8
      // from the middle, within the pupil's radius of 3, so it must come last.
      if (d <= 6.5) image.Set(x, y, 40, 110, 60);  // a green iris
      if (d <= 3.0) image.Set(x, y, 0, 0, 0);
      if (std::hypot(x - 18, y - 10) <= 1.0) image.Set(x, y, 255, 255, 255);
    }
  }
  return image;
}

MkImage DrawCrosshair() {
  return Outline(25, 25, [](int x, int y) {
    // The arms stop at 1 and 23 to leave room for Outline's border in the 25-pixel square, and the
    // gap from 9 to 15 keeps the centre dot apart from them.
    const bool vertical = x == 12 && (y <= 8 || y >= 16) && y >= 1 && y <= 23;
    const bool horizontal = y == 12 && (x <= 8 || x >= 16) && x >= 1 && x <= 23;
    const double ring = std::hypot(x - 12, y - 12);
    return vertical || horizontal || ring <= 1.0 || (ring >= 6.5 && ring <= 7.5);
  });
}

MkImage DrawHourglassCursor() {
  // The tip is written out here and has to agree with the hot spot of CURHOUR in kMkCursors, since
  // MkDrawCursor does not pass it on.
  MkImage image = DrawArrowCursor(32, 26, 5, 1, false);
  const std::vector<std::pair<double, double>> glass = {{17, 9}, {29, 9}, {29, 11}, {24.5, 17},
                                                        {29, 23}, {29, 25}, {17, 25}, {17, 23},
                                                        {21.5, 17}, {17, 11}};
  // The glass is outlined on a picture of its own, so that its black border also separates it from
  // the arrow where the two meet.
  MkImage overlay = Outline(32, 26, [&](int x, int y) { return InPolygon(x + 0.5, y + 0.5, glass); });
  for (int y = 0; y < 26; ++y) {
    for (int x = 0; x < 32; ++x) {
      const uint8_t* p = overlay.At(x, y);
      if (p[3] == 0) continue;
      // Only white pixels can turn to sand, which keeps the border black. The first range is the
      // sand left in the upper half, the second the heap at the bottom.
      const bool sand = p[0] == 255 && ((y >= 12 && y <= 14 && x >= 20 && x <= 26) || y >= 21);
      if (sand) {
        image.Set(x, y, 220, 180, 60);
      } else {
        image.Set(x, y, p[0], p[1], p[2]);
      }
    }
  }
  return image;
}

// A cursor for a 24-bit file: transparent pixels become the key colour.
MkImage Keyed(const MkImage& cursor) {
  // Works on a copy, because MkWriteUiPictures still needs the original's alpha for the 8-bit
  // file. None of the cursor colours drawn here equals the key colour, so no drawn pixel vanishes.
  MkImage image = cursor;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y)[3] == 0) image.Set(x, y, 255, 0, 255);
    }
  }
  return image;
}

// The nearest palette index (1 to 255; 0 stays for transparency).
uint8_t NearestIndex(const std::array<uint8_t, 768>& palette, const uint8_t* rgb) {
  int best = 1, bestDistance = 1 << 30;
  for (int i = 1; i < 256; ++i) {
    const int dr = palette[i * 3] - rgb[0], dg = palette[i * 3 + 1] - rgb[1],
              db = palette[i * 3 + 2] - rgb[2];
    const int distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index on a tie. The starting distance is far above
    // the largest possible one, 3 x 255 x 255 = 195075.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

bool WritePaletteFile(const std::string& path, const std::array<uint8_t, 768>& palette) {
  // The picture shows the palette itself: 16 x 16 swatches of 8 x 8 pixels.
  std::vector<uint8_t> indices(128 * 128);
  for (int y = 0; y < 128; ++y) {
    // Swatch numbers run along the rows: pixel (20, 9) is in row 1, column 2, and gets index 18.
    for (int x = 0; x < 128; ++x) indices[y * 128 + x] = static_cast<uint8_t>((y / 8) * 16 + x / 8);
  }
  return MkWriteBytes(path, MkEncodePcx(128, 128, indices, palette));
}

}  // namespace

std::array<uint8_t, 768> MkUiPalette() {
  std::array<uint8_t, 768> palette{};
  // Ramps first, then the named interface colours over them.
  Ramp(palette, 0, 32, {0, 0, 0}, {255, 255, 255});             // greys
  Ramp(palette, 32, 32, {12, 40, 18}, {190, 235, 150});         // grass greens
  Ramp(palette, 64, 32, {10, 24, 60}, {200, 225, 255});         // sky blues
  Ramp(palette, 96, 32, {50, 30, 12}, {245, 225, 170});         // sand and earth
  Ramp(palette, 128, 32, {60, 8, 8}, {255, 190, 170});          // reds
  Ramp(palette, 160, 32, {70, 50, 0}, {255, 240, 150});         // golds
  Ramp(palette, 192, 32, {24, 28, 36}, {140, 150, 170});        // slate panels
  Ramp(palette, 224, 28, {40, 10, 50}, {230, 190, 250});        // violets
  // The violets stop at 251 to make room for these four, so the nine ramps together set each of
  // the 256 entries once.
  Ramp(palette, 252, 4, {160, 160, 164}, {255, 255, 255});      // frames
  const std::pair<int, Rgb> named[] = {
      {0, {0, 0, 0}},         // transparent in palette pictures
      {1, {14, 18, 24}},      // box fills and frame edges
      {4, {92, 100, 110}},    {5, {24, 78, 44}},   {6, {46, 128, 64}},
      {7, {214, 52, 44}},     // plan view aim
      {9, {255, 255, 255}},   // the text colour of index 0
      {12, {128, 132, 136}},  // disabled labels, second text colour
      {14, {250, 214, 96}},   {15, {255, 232, 0}},   // plotted lines
      {18, {255, 250, 200}},  // status text
      {20, {255, 204, 48}},   // highlight: pointer over
      {25, {236, 96, 60}},    // warnings
      {32, {244, 240, 228}},  // normal text
      {33, {150, 200, 255}},  {35, {34, 34, 38}},   {45, {128, 86, 20}},
      {47, {255, 230, 130}},  {50, {22, 92, 52}},   {53, {250, 250, 246}},
      {55, {200, 40, 40}},    {58, {255, 255, 255}}, {67, {36, 40, 46}},
      {70, {180, 255, 180}},  {83, {255, 60, 60}},  {89, {22, 44, 24}},
      {196, {96, 104, 124}},  {252, {160, 160, 164}}, {255, {255, 255, 255}},
  };
  // These single entries break into the ramps: index 32, the first grass green, becomes the normal
  // text colour. A ramp's range is therefore not a smooth run in the finished palette.
  for (const auto& [index, colour] : named) SetEntry(palette, index, colour);
  // The front-end screens' role colours have the last word.
  for (const MkRoleColour& role : MkInterfaceRoleColours()) {
    SetEntry(palette, role.index, {role.rgb[0], role.rgb[1], role.rgb[2]});
  }
  return palette;
}

std::array<uint8_t, 768> MkShirtPalette() {
  // Starting from the interface palette keeps entries 24 to 255 the same in both; only the first
  // 24 differ.
  std::array<uint8_t, 768> palette = MkUiPalette();
  const Rgb shirts[24] = {
      {250, 250, 250}, {20, 20, 24},    {24, 40, 100},  {40, 80, 200},  {120, 180, 240},
      {0, 128, 128},   {20, 90, 40},    {40, 160, 60},  {160, 220, 60}, {250, 230, 40},
      {220, 170, 30},  {240, 120, 20},  {210, 30, 30},  {120, 20, 40},  {250, 160, 190},
      {220, 40, 160},  {100, 40, 150},  {180, 160, 230}, {110, 70, 30}, {210, 180, 130},
      {140, 140, 140}, {60, 64, 70},    {245, 235, 210}, {60, 210, 200}};
  for (int i = 0; i < 24; ++i) SetEntry(palette, i, shirts[i]);
  return palette;
}

// Paints from back to front, so the order of the steps is part of the picture. MkDrawIntroPictures
// depends on the layout too: it paints out the ball at (382, 430) with pixels taken 16 to its
// left, so moving the ball means changing that code as well.
MkImage MkDrawTitleCard(bool withName) {
  MkImage image(640, 480);
  const int horizon = 292;
  // Sky: deep blue overhead to a warm haze at the horizon, and a low sun.
  for (int y = 0; y < horizon; ++y) {
    const double t = y / double(horizon);
    // Both halves meet at the same blue at t = 0.6, so no seam shows. Row 146 has t = 0.5 and is
    // five sixths of the way through the first blend.
    const Rgb sky = t < 0.6 ? MixRgb({28, 64, 140}, {96, 150, 215}, t / 0.6)
                            : MixRgb({96, 150, 215}, {246, 214, 170}, (t - 0.6) / 0.4);
    for (int x = 0; x < 640; ++x) image.Set(x, y, sky.r, sky.g, sky.b);
  }
  for (int y = 150; y < horizon; ++y) {
    for (int x = 380; x < 640; ++x) {
      const double d = std::hypot(x - 520, y - 250);
      // The glow fades evenly from 0.55 at the sun to nothing 120 pixels away; at 60 pixels it is
      // 0.275.
      Blend(image, x, y, {255, 236, 190}, std::max(0.0, 1.0 - d / 120.0) * 0.55);
    }
  }
  FillEllipse(image, 520, 250, 22, 22, {255, 246, 220});
  // Two ranges of hills, the farther one bluer.
  auto hills = [&](double base, double amplitude, double phase, Rgb colour) {
    std::vector<std::pair<double, double>> shape;
    for (int x = 0; x <= 640; x += 8) {
      // The two waves weigh 0.6 and 0.4, so the crest stays within the amplitude of the base: rows
      // 252 to 284 for the first range.
      shape.push_back({double(x), base - amplitude * (0.6 * std::sin(x / 97.0 + phase) +
                                                      0.4 * std::sin(x / 41.0 + 2 * phase))});
    }
    // The shape is closed one row below the horizon so that no sky shows between hills and grass;
    // the fairway then paints over that extra row.
    shape.push_back({640, horizon + 1.0});
    shape.push_back({0, horizon + 1.0});
    FillPolygon(image, shape, [&](int, int) { return colour; });
  };
  hills(268, 16, 0.7, {92, 128, 120});
  hills(284, 10, 2.1, {58, 110, 66});
  // The fairway: mown stripes that widen towards the viewer.
  for (int y = horizon; y < 480; ++y) {
    const double depth = (y - horizon) / double(480 - horizon);
    for (int x = 0; x < 640; ++x) {
      // Dividing by the depth makes the stripes converge on x = 320: a stripe is 22.5 pixels wide
      // at the horizon and about 112 at the bottom.
      const double lane = (x - 320) / (0.25 + depth);
      // Rounding down before the cast matters left of the centre. At x = 319 it gives -1, a dark
      // stripe; plain truncation would give 0 and join it to the light stripe on the right.
      const bool light = static_cast<int>(std::floor(lane / 90.0)) % 2 == 0;
      const Rgb base = MixRgb({54, 120, 46}, {70, 150, 52}, depth);
      const Rgb c = light ? MixRgb(base, {120, 190, 90}, 0.25) : base;
      image.Set(x, y, c.r, c.g, c.b);
    }
  }
  // The green, the hole, the pin and its flag.
  FillEllipse(image, 452, 404, 150, 42, {96, 176, 80});
  FillEllipse(image, 452, 404, 138, 36, {118, 196, 96});
  FillEllipse(image, 470, 408, 9, 3.5, {20, 28, 16});
  for (int y = 262; y <= 407; ++y) {
    Blend(image, 469, y, {250, 250, 245}, 1.0);
    Blend(image, 470, y, {230, 230, 225}, 1.0);
    Blend(image, 471, y, {150, 150, 150}, 0.6);
  }
  std::vector<std::pair<double, double>> flag;
  for (int i = 0; i <= 20; ++i) flag.push_back({471 + i * 3.0, 263 + 4 * std::sin(i / 3.5)});
  // The lower edge is walked backwards so that the outline does not cross itself. The flag is 34
  // pixels high at the pin and narrows to 16 at its free end.
  for (int i = 20; i >= 0; --i) flag.push_back({471 + i * 3.0, 263 + 34 - i * 0.9 + 4 * std::sin(i / 3.5)});
  FillPolygon(image, flag, [](int x, int) { return MixRgb({214, 36, 40}, {170, 20, 30}, (x - 471) / 60.0); });
  // A ball near the front edge of the green.
  FillEllipse(image, 382, 430, 5, 5, {250, 250, 250});
  // The name, large, over the sky.
  if (withName) DrawTitle(image, "The Teemark", 70, 320, 140, {255, 255, 250}, {250, 214, 120});
  return image;
}

// Leaves the picture unchanged when no font is found, and falls back to DejaVu Sans Bold when the
// serif face is absent.
void MkDrawTitleText(MkImage& image, const char* text, int pixelSize, int centreX, int baseline,
                     const std::array<uint8_t, 3>& top, const std::array<uint8_t, 3>& bottom) {
  DrawTitle(image, text, pixelSize, centreX, baseline, {top[0], top[1], top[2]},
            {bottom[0], bottom[1], bottom[2]});
}

MkImage MkDrawCursor(const MkCursorArt& cursor) {
  // Held as a std::string so that the comparisons below look at the text and not at pointers.
  const std::string name = cursor.baseName;
  if (name == "CURSOR1") return DrawArrowCursor(16, 24, cursor.hotX, cursor.hotY, false);
  if (name == "CURSORL") return DrawArrowCursor(32, 24, cursor.hotX, cursor.hotY, false);
  if (name == "CURSORR") return DrawArrowCursor(32, 24, cursor.hotX, cursor.hotY, true);
  if (name == "CUREYE01") return DrawEyeCursor();
  if (name == "CURXHAIR") return DrawCrosshair();
  // A name not matched above ends up here, so a new entry in kMkCursors needs its own case. Only
  // the arrow cases use the entry's hot spot; the other drawings have fixed positions that must be
  // kept in step with the table.
  return DrawHourglassCursor();
}

// Stops at the first file that cannot be written; those already written stay in place.
bool MkWriteUiPictures(const std::string& startFolder) {
  const std::string data = startFolder + "/DATA/";
  const std::array<uint8_t, 768> ui = MkUiPalette();
  if (!WritePaletteFile(data + "TEEMARK.PCX", ui)) return false;
  if (!WritePaletteFile(data + "SHIRT.PCX", MkShirtPalette())) return false;
  if (!MkWriteBytes(data + "VOSTRA.TGA", MkEncodeTga(MkDrawTitleCard(), {24, true, true}))) {
    return false;
  }
  for (const MkCursorArt& art : kMkCursors) {
    const MkImage cursor = MkDrawCursor(art);
    if (!MkWriteBytes(data + art.baseName + ".P24", MkEncodeP24(Keyed(cursor)))) return false;
    // Starts with index 0 throughout, the transparent one, and NearestIndex never returns 0, so
    // drawn pixels cannot become transparent by a colour match.
    std::vector<uint8_t> indices(static_cast<size_t>(cursor.width) * cursor.height, 0);
    for (int y = 0; y < cursor.height; ++y) {
      for (int x = 0; x < cursor.width; ++x) {
        const uint8_t* p = cursor.At(x, y);
        if (p[3] != 0) indices[static_cast<size_t>(y) * cursor.width + x] = NearestIndex(ui, p);
      }
    }
    // The file must carry the same palette that the indices were matched against, or the cursor's
    // colours would change.
    if (!MkWriteBytes(data + art.baseName + ".PCX",
                      MkEncodePcx(cursor.width, cursor.height, indices, ui))) {
      return false;
    }
  }
  return true;
}
