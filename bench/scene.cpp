// What is drawn into the photograph each frame: an overlay frame of three 120 x 120 layers (save,
// copy, mask, put and restore; budget 2 ms), the shadow's drape over the ground (ShdBuildMap,
// 3 ms), the shadow's darkening of the photograph (ShdDraw, 1 ms) and a paint of the flag
// (0.5 ms). Each prints "vs_copy", its time over a plain copy of the same pixels run in turns
// with it (support/paired.h), and "of_budget", its fastest time over its budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/options.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/flag.h"
#include "anim/shadow.h"
#include "display/draw.h"
#include "play/overlay.h"
#include "display/screen.h"
#include "play/player.h"
#include "sim/wind.h"
#include "golfer.h"
#include "sceneart.h"
#include "window/window.h"
#include "support/memscreen.h"
#include "support/paired.h"

namespace {

constexpr i32 kMetre = 65536;


// The reference: a plain copy of `pixels` 16-bit pixels.
struct PlainCopy {
  explicit PlainCopy(size_t pixels) : from(pixels, 0x1234), to(pixels) {}
  void operator()() {
    std::memcpy(to.data(), from.data(), from.size() * 2);
    benchmark::DoNotOptimize(to.data());
  }
  std::vector<u16> from, to;
};

WorldPos At(f64 x, f64 y, f64 z) {
  return {static_cast<i32>(x * kMetre), static_cast<i32>(y * kMetre), static_cast<i32>(z * kMetre)};
}

// The memory manager, a memory back buffer, the window system, a camera over the flat ground the
// landscape answers where there is none (50 m), and a player on it.
struct Scene {
  Scene() {
    benchsupport::StartMemoryWindows(0x4208);
    CamInit();
    const WorldPos eye = At(0, 51.6, 0), look = At(0, 50, -20);
    CamSetFromEyeTarget(&eye, &look, 0.8f, 0);
    CamSetSlot(CamGetSlot(0), 1);
    OptSetOption(8, 1);
    CrsInit();
    PlrResetAll();
    PlrAddPlayerFromDetails();
    const WorldPos ball = At(0.4, 50, -8);
    PlrSetBallPosition(&ball);
    // Twelve frames of a demo iron swing's shadow.
    std::vector<MkGolferPose> poses;
    for (int f = 0; f < 12; ++f) poses.push_back(MkSwingPose(MkClubKind::kIron, f * 4));
    ShdUseFileForTests(MkEncodeShadow(MkRenderGolferShadow(MkDemoGolferLooks()[0], MkClubKind::kIron, poses, 0)));
  }
};
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The body in turns with a plain copy of `pixels` pixels; its fastest time over the budget.
template <typename Body>
void Measure(benchmark::State& state, Body body, size_t pixels, double budgetSeconds) {
  benchsupport::Paired(state, "vs_copy", body, PlainCopy(pixels), {.budgetSeconds = budgetSeconds});
}

// ---- overlay frame ----------------------------------------------------------------------------

OverlayLayer gLayers[3];
i16 PaintLayer(OverlayLayer* layer) {
  u16* p = nullptr;
  MemGetPointerFromID(layer->pixels, &p);
  const int n = (layer->x1 - layer->x0) * (layer->y1 - layer->y0);
  for (int i = 0; i < n; i += 3) p[i] = 0x07E0;
  return 1;
}
void QueueThree() {
  for (OverlayLayer& l : gLayers) OvlQueueLayer(&l);
}
u16 NoFlight(i32, WorldPos* ball, WorldPos* second) {
  *ball = At(0, 50, 5);  // behind the camera: drawn after the layers
  *second = *ball;
  return 0;
}
void NoBall(const WorldPos*, const WorldPos*, u16, BallMarkerRecord*, u16) {}
void NoPace(u16) {}
void NoMarkers(BallMarkerRecord*) {}

void BM_OverlayFrameOfThreeLayers(benchmark::State& state) {
  TheScene();
  for (int i = 0; i < 3; ++i) {
    OverlayLayer& l = gLayers[i];
    l.draw = &PaintLayer;
    l.depthKey = -(10 + i) * kMetre;
    l.x0 = static_cast<i16>(50 + i * 170);
    l.y0 = 200;
    l.x1 = static_cast<i16>(l.x0 + 120);
    l.y1 = 320;
    OvlInitLayer(&l, 120 * 120, 0);
  }
  const OvlFrameHooks hooks{QueueThree, NoFlight, NoBall, NoPace, NoMarkers};
  OvlSetFrameHooksForTests(&hooks);
  Measure(state, [] { OvlDrawFrame(0, 0); }, 3 * 120 * 120, 0.002);
  OvlSetFrameHooksForTests(nullptr);
  for (OverlayLayer& l : gLayers) OvlFreeLayer(&l);
}
BENCHMARK(BM_OverlayFrameOfThreeLayers)->Unit(benchmark::kMicrosecond);

// ---- shadows ------------------------------------------------------------------------------------

void BM_ShadowBuildMap(benchmark::State& state) {
  TheScene();
  ShdBuildMap();
  i16 box[4];
  ShdGetBox(box);
  Measure(state, [] { benchmark::DoNotOptimize(ShdBuildMap()); },
          static_cast<size_t>((box[2] - box[0]) * (box[3] - box[1])), 0.003);
}
BENCHMARK(BM_ShadowBuildMap)->Unit(benchmark::kMicrosecond);

void BM_ShadowDraw(benchmark::State& state) {
  TheScene();
  ShdBuildMap();
  i32 frame = 0;
  i16 box[4];
  ShdGetBox(box);
  Measure(state, [&frame] { benchmark::DoNotOptimize(ShdDraw(frame++ % 12)); },
          static_cast<size_t>((box[2] - box[0]) * (box[3] - box[1])), 0.001);
}
BENCHMARK(BM_ShadowDraw)->Unit(benchmark::kMicrosecond);

// ---- the flag -----------------------------------------------------------------------------------

i16 Plain(WinHandle hwnd, WindowMessage msg, u16 w, u32 l) { return WinDefWindowProc(hwnd, msg, w, l); }

void BM_FlagPaint(benchmark::State& state) {
  TheScene();
  static const std::string data = std::string(TEEMARK_DATA_DIR) + "/DATA/";
  GcfSetDataPath(0, data.c_str());
  WndSetSpeedAndDirection(0, 0);
  if (FlgInit() != kErrNone) {
    state.SkipWithError("the demo data's flag pictures cannot be read");
    return;
  }
  WinRegisterClass(503, 0, &Plain);
  WinHandle play = 0, area = 0, h = 0;
  WinCreateWindow(&play, 200, 503, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 4);
  WinCreateWindow(&area, kFlgAreaWindow, kFlgWindowClass, kWsEnabled, 320, 108, 0, 0, play, 2);
  WinCreateWindow(&h, kFlgPoleWindow, 503, kWsEnabled, 0, 0, 0, 0, area, 0);
  WinCreateWindow(&h, kFlgClothWindow, 503, kWsEnabled, 0, 0, 0, 0, area, 0);
  CrsGetHoleRecord()->pin = At(1, 50, -15);
  FlgScaleToView();
  FlgShowWindow();
  i16 a[4];
  FlgGetArea(a);
  Measure(state, [area] { WinSendMessage(area, kWmPaint, 0, 0); }, static_cast<size_t>(a[2] * a[3]),
          0.0005);
  FlgExit();
  WinDestroyWindow(&play);
}
BENCHMARK(BM_FlagPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
