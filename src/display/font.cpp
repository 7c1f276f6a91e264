#include "display/font.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/files.h"
#include "core/memory.h"
#include "display/draw.h"
#include "platform/statereset.h"

namespace {

constexpr std::array<const char*, kScrFontCount> kFontFiles = {
#define TEEMARK_FONT_FILE(slot, name, file) file,
    TEEMARK_FONT_LIST(TEEMARK_FONT_FILE)
#undef TEEMARK_FONT_FILE
};
// The list holds slots 0 to 15, in order, so that the names and the files agree.
constexpr u16 kListedSlots[] = {
#define TEEMARK_FONT_SLOT(slot, name, file) slot,
    TEEMARK_FONT_LIST(TEEMARK_FONT_SLOT)
#undef TEEMARK_FONT_SLOT
};
constexpr bool ListedInSlotOrder() {
  for (u16 i = 0; i < std::size(kListedSlots); ++i) {
    if (kListedSlots[i] != i) return false;
  }
  return std::size(kListedSlots) == kScrFontCount;
}
static_assert(ListedInSlotOrder(), "the font list holds slots 0 to 15 in order");

// ---- the ADF layout ------------------------------------------------------------------------

constexpr u32 kHeaderSize = 14;
constexpr u32 kCountOffset = 6;
constexpr u32 kTableOffsetOffset = 8;
constexpr u32 kGlyphEntrySize = 9;
constexpr u8 kMaxShade = 15;
constexpr u8 kNoGlyph = 255;
constexpr int kFirstCode = 32;
constexpr int kMapSize = 256 - kFirstCode;

// A glyph as the font keeps it in memory (the file's 9-byte entry, decoded).
struct Glyph {
  u32 offset = 0;
  u8 before = 0;  // pixels of space before the bitmap
  u8 top = 0;     // rows between the line's top and the bitmap's first row
  u8 width = 0;
  u8 height = 0;
  u8 code = 0;
};

struct Font {
  bool loaded = false;
  MemHandle bitmaps = 0;  // shade bytes, every value 0 to 15
  MemHandle glyphs = 0;   // Glyph records
  u16 glyphCount = 0;
  std::array<u8, kMapSize> map{};  // code - 32 -> glyph index, 255 for none
};

// ---- text state -----------------------------------------------------------------------------

constexpr u8 kDefaultColour = 9;
constexpr int kColourSlotCount = 4;
constexpr int kShadeCount = 16;

struct ColourSlot {
  bool built = false;
  u8 colour = 0;
  u8 second = 0;
  // The palette entries the shades were made from: a palette that changed since, or the other
  // palette selected, makes the slot a different one.
  std::array<u8, 6> bgr{};
  u8 age = 0;
  std::array<u16, kShadeCount> pixels565{};
  std::array<u16, kShadeCount> pixels555{};
  std::array<u8, kShadeCount> pixels8{};
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct FontState {
  std::array<Font, kScrFontCount> fonts{};
  u16 currentFont = 0;
  std::array<ColourSlot, kColourSlotCount> slots{};
  u8 colour = kDefaultColour;
  u8 secondColour = kDefaultColour;
  int currentSlot = 0;
  u16 upperCase = 0;
  u16 lastFitting = 0;
};
FontState gFont;

u8 ColourOrDefault(u8 colour) { return colour == 0 ? kDefaultColour : colour; }

// The text's shades are never the key colour, which would make them holes.
u16 AvoidKey(u16 pixel, u16 key) { return pixel == key ? static_cast<u16>(pixel ^ 1) : pixel; }

// How light a palette entry (blue, green, red) looks: the weights of the eye's response.
int Lightness(const u8* bgr) { return 722 * bgr[0] + 7152 * bgr[1] + 2126 * bgr[2]; }
constexpr u8 kWhite[3] = {255, 255, 255};
constexpr u8 kGrey[3] = {64, 64, 64};

void BuildSlot(ColourSlot* slot, u8 colour, u8 second, const std::array<u8, 6>& bgr) {
  slot->built = true;
  slot->colour = colour;
  slot->second = second;
  slot->bgr = bgr;
  slot->pixels565[0] = 0xF81F;
  slot->pixels555[0] = 0x7C1F;
  slot->pixels8[0] = 0;
  // The ramp runs from the second colour when that is well darker than the text colour, at
  // most half as light (the panel's own colour under light letters: their edges melt into it),
  // otherwise from black, the colour scaled by k / 15. A second colour nearly as light as the
  // letters, or lighter, would give them a light fringe on the dark panels and photographs they
  // stand on, and small letters would run together into one blot.
  // Dark letters whose second colour is at least twice as light stand on a pale field of that
  // colour (a label's own solid ground, a light panel): their edges melt into it too. From black
  // their faint edge shades would be black, and the letters a thick smear.
  const int text = Lightness(bgr.data());
  const int ground = Lightness(bgr.data() + 3);
  const bool fromSecond = 2 * ground <= text || (4 * text <= Lightness(kWhite) && ground >= 2 * text + Lightness(kGrey));
  for (int k = 1; k < kShadeCount; ++k) {
    std::array<u8, 3> mix{};
    for (int c = 0; c < 3; ++c) {
      const int start = fromSecond ? bgr[3 + c] : 0;
      mix[c] = static_cast<u8>((start * (kMaxShade - k) + bgr[c] * k + kMaxShade / 2) / kMaxShade);
    }
    slot->pixels565[k] = AvoidKey(ScrPack565(mix[0], mix[1], mix[2]), 0xF81F);
    slot->pixels555[k] = AvoidKey(ScrPack555(mix[0], mix[1], mix[2]), 0x7C1F);
    // Palette indices cannot be mixed: the faint half of the ramp is left out.
    slot->pixels8[k] = k >= 8 ? colour : 0;
  }
}

// The slot of a colour pair: one that already holds it, else the least recently used one,
// rebuilt. Every request ages all slots.
int RequestSlot(u8 colour, u8 second) {
  std::array<u8, 6> bgr{};
  ScrGetPaletteEntry(colour, bgr.data());
  ScrGetPaletteEntry(second, bgr.data() + 3);
  for (ColourSlot& slot : gFont.slots) {
    if (slot.age > 0) --slot.age;
  }
  for (int i = 0; i < kColourSlotCount; ++i) {
    ColourSlot& slot = gFont.slots[i];
    if (slot.built && slot.colour == colour && slot.second == second && slot.bgr == bgr) {
      slot.age = 255;
      return i;
    }
  }
  int oldest = 0;
  for (int i = 1; i < kColourSlotCount; ++i) {
    if (gFont.slots[i].age < gFont.slots[oldest].age) oldest = i;
  }
  BuildSlot(&gFont.slots[oldest], colour, second, bgr);
  gFont.slots[oldest].age = 255;
  return oldest;
}

// ---- the code page ---------------------------------------------------------------------------

// Capitals of Windows-1252: a-z, the accented small letters 0xE0-0xFE (but the division sign
// 0xF7), and the four small letters of 0x80-0x9F whose capitals live there too.
u8 ToUpper(u8 c) {
  if (c >= 'a' && c <= 'z') return static_cast<u8>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<u8>(c - 32);
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

// ---- reading a font ------------------------------------------------------------------------

void FreeFontBlocks(Font* font) {
  MemFreeMemory(&font->bitmaps);
  MemFreeMemory(&font->glyphs);
  *font = Font{};
}

// Builds a font from the file's bytes. Every length and offset is checked against the file, so
// that a short or garbled file is refused rather than read beyond.
ErrorCode DecodeFont(const u8* file, u32 size, Font* font) {
  if (size < kHeaderSize) return kErrFontFile;
  const u16 count = ReadLeU16(file + kCountOffset);
  const u32 tableOffset = ReadLeU32(file + kTableOffsetOffset);
  if (count == 0 || tableOffset < kHeaderSize || tableOffset > size ||
      (size - tableOffset) / kGlyphEntrySize < count) {
    return kErrFontFile;
  }
  const u32 bitmapSize = tableOffset - kHeaderSize;
  std::vector<Glyph> glyphs(count);
  for (u16 i = 0; i < count; ++i) {
    const u8* entry = file + tableOffset + static_cast<u32>(i) * kGlyphEntrySize;
    Glyph& g = glyphs[i];
    g.offset = ReadLeU32(entry);
    g.before = entry[4];
    g.top = entry[5];
    g.width = entry[6];
    g.height = entry[7];
    g.code = entry[8];
    const u32 bytes = static_cast<u32>(g.width) * g.height;
    if (g.offset > bitmapSize || bitmapSize - g.offset < bytes) return kErrFontFile;
  }

  Font built;
  u8* bitmaps = nullptr;
  // A font of blank glyphs alone has no bitmap bytes; the block still needs one.
  if (const ErrorCode error = MemAllocateMemory(std::max<u32>(bitmapSize, 1), &built.bitmaps,
                                                &bitmaps, MID_SCREEN, 0);
      error != 0) {
    return error;
  }
  u8* table = nullptr;
  if (const ErrorCode error = MemAllocateMemory(static_cast<u32>(count * sizeof(Glyph)),
                                                &built.glyphs, &table, MID_SCREEN, 0);
      error != 0) {
    MemFreeMemory(&built.bitmaps);
    return error;
  }
  // Shades above 15 would index past the colour slots' sixteen pixels.
  for (u32 i = 0; i < bitmapSize; ++i) {
    bitmaps[i] = std::min<u8>(file[kHeaderSize + i], kMaxShade);
  }
  std::memcpy(table, glyphs.data(), count * sizeof(Glyph));
  built.glyphCount = count;
  built.map.fill(kNoGlyph);
  // In table order, so that a later glyph of the same code wins. Glyph 255 cannot be mapped
  // (the map's "none"), nor codes below 32, which are control codes in texts.
  for (u16 i = 0; i < count && i < kNoGlyph; ++i) {
    if (glyphs[i].code >= kFirstCode) built.map[glyphs[i].code - kFirstCode] = static_cast<u8>(i);
  }
  built.loaded = true;
  *font = built;
  return 0;
}

// ---- walking a text -----------------------------------------------------------------------

// The current font's blocks, looked up once per call. Blocks of the memory manager are only
// two-byte aligned, so glyph records are copied out rather than read in place.
struct FontView {
  const Font* font = nullptr;
  const u8* bitmaps = nullptr;
  const u8* glyphs = nullptr;

  bool Find(u8 code, Glyph* glyph) const {
    if (font == nullptr || code < kFirstCode) return false;
    const u8 index = font->map[code - kFirstCode];
    if (index == kNoGlyph) return false;
    std::memcpy(glyph, glyphs + static_cast<size_t>(index) * sizeof(Glyph), sizeof(Glyph));
    return true;
  }
};

FontView CurrentFontView() {
  FontView view;
  if (gFont.currentFont >= kScrFontCount || !gFont.fonts[gFont.currentFont].loaded) return view;
  const Font& font = gFont.fonts[gFont.currentFont];
  void* bitmaps = nullptr;
  void* glyphs = nullptr;
  MemGetPointerFromID(font.bitmaps, &bitmaps);
  MemGetPointerFromID(font.glyphs, &glyphs);
  view.font = &font;
  view.bitmaps = static_cast<const u8*>(bitmaps);
  view.glyphs = static_cast<const u8*>(glyphs);
  return view;
}

constexpr u8 kCodeNewline = 10;
constexpr u8 kCodeColour = 2;
constexpr u8 kCodePosition = 3;
constexpr i32 kBlankWidth = 8;
constexpr i32 kBlankHeight = 8;
constexpr i32 kLineGap = 2;
// Positions of control code 3 stop growing here: far past the screen, far from overflow.
constexpr i32 kPositionCap = 32767;

// Reads the decimal digits after control code 3 at text[*i + 1...]; *i ends on the last digit.
i32 ReadPosition(std::string_view text, size_t* i) {
  i32 value = 0;
  while (*i + 1 < text.size() && text[*i + 1] >= '0' && text[*i + 1] <= '9') {
    value = std::min(value * 10 + (text[*i + 1] - '0'), kPositionCap);
    ++*i;
  }
  return value;
}

struct Extent {
  i32 width = 0;
  i32 height = 0;
};

// The measuring rules. A line is as wide as the farthest its pen went, so that moving the pen
// back with control code 3 cannot make a line measure narrower than it draws.
ErrorCode Measure(const FontView& view, std::string_view text, bool upper, Extent* extent) {
  if (text.empty()) {
    *extent = Extent{0, kBlankHeight};
    gFont.lastFitting = 0;
    return 0;
  }
  i32 widest = 0, height = 0, pen = 0, lineWidth = 0, lineHeight = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    u8 c = static_cast<u8>(text[i]);
    if (c == kCodeNewline) {
      height += lineHeight + kLineGap;
      widest = std::max(widest, lineWidth);
      pen = lineWidth = lineHeight = 0;
      continue;
    }
    if (c == kCodeColour) {
      i += 2;
      continue;
    }
    if (c == kCodePosition) {
      pen = ReadPosition(text, &i);
    } else if (c < kFirstCode) {
      continue;
    } else {
      if (upper) c = ToUpper(c);
      if (Glyph g; view.Find(c, &g)) {
        pen += g.before + g.width;
        lineHeight = std::max<i32>(lineHeight, g.top + g.height);
      } else if (c == ' ') {
        pen += kBlankWidth;
        lineHeight = std::max(lineHeight, kBlankHeight);
      }
    }
    lineWidth = std::max(lineWidth, pen);
    if (lineWidth > kScrWidth) {
      gFont.lastFitting = static_cast<u16>(i == 0 ? 0 : i - 1);
      *extent = Extent{std::max(widest, lineWidth), height + lineHeight};
      return kErrTextTooWide;
    }
  }
  gFont.lastFitting = static_cast<u16>(std::min<size_t>(text.size(), 0xFFFF));
  *extent = Extent{std::max(widest, lineWidth), height + lineHeight};
  return 0;
}

// Scratch buffers for one line's pixels, refilled for every line: no state between calls.
std::vector<u16> gLine16;
std::vector<u8> gLine8;

// Draws one line (no newline in it) into a pixel buffer of its measured size, then puts the
// buffer on screen with one masked blit: one lock and one dirty rectangle for the whole line.
template <typename Pixel>
void ComposeAndBlit(const FontView& view, std::string_view line, bool upper, const Extent& size,
                    i16 x, i16 y, std::vector<Pixel>* buffer, Pixel key,
                    const Pixel* (*shades)(int slot), u8* colour, u8* second) {
  buffer->assign(static_cast<size_t>(size.width) * size.height, key);
  int slot = RequestSlot(*colour, *second);
  i32 pen = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    u8 c = static_cast<u8>(line[i]);
    if (c == kCodeColour) {
      if (i + 2 < line.size()) {
        *colour = ColourOrDefault(static_cast<u8>(line[i + 1]));
        *second = ColourOrDefault(static_cast<u8>(line[i + 2]));
        slot = RequestSlot(*colour, *second);
      }
      i += 2;
      continue;
    }
    if (c == kCodePosition) {
      pen = ReadPosition(line, &i);
      continue;
    }
    if (c < kFirstCode) continue;
    if (upper) c = ToUpper(c);
    Glyph glyph;
    if (!view.Find(c, &glyph)) {
      if (c == ' ') pen += kBlankWidth;
      continue;
    }
    const Glyph* g = &glyph;
    const Pixel* table = shades(slot);
    const i32 left = pen + g->before;
    // The measurement bounds every glyph; the clamps only guard that promise.
    const i32 columns = std::clamp<i32>(size.width - left, 0, g->width);
    const i32 rows = std::clamp<i32>(size.height - g->top, 0, g->height);
    for (i32 r = 0; r < rows; ++r) {
      const u8* in = view.bitmaps + g->offset + static_cast<u32>(r) * g->width;
      Pixel* out = buffer->data() + static_cast<size_t>(g->top + r) * size.width + left;
      for (i32 col = 0; col < columns; ++col) {
        // Only ink overwrites: a glyph's empty corners must not wipe its neighbour's.
        out[col] = in[col] != 0 ? table[in[col]] : out[col];
      }
    }
    pen += g->before + g->width;
  }
  ScrBlitMasked(buffer->data(), x, y, static_cast<i16>(size.width),
                static_cast<i16>(size.height));
}

const u16* Shades565(int slot) { return gFont.slots[slot].pixels565.data(); }
const u16* Shades555(int slot) { return gFont.slots[slot].pixels555.data(); }
const u8* Shades8(int slot) { return gFont.slots[slot].pixels8.data(); }

ErrorCode DrawLine(std::string_view line, i16 x, i16 y, u16* height, u8* colour, u8* second) {
  const FontView view = CurrentFontView();
  const bool upper = gFont.upperCase != 0;
  gFont.upperCase = 0;
  Extent size;
  if (const ErrorCode error = Measure(view, line, upper, &size); error != 0) return error;
  if (height != nullptr) *height = static_cast<u16>(size.height);
  if (size.width <= 0 || size.height <= 0 || view.font == nullptr) return 0;
  switch (ScrGetPixelFormat()) {
    case ScrPixelFormat::kIndexed8:
      ComposeAndBlit<u8>(view, line, upper, size, x, y, &gLine8, 0, Shades8, colour, second);
      break;
    case ScrPixelFormat::k555:
      ComposeAndBlit<u16>(view, line, upper, size, x, y, &gLine16, 0x7C1F, Shades555, colour,
                          second);
      break;
    case ScrPixelFormat::k565:
      ComposeAndBlit<u16>(view, line, upper, size, x, y, &gLine16, 0xF81F, Shades565, colour,
                          second);
      break;
  }
  return 0;
}

std::string_view UpToNewline(const char* text) {
  std::string_view all(text);
  return all.substr(0, all.find('\n'));
}

}  // namespace

