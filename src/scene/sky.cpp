/*
 * Paints the sky of a photograph into a 640 x 480 picture of 16-bit pixels: a dithered gradient
 * wherever a one-bit mask marks sky, then scaled clouds blended over it. SkyInit loads the cloud
 * pictures and scatters random clouds round the horizon. SkyPrepare comes before each new picture,
 * choosing the clouds in the camera's view and unpacking the mask. SkyDrawStep is then called
 * until it returns 0, each call going on from the row and cloud where the last one ran out of
 * time. The progress and the memory blocks live in gSky, so one picture is in work at a time.
 */
#include "scene/sky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/clock.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/options.h"
#include "course/camera.h"
#include "scene/photodb.h"
#include "display/draw.h"
#include "display/picture.h"
#include "platform/system.h"
#include "sim/wind.h"
#include "platform/statereset.h"

namespace {

constexpr int kCloudPictures = 10;
constexpr int kCloudPictureWidth = 128;
constexpr int kCloudPictureHeight = 64;
constexpr u32 kCloudRecordBytes = 14;
constexpr u32 kCloudStateBytes = 4;
constexpr u32 kMostClouds = (256 - 0) * 4 + 200;  // the count at cloud scale 0
constexpr ProgramTicks kDeadlineMargin = 1789;    // 1.5 ms of program ticks
constexpr SystemOption kOptionClouds = 9;

// The module's state: one struct, which the tests' one reset makes fresh.
struct SkyState {
  std::array<MemHandle, kCloudPictures> cloudPictures{};
  std::array<u8, 768> cloudPalette{};  // per entry: opacity, brightness, unused
  MemHandle cloudRecords = 0;
  // How many records, from the front of the block, take part in the choice; generatedCount is how
  // many the block really holds and bounds it.
  u32 cloudCount = 0;
  u32 generatedCount = 0;
  MemHandle visible = 0;
  u32 visibleCount = 0;
  // 80 bytes a row, one bit a pixel: pixel x is bit (x & 7) of byte x >> 3, set where the sky
  // shows.
  MemHandle mask = 0;
  u32 rows = 0;      // R
  u32 cap = 0;       // Q = min(R, 120)
  i32 nextRow = -1;  // -1: the picture is finished
  u32 nextCloud = 0;
  // yaw and reference are the camera's heading and pitch in 65536ths of a turn, kept so that
  // DrawCloud places clouds by the same view that chose them.
  i16 yaw = 0;
  i16 reference = 0;
  // Set only when SkyPrepare's lock succeeded, so that Finish never unlocks a block it does not
  // hold.
  bool pictureLocked = false;
};
SkyState gSky;

u8* Pointer(MemHandle handle) {
  void* p = nullptr;
  const ErrorCode code = MemGetPointerFromID(handle, &p);
  if (code != 0) ErrFatalError(code);
  return static_cast<u8*>(p);
}

// Fewer clouds as the scale grows: 0 gives 1224, 128 gives 712, 256 and above 200. Without the
// limit the unsigned subtraction would wrap.
u32 CloudCountFor(u32 scale) { return (256 - std::min<u32>(scale, 256)) * 4 + 200; }

// Each word is stored low byte first, and the cast to i16 brings its sign back. The order of the
// words must stay that of WriteCloud.
SkyCloud ReadCloud(const u8* p) {
  auto get = [p](int i) { return static_cast<i16>(p[2 * i] | (p[2 * i + 1] << 8)); };
  return {get(0), get(1), get(2), get(3), get(4), get(5), get(6)};
}

void WriteCloud(u8* p, const SkyCloud& c) {
  const std::array<i16, 7> words = {c.bearing, c.elevation, c.random1, c.width,
                                    c.height,  c.random2,   c.picture};
  for (size_t i = 0; i < words.size(); ++i) {
    p[2 * i] = static_cast<u8>(static_cast<u16>(words[i]));
    p[2 * i + 1] = static_cast<u8>(static_cast<u16>(words[i]) >> 8);
  }
}

void GenerateClouds() {
  // The largest count is generated at once, so a change of cloud scale only alters how many
  // records are used and needs no new block.
  const ErrorCode code = MemAllocateMemory(kMostClouds * kCloudRecordBytes, &gSky.cloudRecords,
                                           nullptr, MID_DRMDATA, 0);
  if (code != 0) ErrFatalError(code);
  gSky.generatedCount = kMostClouds;
  // Seeded from the time of day: every round has its own sky.
  os::Srand(static_cast<unsigned>(os::CalendarSeconds()));
  u8* records = Pointer(gSky.cloudRecords);
  for (u32 i = 0; i < gSky.generatedCount; ++i) {
    const i32 r = os::Rand() / 4;  // 0 .. 8191
    SkyCloud c;
    // Doubling spreads the bearing over the full circle in even steps; the upper half wraps to
    // negative, as 20000 * 2 = 40000 becomes -25536.
    c.bearing = static_cast<i16>(static_cast<u16>((os::Rand() * 2) & 0xFFFF));
    // Negative is up. Squaring crowds the clouds towards the horizon: r = 4096 gives -2048, so
    // half of them lie in the lowest quarter of the range, which ends at -8190.
    c.elevation = static_cast<i16>(-(r * r) / 8192);
    // Each cloud takes its random numbers in a fixed order; leaving out a draw would change all
    // that follow for the same seed.
    c.random1 = static_cast<i16>(os::Rand());
    // Clouds near the horizon are smaller: the width grows from 64 at r = 0 to 127 at r = 2047,
    // then stays 128.
    c.width = static_cast<i16>(r >= 2048 ? 128 : r / 32 + 64);
    c.height = c.width;
    c.random2 = static_cast<i16>(os::Rand());
    c.picture = static_cast<i16>(os::Rand() % kCloudPictures);
    WriteCloud(records + i * kCloudRecordBytes, c);
  }
}

// The photograph's camera from its database record; a photograph drawn without its hole's
// database (a tool's or a test's) takes the current camera of slot 0.
const CameraSlot* PhotoCamera(u16 photoNumber) {
  return PhoGetRecordCount() != 0 ? PhoGetCameraPtr(photoNumber) : CamGetSlot(0);
}

void ChooseVisibleClouds(u16 photoNumber) {
  const CameraSlot* camera = PhotoCamera(photoNumber);
  gSky.yaw = static_cast<i16>(CamGetRecordYaw(camera));
  // 10430.378 is 65536 / 2 pi, which turns radians into the 16-bit angle of the elevations.
  gSky.reference = static_cast<i16>(static_cast<i32>(
      10430.378 * std::atan2(static_cast<f64>(camera->pitchSin), static_cast<f64>(camera->pitchCos))));
  MemFreeMemory(&gSky.visible);
  gSky.visibleCount = 0;
  if (gSky.cloudRecords == 0) return;
  std::vector<SkyCloud> visible;
  const u8* records = Pointer(gSky.cloudRecords);
  const u32 count = std::min(gSky.cloudCount, gSky.generatedCount);
  for (u32 i = 0; i < count; ++i) {
    const SkyCloud c = ReadCloud(records + i * kCloudRecordBytes);
    // Wrapping to 16 bits gives the short way round the circle: bearing 32000 seen from yaw -32000
    // is 64000, which becomes -1536.
    const i16 off = static_cast<i16>(static_cast<u16>(c.bearing - gSky.yaw));
    const i32 up = c.elevation + gSky.reference;
    // The window is a little wider than the picture: by SkyGetCloudOrigin's scale, 4758 across is
    // 358 pixels from the centre and 3697 up or down is 278, both 38 past the edge.
    if (off > -4759 && off < 4759 && up >= -3697 && up <= 3697) visible.push_back(c);
  }
  // Lowest in the sky first, so higher clouds are blended over lower ones; the stable sort keeps
  // equal elevations in their generated order.
  std::stable_sort(visible.begin(), visible.end(),
                   [](const SkyCloud& a, const SkyCloud& b) { return a.elevation > b.elevation; });
  if (visible.empty()) return;
  const u32 bytes = static_cast<u32>(visible.size()) * (kCloudRecordBytes + kCloudStateBytes);
  const ErrorCode code = MemAllocateMemory(bytes, &gSky.visible, nullptr, MID_DRMDATA, 0);
  if (code != 0) ErrFatalError(code);
  u8* list = Pointer(gSky.visible);
  for (size_t i = 0; i < visible.size(); ++i) WriteCloud(list + i * kCloudRecordBytes, visible[i]);
  gSky.visibleCount = static_cast<u32>(visible.size());
}

bool Is565() { return ScrGetPixelFormat() != ScrPixelFormat::k555; }

// Green comes in on the 0..63 scale and loses its lowest bit in the 555 format. Nothing is clamped
// here, so callers must pass red and blue within 0..31.
u16 PackSky(i32 red, i32 green, i32 blue) {
  if (Is565()) return static_cast<u16>((red << 11) | (green << 5) | blue);
  return static_cast<u16>((red << 10) | ((green >> 1) << 5) | blue);
}

// Paints one row of the gradient as level i dithered with a neighbouring level. Pixels whose mask
// bit is clear keep the photograph.
void PaintRow(u16* row, const u8* maskRow, i32 r) {
  const u32 scale = WndGetCloudScale();
  // The tint is the share, in 256ths, of the way from red to full blue: scale 0 gives 102, so red
  // 17 gets blue 17 + (14 * 102 >> 8) = 22.
  const i32 tint = static_cast<i32>(std::trunc(0.6 * std::min<u32>(scale, 256) + 102.4));
  // The level rises by one every 8 rows, is 50 at row cap and stops at 63. With a cap of 120, row
  // 0 has 35 and row 224 reaches 63.
  const f64 g = std::min(63.0, (r - static_cast<f64>(gSky.cap)) / 8.0 + 50.0);
  const i32 i = static_cast<i32>(std::trunc(g));
  const f64 f = g - i;
  auto blueOf = [tint](i32 red) { return red + (((31 - red) * tint) >> 8); };
  const i32 redB = i >> 1;
  i32 redA = redB;
  i32 greenA = i;
  if (f > 0.5) {
    redA = (i + 1) >> 1;
    greenA = i + 1;
  } else if (f < 0.5) {
    redA = (i - 1) >> 1;
    greenA = i - 1;
  }
  greenA = std::clamp(greenA, 0, 63);
  redA = std::clamp(redA, 0, 31);
  const u16 colourB = PackSky(std::max(redB, 0), std::clamp(i, 0, 63), std::min(blueOf(std::max(redB, 0)), 31));
  const u16 colourA = PackSky(redA, greenA, std::min(blueOf(redA), 31));
  const f64 away = std::fabs(f - 0.5);
  // The further the fraction is from one half, the more pixels take the neighbouring level. At g =
  // 35.25 every 4th pixel takes level 34, at 35.75 every 4th takes 36; at exactly 35.5 the period
  // of 640 leaves the row plain.
  const i32 period = away == 0.0 ? 640 : std::max(1, static_cast<i32>(std::trunc(1.0 / away)));
  for (i32 x = 0; x < kSkyWidth; ++x) {
    if (!(maskRow[x >> 3] & (1u << (x & 7)))) continue;
    row[x] = (x > 0 && x % period == 0) ? colourA : colourB;
  }
}

void DrawCloud(u16* pixels, const u8* mask, const SkyCloud& c) {
  i32 x0 = 0;
  i32 y0 = 0;
  SkyGetCloudOrigin(c, gSky.yaw, gSky.reference, &x0, &y0);
  const i32 w = c.width;
  // Half the height keeps the 2:1 shape of the 128 x 64 picture: a cloud of width and height 96
  // covers 96 x 48 pixels.
  const i32 h = c.height / 2;
  if (w <= 0 || h <= 0) return;
  if (x0 + w <= 0 || x0 >= kSkyWidth || y0 + h <= 0 || y0 >= static_cast<i32>(gSky.rows)) return;
  const MemHandle picture = gSky.cloudPictures[static_cast<size_t>(c.picture) % gSky.cloudPictures.size()];
  if (picture == 0) return;
  const u8* source = Pointer(picture);
  const bool wide = Is565();
  // Starting at -y0 skips the part above the picture, so the mask and pixel indices never go
  // negative; the columns do the same on the left.
  for (i32 dy = std::max(0, -y0); dy < h && y0 + dy < static_cast<i32>(gSky.rows); ++dy) {
    const i32 y = y0 + dy;
    // Takes the nearest source row: with h = 48, dy = 10 reads row 13.
    const i32 sy = std::min(dy * kCloudPictureHeight / h, kCloudPictureHeight - 1);
    for (i32 dx = std::max(0, -x0); dx < w && x0 + dx < kSkyWidth; ++dx) {
      const i32 x = x0 + dx;
      if (!(mask[y * 80 + (x >> 3)] & (1u << (x & 7)))) continue;
      const i32 sx = std::min(dx * kCloudPictureWidth / w, kCloudPictureWidth - 1);
      const u8 index = source[sy * kCloudPictureWidth + sx];
      // The cap at 63 keeps the background's weight, 63 - a, from going negative.
      const i32 a = std::min<i32>(gSky.cloudPalette[index * 3u], 63);
      const i32 v = gSky.cloudPalette[index * 3u + 1];
      if (a == 0) continue;
      u16& p = pixels[y * kSkyWidth + x];
      // Brightness v is on green's six-bit scale, so it is halved for a five-bit channel: k = 20,
      // a = 32, v = 60 gives (620 + 960) >> 6 = 24.
      auto five = [a, v](i32 k) { return (k * (63 - a) + (v * a) / 2) >> 6; };
      if (wide) {
        const i32 r = five(p >> 11);
        const i32 g = ((p >> 5 & 63) * (63 - a) + v * a) >> 6;
        const i32 b = five(p & 31);
        p = static_cast<u16>((std::min(r, 31) << 11) | (std::min(g, 63) << 5) | std::min(b, 31));
      } else {
        const i32 r = five(p >> 10 & 31);
        const i32 g = five(p >> 5 & 31);
        const i32 b = five(p & 31);
        p = static_cast<u16>((std::min(r, 31) << 10) | (std::min(g, 31) << 5) | std::min(b, 31));
      }
    }
  }
}

void Finish(MemHandle picture) {
  MemFreeMemory(&gSky.visible);
  gSky.visibleCount = 0;
  gSky.nextRow = -1;
  if (gSky.pictureLocked) {
    MemUnLockMemoryBlock(picture);
    gSky.pictureLocked = false;
  }
}

}  // namespace

