/*
 * Draws the small scene pictures procedurally and encodes them into game files: a waving flag with
 * its pole and two arrows, and animated ground effects for one course. Effects are painted as
 * palette indices on small canvases, gathered into named sequences, then turned into run-length
 * TGA members plus a text member that describes each sequence. The index ramps and the effect
 * palette must agree, since the canvases hold only indices. Shadow frames supplied by a caller go
 * through the same run-length coder into their own container. One writer function produces the
 * flag and effect files and stops at the first failure.
 */
#include "sceneart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "containers.h"
#include "files.h"
#include "lebytes.h"

namespace {

constexpr double kPi = 3.14159265358979;

// Run-length packets as both the shadow and the TGA frames take them: c < 128 copies the next
// c + 1 bytes, c >= 128 repeats the next byte (c & 127) + 1 times.
void EncodeRuns(const uint8_t* data, size_t count, std::vector<uint8_t>* out) {
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && data[i + run] == data[i]) ++run;
    // Two equal bytes already form a repeat packet. The bytes A A B C C become 0x81 A, 0x00 B,
    // 0x81 C. A run is capped at 128, which codes as 0xFF, and a longer one continues in a new
    // packet.
    if (run >= 2) {
      out->push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      out->push_back(data[i]);
      i += run;
      continue;
    }
    size_t literal = 1;
    // A literal ends just before the next equal pair, so that the outer loop can code the pair as
    // a run. The bound on the look-ahead comes first, so the final byte joins the literal without
    // a read past the end.
    while (i + literal < count && literal < 128 &&
           !(i + literal + 1 < count && data[i + literal] == data[i + literal + 1])) {
      ++literal;
    }
    out->push_back(static_cast<uint8_t>(literal - 1));
    out->insert(out->end(), data + i, data + i + literal);
    i += literal;
  }
}

// ---- the effects' pictures ----------------------------------------------------------------------

enum : uint8_t {
  // Index 0 is the background of every canvas and is magenta in the palette, so the brown ramp has
  // only 15 entries. Painters add an offset to a ramp's base and must stay inside that ramp, or
  // the pixel takes another material's colour.
  kKey = 0,
  kBrown = 1,     // 1..15 dark to light brown
  kSand = 16,     // 16..31
  kGrass = 32,    // 32..47
  kWhite = 48,    // 48..63, level 0..15
};

struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, kKey) {}
  // Clips silently, so shapes may hang over the canvas edge.
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
  // Tests pixel centres against the ellipse and overwrites what is already there, so later discs
  // lie on top. Both radii must be non-zero.
  void Disc(double cx, double cy, double rx, double ry, uint8_t c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Set(x, y, c);
      }
    }
  }
};

// Deterministic scatter for particles.
uint32_t Hash(uint32_t x) {
  // Unsigned wrap-around makes the result identical on every run. Zero maps to zero, which Spray
  // avoids by adding the kind letter to its input.
  x ^= x >> 16;
  x *= 0x7feb352d;
  x ^= x >> 15;
  x *= 0x846ca68b;
  x ^= x >> 16;
  return x;
}

// One animation as it goes into the archive. The frame count must equal the number of pictures,
// because the archive builder indexes pictures by it; the first number only offsets the file names
// and the range in the text line.
struct Sequence {
  std::string name;  // e.g. "03dsc"
  int anchorX, anchorY, first, frames;
  double scale;
  std::vector<Canvas> pictures;
};