// ---- loading ---------------------------------------------------------------------------------

const char* ScrGetFontFileName(u16 fontId) {
  return fontId < kScrFontCount ? kFontFiles[fontId] : "";
}

ErrorCode ScrLoadFonts() {
  for (u16 id = 0; id < kScrFontCount; ++id) {
    const std::string name = std::string(GcfGetDataPath(0)) + kFontFiles[id];
    if (const ErrorCode error = ScrLoadFont(id, name.c_str()); error != 0) return error;
  }
  ScrSetFont(kFontSmall);
  return 0;
}

ErrorCode ScrLoadFont(u16 fontId, const char* fileName) {
  if (fontId >= kScrFontCount || fileName == nullptr) return kErrFontFile;
  MemHandle file = 0;
  if (FilLoadFile(fileName, &file, 0) == 0) return kErrFontFile;
  const u32 size = FilGetLastLoadSize();
  u8* bytes = nullptr;
  MemGetPointerFromID(file, &bytes);
  Font font;
  const ErrorCode error = DecodeFont(bytes, size, &font);
  MemFreeMemory(&file);
  if (error != 0) return error;
  ScrFreeFont(fontId);
  gFont.fonts[fontId] = font;
  return 0;
}

void ScrFreeFont(u16 fontId) {
  if (fontId < kScrFontCount) FreeFontBlocks(&gFont.fonts[fontId]);
}