// Unpacks runs whose top three bits are the kind and low five the length. The count returned comes
// from the header even when the data ends early; rows not reached then hold no sky.
u32 SkyDecodeMask(std::span<const u8> file, std::span<u8, kSkyMaskBytes> mask) {
  std::fill(mask.begin(), mask.end(), u8{0});
  if (file.size() < 4) return 0;
  const u32 rows = std::min<u32>(static_cast<u32>(file[2] | (file[3] << 8)) + 1, kSkyHeight);
  size_t at = kSkyFileHeader;
  u32 row = 0;
  u32 x = 0;
  auto run = [&](u32 n, bool sky) {
    // A run is cut at the right edge and never spills into the next row; only the codes 0x20 and
    // 0x80 move on a row.
    const u32 end = std::min<u32>(x + n, kSkyWidth);
    if (sky) {
      for (u32 p = x; p < end; ++p) mask[row * 80 + (p >> 3)] |= static_cast<u8>(1u << (p & 7));
    }
    x = end;
  };
  while (row < rows && at < file.size()) {
    const u8 b = file[at++];
    const u32 n = b & 31u;
    switch (b & 0xE0) {
      case 0x20: run(kSkyWidth, true); ++row; x = 0; break;
      case 0x80: ++row; x = 0; break;
      case 0x40: run(n, true); break;
      case 0xA0: run(n, false); break;
      case 0x60:
      // A long run takes its low eight bits from the next byte: 0x61 0x10 is 1 * 256 + 16 = 272
      // pixels of sky.
      case 0xC0: {
        if (at >= file.size()) return rows;  // the long run's second byte is missing
        run(n * 256 + file[at++], (b & 0xE0) == 0x60);
        break;
      }
      default: return rows;  // zero byte, 0x00 kind or 0xE0: the end of the mask
    }
  }
  return rows;
}

