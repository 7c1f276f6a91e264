// The video player and the hole fly-overs; see video.h.
#include "anim/video.h"

#include "anim/animservices.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/intro.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/maths.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "course/course.h"
#include "course/depth.h"
#include "display/huffman.h"
#include "display/picture.h"
#include "display/screen.h"
#include "core/lessonstate.h"
#include "window/screenids.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "platform/statereset.h"

namespace {

// All the player's state sits in the one gVideo. VidOpen fills the header fields and blocks,
// VidLoadStep fills image and sets open last, and the decoders work in buffer0. The fly-over
// fields have a longer life: FreeVideoParts leaves track, trackCount, variants and letter alone,
// so a track decoded first is still there once its video is loaded.
struct Player {
  u16 open = 0;
  u16 depthLoaded = 0;
  char letter = 0;
  // VidDecodeFrame sets this through VidSetCurrentFrame before it decodes, so it names the frame
  // last asked for even when the decoding then fails.
  u16 current = 0;
  u16 stop = 0;
  u32 period = kVidDefaultFramePeriod;
  u16 keyed = 1;
  // Header.
  u16 coding = 0;
  u16 frames = 0;
  u16 width = 0;
  u16 height = 0;
  u16 entries = 0;
  u16 keyInterval = 1;
  u32 treeSymbols = 0;
  // Blocks.
  MemHandle image = 0;  // the frame data
  u32 imageSize = 0;
  MemHandle buffer0 = 0;  // decoded frame
  MemHandle buffer1 = 0;  // the colour key, for keyed drawing of nothing
  std::vector<u16> palette;
  // offsets[k] is where frame k ends in image, and so where frame k + 1 starts; frame 0 starts at
  // 0. With offsets 100 and 250, frame 1 takes bytes 100 to 249.
  std::vector<u32> offsets;
  u16 locked = 0;
  // The stepwise read.
  int file = -1;
  // Bytes of image filled so far; the next step reads to this position.
  u32 readDone = 0;
  // The fly-over.
  WorldPos eye;
  std::vector<WorldPos> track;
  // The limit VidSetCurrentFrame clamps to. VidLoadStep sets it to the video's frame count, and a
  // fly-over then replaces it with the length of its track, which may be longer.
  u16 trackCount = 0;
  std::vector<VidFlybyVariant> variants;
  // Decode log for the seeking test.
  std::vector<u16> decoded;
};

Player gVideo;

// Drops the video but not the fly-over data, the keyed flag, the frame period or the stop flag. It
// copes with a half-finished load, so each failure path can call it. The lock is released before
// the block it belongs to is freed.
void FreeVideoParts() {
  if (gVideo.file >= 0) {
    FilClose(gVideo.file);
    gVideo.file = -1;
  }
  if (gVideo.locked != 0 && gVideo.image != 0) MemUnLockMemoryBlock(gVideo.image);
  gVideo.locked = 0;
  MemFreeMemory(&gVideo.image);
  MemFreeMemory(&gVideo.buffer0);
  MemFreeMemory(&gVideo.buffer1);
  gVideo.imageSize = 0;
  gVideo.palette.clear();
  gVideo.offsets.clear();
  HufFreeTree();
  gVideo.open = 0;
  gVideo.frames = 0;
  gVideo.current = 0;
}

MemHandle AllocateOrDie(u32 size) {
  MemHandle handle = 0;
  void* pointer = nullptr;
  const ErrorCode error = MemAllocateMemory(size, &handle, &pointer, MID_VID, 0);
  if (error != kErrNone) ErrFatalError(error);
  return handle;
}

u32 FrameBytes() { return static_cast<u32>(gVideo.width) * gVideo.height * 2; }

// Every frame block within the data, at least a header long, announcing a frame's size.
bool CheckFrameData() {
  const u8* data = MemPointer<u8>(gVideo.image);
  u32 start = 0;
  for (u16 k = 0; k < gVideo.frames; ++k) {
    const u32 end = gVideo.offsets[k];
    if (end < start || end > gVideo.imageSize || end - start < 16) return false;
    if (ReadLeU32(data + start + 6) != FrameBytes()) return false;
    start = end;
  }
  return true;
}

// The 15-bit screen keeps red and green one bit lower.
u16 To555(u16 c) { return static_cast<u16>((c & 0x1F) | ((c & 0x7C0) >> 1) | ((c & 0xF800) >> 1)); }

// Frees what has been built so far and hands the code back, so that a failure is one return
// statement. It also closes the file, because VidOpen gives the file to gVideo before the first
// check.
ErrorCode Refuse(ErrorCode code) {
  FreeVideoParts();
  return code;
}

// The picture behind a keyed frame: the play window's in a lesson, the intro's while its sting
// plays, else the lesson intro screen's.
WinHandle BackgroundWindow() {
  if (LesIsLessonActive() != 0) return WinWindowIDExists(kPsScreen) != 0 ? WinGetWinHandleFromWindowID(kPsScreen) : 0;
  if (IntroIsVideoPlaying() != 0) return IntroGetWindow();
  return AnimGetServices().introScreenHandle();
}

}  // namespace

// ---- opening and loading -------------------------------------------------------------------