void ScrFreeFonts() {
  for (u16 id = 0; id < kScrFontCount; ++id) ScrFreeFont(id);
}

void ScrSetFont(u16 fontId) {
  if (fontId < kScrFontCount && gFont.fonts[fontId].loaded) gFont.currentFont = fontId;
}

u16 ScrGetFont() { return gFont.currentFont; }

// ---- colours and case ------------------------------------------------------------------------

void ScrSetTextColour(u8 colour) {
  gFont.colour = ColourOrDefault(colour);
  gFont.currentSlot = RequestSlot(gFont.colour, gFont.secondColour);
}

void ScrSetTextSecondColour(u8 colour) {
  gFont.secondColour = ColourOrDefault(colour);
  gFont.currentSlot = RequestSlot(gFont.colour, gFont.secondColour);
}

void ScrSetUpperCase(u16 on) { gFont.upperCase = on; }
u16 ScrGetUpperCase() { return gFont.upperCase; }

// ---- measuring and drawing -------------------------------------------------------------------

ErrorCode ScrGetTextExtent(const char* text, u16* width, u16* height) {
  const bool upper = gFont.upperCase != 0;
  gFont.upperCase = 0;
  Extent extent;
  const ErrorCode error = Measure(CurrentFontView(), text != nullptr ? text : "", upper, &extent);
  if (width != nullptr) *width = static_cast<u16>(extent.width);
  if (height != nullptr) *height = static_cast<u16>(extent.height);
  return error;
}

