// Overlay layers: the depth order of layers and ball, the queue's limits, stale layers, buffer
// growth and the masked put onto the back buffer.
#include "play/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "course/camera.h"
#include "play/divot.h"
#include "support/memoryscreen.h"
#include "window/window.h"

namespace {

// World positions and depth keys are 16.16 fixed point, so a layer 5 m ahead has the key -5 x
// 65536 = -327680.
constexpr i32 kMetre = 65536;

// What a frame did, in order: "ball", a layer's name, "present".
std::vector<std::string> gLog;
// Where Advance puts the ball in the next frame; a test sets it before calling Frame.
WorldPos gBallAt;
testsupport::MemoryBackBuffer* gScreen = nullptr;
// The back buffer as Pace saw it, with the layers still on it. The frame takes them off again
// before it returns, so tests look here for what was shown.
std::vector<u16> gPresented;

u16 Advance(i32, WorldPos* ball, WorldPos* second) {
  *ball = gBallAt;
  *second = gBallAt;
  return 0;
}
// Logs and paints nothing, so a changed pixel in these tests comes from a layer.
void DrawBall(const WorldPos*, const WorldPos*, u16, BallMarkerRecord*, u16 target) {
  EXPECT_EQ(target, 32767);
  gLog.push_back("ball");
}
void Pace(u16) {
  gLog.push_back("present");
  gPresented = gScreen->pixels;
}
void ClearMarkers(BallMarkerRecord*) { gLog.push_back("markers"); }

// A layer and what its callback needs. The context points back at this object, so it must not move
// while the layer is in use; Make therefore puts each one on the heap.
struct NamedLayer {
  OverlayLayer layer;
  std::string name;
  u16 colour = 0x07E0;
  i16 result = 1;
};

// Fills the layer's own buffer, rows packed without gaps, and not the screen. The pointer is
// fetched at each call because queueing sizes the buffer. The result decides whether the pixels go
// to the screen: 0 keeps them off it.
i16 Paint(OverlayLayer* layer) {
  auto* named = static_cast<NamedLayer*>(layer->context);
  gLog.push_back(named->name);
  u16* pixels = nullptr;
  MemGetPointerFromID(layer->pixels, &pixels);
  const int n = (layer->x1 - layer->x0) * (layer->y1 - layer->y0);
  for (int i = 0; i < n; ++i) pixels[i] = named->colour;
  return named->result;
}

// The camera stands at the origin and looks along negative z, so 10 m ahead is z = -655360.
WorldPos Ahead(f64 metres) { return {0, 0, static_cast<i32>(-metres * kMetre)}; }

// Passes a frame's layers from Frame to QueueTestLayers, which empties it; a further frame must
// name its layers again.
std::vector<NamedLayer*> gToQueue;
void QueueTestLayers();

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    WinInitialiseWithoutData();
    CamInit();
    // With the eye at the origin looking straight down the z axis, camera z equals world z, so the
    // keys set in Make compare directly with the ball's z.
    const WorldPos eye{0, 0, 0};
    const WorldPos target = Ahead(100);
    CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
    const OvlFrameHooks hooks{QueueTestLayers, Advance, DrawBall, Pace, ClearMarkers};
    OvlSetFrameHooksForTests(&hooks);
    gScreen = &screen_;
    // The background runs from 0x0800 to 0x08FF, so it never holds the layers' 0x07E0. Neighbours
    // differ, and the pixel one row down is 640 mod 256 = 128 steps on, so a restore shifted by
    // one pixel or one row shows up.
    for (size_t i = 0; i < screen_.pixels.size(); ++i) screen_.pixels[i] = static_cast<u16>(0x0800 + (i & 0xFF));
    testsupport::UseMemoryBackBuffer(&screen_);
    gLog.clear();
    gBallAt = Ahead(10);
  }
  // Buffers are freed while the layer structs still exist, and the back buffer is detached before
  // the fixture's screen_ goes away.
  void TearDown() override {
    for (NamedLayer* l : made_) OvlFreeLayer(&l->layer);
    for (NamedLayer* l : made_) delete l;
    OvlSetFrameHooksForTests(nullptr);
    testsupport::UseMemoryBackBuffer(nullptr);
  }

  // Builds a square layer the given distance ahead. The fixture owns it through made_, so tests do
  // not free it. It is set up with sizes 0, 0 and gets its room when queued: 10 x 10 gives a
  // capacity of 100.
  NamedLayer* Make(const std::string& name, f64 metres, i16 x0 = 100, i16 y0 = 100, i16 size = 10) {
    auto* l = new NamedLayer;
    made_.push_back(l);
    l->name = name;
    l->layer.depthKey = static_cast<i32>(-metres * kMetre);
    l->layer.draw = &Paint;
    l->layer.context = l;
    l->layer.x0 = x0;
    l->layer.y0 = y0;
    l->layer.x1 = static_cast<i16>(x0 + size);
    l->layer.y1 = static_cast<i16>(y0 + size);
    EXPECT_EQ(OvlInitLayer(&l->layer, 0, 0), 1);
    return l;
  }

  // A frame whose layers are queued by the test in place of the effects (none is active).
  void Frame(const std::vector<NamedLayer*>& layers);

  testsupport::MemoryBackBuffer screen_;
  std::vector<NamedLayer*> made_;
};