ErrorCode VidOpen(const char* fileName) {
  FreeVideoParts();
  char name[512];
  std::snprintf(name, sizeof name, "%s", fileName);
  int file = -1;
  if (FilOpen(&file, name, kFilRead) != kErrNone || file < 0) return kErrOpenFileNamed;
  gVideo.file = file;
  const i32 length = FilLength(file);
  u8 header[kVidHeaderSize];
  if (length < static_cast<i32>(kVidHeaderSize) || FilRead(file, header, kVidHeaderSize) != static_cast<i32>(kVidHeaderSize)) {
    return Refuse(kErrIncompatibleFile);
  }
  gVideo.coding = ReadLeU16(header + 2);
  gVideo.frames = ReadLeU16(header + 4);
  // Read as signed so that a size of 0x8000 or more shows up as negative and is refused. With the
  // limit of 1024 each way, a frame takes at most 2097152 bytes.
  const i16 w = ReadLeI16(header + 6), h = ReadLeI16(header + 8);
  gVideo.entries = ReadLeU16(header + 10);
  gVideo.keyInterval = ReadLeU16(header + 12);
  if (gVideo.frames == 0 || w <= 0 || h <= 0 || gVideo.entries == 0 || w > 1024 || h > 1024) {
    return Refuse(kErrIncompatibleFile);
  }
  gVideo.width = static_cast<u16>(w);
  gVideo.height = static_cast<u16>(h);
  // The seek functions divide by the key interval, so 0 is taken as 1, which makes each frame its
  // own starting point.
  if (gVideo.keyInterval == 0) gVideo.keyInterval = 1;
  // Palette, offsets and the tree descriptor must lie inside the file.
  const u64 fixedPart = kVidHeaderSize + 2ull * gVideo.entries + 4ull * gVideo.frames + 16;
  if (fixedPart > static_cast<u64>(length)) return Refuse(kErrIncompatibleFile);
  std::vector<u8> table(2ull * gVideo.entries + 4ull * gVideo.frames + 16);
  if (FilRead(file, table.data(), static_cast<u32>(table.size())) != static_cast<i32>(table.size())) {
    return Refuse(kErrIncompatibleFile);
  }
  // The palette is converted to the screen's format once, here, so the decoders can write its
  // entries straight out as pixels.
  const bool fifteen = ScrGetGreenBits() == 15;
  gVideo.palette.resize(gVideo.entries);
  for (u16 i = 0; i < gVideo.entries; ++i) {
    const u16 c = ReadLeU16(table.data() + 2 * i);
    gVideo.palette[i] = fifteen ? To555(c) : c;
  }
  gVideo.offsets.resize(gVideo.frames);
  for (u16 k = 0; k < gVideo.frames; ++k) gVideo.offsets[k] = ReadLeU32(table.data() + 2 * gVideo.entries + 4 * k);
  const u8* descriptor = table.data() + 2 * gVideo.entries + 4 * gVideo.frames;
  HufBlockInfo treeInfo = HufDecodeBlockInfo(descriptor);
  const u32 treeLength = ReadLeU32(descriptor + 6);
  // The tree's length comes from the file, so it is held against the file's real length before a
  // block of that size is allocated.
  if (treeLength == 0 || fixedPart + treeLength > static_cast<u64>(length) ||
      treeInfo.symbols == 0 || treeInfo.symbols > kHufMaxSymbols) {
    return Refuse(kErrIncompatibleFile);
  }
  MemHandle tree = 0;
  u8* stored = nullptr;
  if (MemAllocateMemory(treeLength, &tree, &stored, MID_VID, 0) != kErrNone) {
    ErrFatalMessage("failed to allocate memory for video buffer\n");
  }
  if (FilRead(file, stored, treeLength) != static_cast<i32>(treeLength)) {
    MemFreeMemory(&tree);
    return Refuse(kErrIncompatibleFile);
  }
  treeInfo.length = treeLength;
  const ErrorCode treeError = HufReadTree(tree, treeInfo);
  // The stored tree is only needed while HufReadTree runs, so it is freed before the result is
  // tested, on success and failure alike.
  MemFreeMemory(&tree);
  if (treeError != kErrNone) return Refuse(kErrIncompatibleFile);
  gVideo.treeSymbols = treeInfo.symbols;
  // Both frame buffers; the second holds nothing but the colour key.
  gVideo.buffer0 = AllocateOrDie(FrameBytes());
  gVideo.buffer1 = AllocateOrDie(FrameBytes());
  std::fill_n(MemPointer<u16>(gVideo.buffer1), static_cast<size_t>(gVideo.width) * gVideo.height, kVidKeyColour);
  // The rest of the file, the frame data, is read in steps.
  gVideo.imageSize = static_cast<u32>(length - static_cast<i64>(fixedPart + treeLength));
  if (gVideo.imageSize == 0) return Refuse(kErrIncompatibleFile);
  void* pointer = nullptr;
  if (MemAllocateMemory(gVideo.imageSize, &gVideo.image, &pointer, MID_VID, 0) != kErrNone) {
    ErrFatalMessage("failed to allocate memory for video buffer\n");
  }
  gVideo.readDone = 0;
  return kErrNone;
}

// Returns 0 while there is more to read and 1 when the work is over, whether it succeeded or
// failed; the open flag tells which. Calling it with no read in progress also gives 1.
u16 VidLoadStep() {
  if (gVideo.file < 0) return 1;
  u8* data = MemPointer<u8>(gVideo.image);
  const u32 left = gVideo.imageSize - gVideo.readDone;
  const u32 take = std::min(left, kVidLoadStepBytes);
  if (FilRead(gVideo.file, data + gVideo.readDone, take) != static_cast<i32>(take)) {
    FreeVideoParts();
    return 1;
  }
  gVideo.readDone += take;
  // left was taken before this read, so the test asks whether anything remains after it. With data
  // of two and a half steps, two calls return 0 and the third finishes; data of exactly one step
  // finishes at once.
  if (left > kVidLoadStepBytes) return 0;
  FilClose(gVideo.file);
  gVideo.file = -1;
  if (!CheckFrameData()) {
    FreeVideoParts();
    return 1;
  }
  // Set only after every frame block has passed the check, since the decoders take open as proof
  // that the offsets are sound.
  gVideo.open = 1;
  gVideo.trackCount = gVideo.frames;
  gVideo.current = 0;
  return 1;
}