// dir -1, 0, 1: the effect leans left, stands, leans right.
Sequence Clump(int course, int size, int dir) {
  char name[8];
  // Size 0..2 and direction -1..1 index the letter strings directly, so other values would read
  // outside them.
  std::snprintf(name, sizeof name, "%02dd%c%c", course, "sml"[size], "ncp"[dir + 1]);
  Sequence s{name, 8, 8, 1, 8, 0.10 + 0.05 * size, {}};
  for (int f = 0; f < s.frames; ++f) {
    Canvas c(16, 16);
    // Eight steps of 45 degrees make a full turn, so the last frame leads back into the first.
    const double a = f * kPi / 4;
    c.Disc(8, 8, 5.5 + std::cos(a) * 1.5, 4.5 + std::sin(a) * 1.5, kBrown + 4);
    c.Disc(8 + std::cos(a) * 2, 7 - std::sin(a) * 2, 3, 2, kGrass + 6);
    c.Disc(8 - std::cos(a) * 2, 9, 2, 1.5, kBrown + 2);
    s.pictures.push_back(c);
  }
  (void)dir;
  // Direction changes only the name here: the three variants of a size carry identical pictures.
  return s;
}

Sequence Mark(int course, int size, int dir) {
  char name[8];
  std::snprintf(name, sizeof name, "%02dg%c%c", course, "sml"[size], "ncp"[dir + 1]);
  Sequence s{name, 12, 4, 1, 4, 0.12 + 0.04 * size, {}};
  for (int f = 0; f < s.frames; ++f) {
    Canvas c(24, 8);
    // The ellipse grows through 0.55, 0.70, 0.85 and 1.00 of full size. At full size its
    // half-width is 11 pixels, which still fits the 24-pixel canvas.
    const double grow = 0.55 + 0.15 * f;
    for (int y = 0; y < 8; ++y) {
      // Each row's centre is shifted in proportion to its distance from row 4, which shears the
      // ellipse; direction 0 leaves it upright.
      const double cx = 12 + dir * (y - 4) * 0.8;
      for (int x = 0; x < 24; ++x) {
        const double dx = (x + 0.5 - cx) / (11 * grow), dy = (y + 0.5 - 4) / (3.6 * grow);
        if (dx * dx + dy * dy <= 1.0) c.Set(x, y, dx * dx + dy * dy < 0.4 ? kBrown + 1 : kBrown + 3);
      }
    }
    s.pictures.push_back(c);
  }
  return s;
}

// Size affects only the name, while the scale passed in sets how large the text line declares the
// effect.
Sequence Spray(int course, char kind, char size, char dirLetter, int dir, uint8_t base, double scale, int frames) {
  char name[8];
  std::snprintf(name, sizeof name, "%02d%c%c%c", course, kind, size, dirLetter);
  Sequence s{name, 16, 23, 1, frames, scale, {}};
  for (int f = 0; f < frames; ++f) {
    Canvas c(32, 24);
    const double t = (f + 1.0) / frames;
    for (uint32_t p = 0; p < 40; ++p) {
      // The seed leaves out the frame, so each particle keeps its own path, speed and shade
      // throughout the animation. Separate bit fields feed the three: bits 0-9 the angle, 10-13
      // the speed, 14-16 the shade.
      const uint32_t r = Hash(p * 7919u + static_cast<uint32_t>(kind));
      const double angle = kPi * (0.15 + 0.7 * ((r & 1023) / 1023.0)) + dir * 0.25;
      const double speed = 14 + ((r >> 10) & 15);
      const double x = 16 - std::cos(angle) * speed * t;
      // The launch term grows with t and the fall with t squared. A particle going straight up at
      // speed 14 is at y 17.7 when t is 0.5 and back down at 21.4 when t is 1.
      const double y = 23 - std::sin(angle) * speed * t * 1.4 + 18 * t * t;
      // Particles that have fallen below the anchor row are dropped. The shade offset is 4 to 11,
      // so it stays inside a 16-entry ramp.
      if (y < 23.5) c.Disc(x, y, 1.2, 1.2, static_cast<uint8_t>(base + 4 + ((r >> 14) & 7)));
    }
    s.pictures.push_back(c);
  }
  return s;
}

