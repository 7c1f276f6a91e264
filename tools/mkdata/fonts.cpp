#include "fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

#include "lebytes.h"

namespace {

constexpr const char* kFaceFolder = "/usr/share/fonts/truetype/dejavu/";

enum class Face { kSans, kSansBold, kMono };

// How one font of the game is made. Sizes are FreeType pixel sizes of the em; the games' uses
// decide them: font 6 is the body text of dialogues, lists and labels, 12 the chat and lobby
// lines (13 pixels apart), 10 the screen titles, 15 the small notch labels of a slider, 0 the
// status line.
struct Style {
  const char* file;
  Face face;
  u16 pixelSize;
  bool oblique;     // sheared by 0.16 of the height
  bool condensed;   // narrowed to 82 %
  bool extraBold;   // outlines thickened beyond the bold face
};

constexpr std::array<Style, 16> kStyles = {{
    {"SMALLFNT.ADF", Face::kSans, 9, false, false, false},
    {"ARIAL14.ADF", Face::kSans, 14, false, false, false},
    {"ARIAL16.ADF", Face::kSans, 16, false, false, false},
    {"ARIALITA.ADF", Face::kSans, 14, true, false, false},
    {"LUCIDA14.ADF", Face::kMono, 14, false, false, false},
    {"FUT_BCN.ADF", Face::kSansBold, 13, false, true, false},
    {"FUTBCN10.ADF", Face::kSansBold, 10, false, true, false},
    {"FUTBCN11.ADF", Face::kSansBold, 11, false, true, false},
    {"FUTBCN12.ADF", Face::kSansBold, 12, false, true, false},
    {"FUTBCN14.ADF", Face::kSansBold, 14, false, true, false},
    {"FUTXB14.ADF", Face::kSansBold, 14, false, false, true},
    {"FUTXB14I.ADF", Face::kSansBold, 14, true, false, true},
    {"FUTL10.ADF", Face::kSans, 10, false, false, false},
    {"FUTBC10A.ADF", Face::kSansBold, 10, false, true, false},
    {"FUTBC10.ADF", Face::kSansBold, 10, false, true, false},
    {"FUT05.ADF", Face::kSansBold, 8, false, true, false},
}};

const char* FaceFile(Face face) {
  switch (face) {
    case Face::kSansBold:
      return "DejaVuSans-Bold.ttf";
    case Face::kMono:
      return "DejaVuSansMono.ttf";
    case Face::kSans:
      break;
  }
  return "DejaVuSans.ttf";
}

// Windows-1252's 0x80 to 0x9F; 0 where the code page defines nothing.
constexpr std::array<u32, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A glyph as FreeType gives it, before the rows are placed under the line's top.
struct Rendered {
  u8 code = 0;
  int left = 0;     // pixels from the pen to the bitmap
  int bitmapTop = 0;  // rows from the baseline up to the bitmap's top
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<u8> grey;  // width x rows, 0 to 255
};

class Library {
 public:
  Library() { ok_ = FT_Init_FreeType(&library_) == 0; }
  ~Library() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (ok_) FT_Done_FreeType(library_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool Open(const Style& style) {
    const std::string path = std::string(kFaceFolder) + FaceFile(style.face);
    if (!ok_ || FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
      std::fprintf(stderr, "mkdata: cannot read the font face %s\n", path.c_str());
      face_ = nullptr;
      return false;
    }
    if (FT_Set_Pixel_Sizes(face_, 0, style.pixelSize) != 0) return false;
    FT_Matrix matrix;
    matrix.xx = style.condensed ? 0xD200 : 0x10000;  // 0.82
    matrix.xy = style.oblique ? 0x28F6 : 0;          // 0.16
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face_, &matrix, nullptr);
    // Thickening in 26.6 pixels: a twentieth of the em for the extra-bold faces.
    embolden_ = style.extraBold ? std::max(24, style.pixelSize * 64 / 20) : 0;
    return true;
  }