ErrorCode VidLoad(const char* fileName) {
  const ErrorCode error = VidOpen(fileName);
  if (error != kErrNone) return error;
  // The loop ends on failure as well as success, so the result is read from open afterwards.
  while (VidLoadStep() == 0) {
  }
  return gVideo.open != 0 ? kErrNone : kErrIncompatibleFile;
}

// ---- frames ----------------------------------------------------------------------------------

ErrorCode VidDecodeFrame(u16 frame) {
  if (gVideo.open == 0) return kErrVideoNotLoaded;
  if (frame >= gVideo.frames) return kErrVideoFrameRange;
  VidSetCurrentFrame(frame);
  ScrServiceSound();
  const u8* data = MemPointer<u8>(gVideo.image);
  // The first 16 bytes of a frame are its block header, and the rest is the coded data.
  // CheckFrameData has made sure that there are at least 16.
  const u32 start = frame == 0 ? 0 : gVideo.offsets[frame - 1];
  const u32 end = gVideo.offsets[frame];
  const u32 coded = end - start - 16;
  HufBlockInfo info = HufDecodeBlockInfo(data + start);
  if (ReadLeU32(data + start + 6) != FrameBytes()) {
    ErrFatalMessage("A huffman frame block has a frame size mismatch\n");
  }
  info.length = coded;
  MemHandle temp = 0;
  u8* copy = nullptr;
  // A frame of exactly 16 bytes has no coded data; asking for at least one byte avoids a request
  // for an empty block.
  if (MemAllocateMemory(std::max<u32>(coded, 1), &temp, &copy, MID_VID, 0) != kErrNone) {
    ErrFatalMessage("failed to allocate memory for video buffer\n");
  }
  std::memcpy(copy, data + start + 16, coded);
  const ErrorCode error = HufDecodeBlock(temp, gVideo.buffer0, info);
  MemFreeMemory(&temp);
  if (error != kErrNone) return error;
  // The log stops growing at 4096 entries, so long playback does not use ever more memory.
  if (gVideo.decoded.size() < 4096) gVideo.decoded.push_back(frame);
  // The palette, in place: a running index restarts with every frame.
  u16* pixels = MemPointer<u16>(gVideo.buffer0);
  const u16* palette = gVideo.palette.data();
  const u32 n = gVideo.entries;
  if (gVideo.coding == kVidRunningIndex) {
    u32 index = 0;
    for (u16 row = 0; row < gVideo.height; ++row) {
      u16* p = pixels + static_cast<size_t>(row) * gVideo.width;
      for (u16 c = 0; c < gVideo.width; ++c) {
        // Each stored value is a step from the pixel before, taken modulo the palette size, and
        // the index carries on from one row to the next. With 256 entries, index 250 and step 10
        // give 4, and step 255 moves back by one. The modulo also keeps any stored value inside
        // the palette.
        index = (index + p[c]) % n;
        p[c] = palette[index];
      }
      ScrServiceSound();
    }
  } else {
    for (u16 row = 0; row < gVideo.height; ++row) {
      u16* p = pixels + static_cast<size_t>(row) * gVideo.width;
      for (u16 c = 0; c < gVideo.width; ++c) {
        // Here the values are palette indices themselves, so one past the end must be refused. The
        // pixels before it have already been turned into colours, so buffer0 then holds a mixture
        // and not a picture.
        if (p[c] >= n) return kErrIncompatibleFile;
        p[c] = palette[p[c]];
      }
      ScrServiceSound();
    }
  }
  return kErrNone;
}

// The pointer leads into buffer0, so the next decode overwrites what it shows and freeing the
// video ends its use.
const u16* VidGetFramePixels() { return gVideo.buffer0 != 0 ? MemPointer<u16>(gVideo.buffer0) : nullptr; }