// Stands in for the effects, which queue their layers at the start of each frame.
void QueueTestLayers() {
  for (NamedLayer* l : gToQueue) EXPECT_EQ(OvlQueueLayer(&l->layer), 1);
  gToQueue.clear();
}

void Overlay::Frame(const std::vector<NamedLayer*>& layers) {
  gToQueue = layers;
  OvlDrawFrame(0, 0);
}

std::vector<std::string> Drawn() {
  std::vector<std::string> out;
  for (const std::string& s : gLog) {
    if (s != "present" && s != "markers") out.push_back(s);
  }
  return out;
}

TEST_F(Overlay, TheBallTakesItsPlaceAmongTheLayersByDepth) {
  // Depth keys are camera z: -20 m is farther than -5 m; the layers are drawn far to near and
  // the ball (10 m ahead) goes before the first layer nearer than itself.
  struct Case {
    const char* what;
    WorldPos ball;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {"between", Ahead(10), {"far", "ball", "near"}},
      {"behind all", Ahead(50), {"ball", "far", "near"}},
      {"in front of all", Ahead(2), {"far", "near", "ball"}},
      {"behind the camera (no depth)", WorldPos{0, 0, 10 * kMetre}, {"far", "near", "ball"}},
  };
  // Near is queued before far, so the expected order can come from the depth keys and not from the
  // order of queueing. Far starts at x = 200, clear of near's columns 100 to 109.
  NamedLayer* near = Make("near", 5);
  NamedLayer* far = Make("far", 20, 200);
  for (const Case& c : cases) {
    gLog.clear();
    gBallAt = c.ball;
    Frame({near, far});
    EXPECT_EQ(Drawn(), c.order) << c.what;
    EXPECT_EQ(OvlWasBallDrawn(), 1) << c.what;
  }
}

TEST_F(Overlay, WithNoLayerTheBallIsDrawnOnceAndMarkersClearedAfterPresenting) {
  Frame({});
  // The whole log is compared, not Drawn(), because the places of the present and of the clearing
  // matter here.
  EXPECT_EQ(gLog, (std::vector<std::string>{"ball", "present", "markers"}));
  EXPECT_EQ(OvlGetPhase(), kOvlPhaseRunning);
}

TEST_F(Overlay, TheTwentyFifthLayerIsRefused) {
  std::vector<NamedLayer*> layers;
  // All 25 layers are set up successfully; the limit of 24 applies to the queue.
  for (int i = 0; i < 25; ++i) layers.push_back(Make("l" + std::to_string(i), 5 + i));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(OvlQueueLayer(&layers[i]->layer), 1) << i;
  EXPECT_EQ(OvlQueueLayer(&layers[24]->layer), 0);
  EXPECT_EQ(OvlGetQueuedCount(), 24);
}

TEST_F(Overlay, StaleLayersAreRefusedUntilSetUpAgain) {
  NamedLayer* a = Make("a", 5);
  EXPECT_EQ(OvlQueueLayer(&a->layer), 1);
  // Stopping raises the global generation, and a layer that carries an older one is refused.
  // Freeing and initialising it brings it up to date.
  OvlStopLayers();
  EXPECT_EQ(OvlQueueLayer(&a->layer), 0);
  OvlFreeLayer(&a->layer);
  ASSERT_EQ(OvlInitLayer(&a->layer, 0, 0), 1);
  EXPECT_EQ(OvlQueueLayer(&a->layer), 1);
  OvlFreeLayer(&a->layer);
  // Freeing sets the generation 5 behind the current one, so a freed layer counts as stale at
  // once.
  EXPECT_EQ(a->layer.generation, OvlGetGeneration() - 5);
  EXPECT_EQ(a->layer.capacity, 0u);
  EXPECT_EQ(OvlQueueLayer(&a->layer), 0);
}