Sequence Splash(int course) {
  char name[8];
  std::snprintf(name, sizeof name, "%02dw__", course);
  Sequence s{name, 16, 31, 1, 10, 0.9, {}};
  for (int f = 0; f < s.frames; ++f) {
    Canvas c(32, 32);
    const double t = (f + 1.0) / s.frames;
    const double rise = std::sin(t * kPi);
    // The column of spray, brightest in its middle; the ring of ripples at its foot.
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const double dx = (x + 0.5 - 16) / (3 + 6 * t);
        // The column peaks in the fifth frame, where t is 0.5 and its top reaches row 5, and has
        // sunk to the bottom row by the last frame.
        const double top = 31 - 26 * rise;
        if (y >= top && std::fabs(dx) <= 1.0) {
          // At the peak the half-width is 6, so the pixel just right of centre gives 15 * 0.917 =
          // 13.75, truncated to level 13 and index 61. The clamp keeps faint edge pixels at level
          // 1 or more.
          const int level = static_cast<int>(15 * (1 - std::fabs(dx)) * (0.4 + 0.6 * rise));
          c.Set(x, y, static_cast<uint8_t>(kWhite + std::clamp(level, 1, 15)));
        }
      }
    }
    // Drawn after the column so that the ripples cover its foot. The half-width reaches 16 in the
    // last frame, the full canvas.
    c.Disc(16, 30, 4 + 12 * t, 1.5 + 1.5 * t, static_cast<uint8_t>(kWhite + 6));
    s.pictures.push_back(c);
  }
  return s;
}

// Yields 31 sequences: 27 from the size and direction loops, three grass sprays and one splash.
// Their order is the order of both the archive members and the text lines.
std::vector<Sequence> AllSequences(int course) {
  std::vector<Sequence> all;
  for (int size = 0; size < 3; ++size) {
    for (int dir = -1; dir <= 1; ++dir) {
      all.push_back(Clump(course, size, dir));
      all.push_back(Mark(course, size, dir));
      all.push_back(Spray(course, 's', "sml"[size], "ncp"[dir + 1], dir, kSand, 0.5 + 0.2 * size, 8));
    }
  }
  for (int dir = -1; dir <= 1; ++dir) all.push_back(Spray(course, 'r', '_', "ncp"[dir + 1], dir, kGrass, 0.6, 6));
  all.push_back(Splash(course));
  return all;
}

}  // namespace

// ---- shadows ------------------------------------------------------------------------------------

std::vector<uint8_t> MkEncodeShadow(const MkShadow& shadow) {
  // An empty result means failure: no frames, more than the 16-bit count can hold, or a frame of
  // the wrong size.
  if (shadow.frames.empty() || shadow.frames.size() > 65535) return {};
  const size_t count = shadow.frames.size();
  // The frame table is reserved before any pixel data is appended, so its entries can be filled in
  // afterwards. With two frames the table occupies bytes 46 to 57 and the first frame's data
  // starts at 58.
  std::vector<uint8_t> out(46 + count * 6, 0);
  MkPutU16(out, 4, 261);
  MkPutU16(out, 22, static_cast<uint16_t>(count));
  MkPutU16(out, 28, static_cast<uint16_t>(shadow.footX));
  MkPutU16(out, 30, static_cast<uint16_t>(shadow.footY));
  MkPutU32(out, 32, 46);
  MkPutU16(out, 36, static_cast<uint16_t>(shadow.direction));
  MkPutU16(out, 38, static_cast<uint16_t>(shadow.widthPercent));
  MkPutU16(out, 40, static_cast<uint16_t>(shadow.sizePercent));
  for (size_t f = 0; f < count; ++f) {
    if (shadow.frames[f].size() != static_cast<size_t>(kMkShadowTexels)) return {};
    const size_t start = out.size();
    EncodeRuns(shadow.frames[f].data(), kMkShadowTexels, &out);
    // Offsets count from the start of the file, not from the end of the table.
    MkPutU32(out, 46 + f * 6, static_cast<uint32_t>(start));
    MkPutU16(out, 46 + f * 6 + 4, static_cast<uint16_t>(std::min<size_t>(out.size() - start, 65535)));
  }
  // Covers the table and all frame data, so it can only be written once the last frame is
  // appended.
  MkPutU32(out, 42, static_cast<uint32_t>(out.size() - 46));
  return out;
}

// ---- the flag ------------------------------------------------------------------------------------