// Decodes the frame and copies it to the top left of destination. When keyed, key-coloured pixels
// show the background picture, or leave destination as it was where there is none, so what an
// earlier frame drew there remains.
ErrorCode VidDrawFrame(MemHandle destination, u16 frame, WindowID wid) {
  const ErrorCode error = VidDecodeFrame(frame);
  if (error != kErrNone) return error;
  // Without its window the picture is taken to be the frame's size.
  u16 x = 0, y = 0, width = gVideo.width, height = gVideo.height;
  if (WinWindowIDExists(wid) != 0) WinGetWindowRect(WinGetWinHandleFromWindowID(wid), &x, &y, &width, &height);
  u16* out = MemPointer<u16>(destination);
  if (out == nullptr) return kErrInvalidMemoryHandle;
  const u32 capacity = MemGetSizeofMemoryBlock(destination) / 2;
  const u16* in = MemPointer<u16>(gVideo.buffer0);
  // The window's rows are as wide as the window, the frame's as wide as the frame: only what
  // both hold is drawn.
  const u32 stride = width != 0 ? width : gVideo.width;
  const u32 rows = std::min<u32>(height, gVideo.height), cols = std::min<u32>(stride, gVideo.width);
  // The last row needs only cols pixels, not a whole stride. A 160 by 120 frame in a window 320
  // wide needs 119 x 320 + 160 = 38240 pixels. Testing for zero rows first keeps rows - 1 from
  // wrapping.
  if (rows == 0 || cols == 0 || (rows - 1) * stride + cols > capacity) return kErrIncompatibleFile;
  if (gVideo.keyed == 0) {
    for (u32 r = 0; r < rows; ++r) std::memcpy(out + r * stride, in + r * gVideo.width, cols * 2);
    return kErrNone;
  }
  BitmapInfo background{};
  const u16* back = nullptr;
  const WinHandle behind = BackgroundWindow();
  if (behind != 0 && behind != 0x7FFF && WinGetWindowImage(behind, &background) == kErrNone &&
      background.pixels != 0 && background.format != 0) {
    back = MemPointer<u16>(background.pixels);
  }
  const u32 backWidth = back != nullptr ? background.width : 0;
  const u32 backHeight = back != nullptr ? background.height : 0;
  for (u32 r = 0; r < rows; ++r) {
    u16* o = out + r * stride;
    const u16* i = in + r * gVideo.width;
    const u32 by = y + r;
    for (u32 c = 0; c < cols; ++c) {
      if (i[c] != kVidKeyColour) {
        o[c] = i[c];
      } else if (back != nullptr && by < backHeight && x + c < backWidth) {
        // The window's position is added, so the pixel comes from the matching place in the
        // background: with the window at 100, 50, row 10 and column 20 read background row 60 and
        // column 120.
        o[c] = back[by * backWidth + x + c];
      }
    }
  }
  return kErrNone;
}

// Key-coloured pixels can leave older ones standing in destination, so one frame alone may not
// give the full picture. The drawing starts at the last multiple of the key interval and runs up
// to the frame: with an interval of 10, frame 27 draws 20 to 27. A frame past the end becomes the
// last one.
ErrorCode VidSeekFrame(MemHandle destination, u16 frame, WindowID wid) {
  if (gVideo.open == 0) return kErrVideoNotLoaded;
  if (frame >= gVideo.frames) frame = static_cast<u16>(gVideo.frames - 1);
  for (u32 k = frame / gVideo.keyInterval * gVideo.keyInterval; k <= frame; ++k) {
    const ErrorCode error = VidDrawFrame(destination, static_cast<u16>(k), wid);
    if (error != kErrNone) return error;
  }
  return kErrNone;
}

// Method 1 doubles both directions, 5 copies unchanged, 7 doubles the width only and lets key
// pixels keep what destination holds, and 6 does nothing once a video is known to be there.
// Another number is a fatal error.
ErrorCode VidEnlarge(MemHandle destination, u16 method) {
  if (method != 1 && method != 5 && method != 6 && method != 7) {
    ErrFatalMessage("Unrecognised enlarging method.");
  }
  if (gVideo.buffer0 == 0) return kErrVideoNotLoaded;
  if (method == 6) return kErrNone;
  const u32 w = gVideo.width, h = gVideo.height;
  // Each destination row has 4 spare pixels at both ends, and 4 spare rows lie above the picture.
  // For a 160 by 120 frame, method 7 has a stride of 328, needs 328 x 124 = 40672 pixels and
  // starts at pixel 4 x 328 + 4 = 1316.
  const u32 stride = method == 5 ? w + 8 : 2 * w + 8;
  const u32 rows = method == 1 ? 2 * h : h;
  u16* out = MemPointer<u16>(destination);
  if (out == nullptr) return kErrInvalidMemoryHandle;
  if (static_cast<u64>(stride) * (rows + 4) > MemGetSizeofMemoryBlock(destination) / 2) {
    return kErrIncompatibleFile;
  }
  const u16* in = MemPointer<u16>(gVideo.buffer0);
  u16* base = out + 4 * stride + 4;
  for (u32 r = 0; r < h; ++r) {
    const u16* s = in + r * w;
    switch (method) {
      case 1: {
        u16* d0 = base + 2 * r * stride;
        u16* d1 = d0 + stride;
        // One source pixel fills a block of two by two: a pair on row 2r and a pair on the row
        // below it.
        for (u32 c = 0; c < w; ++c) d0[2 * c] = d0[2 * c + 1] = d1[2 * c] = d1[2 * c + 1] = s[c];
        break;
      }
      case 5:
        std::memcpy(base + r * stride, s, w * 2);
        break;
      default: {  // 7
        u16* d = base + r * stride;
        for (u32 c = 0; c < w; ++c) {
          const bool key = s[c] == kVidKeyColour;
          d[2 * c] = key ? d[2 * c] : s[c];
          d[2 * c + 1] = key ? d[2 * c + 1] : s[c];
        }
        break;
      }
    }
  }
  return kErrNone;
}

// ---- state -----------------------------------------------------------------------------------

