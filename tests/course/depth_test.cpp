#include "course/depth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/memory.h"
#include "course/camera.h"
#include "platform/system.h"
#include "skyfiles.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

constexpr float kW = 0.01f;  // column width of the hand-made images, radians

struct Bytes {
  std::vector<u8> b;
  Bytes& U8(u8 v) {
    b.push_back(v);
    return *this;
  }
  Bytes& U16(u16 v) { return U8(static_cast<u8>(v)).U8(static_cast<u8>(v >> 8)); }
  Bytes& U32(u32 v) { return U16(static_cast<u16>(v)).U16(static_cast<u16>(v >> 16)); }
  Bytes& F32(f32 f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return U32(bits);
  }
  Bytes& Entry(f32 d2, f32 e) { return U8(0).F32(d2).F32(e); }
};

// A camera at (0, 2 m, 0) looking along -z, level, 640 x 480.
std::array<u8, 28> LevelCamera() {
  CameraSlot c;
  c.eye = {0, 2 * 65536, 0};
  c.scaleX = c.scaleY = 500;
  std::array<u8, 28> out{};
  CamEncodeSlot(c, out);
  return out;
}

// The file header of a compressed image of `columns` columns and the given expanded size.
Bytes Header(u32 magic, u16 columns, u32 expandedSize) {
  Bytes h;
  h.U32(magic).U32(expandedSize);
  for (u8 v : LevelCamera()) h.U8(v);
  for (i16 v : {320, 240, 0, 639, 0, 479}) h.U16(static_cast<u16>(v));
  h.F32(kW).U16(columns);
  return h;
}

u32 ExpandedSize(u16 columns, u32 entries) { return 48 + 2 * columns + 8 * entries; }

f32 Meters2(double m) { return static_cast<f32>((m * 65536.0) * (m * 65536.0)); }

struct Expanded {
  u16 n = 0;
  std::vector<u16> first;
  std::vector<std::pair<f32, f32>> entries;
  std::vector<std::pair<f32, f32>> Column(u16 k) const {
    return {entries.begin() + first[k], entries.begin() + first[k + 1u]};
  }
};

class DepthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    CamInit();
  }
  void TearDown() override {
    SplFreeDepthSlots();
    SplResetOccluderSearch();
    std::filesystem::current_path(previous_);
  }

  // Codes the image, has the game's reader expand it and checks that it holds what the writer
  // reports and what was asked: within 1/32 m of each distance, never above an elevation and
  // at most a third of a column width (a pixel at the photographs' three-pixel columns) below.
  // Returns the coded size.
  size_t ExpectReaderGetsWhatWasAsked(const MkDepthImage& image, u32 magic) {
    MkDepthImage decoded;
    const std::vector<u8> file = MkEncodeDepthImage(image, &decoded, magic);
    EXPECT_FALSE(file.empty());
    if (file.empty()) return 0;
    const Expanded e = Load(file, magic == kMkDepthMagic ? 0 : 2);
    EXPECT_EQ(e.n, image.columns.size());
    for (u16 k = 0; k < e.n && k < image.columns.size(); ++k) {
      const auto column = e.Column(k);
      EXPECT_EQ(column.size(), decoded.columns[k].size()) << k;
      EXPECT_EQ(column.size(), image.columns[k].size()) << k;
      for (size_t i = 0; i < column.size() && i < image.columns[k].size(); ++i) {
        EXPECT_EQ(column[i].first, decoded.columns[k][i].d2);
        EXPECT_EQ(column[i].second, decoded.columns[k][i].e);
        const MkDepthEntry& asked = image.columns[k][i];
        EXPECT_NEAR(std::sqrt(column[i].first) / 65536.0, std::sqrt(asked.d2) / 65536.0, 1.0 / 32 + 1e-4)
            << "column " << k << " entry " << i;
        EXPECT_LE(column[i].second, asked.e + 1e-6) << "column " << k << " entry " << i;
        EXPECT_GE(column[i].second, asked.e - kW / 3 - 1e-6) << "column " << k << " entry " << i;
      }
    }
    SplFreeDepthSlots();
    return file.size();
  }

  MemHandle Block(const std::vector<u8>& bytes) {
    MemHandle h = 0;
    void* p = nullptr;
    EXPECT_EQ(MemAllocateMemory(static_cast<u32>(bytes.size()), &h, &p, MID_ZB3, 0), 0);
    std::memcpy(p, bytes.data(), bytes.size());
    files_.push_back(h);
    return h;
  }
  ~DepthTest() override {
    for (MemHandle& h : files_) MemFreeMemory(&h);
  }

  Expanded Load(const std::vector<u8>& file, DepthSlot slot = 0) {
    const MemHandle image = SplLoadDepthBuffer(Block(file), slot);
    void* p = nullptr;
    MemGetPointerFromID(image, &p);
    const u8* b = static_cast<const u8*>(p);
    auto get16 = [b](size_t at) { return static_cast<u16>(b[at] | (b[at + 1] << 8)); };
    auto getF = [b](size_t at) {
      f32 f;
      std::memcpy(&f, b + at, 4);
      return f;
    };
    Expanded e;
    e.n = get16(44);
    for (u16 k = 0; k <= e.n; ++k) e.first.push_back(get16(46 + 2 * k));
    const size_t at = 48 + 2u * e.n;
    for (u16 i = 0; i < e.first.back(); ++i) e.entries.emplace_back(getF(at + 8u * i), getF(at + 8u * i + 4));
    return e;
  }

  // Loads the file in a child that must end through the fatal-error report; its text.
  std::string FatalReport(const std::vector<u8>& file) {
    std::filesystem::remove("error.txt");
    const MemHandle h = Block(file);
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          SplLoadDepthBuffer(h, 0);
        },
        ::testing::ExitedWithCode(91), "");
    return ReadFile("error.txt");
  }

  TempFolder folder_;
  std::filesystem::path previous_;
  std::vector<MemHandle> files_;
};

