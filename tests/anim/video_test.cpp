// The video player: .EVF files made two ways (by mkdata's writer, and assembled here by hand
// from raw symbols through the game's Huffman coder) decode to what was put in; seeking, the
// running index, keyed drawing and enlarging as the player's rules say; damaged files refused;
// the fly-over's track arithmetic, its choice of variant and its start frame worked by hand.
#include "anim/video.h"
#include "anim/videowin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/clock.h"
#include "core/memory.h"
#include "course/camera.h"
#include "display/huffman.h"
#include "evf.h"
#include "core/lessonstate.h"
#include "window/fixture.h"
#include "platform/system.h"
#include "window/winclasses.h"
#include "window/winlooks.h"

namespace {

void Append16(std::vector<u8>& out, u32 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}
void Append32(std::vector<u8>& out, u32 v) {
  Append16(out, v & 0xFFFF);
  Append16(out, v >> 16);
}

MemHandle Block(const std::vector<u8>& bytes) {
  MemHandle handle = 0;
  u8* data = nullptr;
  EXPECT_EQ(MemAllocateMemory(static_cast<u32>(std::max<size_t>(bytes.size(), 1)), &handle, &data, MID_MMEM, 0), 0);
  std::copy(bytes.begin(), bytes.end(), data);
  return handle;
}

std::vector<u8> Bytes(MemHandle h, u32 n) {
  const u8* p = MemPointer<u8>(h);
  return {p, p + n};
}

// An .EVF laid out by the file's description, from raw 16-bit symbols per frame.
std::vector<u8> HandMadeEvf(u16 coding, u16 w, u16 h, const std::vector<u16>& palette, u16 interval,
                            const std::vector<std::vector<u16>>& frames, u32 symbols = 0) {
  std::vector<u8> all;
  for (const auto& f : frames) {
    for (u16 s : f) Append16(all, s);
  }
  HufBlockInfo tree;
  tree.bits = 16;
  tree.symbols = symbols != 0 ? symbols : std::max<u32>(static_cast<u32>(palette.size()), 2);
  tree.length = static_cast<u32>(all.size());
  MemHandle source = Block(all);
  MemHandle stored = 0;
  EXPECT_EQ(HufStoreTree(source, &stored, &tree), 0);
  MemFreeMemory(&source);
  const std::vector<u8> treeBytes = Bytes(stored, tree.length);
  MemFreeMemory(&stored);
  std::vector<u8> data;
  std::vector<u32> ends;
  for (const auto& f : frames) {
    std::vector<u8> raw;
    for (u16 s : f) Append16(raw, s);
    HufBlockInfo info;
    info.bits = 16;
    info.symbols = tree.symbols;
    info.length = static_cast<u32>(raw.size());
    MemHandle block = Block(raw);
    MemHandle coded = 0;
    EXPECT_EQ(HufEncodeWithTree(block, &coded, &info), 0);
    MemFreeMemory(&block);
    u8 header[16] = {};
    HufBlockInfo decoded = info;
    decoded.length = static_cast<u32>(w) * h * 2;
    HufEncodeBlockInfo(decoded, header);
    data.insert(data.end(), header, header + 16);
    const std::vector<u8> code = Bytes(coded, info.length);
    MemFreeMemory(&coded);
    data.insert(data.end(), code.begin(), code.end());
    ends.push_back(static_cast<u32>(data.size()));
  }
  HufFreeCodes();
  std::vector<u8> file(2, 0);
  Append16(file, coding);
  Append16(file, static_cast<u32>(frames.size()));
  Append16(file, w);
  Append16(file, h);
  Append16(file, static_cast<u32>(palette.size()));
  Append16(file, interval);
  file.resize(32, 0);
  for (u16 c : palette) Append16(file, c);
  for (u32 e : ends) Append32(file, e);
  u8 descriptor[16] = {};
  HufBlockInfo treeDescriptor = tree;
  treeDescriptor.length = static_cast<u32>(treeBytes.size());
  HufEncodeBlockInfo(treeDescriptor, descriptor);
  file.insert(file.end(), descriptor, descriptor + 16);
  file.insert(file.end(), treeBytes.begin(), treeBytes.end());
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

void Write(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<u16> Frame() {
  const u16* p = VidGetFramePixels();
  return {p, p + static_cast<size_t>(VidGetFrameWidth()) * VidGetFrameHeight()};
}

class Video : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    VidFreeBuffers();
    VidSetKeyedDraw(1);
    CamInit();
    CamSetScaleFactor(33100);
    CamSetViewport(224, 168, 364, 28, 2);
  }
  void TearDown() override {
    VidFreeBuffers();
    LesClearLessonState();
    WindowTest::TearDown();
  }
  MemHandle Picture(u32 pixels, u16 fill = 0) {
    MemHandle h = 0;
    u16* p = nullptr;
    EXPECT_EQ(MemAllocateMemory(pixels * 2, &h, &p, MID_MMEM, 0), 0);
    std::fill_n(p, pixels, fill);
    owned_.push_back(h);
    return h;
  }
  std::vector<MemHandle> owned_;
};

// A few colours with the key among them, so that the palette keeps them all.
MkVideo SmallVideo(int frames, int w, int h) {
  MkVideo v;
  v.width = w;
  v.height = h;
  const u16 colours[5] = {0x0000, 0xFFFF, 0x07E0, kVidKeyColour, 0x1234};
  for (int k = 0; k < frames; ++k) {
    std::vector<u16> f(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < f.size(); ++i) f[i] = colours[(i * 7 + static_cast<size_t>(k) * 3 + i / 5) % 5];
    v.frames.push_back(f);
  }
  return v;
}

TEST_F(Video, MkdataVideosDecodeBitForBitInBothCodings) {
  // Few colours: the frames themselves. A gradient of 2048 colours: the palette's own picture.
  MkVideo gradient;
  gradient.width = 64;
  gradient.height = 32;
  for (int k = 0; k < 4; ++k) {
    std::vector<u16> f;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) f.push_back(MkPack565(x * 4, (y * 8 + k * 10) & 255, (x + y) * 2));
    }
    gradient.frames.push_back(f);
  }
  for (const MkVideo& source : {SmallVideo(6, 13, 9), gradient}) {
    for (u16 coding : {kMkEvfRunningIndex, kMkEvfDirectIndex}) {
      std::vector<u8> file;
      MkVideo shown;
      ASSERT_TRUE(MkEncodeEvf(source, coding, 1, &file, &shown));
      ASSERT_LE(MkVideoPalette(source).size(), 256u);
      Write("V.EVF", file);
      ASSERT_EQ(VidLoad("V.EVF"), 0);
      ASSERT_EQ(VidGetFrameCount(), source.frames.size());
      for (u16 k = 0; k < VidGetFrameCount(); ++k) {
        ASSERT_EQ(VidDecodeFrame(k), 0);
        EXPECT_EQ(Frame(), shown.frames[k]) << "frame " << k << " coding " << coding;
        if (source.width == 13) {
          EXPECT_EQ(Frame(), source.frames[k]);
        }
      }
      // The gradient's palette stays close: 5-6-5 steps of at most a few levels.
      if (source.width == 64) {
        int worst = 0;
        for (size_t i = 0; i < source.frames[0].size(); ++i) {
          const int a = source.frames[0][i], b = shown.frames[0][i];
          worst = std::max({worst, std::abs((a >> 11) - (b >> 11)), std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) / 2,
                            std::abs((a & 31) - (b & 31))});
        }
        EXPECT_LE(worst, 4);
      }
      VidClose();
    }
  }
}

