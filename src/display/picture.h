// The screen layer's picture readers, resampling, compositing and the alpha dissolves.
//
// Readers: 8-bit PCX pictures and their palettes, 24-bit P24 pictures (a TGA layout, bottom row
// first) and ANM frame sets, converted to the screen's pixel format as they are read; and the
// dispatch by extension, ScrLoadPicture, which hands picture records to the TGA and EGB readers
// (tga.h, egb.h). Pixel blocks come from the memory manager (MID_SCREEN): a handle of 0 gets a
// new block, a smaller block is grown, a larger one reused. Rows are stored top row first.
// Every reader checks the file against what its header announces and refuses a short or
// garbled file with kErrBadPicture (tga.h); sizes from headers go through the memory manager's
// cap, which refuses absurd ones.
//
// The dissolves blend two runs of screen pixels through 8-bit weights (255 all of source A, 0
// the transparent key colour); they follow the screen's pixel kind (1 palette bytes, 4 16-bit
// pixels, 6 24-bit pixels blue first).
#pragma once

#include <array>

#include "core/memoryids.h"
#include "core/types.h"
#include "display/tga.h"

// The first 16 bytes of a PCX header, with xmax and ymax replaced by the width and height.
struct PcxHeader {
  u8 manufacturer = 0;
  u8 version = 0;
  u8 encoding = 0;
  u8 bitsPerPixel = 0;
  u16 xmin = 0;
  u16 ymin = 0;
  u16 xmax = 0;  // the width once read
  u16 ymax = 0;  // the height once read
  u16 horizontalResolution = 0;
  u16 verticalResolution = 0;
};

// An ANM frame set's header: frames lie one after another, each width x height pixels.
struct AnmHeader {
  u16 width = 0;
  u16 height = 0;
  u16 frames = 0;
  u8 format = 0;  // 5 or 6: two bytes a pixel; 7: three bytes (blue, green, red)
  u8 unused = 0;
};

// ---- readers ---------------------------------------------------------------------------------

// An 8-bit PCX picture, one byte a pixel; the palette is read and dropped. Names containing
// ".P24" or ".TGA" go to ScrLoadP24. Width = xmax + 1 rounded up to even, height = ymax + 1.
// Returns 0, 60 when the file cannot be opened, the memory manager's code, or kErrBadPicture
// (31) for a row that does not end at the width or a body that runs out.
ErrorCode ScrLoadPcx(const char* name, MemHandle* pixels, PcxHeader* header);
// As ScrLoadPcx, also giving the 768-byte palette (red, green, blue) shifted to 6 bits.
ErrorCode ScrLoadPcxWithPalette(const char* name, MemHandle* pixels, PcxHeader* header,
                                u8* palette);
// Only the palette: the file's last 768 bytes into the block (768 bytes), each entry turned to
// (blue, green, red) as the screen's palette tables hold it.
ErrorCode ScrLoadPcxPalette(const char* name, MemHandle* palette);
// A P24 picture (18-byte TGA header, width at 12, height at 14, bottom row first, 3 bytes a
// pixel from byte 18) converted to the screen's pixel size. The header gets the file's first
// 16 bytes with xmax and ymax replaced by the width and height.
ErrorCode ScrLoadP24(const char* name, MemHandle* pixels, PcxHeader* header);
// An ANM frame set (or, for a name containing ".EGB", an EGB frame set, whose header comes back
// with pixel format 6 on a 2-byte screen and 7 otherwise), converted between 16-bit and 24-bit
// pixels when the screen needs it. A conversion the reader has no rule for ends the program:
// "Unsupported ANM RGB format conversion as yet!".
ErrorCode ScrLoadAnm(const char* name, MemHandle* pixels, AnmHeader* header);
// The dispatch by extension, anywhere in the name, upper case: ".P24" and ".TGA" to
// TgaLoadPicture, ".EGB" to EgbLoadPictureRecord, ".JPG" to the JPEG loader. Format bits 3-5
// are set to the screen's bytes a pixel first. With a null name the record's own name is tested
// (without the ".JPG" case). Anything else ends the program: "Unsupported Image format - see
// RMQ".
ErrorCode ScrLoadPicture(const char* name, PictureRecord* record);
// Frees the pixel block, and the mask block when the record has one (extra 64); clears both.
void ScrFreePicture(PictureRecord* record);
// A PCX reader that writes colour 55 for every run of colour 196; no palette, no redirection.
ErrorCode ScrLoadPcxRemapped(const char* name, MemHandle* pixels, PcxHeader* header);