void VidSetCurrentFrame(u16 frame) {
  if (gVideo.open == 0 && gVideo.frames == 0) {
    gVideo.current = 0;
    return;
  }
  // Cannot be 0 here, because open is only set for a video with frames and the case of neither has
  // returned above; count - 1 therefore does not wrap.
  const u16 count = gVideo.trackCount != 0 ? gVideo.trackCount : gVideo.frames;
  gVideo.current = frame >= count ? static_cast<u16>(count - 1) : frame;
}
// There is no clamp here. Stepping on from the last frame gives a number that VidDecodeFrame
// refuses with kErrVideoFrameRange.
void VidAdvanceFrame() { ++gVideo.current; }
u16 VidGetCurrentFrame() { return gVideo.current; }
// The header is known as soon as VidOpen returns, but this and the two size functions give 0 until
// the whole file has been read and checked.
u16 VidGetFrameCount() { return gVideo.open != 0 ? gVideo.frames : 0; }
u16 VidGetFrameWidth() { return gVideo.open != 0 ? gVideo.width : 0; }
u16 VidGetFrameHeight() { return gVideo.open != 0 ? gVideo.height : 0; }
u16 VidIsOpen() { return gVideo.open; }
u16 VidIsDepthLoaded() { return gVideo.depthLoaded; }
void VidSetFrameRate(f32 framesPerSecond) {
  // The period is in clock ticks, 1193046 to the second: 15 frames a second give 79536. A rate of
  // 0 or less leaves the period unchanged, which also avoids dividing by zero.
  if (framesPerSecond > 0) gVideo.period = static_cast<u32>(1193046.0f / framesPerSecond);
}
u32 VidGetFramePeriod() { return gVideo.period; }
void VidSetStopFlag(u16 flag) { gVideo.stop = flag; }
u16 VidIsNotStopped() { return gVideo.stop == 0 ? 1 : 0; }
void VidSetKeyedDraw(u16 flag) { gVideo.keyed = flag != 0 ? 1 : 0; }

// Locks the frame data at most once, however often it is called, to match the single unlock in
// FreeVideoParts. If the lock fails, the whole video is closed.
ErrorCode VidLockBuffer() {
  if (gVideo.image == 0) return kErrVideoNotLoaded;
  if (gVideo.locked != 0) return kErrNone;
  if (MemLockMemoryBlock(gVideo.image) != kErrNone) {
    std::fputs("failed to lock video memory buffer\n", stderr);
    VidClose();
    return kErrVideoNotLoaded;
  }
  gVideo.locked = 1;
  return kErrNone;
}

void VidTouchBuffer() {
  if (gVideo.image == 0) return;
  // Reads one byte in each 64 KB of the frame data; 200000 bytes take four reads. Volatile keeps
  // the compiler from dropping reads whose sum is never used.
  const volatile u8* data = MemPointer<u8>(gVideo.image);
  u32 sum = 0;
  for (u32 at = 0; at < gVideo.imageSize; at += 65536) sum += data[at];
  (void)sum;
}

// Keeps the fly-over's track, variants and letter; VidFreeBuffers is the call that drops those.
// Keyed drawing goes back to on, whereas VidFreeBuffers leaves that setting alone.
void VidClose() {
  FreeVideoParts();
  gVideo.keyed = 1;
}

void VidFreeBuffers() {
  FreeVideoParts();
  gVideo.track.clear();
  gVideo.trackCount = 0;
  gVideo.variants.clear();
  gVideo.letter = 0;
  gVideo.depthLoaded = 0;
}

// ---- hole fly-overs --------------------------------------------------------------------------

VidFlybyVariant VidDecodeVariant(const u8* r) {
  VidFlybyVariant v;
  v.letter = static_cast<char>(r[0]);
  v.frames = ReadLeU16(r + 2);
  v.eye = {ReadLeI32(r + 4), ReadLeI32(r + 8), ReadLeI32(r + 12)};
  for (int i = 0; i < 3; ++i) {
    v.x[i] = ReadLeI32(r + 16 + 4 * i);
    v.y[i] = ReadLeI32(r + 30 + 4 * i);
    v.z[i] = ReadLeI32(r + 44 + 4 * i);
    v.angle[i] = ReadLeF32(r + 58 + 4 * i);
  }
  v.xMiddle = ReadLeU16(r + 28);
  v.yMiddle = ReadLeU16(r + 42);
  v.zMiddle = ReadLeU16(r + 56);
  v.angleMiddle = ReadLeU16(r + 70);
  return v;
}

std::vector<VidFlybyVariant> VidDecodeVariantList(std::span<const u8> bytes) {
  std::vector<VidFlybyVariant> variants;
  // Only whole records are decoded; a shorter remainder at the end is ignored.
  for (size_t at = 0; at + kVidListRecordSize <= bytes.size(); at += kVidListRecordSize) {
    variants.push_back(VidDecodeVariant(bytes.data() + at));
  }
  return variants;
}

// The targets are emptied first, so a failure leaves none, while eye is written only once the
// sizes have been checked. Bytes after the last record are ignored.
ErrorCode VidDecodeTrack(std::span<const u8> bytes, WorldPos* eye, std::vector<WorldPos>* targets) {
  targets->clear();
  if (bytes.size() < kVidTrackHeaderSize) return kErrIncompatibleFile;
  const u16 count = ReadLeU16(bytes.data() + 2);
  if (count == 0 || kVidTrackHeaderSize + static_cast<size_t>(count) * kVidTrackRecordSize > bytes.size()) {
    return kErrIncompatibleFile;
  }
  *eye = {ReadLeI32(bytes.data() + 4), ReadLeI32(bytes.data() + 8), ReadLeI32(bytes.data() + 12)};
  targets->resize(count);
  for (u16 k = 0; k < count; ++k) {
    const u8* r = bytes.data() + kVidTrackHeaderSize + static_cast<size_t>(k) * kVidTrackRecordSize;
    (*targets)[k] = {ReadLeI32(r), ReadLeI32(r + 4), ReadLeI32(r + 8)};
  }
  return kErrNone;
}