TEST_F(Video, RunningIndexOfOnesStepsThroughThePalette) {
  // Symbols 1, 1, 1 with four entries: index 0+1, 1+1, 2+1 shows entries 1, 2 and 3. The same
  // symbols with direct coding show entry 1 three times.
  const std::vector<u16> palette = {0x1111, 0x2222, 0x3333, 0x4444};
  Write("R.EVF", HandMadeEvf(0x302, 3, 1, palette, 1, {{1, 1, 1}}));
  ASSERT_EQ(VidLoad("R.EVF"), 0);
  ASSERT_EQ(VidDecodeFrame(0), 0);
  EXPECT_EQ(Frame(), (std::vector<u16>{0x2222, 0x3333, 0x4444}));
  Write("D.EVF", HandMadeEvf(0, 3, 1, palette, 1, {{1, 1, 1}}));
  ASSERT_EQ(VidLoad("D.EVF"), 0);
  ASSERT_EQ(VidDecodeFrame(0), 0);
  EXPECT_EQ(Frame(), (std::vector<u16>{0x2222, 0x2222, 0x2222}));
  // The running index wraps modulo E and restarts with every frame.
  Write("W.EVF", HandMadeEvf(0x302, 3, 1, palette, 1, {{3, 2, 3}, {3, 0, 0}}));
  ASSERT_EQ(VidLoad("W.EVF"), 0);
  ASSERT_EQ(VidDecodeFrame(1), 0);
  EXPECT_EQ(Frame(), (std::vector<u16>{0x4444, 0x4444, 0x4444}));
  ASSERT_EQ(VidDecodeFrame(0), 0);
  EXPECT_EQ(Frame(), (std::vector<u16>{0x4444, 0x2222, 0x1111}));
}