void SkyInit() {
  gSky.cloudCount = CloudCountFor(0);
  for (int i = 0; i < kCloudPictures; ++i) {
    char name[512];
    std::snprintf(name, sizeof name, "%sCld%ld.PCX", GcfGetDataPath(0), static_cast<long>(i));
    PcxHeader header;
    std::array<u8, 768> palette{};
    const ErrorCode code =
        ScrLoadPcxWithPalette(name, &gSky.cloudPictures[static_cast<size_t>(i)], &header, palette.data());
    if (code != 0) ErrFatalError(code, name);
    if (header.xmax < kCloudPictureWidth || header.ymax < kCloudPictureHeight) {
      ErrFatalMessage("Cloud picture %s is not %d x %d", name, kCloudPictureWidth,
                      kCloudPictureHeight);
    }
    // One palette serves all the cloud pictures; each load replaces it, so the last picture's
    // stays.
    gSky.cloudPalette = palette;
  }
  if (gSky.mask == 0) {
    const ErrorCode code = MemAllocateMemory(kSkyMaskBytes, &gSky.mask, nullptr, MID_MAT2, 0);
    if (code != 0) ErrFatalError(code);
  }
  GenerateClouds();
  gSky.nextRow = -1;
}

void SkyFree() {
  for (MemHandle& h : gSky.cloudPictures) MemFreeMemory(&h);
  MemFreeMemory(&gSky.cloudRecords);
  MemFreeMemory(&gSky.visible);
  MemFreeMemory(&gSky.mask);
  gSky.generatedCount = 0;
  gSky.visibleCount = 0;
  gSky.rows = 0;
  gSky.nextRow = -1;
  gSky.pictureLocked = false;
}