TEST_F(DepthTest, TagVectorsOfTheCompressedForm) {
  const f32 d0 = Meters2(10.0), d1 = Meters2(20.0);
  Bytes f = Header(0xDEC0DE02u, 6, ExpandedSize(6, 8));
  f.U8(5).U8(2).Entry(d0, 0.1f).Entry(d1, 0.2f);  // column 0: two entries
  f.U8(0x8F).U8(0xF0);                            // column 1: no prefix, a delta on each
  f.U8(2);                                        // column 2: empty
  f.U8(5).U8(0);                                  // column 3: empty as well ("5 0")
  f.U8(5).U8(1).U8(4).F32(d1).F32(0.3f);          // column 4: one inserted entry
  f.U8(5).U8(3).U8(0x80).U8(0x81).Entry(d0, 0.05f);  // column 5: carried, stale, new
  const Expanded e = Load(f.b);
  ASSERT_EQ(e.n, 6);
  EXPECT_EQ(e.first, (std::vector<u16>{0, 2, 4, 4, 4, 5, 8}));
  // 0x8F: the distance one sixteenth of a metre less, the elevation unchanged.
  const auto c1 = e.Column(1);
  EXPECT_FLOAT_EQ(std::sqrt(c1[0].first) / 65536.0f, 10.0f - 1.0f / 16);
  EXPECT_FLOAT_EQ(c1[0].second, 0.1f);
  // 0xF0: only the elevation, by minus one column width.
  EXPECT_FLOAT_EQ(c1[1].first, d1);
  EXPECT_FLOAT_EQ(c1[1].second, 0.2f - kW);
  EXPECT_TRUE(e.Column(2).empty());
  EXPECT_TRUE(e.Column(3).empty());
  EXPECT_EQ(e.Column(4), (std::vector<std::pair<f32, f32>>{{d1, 0.3f}}));
  // Column 5 grows to three: entry 0 carried from column 4, entry 1 the stale second entry of
  // column 1 moved by one step, entry 2 written.
  const auto c5 = e.Column(5);
  ASSERT_EQ(c5.size(), 3u);
  EXPECT_EQ(c5[0], (std::pair<f32, f32>{d1, 0.3f}));
  EXPECT_FLOAT_EQ(std::sqrt(c5[1].first) / 65536.0f, 20.0f + 1.0f / 16);
  EXPECT_EQ(c5[2], (std::pair<f32, f32>{d0, 0.05f}));
}