// ---- resampling and compositing --------------------------------------------------------------

// Nearest-pixel resampling of the source to the destination's width and height: the
// destination's old block is freed and a new one made (MID_SCREEN). The pixel size is the
// source's pixel code (2 bytes for 6, 3 for 7, else 1). Returns 0, the memory manager's code,
// or kErrBadPicture when the source block is smaller than its picture.
ErrorCode ScrScaleImage(const PictureRecord* source, PictureRecord* destination);
// Lays the source over the destination with its top-left corner at (x, y), skipping key-colour
// pixels, clipped to the destination. The pixel size is the source's pixel code; 8-bit
// pictures end the program: "ScrCompositeImages doesn't handle 8 bit images". Returns 0, or
// kErrBadPicture when a block is smaller than its picture.
ErrorCode ScrCompositeImages(PictureRecord* destination, const PictureRecord* source, i16 x,
                             i16 y);

// ---- dissolves -------------------------------------------------------------------------------
// Destination, source A and source B hold `count` pixels of the screen's kind (the destination
// may be either source); weights hold one byte a pixel. Kinds 2, 3, 5 and 7 end the program:
// "Attempting to dissolve unrecognised data!". All return 0.

// (A x w + B x (255 - w)) / 255 per 8-bit channel; weight 0 writes the key colour, weight 255
// or a key-coloured A copies A.
ErrorCode ScrDissolveAlpha(void* destination, const void* sourceA, const void* sourceB,
                           const u8* weights, u32 count);
// As ScrDissolveAlpha, but over a bright background (judged from B's first pixel) A's channels
// are first scaled by 200/255 so that a sprite stays visible against it.
ErrorCode ScrDissolveAlphaDimmed(void* destination, const void* sourceA, const void* sourceB,
                                 const u8* weights, u32 count);
// One weight for every pixel.
ErrorCode ScrDissolveLevel(void* destination, const void* sourceA, const void* sourceB, u8 level,
                           u32 count);

// ---- for the readers of this subsystem (tga, egb) ------------------------------------------------

// A whole file read into a work block (MID_IMGRD), freed when the object goes.
struct ScrPictureFile {
  MemHandle block = 0;
  const u8* data = nullptr;
  u32 size = 0;
  ScrPictureFile() = default;
  ScrPictureFile(const ScrPictureFile&) = delete;
  ScrPictureFile& operator=(const ScrPictureFile&) = delete;
  ~ScrPictureFile();
};
// 0; 60 when the file cannot be opened; kErrBadPicture when it is empty or cannot be read whole;
// the memory manager's code when it does not fit a block.
ErrorCode ScrReadPictureFile(const char* name, ScrPictureFile* file);
// The name a record stands for: the data folder's path followed by its file name.
void ScrBuildPictureName(const PictureRecord& record, char* out, u32 size);
// Makes *block hold at least `size` bytes (a 64-bit size is checked before it can wrap) and
// claims it for `owner`.
ErrorCode ScrEnsurePictureBlock(MemHandle* block, u64 size, MemoryId owner);
// A 16-bit screen pixel from 8-bit channels, 5-6-5 unless greenBits is 15 (then 5-5-5).
inline u16 ScrPackPixel(u8 blue, u8 green, u8 red, u32 greenBits) {
  if (greenBits == 15) return static_cast<u16>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
  return static_cast<u16>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}
// A 16-bit screen pixel widened to blue, green, red: 5-bit fields x 8, a 6-bit green x 4.
void ScrUnpackPixel(u16 pixel, u32 greenBits, u8* bgr);
// Converts `count` stored pixels of `sourceBytes` (3 or 4: blue, green, red first; or 2: screen
// pixels) to `wantedBytes` (2 or 3). With a mask, a 4-byte source's fourth byte goes to it.
void ScrConvertPixels(const u8* source, u16 sourceBytes, u8* destination, u16 wantedBytes,
                      u32 count, u32 greenBits, u8* mask);
// Before a read fills a record: the mask field holds a block only while extra is 64, so a key
// colour left there is cleared, and a mask block the new picture does not need is freed.
void ScrPrepareMaskField(PictureRecord* record, bool wantMask);
// The sound service, when the calling thread may run it.
void ScrServiceSound();
