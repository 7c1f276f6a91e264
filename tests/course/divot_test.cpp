// Divots and hot spots: effect sizes, the course archive (mkdata's, and damaged copies of it),
// the strength and club limits, placement heights and the frame decoder.
#include "play/divot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "containers.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/options.h"
#include "course/camera.h"
#include "coursetree.h"
#include "play/overlay.h"
#include "sim/ballflight.h"
#include "play/player.h"
#include "sceneart.h"
#include "support/memoryscreen.h"
#include "window/window.h"

namespace {

constexpr i32 kMetre = 65536;

TEST(DivotSize, ByClubImpactAndSwing) {
  // The size by club: woods 60 - 5c, irons 30 + 40 (c - 7) / 7 in integers, 9 iron 80, PW 90,
  // SW 100, putter 0, anything else 50; the impact is negated and clamped to 0..1, a part swing
  // takes a quarter.
  struct Case {
    u16 club;
    f32 impact;
    u16 full;
    i32 size;
  };
  const Case cases[] = {
      {0, -1.0f, 1, 60}, {6, -1.0f, 1, 30},  {7, -1.0f, 1, 30},  {10, -1.0f, 1, 47},
      {14, -1.0f, 1, 70}, {15, -1.0f, 1, 80}, {16, -1.0f, 1, 90}, {17, -1.0f, 1, 100},
      {18, -1.0f, 1, 0},  {19, -1.0f, 1, 50}, {17, -0.5f, 1, 50}, {17, -3.0f, 1, 100},
      {17, 0.4f, 1, 0},   {17, -1.0f, 0, 25}, {16, -0.5f, 0, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DivGetEffectSize(c.club, c.impact, c.full), c.size) << c.club << " " << c.impact << " " << c.full;
  }
}

TEST(DivotFrames, NamesKeepTheirDigitsWidth) {
  char out[32];
  DivBuildFrameName("03dsc000.tga", 7, out, sizeof out);
  EXPECT_STREQ(out, "03dsc007.tga");
  DivBuildFrameName("03w__000.tga", 123, out, sizeof out);
  EXPECT_STREQ(out, "03w__123.tga");
  DivBuildFrameName("a9.tga", 4, out, sizeof out);
  EXPECT_STREQ(out, "a4.tga");
}

TEST(DivotFrames, TheDecoderStopsAtEitherEnd) {
  std::vector<u8> out(6, 0xEE);
  // A copy of 3, a run of 10 (only 3 fit).
  const std::vector<u8> data = {2, 1, 2, 3, 0x89, 7};
  EXPECT_EQ(DivDecodeFrame(data, out), 6u);
  EXPECT_EQ(out, (std::vector<u8>{1, 2, 3, 7, 7, 7}));
  // A copy that claims more bytes than there are, and a run without its value.
  std::vector<u8> big(16, 0xEE);
  EXPECT_EQ(DivDecodeFrame(std::vector<u8>{5, 9, 9}, big), 2u);
  EXPECT_EQ(DivDecodeFrame(std::vector<u8>{0x85}, big), 0u);
}

// A course tree with the demo divot archive; both options on.
class DivotTree : public CourseTree {
 protected:
  void SetUp() override {
    CourseTree::SetUp();
    WinInitialiseWithoutData();
    testsupport::UseMemoryBackBuffer(&screen_);
    ASSERT_TRUE(MkWriteSceneArt(root_.path(), 3));
    CrsSetCurrentCourse(3);
    OptSetOption(23, 1);
    OptSetOption(24, 1);
    CamInit();
    const WorldPos eye{0, 2 * kMetre, 0};
    const WorldPos target{0, 0, -100 * kMetre};
    CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
  }
  void TearDown() override {
    DivClear();
    PlrClearAll(1);
    testsupport::UseMemoryBackBuffer(nullptr);
    CourseTree::TearDown();
  }
  std::string Archive() const { return Path("course03/GENERAL/divot03.grp"); }
  // Rewrites the archive from the demo members after `change`.
  template <typename F>
  void Rewrite(F change) {
    std::vector<MkGroupMember> members = MkDivotArchiveMembers(3);
    change(members);
    ASSERT_TRUE(MkWriteGroupArchive(Archive(), members));
  }
  static MkGroupMember* Find(std::vector<MkGroupMember>& members, const std::string& name) {
    for (MkGroupMember& m : members) {
      if (m.name == name) return &m;
    }
    return nullptr;
  }