void SkyPrepare(u16 photoNumber, MemHandle picture, MemHandle skyData) {
  // The picture stays locked across all the draw steps, until Finish releases it after the last
  // one.
  if (MemLockMemoryBlock(picture) == 0) gSky.pictureLocked = true;
  ChooseVisibleClouds(photoNumber);
  gSky.cloudCount = CloudCountFor(WndGetCloudScale());
  const u8* sky = Pointer(skyData);
  if (gSky.mask == 0) {
    const ErrorCode code = MemAllocateMemory(kSkyMaskBytes, &gSky.mask, nullptr, MID_MAT2, 0);
    if (code != 0) ErrFatalError(code);
  }
  gSky.rows = SkyDecodeMask(std::span<const u8>(sky, MemGetSizeofMemoryBlock(skyData)),
                        std::span<u8, kSkyMaskBytes>(Pointer(gSky.mask), kSkyMaskBytes));
  gSky.cap = std::min<u32>(gSky.rows, 120);
  gSky.nextRow = 0;
  gSky.nextCloud = 0;
}

// Returns 1 when time ran out and the same picture needs another call, 0 when it is finished or
// there is no mask.
i16 SkyDrawStep(u16 /*photoNumber*/, MemHandle picture, MemHandle /*skyData*/,
                ProgramTicks deadline) {
  if (gSky.mask == 0) return 0;
  if (gSky.nextRow < 0) {  // a call after a finished picture paints it again
    gSky.nextRow = 0;
    gSky.nextCloud = 0;
  }
  // Time is checked only between whole rows and whole clouds, so the margin leaves room for the
  // one in hand. A deadline inside the margin becomes 0 instead of passing below it.
  const ProgramTicks stop = deadline > kDeadlineMargin ? deadline - kDeadlineMargin : 0;
  if (MemGetSizeofMemoryBlock(picture) < kSkyWidth * kSkyHeight * 2u) {
    ErrFatalMessage("SkyDrawStep Error: picture block %u is not 640 x 480 x 16 bits", picture);
  }
  MemHoldMemoryMutex(1);
  u16* pixels = reinterpret_cast<u16*>(Pointer(picture));
  const u8* mask = Pointer(gSky.mask);
  bool timeUp = false;
  while (gSky.nextRow < static_cast<i32>(gSky.rows)) {
    if (SysGetTicks() >= stop) {
      timeUp = true;
      break;
    }
    PaintRow(pixels + gSky.nextRow * kSkyWidth, mask + gSky.nextRow * 80, gSky.nextRow);
    ++gSky.nextRow;
  }
  // Clouds wait until every row is painted, since they blend with the gradient already in the
  // picture.
  if (!timeUp && OptGetOption(kOptionClouds) == 1 && gSky.visible != 0) {
    const u8* list = Pointer(gSky.visible);
    while (gSky.nextCloud < gSky.visibleCount) {
      if (SysGetTicks() >= stop) {
        timeUp = true;
        break;
      }
      DrawCloud(pixels, mask, ReadCloud(list + gSky.nextCloud * kCloudRecordBytes));
      // Counted as soon as it is drawn: a cloud blended twice would come out denser.
      ++gSky.nextCloud;
    }
  }
  MemHoldMemoryMutex(0);
  if (timeUp) return 1;
  Finish(picture);
  return 0;
}