// The middle frames must lie strictly between 1 and the last frame, so that both halves of the
// path have a length; with 3 frames only 2 will do. Writing the angle test as !(a > 0) also turns
// away a NaN.
bool VidIsVariantUsable(const VidFlybyVariant& v) {
  if (v.frames < 3) return false;
  for (const u16 m : {v.xMiddle, v.yMiddle, v.zMiddle, v.angleMiddle}) {
    if (m <= 1 || m >= v.frames) return false;
  }
  for (const f32 a : v.angle) {
    if (!(a > 0.0f) || !std::isfinite(a)) return false;
  }
  return true;
}

// Interpolates in two straight pieces. The keys count frames from 1 but u counts from 0, hence u +
// 1. With values 0, 100, 400, middle 11 and 31 frames: u = 5 gives 5 x 100 / 10 = 50, u = 10 gives
// 100, and u = 20 gives 100 + 10 x 300 / 20 = 250. The 64-bit sums hold differences beyond 32
// bits, and the clamp brings the result back into range.
i32 VidTrackValue(const i32 values[3], u16 middle, u16 frames, u16 u) {
  const i64 keys[3] = {1, middle, frames};
  const int i = keys[1] <= u ? 1 : 0;
  const i64 span = keys[i + 1] - keys[i];
  if (span == 0) return values[i];
  const i64 value = values[i] + ((u + 1 - keys[i]) * (static_cast<i64>(values[i + 1]) - values[i])) / span;
  return static_cast<i32>(std::clamp<i64>(value, INT32_MIN, INT32_MAX));
}

// Follows the same two pieces as VidTrackValue, in floating point; the result is in degrees, and
// callers convert it to radians.
f32 VidTrackAngle(const VidFlybyVariant& v, u16 u) {
  const i32 keys[3] = {1, v.angleMiddle, v.frames};
  const int i = keys[1] <= u ? 1 : 0;
  const i32 span = keys[i + 1] - keys[i];
  if (span == 0) return v.angle[i];
  return v.angle[i] + (static_cast<f32>(u + 1 - keys[i]) * (v.angle[i + 1] - v.angle[i])) / static_cast<f32>(span);
}

namespace {

constexpr f32 kDegreesToRadians = 3.14159265f / 180.0f;

// Hole 7 with letter A turns HOLE%02u%cB.VID into HOLE07AB.VID. The list's pattern has no place
// for the letter, and printf ignores a spare argument. The letter must be set before any name that
// uses it is built.
void HoleFileName(char* out, size_t size, const char* pattern) {
  char folder[512];
  CrsBuildDataPath(-1, folder, sizeof folder);
  char file[64];
  std::snprintf(file, sizeof file, pattern, static_cast<unsigned>(CrsGetCurrentHole()), gVideo.letter);
  std::snprintf(out, size, "%s%s", folder, file);
}

bool ReadWhole(const char* name, std::vector<u8>* bytes) { return FilReadWholeFile(name, bytes); }

WorldPos TargetAt(const VidFlybyVariant& v, u16 u) {
  return {VidTrackValue(v.x, v.xMiddle, v.frames, u), VidTrackValue(v.y, v.yMiddle, v.frames, u),
          VidTrackValue(v.z, v.zMiddle, v.frames, u)};
}

// Positions have 16 fraction bits. The division drops the fraction towards zero, so 98304 gives 1
// and -98304 gives -1.
i32 WholeMetres(i32 v) { return v / 65536; }

// The direction score of a variant (0 when it does not reach the pin or points away).
i32 ScoreVariant(const VidFlybyVariant& v, const WorldPos* ball, const WorldPos* pin) {
  if (!VidIsVariantUsable(v)) return 0;
  const u16 u = static_cast<u16>(((v.frames - 1) * 90) / 100);
  const WorldPos target = TargetAt(v, u);
  const f32 angle = VidTrackAngle(v, u) * kDegreesToRadians;
  CamSetFromEyeTarget(&v.eye, &target, angle, 2);
  if (CamProjectPointZoomed(pin, 2, 80) == 0) return 0;
  const i32 flat = SysApproxLength(pin->x - v.eye.x, pin->z - v.eye.z);
  const i32 distance = WholeMetres(SysApproxLength(flat, pin->y - v.eye.y));
  // The narrower the angle, the farther the pin may be: 45 degrees allow 26, compared in whole
  // metres.
  const i32 reach = static_cast<i32>(80.0f / (3.82f * angle));
  if (distance >= reach) return 0;
  const i32 dx = pin->x - ball->x, dz = pin->z - ball->z;
  const WorldPos first = TargetAt(v, 0), last = TargetAt(v, static_cast<u16>(v.frames - 1));
  i32 tx = last.x - first.x, tz = last.z - first.z;
  // A target that moves less than 10 metres from first to last (100 is the square) gives no
  // dependable direction, so the line from the first target to the eye is used instead.
  if (WholeMetres(tx) * WholeMetres(tx) + WholeMetres(tz) * WholeMetres(tz) < 100) {
    tx = v.eye.x - first.x;
    tz = v.eye.z - first.z;
  }
  const i32 dLength = SysApproxLength(dx, dz);
  const i64 lengths = static_cast<i64>(WholeMetres(dLength)) * WholeMetres(SysApproxLength(tx, tz));
  i64 direction = 0;
  // 1966080 is 30 metres. With the ball that near the pin or nearer, the direction stays 0 and so
  // does the score; the second test prevents a division by zero.
  if (dLength > 1966080 && lengths != 0) {
    direction = (static_cast<i64>(WholeMetres(tx)) * WholeMetres(dx) +
                 static_cast<i64>(WholeMetres(tz)) * WholeMetres(dz)) * 50 / lengths;
  }
  // direction is 50 times the cosine between the camera's path and the line from ball to pin.
  // Parallel paths score about 100, paths 60 degrees apart about 75, and paths at right angles or
  // opposed score 0, which VidChooseFlyby never picks.
  return direction < 1 ? 0 : static_cast<i32>(direction) + 50;
}

}  // namespace