TEST_F(Video, SeekingToFrame25WithInterval10DecodesFrames20To25) {
  std::vector<std::vector<u16>> frames;
  for (u16 k = 0; k < 30; ++k) frames.push_back({static_cast<u16>(k % 4), 0, 1, 2});
  Write("S.EVF", HandMadeEvf(0, 2, 2, {1, 2, 3, 4}, 10, frames));
  ASSERT_EQ(VidLoad("S.EVF"), 0);
  const MemHandle dest = Picture(4);
  const u32 before = VidGetDecodeCountForTests();
  ASSERT_EQ(VidSeekFrame(dest, 25, 4321), 0);
  ASSERT_EQ(VidGetDecodeCountForTests() - before, 6u);
  for (u16 i = 0; i < 6; ++i) EXPECT_EQ(VidGetLastDecodedForTests(static_cast<u16>(before + i)), 20 + i);
  EXPECT_EQ(VidGetCurrentFrame(), 25);
  // Frame 25 drawn plainly: entry 25 % 4 = 1 first.
  VidSetKeyedDraw(0);
  ASSERT_EQ(VidSeekFrame(dest, 25, 4321), 0);
  EXPECT_EQ(MemPointer<u16>(dest)[0], 2);
}

TEST_F(Video, AFrameBeyondTheTrackLeavesTheLastRecord) {
  Write("T.EVF", HandMadeEvf(0, 1, 1, {5, 6}, 1, {{0}, {1}, {0}}));
  VidSetCurrentFrame(7);
  EXPECT_EQ(VidGetCurrentFrame(), 0);  // nothing open
  ASSERT_EQ(VidLoad("T.EVF"), 0);
  VidSetCurrentFrame(7);
  EXPECT_EQ(VidGetCurrentFrame(), 2);
  VidSetCurrentFrame(1);
  EXPECT_EQ(VidGetCurrentFrame(), 1);
  VidCameraInput camera;
  EXPECT_EQ(VidGetFrameCamera(&camera, 0), 64);  // no track
  const WorldPos targets[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  VidSetTrackForTests({100, 200, 300}, targets, 4);
  // Three frames on four records: frame k uses record k + 1.
  ASSERT_EQ(VidGetFrameCamera(&camera, 0), 0);
  EXPECT_EQ(camera.target.x, 4);
  EXPECT_EQ(camera.repeat, 6);
  EXPECT_EQ(camera.eye.z, 300);
  ASSERT_EQ(VidGetFrameCamera(&camera, 2), 0);
  EXPECT_EQ(camera.target.z, 12);
  EXPECT_EQ(VidGetFrameCamera(&camera, 3), 65);
}

TEST_F(Video, KeyPixelsShowTheBackgroundAndAWindowLargerThanTheFrameIsClipped) {
  // The play window's picture (a lesson runs) behind a 4 x 3 video in a 10 x 10 window at
  // (5, 2): a key pixel at frame (c, r) takes background pixel (5 + c, 2 + r).
  const WinHandle play = Create(200, kWinRootHandle, 0, 0, 640, 480, 0, wintest::kExtraClass);
  BitmapInfo info{};
  info.format = WinScreenFormatCode();
  info.width = 40;
  info.height = 20;
  info.pixels = Picture(40 * 20);
  u16* back = MemPointer<u16>(info.pixels);
  for (u32 i = 0; i < 800; ++i) back[i] = static_cast<u16>(1000 + i);
  ASSERT_EQ(WinSetWindowImage(play, &info), 0);
  LesSetLessonFlags(1, 0, 0);
  Create(1235, kWinRootHandle, 5, 2, 10, 10);
  const std::vector<u16> palette = {0x0101, kVidKeyColour};
  Write("K.EVF", HandMadeEvf(0, 4, 3, palette, 1, {{0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0}}));
  ASSERT_EQ(VidLoad("K.EVF"), 0);
  const MemHandle dest = Picture(100, 0x7777);
  ASSERT_EQ(VidDrawFrame(dest, 0, 1235), 0);
  const u16* d = MemPointer<u16>(dest);
  const int symbols[12] = {0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      const u16 want = symbols[r * 4 + c] == 0 ? 0x0101 : static_cast<u16>(1000 + (2 + r) * 40 + 5 + c);
      EXPECT_EQ(d[r * 10 + c], want) << c << "," << r;
    }
  }
  // Beyond the frame the window's picture is left alone.
  EXPECT_EQ(d[4], 0x7777);
  EXPECT_EQ(d[3 * 10], 0x7777);
  // Keyed drawing off copies the key colour itself.
  VidSetKeyedDraw(0);
  ASSERT_EQ(VidDrawFrame(dest, 0, 1235), 0);
  EXPECT_EQ(d[1], kVidKeyColour);
}