  testsupport::MemoryBackBuffer screen_;
};

TEST_F(DivotTree, FrameNamesWithoutDigitsOrEmptyAreFatal) {
  char out[32];
  EXPECT_FATAL(DivBuildFrameName("03dsc.tga", 1, out, sizeof out), 91);
  EXPECT_NE(CrashText().find("Filename '03dsc.tga' in filelist has no numbers before the .ext"), std::string::npos);
  EXPECT_FATAL(DivBuildFrameName("", 1, out, sizeof out), 91);
  EXPECT_NE(CrashText().find("Filename has 0 length."), std::string::npos);
}

TEST_F(DivotTree, TheDemoArchiveLoadsEverySet) {
  ASSERT_EQ(DivLoadCourse(), 1);
  EXPECT_EQ(DivAreDivotsOn(), 1);
  EXPECT_EQ(DivAreHotSpotsOn(), 1);
  for (u16 kind = 0; kind < kDivSetKinds; ++kind) {
    const u16 sizes = kind >= kDivSetRough ? 1 : 3;
    const u16 directions = kind == kDivSetWater ? 1 : 3;
    for (u16 s = 0; s < sizes; ++s) {
      for (u16 d = 0; d < directions; ++d) {
        const DivPictureSet* set = DivGetSet(kind, s, d);
        EXPECT_GT(set->frameCount, 0) << kind << s << d;
        EXPECT_NE(set->frames, 0) << kind << s << d;
        EXPECT_EQ(set->whiten, kind == kDivSetWater ? 1 : 0);
        EXPECT_EQ(set->holdLast, (kind == kDivSetClump || kind == kDivSetMark) ? 1 : 0);
      }
    }
  }
  // The small centre clump's line: "03dsc 8 8 1 8 0.10" gives a 16 x 16 set of 8 frames.
  const DivPictureSet* clump = DivGetSet(kDivSetClump, 0, 1);
  EXPECT_EQ(clump->frameCount, 8);
  EXPECT_EQ(clump->width, 16);
  EXPECT_EQ(clump->anchorX, 8);
  EXPECT_EQ(clump->scale, static_cast<i32>(0.10f * 65536.0f));
  // Index 0 of the palette is full red and blue: the key colour.
  EXPECT_EQ(DivGetPaletteColour(0), ScrGetKeyColour());
}

TEST_F(DivotTree, DivotsOffWithHotSpotsOnReloadsOnlyTheHotSpotSets) {
  ASSERT_EQ(DivLoadCourse(), 1);
  OptSetOption(23, 0);
  DivApplyOptions();
  EXPECT_EQ(DivAreDivotsOn(), 0);
  EXPECT_EQ(DivAreHotSpotsOn(), 1);
  EXPECT_EQ(DivGetSet(kDivSetClump, 0, 1)->frameCount, 0);
  EXPECT_EQ(DivGetSet(kDivSetMark, 2, 2)->frameCount, 0);
  EXPECT_GT(DivGetSet(kDivSetSpray, 0, 0)->frameCount, 0);
  EXPECT_GT(DivGetSet(kDivSetWater, 0, 0)->frameCount, 0);
  OptSetOption(24, 0);
  DivApplyOptions();
  EXPECT_EQ(DivAreHotSpotsOn(), 0);
  EXPECT_EQ(DivGetSet(kDivSetWater, 0, 0)->frameCount, 0);
}

TEST_F(DivotTree, DamagedArchivesSwitchBothOff) {
  struct Case {
    const char* what;
    void (*change)(std::vector<MkGroupMember>&);
  };
  const Case cases[] = {
      {"a missing frame",
       [](std::vector<MkGroupMember>& m) { std::erase_if(m, [](const MkGroupMember& x) { return x.name == "03gmp003.tga"; }); }},
      {"a missing palette",
       [](std::vector<MkGroupMember>& m) { std::erase_if(m, [](const MkGroupMember& x) { return x.name == "03dsc001.tga"; }); }},
      {"a missing hot-spot list",
       [](std::vector<MkGroupMember>& m) { std::erase_if(m, [](const MkGroupMember& x) { return x.name == "hotsp03.txt"; }); }},
      {"a frame of another size",
       [](std::vector<MkGroupMember>& m) {
         const std::vector<u8> small(16, 1);
         Find(m, "03ssc004.tga")->bytes = MkEncodeMappedTga(4, 4, small, MkEffectPalette());
       }},
      {"a frame that is not run-length colour-mapped",
       [](std::vector<MkGroupMember>& m) { Find(m, "03w__002.tga")->bytes[2] = 1; }},
      {"a frame cut in its header", [](std::vector<MkGroupMember>& m) { Find(m, "03r_n001.tga")->bytes.resize(12); }},
      {"last frame below the first",
       [](std::vector<MkGroupMember>& m) {
         std::string text(Find(m, "hotsp03.txt")->bytes.begin(), Find(m, "hotsp03.txt")->bytes.end());
         text.replace(text.find("03w__ 16 31 1 10"), 16, "03w__ 16 31 9 2 ");
         Find(m, "hotsp03.txt")->bytes.assign(text.begin(), text.end());
       }},
      {"first frame beyond 5000",
       [](std::vector<MkGroupMember>& m) {
         std::string text(Find(m, "hotsp03.txt")->bytes.begin(), Find(m, "hotsp03.txt")->bytes.end());
         text.replace(text.find("03sln 16 23 1 8"), 15, "03sln 16 23 5001 8");
         Find(m, "hotsp03.txt")->bytes.assign(text.begin(), text.end());
       }},
      {"a line of three numbers",
       [](std::vector<MkGroupMember>& m) {
         std::string text(Find(m, "hotsp03.txt")->bytes.begin(), Find(m, "hotsp03.txt")->bytes.end());
         const size_t at = text.find("03dlp");
         text.replace(at, text.find('\r', at) - at, "03dlp 8 8 1");
         Find(m, "hotsp03.txt")->bytes.assign(text.begin(), text.end());
       }},
      {"a sequence with no line",
       [](std::vector<MkGroupMember>& m) {
         std::string text(Find(m, "hotsp03.txt")->bytes.begin(), Find(m, "hotsp03.txt")->bytes.end());
         text.replace(text.find("03r_c"), 5, "03x_c");
         Find(m, "hotsp03.txt")->bytes.assign(text.begin(), text.end());
       }},
  };
  for (const Case& c : cases) {
    Rewrite(c.change);
    DivClear();
    EXPECT_EQ(DivLoadCourse(), 0) << c.what;
    EXPECT_EQ(DivAreDivotsOn(), 0) << c.what;
    EXPECT_EQ(DivAreHotSpotsOn(), 0) << c.what;
    EXPECT_EQ(DivGetSet(kDivSetSpray, 0, 0)->frames, 0) << c.what;
  }
  std::filesystem::remove(Archive());
  EXPECT_EQ(DivLoadCourse(), 0);
}

TEST_F(DivotTree, StrengthNineMakesNoEffectAndTenTheSmallest) {
  ASSERT_EQ(DivLoadCourse(), 1);
  const WorldPos at{0, 0, -20 * kMetre};
  DivTriggerHotSpot(kDivKindSpray, 9, &at);
  EXPECT_EQ(DivGetEffect(0)->active, 0);
  DivTriggerHotSpot(kDivKindSpray, 10, &at);
  EXPECT_EQ(DivGetEffect(0)->active, 1);
  // 2 x 10 / 3 + 33 = 39: the small spray.
  EXPECT_EQ(DivGetEffect(0)->set, DivGetSet(kDivSetSpray, 0, 1));
  // 2 x 100 / 3 + 33 = 99: the large one; strengths above 100 count as 100.
  DivTriggerHotSpot(kDivKindSpray, 250, &at);
  EXPECT_EQ(DivGetEffect(0)->set, DivGetSet(kDivSetSpray, 2, 1));
  DivTriggerHotSpot(kDivKindWater, 50, &at);
  EXPECT_EQ(DivGetEffect(2)->active, 1);
  EXPECT_EQ(DivGetEffect(2)->size, static_cast<i32>(DivGetSet(kDivSetWater, 0, 0)->scale * 0.5));
}

TEST_F(DivotTree, ThePutterNeverMakesADivotAndAnIronMakesBoth) {
  ASSERT_EQ(DivLoadCourse(), 1);
  BflInitClubTable();
  PlrResetAll();
  PlrAddPlayerFromDetails();
  const WorldPos ball{0, 0, -15 * kMetre};
  PlrSetBallPosition(&ball);
  DivMakeDivot(-1.0f, 1, 18, 0.0f);
  EXPECT_EQ(DivGetEffect(0)->active, 0);
  EXPECT_EQ(DivGetEffect(1)->active, 0);
  DivMakeDivot(-1.0f, 1, 16, 0.0f);  // a full pitching wedge: 90, the large sets
  EXPECT_EQ(DivGetEffect(0)->kind, kDivKindClump);
  EXPECT_EQ(DivGetEffect(0)->moving, 1);
  EXPECT_EQ(DivGetEffect(0)->set, DivGetSet(kDivSetClump, 2, 1));
  EXPECT_EQ(DivGetEffect(1)->kind, kDivKindMark);
  EXPECT_EQ(DivGetEffect(1)->set, DivGetSet(kDivSetMark, 2, 1));
  // It flies along the launch bearing 0, which looks along -z, and upward.
  EXPECT_LT(DivGetEffect(0)->velocity[2], 0);
  EXPECT_GT(DivGetEffect(0)->velocity[1], 0);
}

u32 gFakeNow = 0;
u32 FakeClock() { return gFakeNow += 1193046; }  // a second passes at every look

TEST_F(DivotTree, AFullIronsClumpFliesOneToThreeMetresAndRests) {
  ASSERT_EQ(DivLoadCourse(), 1);
  BflInitClubTable();
  PlrResetAll();
  PlrAddPlayerFromDetails();
  // Where there is no landscape the ground stands at 50 m.
  const WorldPos ball{0, 50 * kMetre, -15 * kMetre};
  PlrSetBallPosition(&ball);
  for (const u16 club : {u16{9}, u16{12}, u16{16}}) {
    DivMakeDivot(-1.0f, 1, club, 0.0f);
    DivEffect* clump = DivGetEffect(0);
    ASSERT_EQ(clump->moving, 1) << club;
    u32 now = 1000;
    for (int step = 0; step < 200 && clump->moving != 0; ++step, now += 29826) DivUpdateEffects(now);
    EXPECT_EQ(clump->moving, 0) << club;
    const f64 dx = (clump->position.x - ball.x) / 65536.0, dz = (clump->position.z - ball.z) / 65536.0;
    const f64 flown = std::sqrt(dx * dx + dz * dz);
    EXPECT_GE(flown, 1.0) << club;
    EXPECT_LE(flown, 3.0) << club;
    EXPECT_NEAR(clump->position.y / 65536.0, 50.0, 0.05) << club;
  }
}

TEST_F(DivotTree, WaitingForTheEffectsEndsThemWithinFourSeconds) {
  ASSERT_EQ(DivLoadCourse(), 1);
  BflInitClubTable();
  PlrResetAll();
  PlrAddPlayerFromDetails();
  const WorldPos ball{0, 50 * kMetre, -15 * kMetre};
  PlrSetBallPosition(&ball);
  DivMakeDivot(-1.0f, 1, 16, 0.0f);
  ASSERT_EQ(DivGetEffect(0)->moving, 1);
  gFakeNow = 0;
  DivSetClockForTests(&FakeClock);
  DivWaitForLoads();
  DivSetClockForTests(nullptr);
  EXPECT_LE(gFakeNow, 6u * 1193046);
  for (u16 i = 0; i < kDivEffects; ++i) EXPECT_EQ(DivGetEffect(i)->active, 0) << i;
}

// The overlay layers draw the effects only while they run, restoring the photograph after each
// frame; the divot's mark (it holds its last frame) is put into the photograph once the flight's
// effects have settled, so it is still there when the effects have ended and the layers have
// stopped. The photograph here is one grey; the mark, seen 15 m ahead on the view's axis,
// leaves pixels of other colours in its rectangle, and nothing outside it changes.
TEST_F(DivotTree, ADivotsMarkStaysInThePhotographOnceTheLayersStop) {
  ASSERT_EQ(DivLoadCourse(), 1);
  BflInitClubTable();
  PlrResetAll();
  PlrAddPlayerFromDetails();
  // Where there is no landscape the ground stands at 50 m: the eye 2 m above it.
  const WorldPos eye{0, 52 * kMetre, 0};
  const WorldPos target{0, 50 * kMetre, -100 * kMetre};
  CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
  const WorldPos ball{0, static_cast<i32>(51.7 * kMetre), -15 * kMetre};
  PlrSetBallPosition(&ball);
  constexpr u16 kGrey = (10 << 11) | (20 << 5) | 10;
  std::fill(screen_.pixels.begin(), screen_.pixels.end(), kGrey);
  OvlStartLayers();
  DivMakeDivot(-1.0f, 1, 16, 0.0f);
  const DivEffect* mark = DivGetEffect(1);
  ASSERT_EQ(mark->active, 1);
  ASSERT_EQ(mark->onScreen, 1);
  gFakeNow = 0;
  DivSetClockForTests(&FakeClock);
  DivWaitForLoads();
  DivSetClockForTests(nullptr);
  OvlStopLayers();
  for (u16 i = 0; i < kDivEffects; ++i) EXPECT_EQ(DivGetEffect(i)->active, 0) << i;
  int inside = 0, outside = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (screen_.At(x, y) == kGrey) continue;
      const bool in = x >= mark->rect[0] && x < mark->rect[2] && y >= mark->rect[1] && y < mark->rect[3];
      ++(in ? inside : outside);
    }
  }
  EXPECT_GT(inside, 0);
  // The clump flew on from the mark and rests beside it: it is drawn too, but nowhere else.
  const DivEffect* clump = DivGetEffect(0);
  int stray = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (screen_.At(x, y) == kGrey) continue;
      const bool inMark = x >= mark->rect[0] && x < mark->rect[2] && y >= mark->rect[1] && y < mark->rect[3];
      const bool inClump = x >= clump->rect[0] && x < clump->rect[2] && y >= clump->rect[1] && y < clump->rect[3];
      stray += inMark || inClump ? 0 : 1;
    }
  }
  EXPECT_EQ(stray, 0) << outside;
}