std::vector<MkImage> MkDrawFlagCloth() {
  std::vector<MkImage> frames;
  const int w = 24, h = 16;
  for (int f = 0; f < kMkFlagFrames; ++f) {
    MkImage img(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) img.Set(x, y, 255, 0, 255);
    }
    // The phases divide one full turn evenly, so the animation loops without a jump.
    const double phase = f * 2 * kPi / kMkFlagFrames;
    for (int x = 0; x < w; ++x) {
      // A pennant narrowing to its tip, its edge rippling along the cloth.
      const double wave = std::sin(phase + x * 0.45) * (x / static_cast<double>(w)) * 2.0;
      const double half = 6.5 - x * 0.12;
      const double centre = 7.5 + wave;
      for (int y = 0; y < h; ++y) {
        if (std::fabs(y + 0.5 - centre) <= half) {
          const int shade = 200 + static_cast<int>(40 * std::cos(phase + x * 0.45));
          img.Set(x, y, static_cast<uint8_t>(std::clamp(shade, 0, 255)), 24, 20);
        }
      }
    }
    frames.push_back(img);
  }
  return frames;
}

MkImage MkDrawFlagPole() {
  MkImage img(4, 96);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Bands are 12 rows high and start pale at the top: rows 0-11 are pale, 12-23 red.
      const bool band = (y / 12) % 2 == 1;
      if (x == 0 || x == 3) {
        img.Set(x, y, band ? 150 : 170, band ? 20 : 170, band ? 20 : 170);
      } else {
        img.Set(x, y, band ? 220 : 250, band ? 30 : 250, band ? 30 : 250);
      }
    }
  }
  return img;
}

MkImage MkDrawFlagIndicator(bool left) {
  MkImage img(20, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 20; ++x) {
      // Measures columns from the arrow's tip, so one drawing serves both directions and the right
      // arrow is an exact mirror.
      const int ax = left ? x : 19 - x;
      const double dy = std::fabs(y + 0.5 - 20);
      // An arrow head pointing out of the screen with a short shaft.
      const bool head = ax < 12 && dy <= ax * 1.4 + 0.5;
      const bool shaft = ax >= 11 && dy <= 4;
      if (head || shaft) {
        const bool edge = (head && dy > ax * 1.4 - 1.5) || (shaft && dy > 3);
        if (edge) img.Set(x, y, 20, 20, 20);
        else img.Set(x, y, 250, 220, 40);
      } else {
        img.Set(x, y, 255, 0, 255);
      }
    }
  }
  return img;
}

// ---- divots and hot spots ----------------------------------------------------------------------

std::vector<uint8_t> MkEncodeMappedTga(int width, int height, const std::vector<uint8_t>& indices,
                                       const std::vector<uint8_t>& paletteRgb) {
  // Expects at least 768 palette bytes and width * height indices; neither is checked.
  std::vector<uint8_t> out(18, 0);
  out[1] = 1;   // colour map
  out[2] = 9;   // run-length colour-mapped
  MkPutU16(out, 3, 0);
  MkPutU16(out, 5, 256);
  out[7] = 24;
  MkPutU16(out, 12, static_cast<uint16_t>(width));
  MkPutU16(out, 14, static_cast<uint16_t>(height));
  out[16] = 8;
  out[17] = 0;  // bottom row first
  for (int i = 0; i < 256; ++i) {
    // TGA stores palette entries as blue, green, red.
    out.push_back(paletteRgb[i * 3 + 2]);
    out.push_back(paletteRgb[i * 3 + 1]);
    out.push_back(paletteRgb[i * 3]);
  }
  std::vector<uint8_t> rows;
  rows.reserve(indices.size());
  // Rows are reversed to match the bottom-first descriptor; a 16 x 16 picture starts with indices
  // 240 to 255.
  for (int y = height - 1; y >= 0; --y) {
    rows.insert(rows.end(), indices.begin() + static_cast<size_t>(y) * width,
                indices.begin() + static_cast<size_t>(y + 1) * width);
  }
  EncodeRuns(rows.data(), rows.size(), &out);
  return out;
}