u32 SkyGetRowCount() { return gSky.rows; }
u32 SkyGetCloudCount() { return gSky.cloudCount; }
u32 SkyGetVisibleCloudCount() { return gSky.visibleCount; }

// Overwrites records from the front, at most as many as were generated, and limits the next choice
// to them. Without SkyInit's block it does nothing.
void SkySetClouds(std::span<const SkyCloud> clouds) {
  if (gSky.cloudRecords == 0) return;
  const u32 n = std::min<u32>(static_cast<u32>(clouds.size()), gSky.generatedCount);
  u8* records = Pointer(gSky.cloudRecords);
  for (u32 i = 0; i < n; ++i) WriteCloud(records + i * kCloudRecordBytes, clouds[i]);
  gSky.cloudCount = n;
}

// The cloud's top left corner, in a linear scale about the picture's centre: 1000 to the right
// gives x = 320 + 75 = 395, and 1000 above the view's centre gives y = 240 - 75 = 165.
void SkyGetCloudOrigin(const SkyCloud& cloud, i16 yaw, i16 reference, i32* x, i32* y) {
  const i16 off = static_cast<i16>(static_cast<u16>(cloud.bearing - yaw));
  *x = off * 320 / 4247 + 320;
  *y = (cloud.elevation + reference) * 240 / 3186 + 240;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSkyReset(kStateLayerScene, [] { gSky = SkyState{}; });