// A hole without a list is no error: the result is kErrNone with no variants. The letter is
// cleared in either case, and VidLoadHoleFlyby does nothing until one is set.
ErrorCode VidLoadHoleList() {
  gVideo.variants.clear();
  gVideo.letter = 0;
  char name[600];
  HoleFileName(name, sizeof name, "HOLE%02u.LST");
  std::vector<u8> bytes;
  if (FilAccess(name, 4) != 0 || !ReadWhole(name, &bytes)) {
    gVideo.open = 0;
    gVideo.depthLoaded = 0;
    return kErrNone;
  }
  gVideo.variants = VidDecodeVariantList(bytes);
  return kErrNone;
}

// Loads the first usable variant in list order, without regard to ball or pin. The result is
// kErrNone even when nothing could be loaded, so callers must ask VidIsOpen.
ErrorCode VidPrepareHoleVideo() {
  VidFreeBuffers();
  if (const ErrorCode error = VidLoadHoleList(); error != kErrNone) return error;
  for (const VidFlybyVariant& v : gVideo.variants) {
    if (!VidIsVariantUsable(v)) continue;
    gVideo.letter = v.letter;
    return VidLoadHoleFlyby();
  }
  return kErrNone;
}

u16 VidChooseFlyby(const WorldPos* ball, const WorldPos* pin) {
  if (gVideo.variants.empty()) return 0;
  i32 best = 0;
  const VidFlybyVariant* chosen = nullptr;
  for (const VidFlybyVariant& v : gVideo.variants) {
    const i32 score = ScoreVariant(v, ball, pin);
    // Strictly greater, so the earlier variant wins a tie and a score of 0 is never taken. Only
    // the letter is changed here; VidLoadHoleFlyby must follow to load the files.
    if (score > best) {
      best = score;
      chosen = &v;
    }
  }
  if (chosen == nullptr) return 0;
  gVideo.letter = chosen->letter;
  return 1;
}

char VidGetVariantLetter() { return gVideo.letter; }

// Loads depth, then track, then video. A missing or unfit track or video still returns kErrNone,
// but VidFreeBuffers has then dropped the variants and the letter too, so another attempt has to
// begin with the list.
ErrorCode VidLoadHoleFlyby() {
  if (gVideo.letter == 0) return kErrNone;
  char name[600];
  // The depth image: without it the ball is simply never hidden.
  HoleFileName(name, sizeof name, "HOLE%02u%cB.VZB");
  gVideo.depthLoaded = 0;
  {
    MemHandle file = 0;
    if (FilAccess(name, 4) == 0 && FilLoadFile(name, &file, 0) == 1 && file != 0) {
      SplLoadDepthBuffer(file, 2);
      MemFreeMemory(&file);
      gVideo.depthLoaded = 1;
    } else {
      // Without a file for this fly-over, slot 2 is emptied so that no earlier depth image stays
      // in use with the new pictures.
      SplFreeDepthSlot2();
    }
  }
  HoleFileName(name, sizeof name, "HOLE%02u%cB.VID");
  std::vector<u8> track;
  if (FilAccess(name, 4) != 0 || !ReadWhole(name, &track) || track.size() < kVidTrackHeaderSize) {
    VidFreeBuffers();
    return kErrNone;
  }
  if (VidDecodeTrack(track, &gVideo.eye, &gVideo.track) != kErrNone) {
    VidFreeBuffers();
    return kErrNone;
  }
  const u16 count = static_cast<u16>(gVideo.track.size());
  HoleFileName(name, sizeof name, "HOLE%02u%cB.EVF");
  const ErrorCode error = VidLoad(name);
  // Each frame needs a track record for its camera, so a video longer than its track is refused. A
  // shorter one is accepted.
  if (error != kErrNone || gVideo.frames > count) {
    VidFreeBuffers();
    return kErrNone;
  }
  // Must come after VidLoad, which sets trackCount to the video's own frame count.
  gVideo.trackCount = count;
  return kErrNone;
}

namespace {

const VidFlybyVariant* ChosenVariant() {
  for (const VidFlybyVariant& v : gVideo.variants) {
    if (v.letter == gVideo.letter && VidIsVariantUsable(v)) return &v;
  }
  return nullptr;
}

}  // namespace

ErrorCode VidGetFrameCamera(VidCameraInput* out, u16 frame) {
  if (gVideo.track.empty()) return kErrVideoNotLoaded;
  // A video shorter than its track is lined up with the track's end: with 100 records and 80
  // frames, frame 0 uses record 20 and frame 79 uses record 99. The min keeps the subtraction from
  // wrapping should the video be the longer.
  const u32 record = frame + static_cast<u32>(gVideo.track.size()) - std::min<u32>(gVideo.frames, static_cast<u32>(gVideo.track.size()));
  if (record >= gVideo.track.size()) return kErrVideoFrameRange;
  out->eye = gVideo.eye;
  out->target = gVideo.track[record];
  out->repeat = out->target.z;
  return kErrNone;
}