TEST_F(Video, EnlargingMethods) {
  // A 2 x 2 frame a, b / key, c into a destination 2w + 8 = 12 pixels wide, from (4, 4).
  Write("E.EVF", HandMadeEvf(0, 2, 2, {0x0A0A, 0x0B0B, kVidKeyColour, 0x0C0C}, 1, {{0, 1, 2, 3}}));
  ASSERT_EQ(VidLoad("E.EVF"), 0);
  ASSERT_EQ(VidDecodeFrame(0), 0);
  struct Case {
    u16 method;
    std::vector<std::pair<int, u16>> at;  // index in the destination, pixel
  };
  const u16 z = 0x5555;
  const Case cases[] = {
      // 1: 2 x 2 blocks, the key copied like any pixel.
      {1, {{4 * 12 + 4, 0x0A0A}, {4 * 12 + 5, 0x0A0A}, {5 * 12 + 5, 0x0A0A}, {4 * 12 + 6, 0x0B0B},
           {6 * 12 + 4, kVidKeyColour}, {7 * 12 + 7, 0x0C0C}, {4 * 12 + 8, z}, {8 * 12 + 4, z}}},
      // 5: rows 1 to 1, w + 8 = 10 wide.
      {5, {{4 * 10 + 4, 0x0A0A}, {4 * 10 + 5, 0x0B0B}, {5 * 10 + 4, kVidKeyColour}, {5 * 10 + 5, 0x0C0C},
           {4 * 10 + 6, z}}},
      // 6: nothing.
      {6, {{4 * 12 + 4, z}, {0, z}}},
      // 7: pixels doubled side by side, one row each, key pixels leave the destination.
      {7, {{4 * 12 + 4, 0x0A0A}, {4 * 12 + 5, 0x0A0A}, {4 * 12 + 6, 0x0B0B}, {4 * 12 + 7, 0x0B0B},
           {5 * 12 + 4, z}, {5 * 12 + 5, z}, {5 * 12 + 6, 0x0C0C}, {5 * 12 + 7, 0x0C0C}, {6 * 12 + 4, z}}},
  };
  for (const Case& c : cases) {
    const MemHandle dest = Picture(12 * 12, z);
    ASSERT_EQ(VidEnlarge(dest, c.method), 0) << c.method;
    for (const auto& [index, pixel] : c.at) EXPECT_EQ(MemPointer<u16>(dest)[index], pixel) << "method " << c.method << " at " << index;
  }
  // A destination too small is refused, not overrun.
  EXPECT_EQ(VidEnlarge(Picture(20), 7), 90);
  EXPECT_EXIT(VidEnlarge(Picture(144), 3), ::testing::ExitedWithCode(91), "");
}