TEST_F(Overlay, RefusedLayers) {
  NamedLayer* inverted = Make("inverted", 5);
  // x1 is exclusive, so x1 equal to x0 means no columns at all.
  inverted->layer.x1 = inverted->layer.x0;
  EXPECT_EQ(OvlQueueLayer(&inverted->layer), 0);
  inverted->layer.x1 = static_cast<i16>(inverted->layer.x0 - 3);
  EXPECT_EQ(OvlQueueLayer(&inverted->layer), 0);
  NamedLayer* noCallback = Make("none", 5);
  noCallback->layer.draw = nullptr;
  EXPECT_EQ(OvlQueueLayer(&noCallback->layer), 0);
  // A layer with buffers already cannot be set up a second time.
  NamedLayer* twice = Make("twice", 5);
  EXPECT_EQ(OvlQueueLayer(&twice->layer), 1);
  EXPECT_EQ(OvlInitLayer(&twice->layer, 100, 0), 0);
}

TEST_F(Overlay, BuffersGrowAndNeverShrink) {
  NamedLayer* l = Make("l", 5, 10, 10, 10);
  ASSERT_EQ(OvlQueueLayer(&l->layer), 1);
  // Capacity counts pixels: the mask takes one byte for each, pixels and save two. At 20 x 20 that
  // is 400, 400 bytes of mask and 800 of save; the later 5 x 5 rectangle keeps it all.
  EXPECT_EQ(l->layer.capacity, 100u);
  EXPECT_GE(MemGetSizeofMemoryBlock(l->layer.pixels), 200u);
  l->layer.x1 = 30;
  l->layer.y1 = 30;
  ASSERT_EQ(OvlQueueLayer(&l->layer), 1);
  EXPECT_EQ(l->layer.capacity, 400u);
  EXPECT_GE(MemGetSizeofMemoryBlock(l->layer.mask), 400u);
  EXPECT_GE(MemGetSizeofMemoryBlock(l->layer.save), 800u);
  const MemHandle mask = l->layer.mask;
  const u32 maskSize = MemGetSizeofMemoryBlock(mask);
  l->layer.x1 = 15;
  l->layer.y1 = 15;
  ASSERT_EQ(OvlQueueLayer(&l->layer), 1);
  EXPECT_EQ(l->layer.capacity, 400u);
  EXPECT_EQ(MemGetSizeofMemoryBlock(l->layer.mask), maskSize);
  u8 owner = 0;
  MemGetMemoryID(l->layer.pixels, &owner);
  EXPECT_EQ(owner, MID_MAT15);
}

TEST_F(Overlay, ALayerIsPutOnTheScreenForThePresentAndTakenAwayAfter) {
  const std::vector<u16> before = screen_.pixels;
  NamedLayer* l = Make("l", 5, 100, 100, 10);
  Frame({l});
  // The index is y x 640 + x. The layer covers 100 to 109 both ways, so rows 99 and 110 are the
  // first ones outside it.
  EXPECT_EQ(gPresented[105 * 640 + 105], 0x07E0);
  EXPECT_EQ(gPresented[99 * 640 + 105], before[99 * 640 + 105]);
  EXPECT_EQ(gPresented[110 * 640 + 105], before[110 * 640 + 105]);
  EXPECT_EQ(screen_.pixels, before);
}

TEST_F(Overlay, ACallbackAnsweringZeroLeavesTheScreenAlone) {
  const std::vector<u16> before = screen_.pixels;
  NamedLayer* l = Make("l", 5, 100, 100, 10);
  // Paint still fills the layer's buffer; its answer alone keeps the pixels off the screen.
  l->result = 0;
  Frame({l});
  EXPECT_EQ(gPresented, before);
  EXPECT_EQ(screen_.pixels, before);
}