TEST_F(DivotTree, AnEffectIsDrawnBetweenFourAndOneHundredFiftyPixelsHigh) {
  ASSERT_EQ(DivLoadCourse(), 1);
  // The splash is 0.9 m: 240 / tan(17.5 deg) x 0.9 / 1.2 is 570 pixels near, 0.7 far away.
  struct Case {
    f64 metres;
    i32 height;
  };
  for (const Case c : {Case{1.2, 150}, Case{900.0, 4}, Case{40.0, 17}}) {
    // On the view's axis, which falls 2 m over 100 m.
    const WorldPos at{0, static_cast<i32>((2.0 - c.metres / 50.0) * kMetre), static_cast<i32>(-c.metres * kMetre)};
    DivTriggerHotSpot(kDivKindWater, 100, &at);
    const DivEffect* e = DivGetEffect(2);
    ASSERT_EQ(e->onScreen, 1) << c.metres;
    EXPECT_EQ(e->rect[3] - e->rect[1], c.height) << c.metres;
    EXPECT_EQ(e->layer.depthKey, e->depth);
  }
  // Behind the camera: not drawn.
  const WorldPos behind{0, 0, 5 * kMetre};
  DivTriggerHotSpot(kDivKindWater, 100, &behind);
  EXPECT_EQ(DivGetEffect(2)->onScreen, 0);
}