std::vector<uint8_t> MkEffectPalette() {
  std::vector<uint8_t> p(768, 0);
  const auto set = [&p](int i, int r, int g, int b) {
    p[i * 3] = static_cast<uint8_t>(r);
    p[i * 3 + 1] = static_cast<uint8_t>(g);
    p[i * 3 + 2] = static_cast<uint8_t>(b);
  };
  set(0, 255, 0, 255);
  for (int i = 0; i < 15; ++i) set(kBrown + i, 60 + i * 7, 38 + i * 5, 20 + i * 3);
  for (int i = 0; i < 16; ++i) set(kSand + i, 170 + i * 4, 150 + i * 4, 100 + i * 4);
  for (int i = 0; i < 16; ++i) set(kGrass + i, 40 + i * 4, 90 + i * 6, 30 + i * 3);
  // Only green varies along this ramp, from 8 at level 0 to 248 at level 15.
  for (int i = 0; i < 16; ++i) set(kWhite + i, 230, i * 16 + 8, 240);
  for (int i = 64; i < 256; ++i) set(i, i, i, i);
  return p;
}

std::vector<MkGroupMember> MkDivotArchiveMembers(int course) {
  const std::vector<uint8_t> palette = MkEffectPalette();
  std::vector<MkGroupMember> members;
  std::string text;
  for (const Sequence& s : AllSequences(course)) {
    char line[96];
    // For course 3 the first line reads "03dsn 8 8 1 8 0.10", and its pictures are 03dsn001.tga to
    // 03dsn008.tga.
    std::snprintf(line, sizeof line, "%s %d %d %d %d %.2f\r\n", s.name.c_str(), s.anchorX, s.anchorY, s.first,
                  s.first + s.frames - 1, s.scale);
    text += line;
    for (int f = 0; f < s.frames; ++f) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%03d.tga", s.name.c_str(), s.first + f);
      const Canvas& c = s.pictures[static_cast<size_t>(f)];
      members.push_back({name, MkEncodeMappedTga(c.w, c.h, c.px, palette)});
    }
  }
  char name[16];
  std::snprintf(name, sizeof name, "hotsp%02d.txt", course);
  members.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
  return members;
}

bool MkWriteSceneArt(const std::string& start, int course) {
  MkEgbOptions egb;
  egb.bytesPerPixel = 3;
  const std::vector<MkImage> cloth = MkDrawFlagCloth();
  const std::vector<uint8_t> top = MkEncodeEgb(cloth, egb);
  MkTgaOptions tga;
  char courseFolder[32];
  std::snprintf(courseFolder, sizeof courseFolder, "course%02d", course);
  const std::vector<std::string> generals = {start + "/" + courseFolder + "/GENERAL",
                                             start + "/cd/TEEMARK/" + courseFolder + "/GENERAL"};
  char archive[32];
  std::snprintf(archive, sizeof archive, "divot%02d.grp", course);
  const std::vector<MkGroupMember> members = MkDivotArchiveMembers(course);
  bool ok = MkWriteBytes(start + "/DATA/FLAGTOP.EGB", top) &&
            MkWriteBytes(start + "/DATA/FLAGPOLE.TGA", MkEncodeTga(MkDrawFlagPole(), tga)) &&
            MkWriteBytes(start + "/DATA/FLAGLEFT.P24", MkEncodeP24(MkDrawFlagIndicator(true))) &&
            MkWriteBytes(start + "/DATA/FLAGRGHT.P24", MkEncodeP24(MkDrawFlagIndicator(false)));
  for (const std::string& general : generals) {
    // Once a write has failed, the short circuit skips the remaining ones; files already written
    // stay in place.
    ok = ok && MkWriteBytes(general + "/FLAGTOP.EGB", top) && MkWriteGroupArchive(general + "/" + archive, members);
  }
  if (!ok) std::fprintf(stderr, "mkdata: cannot write the flag or divot files under %s\n", start.c_str());
  return ok;
}