TEST_F(DepthTest, OlderFormatCarriesTheListWithNarrowerMoves) {
  const f32 a = Meters2(5), b = Meters2(6), c = Meters2(7);
  auto file = [&](u32 magic) {
    Bytes f = Header(magic, 3, ExpandedSize(3, 8));
    f.U8(5).U8(3).Entry(a, 0.1f).Entry(b, 0.2f).Entry(c, 0.3f);
    f.U8(5).U8(2).U8(3).U8(0x80).U8(0x80);  // remove the first, keep two
    f.U8(5).U8(3).U8(0x80).U8(0x80).U8(0x80);
    return f.b;
  };
  const Expanded current = Load(file(0xDEC0DE02u), 0);
  const Expanded older = Load(file(0xDEC0DE01u), 2);
  // The column itself is decoded alike.
  EXPECT_EQ(current.Column(1), (std::vector<std::pair<f32, f32>>{{b, 0.2f}, {c, 0.3f}}));
  EXPECT_EQ(older.Column(1), current.Column(1));
  // The carried list differs beyond the new count: the current format moved the third entry
  // down with the others, the older one left it where it was.
  EXPECT_EQ(current.Column(2), (std::vector<std::pair<f32, f32>>{{b, 0.2f}, {c, 0.3f}, {c, 0.3f}}));
  EXPECT_EQ(older.Column(2), (std::vector<std::pair<f32, f32>>{{b, 0.2f}, {b, 0.2f}, {c, 0.3f}}));
}

TEST_F(DepthTest, ExpandedImagesAreCopiedUnchanged) {
  MkDepthImage image;
  image.camera = LevelCamera();
  image.viewport = {320, 240, 0, 639, 0, 479};
  image.columnWidth = kW;
  image.columns = {{{Meters2(3), -0.2f}}, {}, {{Meters2(4), -0.1f}, {Meters2(9), 0.0f}}};
  const std::vector<u8> file = MkEncodeDepthImageExpanded(image);
  const MemHandle h = SplLoadDepthBuffer(Block(file), 4);
  ASSERT_EQ(MemGetSizeofMemoryBlock(h), file.size());
  void* p = nullptr;
  MemGetPointerFromID(h, &p);
  EXPECT_EQ(std::memcmp(p, file.data(), file.size()), 0);
  EXPECT_EQ(*SplGetDepthSlotHandle(4), h);
  EXPECT_EQ(SplGetDepthSlotHandle(1), nullptr);
}

TEST_F(DepthTest, WriterRoundTripGivesTheEntriesItReports) {
  MkDepthImage image;
  image.camera = LevelCamera();
  image.viewport = {320, 240, 0, 639, 0, 479};
  image.columnWidth = kW;
  u32 seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  for (int k = 0; k < 120; ++k) {
    std::vector<MkDepthEntry> column;
    const int count = k % 17 == 5 ? 0 : 20 + static_cast<int>(next() % 30);
    double d = 2.0, e = -0.3;
    for (int i = 0; i < count; ++i) {
      d += 0.5 + (next() % 1000) / 100.0 + (k % 7) * 0.01;
      e += 0.001 + (next() % 100) / 10000.0;
      column.push_back({Meters2(d), static_cast<f32>(e)});
    }
    image.columns.push_back(column);
  }
  for (u32 magic : {kMkDepthMagic, kMkDepthMagicOld}) ExpectReaderGetsWhatWasAsked(image, magic);
}