TEST_F(DivotTree, TheSplashBrightensWhatLiesUnderIt) {
  ASSERT_EQ(DivLoadCourse(), 1);
  const WorldPos at{0, 0, -10 * kMetre};
  DivTriggerHotSpot(kDivKindWater, 100, &at);
  DivEffect* e = DivGetEffect(2);
  OverlayLayer& layer = e->layer;
  OvlFreeLayer(&layer);
  layer.generation = OvlGetGeneration();
  ASSERT_EQ(OvlInitLayer(&layer, 150 * 150, 0), 1);
  layer.draw = e->layer.draw;
  u16* pixels = nullptr;
  MemGetPointerFromID(layer.pixels, &pixels);
  const i32 w = layer.x1 - layer.x0, h = layer.y1 - layer.y0;
  ASSERT_GE(w, 2);
  const u16 grey = static_cast<u16>((10 << 11) | (20 << 5) | 10);
  std::fill(pixels, pixels + w * h, grey);
  e->current = e->start + static_cast<u32>(e->ticksPerFrame) * 5;  // the sixth of ten frames
  ASSERT_EQ(layer.draw(&layer), 1);
  i32 brighter = 0, darker = 0;
  for (i32 i = 0; i < w * h; ++i) {
    if (pixels[i] == grey) continue;
    // Each channel moves toward white: c x (15 - L) + L x 31 (x 62 for green), over 16.
    ((pixels[i] >> 11) >= 10 && ((pixels[i] >> 5) & 63) >= 20) ? ++brighter : ++darker;
  }
  EXPECT_GT(brighter, 0);
  EXPECT_EQ(darker, 0);
  // A rectangle less than 2 pixels wide draws nothing.
  layer.x1 = static_cast<i16>(layer.x0 + 1);
  EXPECT_EQ(layer.draw(&layer), 0);
  OvlFreeLayer(&layer);
}

}  // namespace