ErrorCode VidSetFrameCameraSlot(u16 frame) {
  VidCameraInput input;
  const ErrorCode error = VidGetFrameCamera(&input, frame);
  if (error != kErrNone) return error;
  // The variant's key frames are numbered along the track, so the angle is looked up by the same
  // record as the target, not by the video's frame.
  const u32 record = frame + static_cast<u32>(gVideo.track.size()) - std::min<u32>(gVideo.frames, static_cast<u32>(gVideo.track.size()));
  const VidFlybyVariant* v = ChosenVariant();
  // A track without its variant keeps the photographs' 50 degrees.
  const f32 degrees = v != nullptr ? VidTrackAngle(*v, static_cast<u16>(record)) : 50.0f;
  CamSetFromEyeTarget(&input.eye, &input.target, degrees * kDegreesToRadians, 2);
  return kErrNone;
}

// The camera is set last, so slot 2 changes only when the picture it belongs to has reached
// destination. Method 7 leaves key pixels as they were, so destination must still hold the frames
// before this one.
ErrorCode VidDecodeFlybyFrame(MemHandle destination, u16 frame) {
  ErrorCode error = VidDecodeFrame(frame);
  if (error != kErrNone) return error;
  error = VidEnlarge(destination, 7);
  if (error != kErrNone) return error;
  return VidSetFrameCameraSlot(frame);
}

// Replays from the last multiple of the key interval, as VidSeekFrame does, because each frame is
// laid over those before it. Slot 2 ends with the camera of the frame asked for.
ErrorCode VidSeekFlybyFrame(MemHandle destination, u16 frame) {
  if (gVideo.open == 0) return kErrVideoNotLoaded;
  if (frame >= gVideo.frames) frame = static_cast<u16>(gVideo.frames - 1);
  for (u32 k = frame / gVideo.keyInterval * gVideo.keyInterval; k <= frame; ++k) {
    const ErrorCode error = VidDecodeFlybyFrame(destination, static_cast<u16>(k));
    if (error != kErrNone) return error;
  }
  return kErrNone;
}

// Decoding moves the current frame on. After the last frame this returns kErrVideoFrameRange and
// the current frame stays where it is.
ErrorCode VidDecodeNextFlybyFrame(MemHandle destination) {
  return VidDecodeFlybyFrame(destination, static_cast<u16>(gVideo.current + 1));
}

u16 VidFindFlybyStart(const WorldPos* point, i32 timeMs, u16* startFrame, u16* visibleFrame,
                      i32* playMs) {
  if (gVideo.open == 0 || gVideo.frames == 0) return 0;
  i32 v = -1;
  // Searches backwards, so the first hit is the last frame that sees the point. Each try writes
  // camera slot 2, which is left on the frame found, so the caller must set the camera again for
  // the frame it starts with.
  for (i32 k = gVideo.frames - 1; k >= 0; --k) {
    if (VidSetFrameCameraSlot(static_cast<u16>(k)) != kErrNone) continue;
    if (CamProjectPointZoomed(point, 2, 80) != 0) {
      v = k;
      break;
    }
  }
  if (v < 0) return 0;
  const i32 t = timeMs - 1000;
  // The time in milliseconds at which frame v comes up when played from frame 0. At, say, 10
  // frames a second and v = 50 this is 5000. A timeMs of 9000 leaves t = 8000, so play starts at
  // frame 0 for 7500 ms; a timeMs of 4000 leaves t = 3000, so it starts at 50 - 30 = 20 and lasts
  // 3000 ms.
  const i32 f = v * 1000 / static_cast<i32>(kVidFlybyFramesPerSecond);
  *visibleFrame = static_cast<u16>(v);
  if (f < t) {
    *startFrame = 0;
    *playMs = std::min(f + 2500, t);
  } else {
    // A flight too short to show anything starts at the frame that sees the point.
    const i32 start = v - t * static_cast<i32>(kVidFlybyFramesPerSecond) / 1000;
    *startFrame = static_cast<u16>(std::clamp(start, 0, v));
    *playMs = std::max(t, 0);
  }
  return 1;
}

// ---- for tests ---------------------------------------------------------------------------------

void VidSetFlybyForTests(const VidFlybyVariant* variants, u16 count) {
  gVideo.variants.assign(variants, variants + count);
  gVideo.letter = 0;
}

// Loading a video afterwards keeps this track but sets trackCount back to that video's frame
// count.
void VidSetTrackForTests(const WorldPos& eye, const WorldPos* targets, u16 count) {
  gVideo.eye = eye;
  gVideo.track.assign(targets, targets + count);
  gVideo.trackCount = count;
}

u32 VidGetDecodeCountForTests() { return static_cast<u32>(gVideo.decoded.size()); }
// The index counts from the oldest entry of the log, not from the newest. 0xFFFF cannot be a real
// frame, since a video has at most 65535 frames and its last is 65534.
u16 VidGetLastDecodedForTests(u16 index) { return index < gVideo.decoded.size() ? gVideo.decoded[index] : 0xFFFF; }
// Joins the tests' one reset of every module (platform/statereset.h): the stepwise read's file
// closed, then a fresh state (the blocks go with the memory manager's own reset).
const StateReset kVideoReset(kStateLayerAnim, [] {
  // gVideo holds the only copy of the file's handle, so the file has to be closed before the
  // assignment overwrites it.
  if (gVideo.file >= 0) FilClose(gVideo.file);
  gVideo = Player{};
});