  bool Render(u8 code, u32 unicode, Rendered* out) {
    const FT_UInt index = FT_Get_Char_Index(face_, unicode);
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face_->glyph;
    if (embolden_ > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_Embolden(&slot->outline, embolden_);
      slot->advance.x += embolden_;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out->code = code;
    out->left = slot->bitmap_left;
    out->bitmapTop = slot->bitmap_top;
    out->width = static_cast<int>(bitmap.width);
    out->rows = static_cast<int>(bitmap.rows);
    out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out->grey.assign(static_cast<size_t>(out->width) * out->rows, 0);
    for (int r = 0; r < out->rows; ++r) {
      const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
      std::copy(row, row + out->width, out->grey.begin() + static_cast<ptrdiff_t>(r) * out->width);
    }
    return true;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
  FT_Pos embolden_ = 0;
};

u8 Byte(int value) { return static_cast<u8>(std::clamp(value, 0, 255)); }

}  // namespace

u32 MkCp1252ToUnicode(u8 code) {
  if (code < 32 || code == 127) return 0;
  if (code >= 0x80 && code < 0xA0) return kCp1252High[code - 0x80];
  if (code == kMkInfinityCode) return 0x221E;
  return code;
}

std::string MkEncodeAdf(const std::vector<MkAdfGlyph>& glyphs, u16 pixelSize, u16 lineHeight) {
  std::string bitmaps;
  std::string table;
  for (const MkAdfGlyph& g : glyphs) {
    std::string entry(9, '\0');
    MkPutU32(entry, 0, static_cast<u32>(bitmaps.size()));
    entry[4] = static_cast<char>(g.before);
    entry[5] = static_cast<char>(g.top);
    entry[6] = static_cast<char>(g.width);
    entry[7] = static_cast<char>(g.height);
    entry[8] = static_cast<char>(g.code);
    table += entry;
    const size_t size = static_cast<size_t>(g.width) * g.height;
    for (size_t i = 0; i < size; ++i) {
      bitmaps += static_cast<char>(i < g.shades.size() ? std::min<u8>(g.shades[i], 15) : 0);
    }
  }
  std::string out(14, '\0');
  out[0] = 'A';
  out[1] = 'D';
  out[2] = 'F';
  out[3] = 0x1A;
  MkPutU16(out, 4, pixelSize);
  MkPutU16(out, 6, static_cast<u16>(glyphs.size()));
  MkPutU32(out, 8, static_cast<u32>(14 + bitmaps.size()));
  MkPutU16(out, 12, lineHeight);
  return out + bitmaps + table;
}

bool MkRenderFont(u16 fontId, std::string* adf) {
  if (fontId >= kStyles.size()) return false;
  const Style& style = kStyles[fontId];
  Library library;
  if (!library.Open(style)) return false;

  std::vector<Rendered> rendered;
  for (int code = 32; code < 256; ++code) {
    const u32 unicode = MkCp1252ToUnicode(static_cast<u8>(code));
    if (unicode == 0) continue;
    Rendered glyph;
    if (!library.Render(static_cast<u8>(code), unicode, &glyph)) {
      std::fprintf(stderr, "mkdata: %s has no glyph for U+%04X\n", style.file, unicode);
      return false;
    }
    rendered.push_back(std::move(glyph));
  }

  // A monospaced face keeps one advance for all, wide enough for the widest ink, since a glyph
  // cannot reach into the next one's room.
  if (style.face == Face::kMono) {
    int advance = 0;
    for (const Rendered& r : rendered) {
      advance = std::max({advance, r.advance, std::max(r.left, 0) + (r.rows > 0 ? r.width : 0)});
    }
    for (Rendered& r : rendered) r.advance = advance;
  }

  // The line's top is the highest row any glyph reaches (an accented capital's accent).
  int ascent = 0;
  for (const Rendered& r : rendered) {
    if (r.rows > 0) ascent = std::max(ascent, r.bitmapTop);
  }
  std::vector<MkAdfGlyph> glyphs;
  int lineHeight = 0;
  for (const Rendered& r : rendered) {
    MkAdfGlyph g;
    g.code = r.code;
    // A bitmap that starts left of the pen cannot: it starts at the pen instead.
    g.before = Byte(r.left);
    const int bitmapWidth = r.rows > 0 ? r.width : 0;
    // The width carries the rest of the advance, so that the next glyph starts where it should.
    g.width = Byte(std::max(bitmapWidth, r.advance - g.before));
    g.height = Byte(bitmapWidth > 0 ? r.rows : 0);
    g.top = Byte(g.height > 0 ? ascent - r.bitmapTop : 0);
    g.shades.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int row = 0; row < g.height; ++row) {
      for (int col = 0; col < std::min<int>(bitmapWidth, g.width); ++col) {
        const int grey = r.grey[static_cast<size_t>(row) * r.width + col];
        g.shades[static_cast<size_t>(row) * g.width + col] = static_cast<u8>((grey * 15 + 127) / 255);
      }
    }
    lineHeight = std::max(lineHeight, g.top + g.height);
    glyphs.push_back(std::move(g));
  }
  *adf = MkEncodeAdf(glyphs, style.pixelSize, static_cast<u16>(lineHeight));
  return true;
}

bool MkWriteFonts(const std::string& dataFolder) {
  for (u16 id = 0; id < kStyles.size(); ++id) {
    std::string adf;
    if (!MkRenderFont(id, &adf)) return false;
    const std::string path = dataFolder + "/" + kStyles[id].file;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(adf.data(), static_cast<std::streamsize>(adf.size()));
    file.close();
    if (!file) {
      std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}