TEST_F(Overlay, ARectanglePartlyOffTheScreenIsPutOnlyOnTheScreen) {
  const std::vector<u16> before = screen_.pixels;
  // Of this 12 x 12 layer, columns 0 to 5 and rows 0 to 7 are on the screen: (5, 5) is inside, (6,
  // 8) just outside. The other layer reaches past the last pixel, (639, 479).
  NamedLayer* corner = Make("corner", 5, -6, -4, 12);
  NamedLayer* edge = Make("edge", 6, 634, 476, 12);
  Frame({corner, edge});
  EXPECT_EQ(gPresented[0], 0x07E0);
  EXPECT_EQ(gPresented[5 * 640 + 5], 0x07E0);
  EXPECT_EQ(gPresented[8 * 640 + 6], before[8 * 640 + 6]);
  EXPECT_EQ(gPresented[479 * 640 + 639], 0x07E0);
  EXPECT_EQ(screen_.pixels, before);
}

TEST_F(Overlay, MaskRectangles) {
  MemHandle h = 0;
  u8* m = nullptr;
  ASSERT_EQ(MemAllocateMemory(20, &h, &m, MID_MAT16, 0), kErrNone);
  // Masks hold one byte per pixel, and the rectangle is in screen coordinates: byte 0 is the pixel
  // (10, 20).
  const OvlMaskRect mask{h, 10, 20, 15, 24};  // 5 x 4
  OvlFillMask(mask, 7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m[i], 7);
  OvlInvertMask(mask);
  // Inverting flips every bit: 255 - 7 = 248.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m[i], 248);
  // Only the intersection (columns 13, 14 of rows 21, 22) is cleared.
  OvlClearMaskRect(mask, 13, 21, 100, 23);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(m[y * 5 + x], (x >= 3 && (y == 1 || y == 2)) ? 0 : 248) << x << "," << y;
  }
  OvlClearMaskRect(mask, 0, 0, 10, 20);  // touching, not meeting
  EXPECT_EQ(m[0], 248);
  MemHandle c = 0;
  u8* cm = nullptr;
  ASSERT_EQ(MemAllocateMemory(20, &c, &cm, MID_MAT18, 0), kErrNone);
  cm[3] = 1;
  m[3] = 0;
  // A set cache byte turns the mask byte to 255, here m[3] from 0; where the cache is clear the
  // mask keeps its value, so m[4] stays 248.
  OvlMergeMaskCache(mask, OvlMaskRect{c, 10, 20, 15, 24});
  EXPECT_EQ(m[3], 255);
  EXPECT_EQ(m[4], 248);
  OvlInvertMask(OvlMaskRect{0, 0, 0, 5, 5});  // handle 0 is left alone
  MemFreeMemory(&h);
  MemFreeMemory(&c);
}

TEST_F(Overlay, AMaskCacheIsAllocatedLateAndBuiltOnce) {
  NamedLayer* l = Make("l", 5, 100, 100, 10);
  // Queueing comes first so that the layer has its 100 pixels of capacity when the cache is
  // allocated. The cache becomes valid with the building of the mask, not with its allocation.
  ASSERT_EQ(OvlQueueLayer(&l->layer), 1);
  ASSERT_EQ(OvlAllocMaskCache(&l->layer), 1);
  EXPECT_EQ(l->layer.hasCache, 1);
  EXPECT_EQ(l->layer.cacheValid, 0);
  u8 owner = 0;
  MemGetMemoryID(l->layer.cache, &owner);
  EXPECT_EQ(owner, MID_MAT18);
  OvlBuildLayerMask(&l->layer, l->layer.depthKey);
  EXPECT_EQ(l->layer.cacheValid, 1);
  // Nothing stands in front here: the mask hides nothing.
  u8* m = nullptr;
  MemGetPointerFromID(l->layer.mask, &m);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(m[i], 0);
}

TEST_F(Overlay, StartAndStopMoveThePhaseAndTheGeneration) {
  // The counter runs on from test to test, so the check is relative. One step over both calls
  // shows that starting leaves it alone.
  const u32 generation = OvlGetGeneration();
  OvlStartLayers();
  EXPECT_EQ(OvlGetPhase(), kOvlPhaseRunning);
  OvlStopLayers();
  EXPECT_EQ(OvlGetPhase(), kOvlPhaseStopped);
  EXPECT_EQ(OvlGetGeneration(), generation + 1);
}

}  // namespace