TEST_F(DepthTest, EntriesThatComeAndGoCostOnlyThemselves) {
  // A staircase of 30 entries that drifts a little from column to column (deltas fit), with a
  // tree's entry in the middle of columns 3 to 5 and one entry missing in columns 8 and 9.
  // Written in place, every entry behind the new or missing one would no longer meet its
  // partner of the column before and be written whole (9 bytes each, some 180 bytes a
  // change); dropped or inserted, the change costs 1 or 9 bytes and the rest stay deltas.
  MkDepthImage image;
  image.camera = LevelCamera();
  image.viewport = {320, 240, 0, 639, 0, 479};
  image.columnWidth = kW;
  for (int k = 0; k < 12; ++k) {
    std::vector<MkDepthEntry> column;
    for (int i = 0; i < 30; ++i) {
      if (i == 10 && k >= 3 && k < 6) column.push_back({Meters2(104.0 + 0.05 * k), 0.2f});
      if (i == 20 && (k == 8 || k == 9)) continue;
      column.push_back({Meters2(10.0 * (i + 1) + 0.05 * k), static_cast<f32>(-0.3 + 0.02 * i)});
    }
    image.columns.push_back(column);
  }
  // The header (54), the first column whole (5, 30, then 30 x 9), 329 deltas in the eleven
  // columns after it, four new counts (2 bytes each), two insertions (the tree's entry, the
  // entry that comes back: 9 each) and two drops (1 each).
  EXPECT_LE(ExpectReaderGetsWhatWasAsked(image, kMkDepthMagic), 54u + 272 + 329 + 4 * 2 + 2 * 9 + 2 * 1);
  // The older format moves the entries over the new count only, so that a drop loses the last
  // entry; whatever the writer makes of it, the reader must get what was asked.
  ExpectReaderGetsWhatWasAsked(image, kMkDepthMagicOld);
}