u16 ScrGetLastFittingCharacter() { return gFont.lastFitting; }

ErrorCode ScrDrawTextLine(const char* text, i16 x, i16 y, u16* height) {
  if (height != nullptr) *height = 0;
  if (text == nullptr) return 0;
  u8 colour = gFont.colour;
  u8 second = gFont.secondColour;
  return DrawLine(UpToNewline(text), x, y, height, &colour, &second);
}

ErrorCode ScrDrawTextLines(const char* text, i16 x, i16 y) {
  if (text == nullptr) return 0;
  // A colour switched inside the text holds for its later lines, not for the next text.
  u8 colour = gFont.colour;
  u8 second = gFont.secondColour;
  std::string_view rest(text);
  i32 top = y;
  for (;;) {
    const size_t end = rest.find('\n');
    u16 height = 0;
    if (const ErrorCode error = DrawLine(rest.substr(0, end), x, static_cast<i16>(top), &height,
                                         &colour, &second);
        error != 0) {
      return error;
    }
    if (end == std::string_view::npos) return 0;
    top += height + kLineGap;
    rest.remove_prefix(end + 1);
  }
}

void ScrWrapText(char* text, u16 columns) {
  if (text == nullptr || columns == 0) return;
  char* rest = text;
  for (size_t length = std::strlen(rest); length > columns; length = std::strlen(rest)) {
    // A newline that ends a line short enough already is the break; one further on is not,
    // since the line before it would stay too long.
    if (char* newline = static_cast<char*>(std::memchr(rest, '\n', columns + 1))) {
      rest = newline + 1;
      continue;
    }
    char* blank = nullptr;
    for (u16 i = columns - 1; i >= 1 && blank == nullptr; --i) {
      if (rest[i] == ' ') blank = rest + i;
    }
    if (blank == nullptr) blank = std::strchr(rest + columns, ' ');
    if (blank == nullptr) return;
    *blank = '\n';
    rest = blank + 1;
  }
}

// ---- for tests -------------------------------------------------------------------------------

u16 ScrGetTextShadePixel(u8 shade) {
  const ColourSlot& slot = gFont.slots[gFont.currentSlot];
  const int k = std::min<int>(shade, kMaxShade);
  switch (ScrGetPixelFormat()) {
    case ScrPixelFormat::kIndexed8:
      return slot.pixels8[k];
    case ScrPixelFormat::k555:
      return slot.pixels555[k];
    case ScrPixelFormat::k565:
      break;
  }
  return slot.pixels565[k];
}

u16 ScrGetTextColourSlot() { return static_cast<u16>(gFont.currentSlot); }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kFontReset(kStateLayerDisplay, [] { gFont = FontState{}; });