// Every fault of a damaged file, every cut length and garbled copies: refused, or decoded
// without a step outside the blocks (the sanitizers watch).
TEST_F(Video, DamagedFilesAreRefusedNeverFollowed) {
  const std::vector<u16> palette = {1, 2, 3, 4};
  const std::vector<u8> good = HandMadeEvf(0x302, 4, 2, palette, 1, {{0, 1, 2, 3, 0, 1, 2, 3}, {3, 3, 3, 3, 2, 2, 1, 0}});
  auto patch = [&](size_t at, std::vector<u8> bytes) {
    std::vector<u8> f = good;
    std::copy(bytes.begin(), bytes.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
    return f;
  };
  const size_t offsets = 32 + 2 * palette.size();
  struct Case {
    const char* what;
    std::vector<u8> file;
  };
  const std::vector<Case> refused = {
      {"no palette entries", patch(10, {0, 0})},
      {"no frames", patch(4, {0, 0})},
      {"zero width", patch(6, {0, 0})},
      {"negative height", patch(8, {0xFF, 0xFF})},
      {"palette past the file", patch(10, {0xFF, 0x7F})},
      {"offset past the file", patch(offsets + 4, {0xFF, 0xFF, 0, 0})},
      {"a block shorter than its header", patch(offsets, {8, 0, 0, 0})},
      {"offsets going back", patch(offsets + 4, {1, 0, 0, 0})},
      {"tree length past the file", patch(offsets + 8 + 6, {0xFF, 0xFF, 0xFF, 0})},
      {"tree of no symbols", patch(offsets + 8 + 2, {0, 0, 0, 0})},
      {"root outside the tree", patch(offsets + 8 + 16, {0xFF, 0xFF, 0, 0})},
  };
  for (const Case& c : refused) {
    Write("B.EVF", c.file);
    EXPECT_NE(VidLoad("B.EVF"), 0) << c.what;
    EXPECT_EQ(VidIsOpen(), 0) << c.what;
  }
  // A frame whose decoded size is not w x h x 2 refuses the whole file.
  {
    std::vector<u8> f = good;
    const size_t data = f.size() - (ReadLeU32(good.data() + offsets + 4));
    f[data + 6] ^= 2;
    Write("B.EVF", f);
    EXPECT_NE(VidLoad("B.EVF"), 0);
  }
  // Direct coding with a symbol at E: the frame is refused.
  Write("B.EVF", HandMadeEvf(0, 2, 1, {1, 2}, 1, {{0, 2}}, 3));
  ASSERT_EQ(VidLoad("B.EVF"), 0);
  EXPECT_EQ(VidDecodeFrame(0), 90);
  EXPECT_EQ(VidLoad("NOFILE.EVF"), 57);
  // Every cut length, then 300 garbled copies.
  for (size_t n = 0; n < good.size(); ++n) {
    Write("C.EVF", std::vector<u8>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_NE(VidLoad("C.EVF"), 0) << n;
  }
  std::mt19937 random(27);
  for (int i = 0; i < 300; ++i) {
    std::vector<u8> f = good;
    for (int k = 0; k < 4; ++k) f[random() % f.size()] = static_cast<u8>(random());
    Write("G.EVF", f);
    if (VidLoad("G.EVF") == 0) {
      const MemHandle dest = Picture(16 * 16);
      for (u16 k = 0; k < VidGetFrameCount(); ++k) {
        VidDecodeFrame(k);
        VidEnlarge(dest, 7);
      }
    }
  }
}

// ---- fly-overs -----------------------------------------------------------------------------

VidFlybyVariant Variant(char letter, f32 degrees) {
  // Eye 10 m up at the origin; targets along -z: 20, 40 and 60 m away at frames 1, 10 and 20.
  VidFlybyVariant v;
  v.letter = letter;
  v.frames = 20;
  v.eye = {0, 10 << 16, 0};
  for (int i = 0; i < 3; ++i) {
    v.x[i] = 0;
    v.y[i] = 0;
    v.z[i] = -(20 << 16) * (i + 1);
    v.angle[i] = degrees;
  }
  v.xMiddle = v.yMiddle = v.zMiddle = v.angleMiddle = 10;
  return v;
}

TEST_F(Video, TrackValuesInterpolateBetweenTheKeys) {
  // Keys 1, 10, 20 holding 0, 90, 290: u = 0 gives 0; u = 4 gives 0 + 4 x 90 / 9 = 40; u = 9
  // (frame 10) 90; u = 14 gives 90 + 5 x 200 / 10 = 190; u = 19 gives 290.
  const i32 values[3] = {0, 90, 290};
  const std::pair<u16, i32> cases[] = {{0, 0}, {4, 40}, {9, 90}, {14, 190}, {19, 290}};
  for (const auto& [u, want] : cases) EXPECT_EQ(VidTrackValue(values, 10, 20, u), want) << u;
  // Integer division truncates toward zero: 0 + 1 x -10 / 3 = -3, 0 + 2 x -10 / 3 = -6.
  const i32 down[3] = {0, -10, -10};
  EXPECT_EQ(VidTrackValue(down, 4, 6, 1), -3);
  EXPECT_EQ(VidTrackValue(down, 4, 6, 2), -6);
  EXPECT_EQ(VidTrackValue(down, 4, 6, 0), 0);
  VidFlybyVariant v = Variant('A', 30.0f);
  v.angle[2] = 50.0f;
  EXPECT_FLOAT_EQ(VidTrackAngle(v, 14), 40.0f);
  // Records the arithmetic cannot use: a middle key of 1 or n, an angle of 0, too few frames.
  EXPECT_TRUE(VidIsVariantUsable(v));
  for (int fault = 0; fault < 5; ++fault) {
    VidFlybyVariant bad = v;
    if (fault == 0) bad.xMiddle = 1;
    if (fault == 1) bad.zMiddle = 20;
    if (fault == 2) bad.angle[1] = 0.0f;
    if (fault == 3) bad.frames = 2;
    if (fault == 4) bad.angle[0] = NAN;
    EXPECT_FALSE(VidIsVariantUsable(bad)) << fault;
  }
}

TEST_F(Video, FlybyChoiceByReachAndDirection) {
  // At u = (19 x 90) / 100 = 17 the target is z = -40 - 8 x 20 / 10 = -56 m. The pin at
  // (0, 0, -50) lies 1.2 degrees below the line of sight, inside 80 per cent of a 10 degree
  // view; eye to pin: 50 + 10 / 2 = 55 m, below 80 / (3.82 x 0.1745) = 119. The track runs
  // t = (0, -40) m.
  const WorldPos pin{0, 0, -(50 << 16)};
  struct Case {
    const char* what;
    std::vector<VidFlybyVariant> variants;
    WorldPos ball;
    u16 chosen;
    char letter;
  };
  VidFlybyVariant wide = Variant('W', 30.0f);     // reach 80 / 2.0 = 39 m: too far
  VidFlybyVariant away = Variant('X', 10.0f);     // looking the other way: pin not in view
  for (int i = 0; i < 3; ++i) away.z[i] = -away.z[i];
  VidFlybyVariant broken = Variant('Z', 10.0f);
  broken.yMiddle = 20;
  const std::vector<Case> cases = {
      // d = (0, -50): cosine 1, value 50, score 100.
      {"straight down the track", {Variant('A', 10.0f)}, {0, 0, 0}, 1, 'A'},
      // d = (-20, -50), |d| = 50 + 10 = 60: (2000 x 50) / (60 x 40) = 41.
      {"from the side", {Variant('A', 10.0f)}, {20 << 16, 0, 0}, 1, 'A'},
      // d = (-40, 0): cosine 0, no score.
      {"across the track", {Variant('A', 10.0f)}, {40 << 16, 0, -(50 << 16)}, 0, 0},
      // |d| = 25 m: within 30 m the direction is 0.
      {"too near the pin", {Variant('A', 10.0f)}, {0, 0, -(25 << 16)}, 0, 0},
      // Against the track: negative cosine.
      {"toward the eye", {Variant('A', 10.0f)}, {0, 0, -(100 << 16)}, 0, 0},
      {"out of reach", {wide}, {0, 0, 0}, 0, 0},
      {"pin out of view", {away}, {0, 0, 0}, 0, 0},
      {"broken record refused", {broken, Variant('B', 10.0f)}, {0, 0, 0}, 1, 'B'},
      {"first of equals", {wide, Variant('C', 10.0f), Variant('D', 10.0f)}, {0, 0, 0}, 1, 'C'},
  };
  for (const Case& c : cases) {
    VidSetFlybyForTests(c.variants.data(), static_cast<u16>(c.variants.size()));
    EXPECT_EQ(VidChooseFlyby(&c.ball, &pin), c.chosen) << c.what;
    EXPECT_EQ(VidGetVariantLetter(), c.letter) << c.what;
  }
  // A later, better direction wins over an earlier one. From (0, 0, 0), d = (0, -50): a track
  // slanting 6 m across its 40 (|t| = 40 + 3 = 43) scores (2000 x 50) / (50 x 43) = 46, so
  // 96, against 100 for the straight one.
  VidFlybyVariant slanted = Variant('E', 10.0f);
  slanted.x[0] = 3 << 16;
  slanted.x[2] = -(3 << 16);
  const std::vector<VidFlybyVariant> pair = {slanted, Variant('A', 10.0f)};
  VidSetFlybyForTests(pair.data(), 2);
  const WorldPos side{0, 0, 0};
  EXPECT_EQ(VidChooseFlyby(&side, &pin), 1);
  EXPECT_EQ(VidGetVariantLetter(), 'A');
  VidSetFlybyForTests(pair.data(), 1);
  EXPECT_EQ(VidChooseFlyby(&side, &pin), 1);
  EXPECT_EQ(VidGetVariantLetter(), 'E');
  VidSetFlybyForTests(nullptr, 0);
  EXPECT_EQ(VidChooseFlyby(&side, &pin), 0);
}

TEST_F(Video, FlybyStartBothBranchesAndNoFrame) {
  // Twenty frames; frames 0-9 look down -z at the point, 10-19 look the other way, so going
  // back from the last frame the point is first seen in frame 9: f = 9 x 1000 / 12 = 750 ms.
  std::vector<std::vector<u16>> frames(20, std::vector<u16>{0});
  Write("F.EVF", HandMadeEvf(0, 1, 1, {1, 2}, 1, frames));
  ASSERT_EQ(VidLoad("F.EVF"), 0);
  std::vector<WorldPos> targets;
  for (int k = 0; k < 20; ++k) targets.push_back({0, 0, k < 10 ? -(50 << 16) : (50 << 16)});
  VidSetTrackForTests({0, 10 << 16, 0}, targets.data(), 20);
  const WorldPos point{0, 0, -(50 << 16)};
  u16 start = 99, visible = 99;
  i32 play = -1;
  // T = 5000: T' = 4000 > 750: from frame 0 for min(750 + 2500, 4000) = 3250 ms.
  ASSERT_EQ(VidFindFlybyStart(&point, 5000, &start, &visible, &play), 1);
  EXPECT_EQ(visible, 9);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(play, 3250);
  // T = 1500: T' = 500 <= 750: from 9 - 500 x 12 / 1000 = 3 for 500 ms.
  ASSERT_EQ(VidFindFlybyStart(&point, 1500, &start, &visible, &play), 1);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(play, 500);
  // A point behind the eye is seen in no frame: no start.
  const WorldPos nowhere{0, 200 << 16, 0};
  EXPECT_EQ(VidFindFlybyStart(&nowhere, 5000, &start, &visible, &play), 0);
}

}  // namespace

// ---- the video window --------------------------------------------------------------------

class VideoWindow : public Video {
 protected:
  void SetUp() override {
    Video::SetUp();
    os::SetTestClock(&nanos_);
    SysResetClock();
    WinRegisterClass(35, 4, &GamVideoWindowProc);
  }
  void TearDown() override {
    os::SetTestClock(nullptr);
    Video::TearDown();
  }
  WinHandle Window(WindowID wid, u16 w, u16 h) {
    WinHandle hwnd = 0;
    EXPECT_EQ(WinCreateWindow(&hwnd, wid, 35, kWsEnabled, 20, 10, w, h, kWinRootHandle, 0), 0);
    BitmapInfo info{};
    info.format = WinScreenFormatCode();
    info.width = w;
    info.height = h;
    info.pixels = Picture(static_cast<u32>(w) * h, 0x5555);
    EXPECT_EQ(WinSetWindowImage(hwnd, &info), 0);
    return hwnd;
  }
  static u16 PixelOf(WinHandle hwnd, u32 index) {
    MemHandle pixels = 0;
    WinGetWindowImageHandle(hwnd, &pixels);
    return MemPointer<u16>(pixels)[index];
  }
  u64 nanos_ = 0;
};

TEST_F(VideoWindow, CommandsPlayAVideoAtItsFramePeriodAndStopAfterTheLast) {
  // Five 2 x 1 frames whose first pixel is palette entry k: 10, 11, ...
  std::vector<std::vector<u16>> frames;
  for (u16 k = 0; k < 5; ++k) frames.push_back({k, 0});
  Write("P.EVF", HandMadeEvf(0, 2, 1, {10, 11, 12, 13, 14}, 1, frames));
  ASSERT_EQ(VidLoad("P.EVF"), 0);
  VidSetKeyedDraw(0);
  VidSetFrameRate(20.0f);  // 59652 ticks, 50.0 ms a frame
  const WinHandle video = Window(1905, 2, 1);
  WinSendMessage(video, 273, 39, 5u << 16);
  EXPECT_EQ(PixelOf(video, 0), 10);
  EXPECT_EQ(VidIsNotStopped(), 1);
  // 125 ms: frame 2 is due (frames 1 and 2 drawn in turn).
  nanos_ = 125'000'000;
  WinSendMessage(video, 273, 40, 5u << 16);
  EXPECT_EQ(PixelOf(video, 0), 12);
  EXPECT_EQ(VidWindowLastFrameForTests(), 2);
  // 41 restarts the clock: at 150 ms nothing new is due.
  WinSendMessage(video, 273, 41, 0);
  nanos_ = 150'000'000;
  WinSendMessage(video, 273, 40, 5u << 16);
  EXPECT_EQ(PixelOf(video, 0), 12);
  // 225 ms after the restart (350 ms): 4 frames on, the last (4) shows and still plays.
  nanos_ = 350'000'000;
  WinSendMessage(video, 273, 40, 5u << 16);
  EXPECT_EQ(PixelOf(video, 0), 14);
  EXPECT_EQ(VidIsNotStopped(), 1);
  // Once the last frame has had its 50 ms the video counts as ended.
  nanos_ = 380'000'000;
  WinSendMessage(video, 273, 40, 5u << 16);
  EXPECT_EQ(VidIsNotStopped(), 0);
  WinSendMessage(video, 273, 39, 5u << 16);
  EXPECT_EQ(VidIsNotStopped(), 1);
  WinSendMessage(video, 273, 31, 0);
  EXPECT_EQ(VidIsNotStopped(), 0);
}

TEST_F(VideoWindow, FlybyCommandsClearSeekAndFollowAtTwelveFramesASecond) {
  // A 2 x 2 fly-over in a 12 x 10 window: the inside (4, 4) to (7, 5) shows the frame doubled.
  std::vector<std::vector<u16>> frames;
  for (u16 k = 0; k < 8; ++k) frames.push_back({k, k, k, k});
  Write("Y.EVF", HandMadeEvf(0, 2, 2, {20, 21, 22, 23, 24, 25, 26, 27}, 1, frames));
  ASSERT_EQ(VidLoad("Y.EVF"), 0);
  std::vector<WorldPos> targets(8, WorldPos{0, 0, -(50 << 16)});
  VidSetTrackForTests({0, 10 << 16, 0}, targets.data(), 8);
  const WinHandle flyby = Window(kVidFlybyWindow, 12, 10);
  WinSendMessage(flyby, 273, 29, 0);
  EXPECT_EQ(PixelOf(flyby, 4 * 12 + 4), 0);  // cleared inside
  EXPECT_EQ(PixelOf(flyby, 0), 0x5555);      // the frame left alone
  // Viewport 2 is the inside on the screen: 4 x 2 at (24, 14).
  EXPECT_EQ(CamGetViewport(2)->clipLeft, 24);
  EXPECT_EQ(CamGetViewport(2)->clipBottom, 15);
  WinSendMessage(flyby, 273, 30, 2u | (5u << 16));
  EXPECT_EQ(PixelOf(flyby, 4 * 12 + 4), 22);
  EXPECT_EQ(PixelOf(flyby, 5 * 12 + 7), 22);
  EXPECT_NE(CamGetSlot(2)->scaleX, 0);  // the frame's camera
  // 260 ms later: 3 frames at 12 a second (3.12), frame 5.
  nanos_ = 260'000'000;
  WinSendMessage(flyby, 273, 28, 0);
  EXPECT_EQ(PixelOf(flyby, 4 * 12 + 4), 25);
  // Long after: the last frame, never beyond.
  nanos_ = 5'000'000'000;
  WinSendMessage(flyby, 273, 28, 0);
  EXPECT_EQ(PixelOf(flyby, 4 * 12 + 4), 27);
  // Anything else goes to the picture window procedure.
  EXPECT_EQ(WinSendMessage(flyby, 273, 45, 0), WinBitmapWindowProc(flyby, 273, 45, 0));
}

// ---- the fly-over's files ----------------------------------------------------------------------

TEST_F(Video, DamagedTrackAndVariantFilesAreRefusedOrCut) {
  // A track of three targets: 48-byte header (count at 2, eye at 4), then 12 bytes a target.
  std::vector<u8> track(2, 0);
  Append16(track, 3);
  for (u32 v : {100u, 200u, 300u}) Append32(track, v);
  track.resize(48, 0);
  for (u32 k = 0; k < 9; ++k) Append32(track, k);
  WorldPos eye;
  std::vector<WorldPos> targets;
  ASSERT_EQ(VidDecodeTrack(track, &eye, &targets), 0);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(eye.y, 200);
  EXPECT_EQ(targets[2].z, 8);
  for (size_t n = 0; n < track.size(); ++n) {
    EXPECT_EQ(VidDecodeTrack(std::span<const u8>(track.data(), n), &eye, &targets), 90) << n;
  }
  std::vector<u8> none = track;
  none[2] = 0;
  EXPECT_EQ(VidDecodeTrack(none, &eye, &targets), 90);
  // A list of whole 72-byte records; a cut record is left out, garbled ones are refused by
  // the choice (never divided by).
  std::vector<u8> list(72 * 2 + 40, 0);
  list[0] = 'A';
  list[72] = 'B';
  EXPECT_EQ(VidDecodeVariantList(list).size(), 2u);
  EXPECT_EQ(VidDecodeVariantList(std::span<const u8>(list.data(), 71)).size(), 0u);
  std::mt19937 random(2727);
  const WorldPos ball{0, 0, 0}, pin{0, 0, -(50 << 16)};
  for (int i = 0; i < 300; ++i) {
    std::vector<u8> garbled(72 * 3);
    for (u8& b : garbled) b = static_cast<u8>(random());
    if (i % 2 == 0) {
      // Mostly sane records with a few bytes changed.
      for (int r = 0; r < 3; ++r) {
        VidFlybyVariant v = Variant(static_cast<char>('A' + r), 10.0f);
        std::vector<u8> record(72, 0);
        record[0] = static_cast<u8>(v.letter);
        record[2] = 20;
        for (int k = 0; k < 3; ++k) {
          const u32 z = static_cast<u32>(v.z[k]);
          std::memcpy(&record[44 + 4 * k], &z, 4);
          std::memcpy(&record[58 + 4 * k], &v.angle[k], 4);
        }
        record[28] = record[42] = record[56] = record[70] = 10;
        std::copy(record.begin(), record.end(), garbled.begin() + 72 * r);
      }
      for (int k = 0; k < 4; ++k) garbled[random() % garbled.size()] = static_cast<u8>(random());
    }
    const auto variants = VidDecodeVariantList(garbled);
    ASSERT_EQ(variants.size(), 3u);
    VidSetFlybyForTests(variants.data(), 3);
    VidChooseFlyby(&ball, &pin);
  }
}