TEST_F(DepthTest, PointVisibility) {
  // Column width 0.01 rad, 40 columns; in every column a ridge 50 m away up to 0.05 rad.
  MkDepthImage image;
  image.camera = LevelCamera();
  image.viewport = {320, 240, 0, 639, 0, 479};
  image.columnWidth = kW;
  for (int k = 0; k < 40; ++k) image.columns.push_back({{Meters2(50), 0.05f}});
  image.columns[7].clear();
  Load(MkEncodeDepthImage(image));

  auto at = [](double bearing, double metres, double height) {
    // bearing from straight ahead (-z), metres along the ground, height above the eye
    return WorldPos{static_cast<Fixed>(std::sin(bearing) * metres * 65536),
                    static_cast<Fixed>((2.0 + height) * 65536),
                    static_cast<Fixed>(-std::cos(bearing) * metres * 65536)};
  };
  // Straight ahead falls in column N / 2.
  EXPECT_EQ(SplGetDepthColumn(0.0, 0), 20);
  EXPECT_EQ(SplGetDepthColumnCount(0), 40);
  struct Case {
    const char* what;
    WorldPos p;
    u16 visible;
  };
  const Case cases[] = {
      {"nearer than every entry", at(0.02, 30, -5), 1},
      {"beyond the ridge and below it", at(0.02, 100, 0), 0},
      {"beyond the ridge and above it", at(0.02, 100, 10), 1},
      {"at the ridge's own distance", at(0.0, 49.9, 0), 1},
      {"left of the columns", at(-0.5, 100, 0), 1},
      {"right of the columns", at(0.5, 100, 0), 1},
      {"in the empty column", at((7.5 - 20) * kW, 100, 0), 1},
      {"behind the camera", at(3.1, 100, 0), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(SplIsPointVisible(&c.p, 0), c.visible) << c.what;
  // An empty slot hides nothing.
  const WorldPos hidden = at(0.02, 100, 0);
  EXPECT_EQ(SplIsPointVisible(&hidden, 2), 1);
  // The occluder's row: the ridge top is 0.05 rad up, above the centre row.
  const i32 row = SplGetOccluderScreenRow(0.02f, 0.0f, 100.0f * 65536, 0);
  EXPECT_NEAR(row, 240 - 500 * std::tan(0.05) - 1, 1.5);
  EXPECT_EQ(SplGetOccluderScreenRow(0.02f, 0.0f, 20.0f * 65536, 0), 479);
  SplSetOccluderSearch(0, 10, 300);
  EXPECT_EQ(SplGetOccluderScreenRow(0.02f, 0.0f, 100.0f * 65536, 0), 300);
}

TEST_F(DepthTest, AnEyeAtTheEndsOfTheRangeGivesTheSameOccluderRow) {
  // The occluder's row depends only on directions from the eye, never on where the eye is:
  // a garbled header with an eye near +-2^31 gives the row of the level camera (ridge top
  // 0.05 rad up: 240 - 500 tan 0.05 - 1), and nothing overflows on the way.
  for (const Fixed eye : {Fixed{2 * 65536}, Fixed{2147483647}, Fixed{-2147483647 - 1}}) {
    MkDepthImage image;
    CameraSlot c;
    c.eye = {eye, eye, eye};
    c.scaleX = c.scaleY = 500;
    CamEncodeSlot(c, image.camera);
    image.viewport = {320, 240, 0, 639, 0, 479};
    image.columnWidth = kW;
    for (int k = 0; k < 40; ++k) image.columns.push_back({{Meters2(50), 0.05f}});
    Load(MkEncodeDepthImage(image));
    EXPECT_NEAR(SplGetOccluderScreenRow(0.02f, 0.0f, 100.0f * 65536, 0),
                240 - 500 * std::tan(0.05) - 1, 1.5)
        << eye;
    SplFreeDepthSlots();
  }
}

TEST_F(DepthTest, WrongStructureVersionIsRefused) {
  const std::vector<u8> file = Header(0xDEC0DE03u, 1, ExpandedSize(1, 0)).U8(2).b;
  EXPECT_NE(FatalReport(file).find(
                "Compressed .zb file has wrong structure version.  Run Vistory to fix."),
            std::string::npos);
}

TEST_F(DepthTest, TruncatedFilesEndWithTheExpandersMessages) {
  MkDepthImage image;
  image.camera = LevelCamera();
  image.viewport = {320, 240, 0, 639, 0, 479};
  image.columnWidth = kW;
  for (int k = 0; k < 6; ++k) image.columns.push_back({{Meters2(10 + k), 0.01f * k}, {Meters2(40), 0.1f}});
  const std::vector<u8> whole = MkEncodeDepthImage(image);
  for (size_t keep : {size_t{2}, size_t{20}, size_t{53}, size_t{60}, whole.size() - 1}) {
    const std::vector<u8> cut(whole.begin(), whole.begin() + static_cast<long>(keep));
    const std::string report = FatalReport(cut);
    const bool named = report.find("Attempt to read compressed zb without proper header") != std::string::npos ||
                       report.find("ZB Expander (spline) : original buffer too small") != std::string::npos ||
                       report.find("Too many cum_pixels for buffer in spline") != std::string::npos;
    EXPECT_TRUE(named) << "kept " << keep << ": " << report;
  }
}

TEST_F(DepthTest, GarbledFilesEndWithTheExpandersMessages) {
  struct Case {
    const char* what;
    std::vector<u8> file;
    const char* message;
  };
  const f32 d = Meters2(10);
  const Case cases[] = {
      {"unknown tag", Header(0xDEC0DE02u, 1, ExpandedSize(1, 1)).U8(5).U8(1).U8(7).b,
       "Tag '7' not recognised (spline)"},
      {"entries beyond the size field", Header(0xDEC0DE02u, 1, ExpandedSize(1, 1)).U8(5).U8(2).Entry(d, 0).Entry(d, 0).b,
       "ZB Expander (spline) : original buffer too small"},
      {"column table beyond the size field", Header(0xDEC0DE02u, 500, 60).U8(2).b,
       "Too many cum_pixels for buffer in spline"},
      {"huge size field", Header(0xDEC0DE02u, 1, 0xFFFFFFF0u).U8(2).b,
       "Attempt to read compressed zb without proper header"},
      {"expanded image shorter than its table",
       Bytes().U32(0).U32(0).b, "Attempt to read compressed zb without proper header"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(FatalReport(c.file).find(c.message), std::string::npos) << c.what;
  }
  // An expanded image whose entry total runs past its end.
  MkDepthImage image;
  image.camera = LevelCamera();
  image.columnWidth = kW;
  image.columns = {{{d, 0.1f}, {d, 0.2f}}};
  std::vector<u8> expanded = MkEncodeDepthImageExpanded(image);
  expanded.resize(expanded.size() - 4);
  EXPECT_NE(FatalReport(expanded).find("ZB Expander (spline) : original buffer too small"), std::string::npos);
}

}  // namespace
