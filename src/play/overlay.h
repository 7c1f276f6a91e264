// Overlay layers: small animated pictures put into the photograph behind what stands nearer.
//
// A layer belongs to its user (the divot and hot-spot effects keep three); this module keeps
// only pointers to the layers queued for the current frame, at most 24. Each frame
// (OvlDrawFrame) the effects queue what they show, the screen under every layer is saved, the
// layers are drawn far to near, each by its owner's callback into a private copy of the screen
// under its rectangle, masked where the scene, the golfer, the flag or a panel stands in front
// of it, and put back onto the back buffer; the ball in flight is drawn between the layers at
// its own depth. After the frame has been presented the saved screen goes back, so that the
// photograph stays clean for the next frame.
//
// A layer's buffers are memory blocks that only grow. OvlStopLayers advances a generation
// counter: a layer set up before it (or freed) is refused until it is set up again.
// Main thread only.
#pragma once

#include "core/types.h"
#include "play/balldraw.h"  // BallMarkerRecord

struct OverlayLayer;
// Draws the layer into its pixel buffer; non-zero when it drew something this frame.
using OvlDrawCallback = i16 (*)(OverlayLayer* layer);

struct OverlayLayer {
  i32 depthKey = 0;  // camera-space z, 16.16, negative in front; larger is nearer
  OvlDrawCallback draw = nullptr;
  void* context = nullptr;
  i16 x0 = 0;  // screen rectangle; x1 and y1 exclusive
  i16 y0 = 0;
  i16 x1 = 0;
  i16 y1 = 0;
  MemHandle pixels = 0;  // 2 bytes a pixel, the layer's copy of the screen (MID_MAT15)
  MemHandle mask = 0;    // 1 byte a pixel, non-zero hidden (MID_MAT16)
  MemHandle save = 0;    // 2 bytes a pixel, the screen saved before compositing (MID_MAT17)
  MemHandle cache = 0;   // 1 byte a pixel, the unchanging part of the mask (MID_MAT18)
  u32 generation = 0;
  u32 capacity = 0;      // pixels the buffers hold
  u16 hasCache = 0;
  u16 cacheValid = 0;
};

// A mask block and the screen rectangle it covers (x1, y1 exclusive): one byte a pixel.
struct OvlMaskRect {
  MemHandle handle = 0;
  i16 x0 = 0;
  i16 y0 = 0;
  i16 x1 = 0;
  i16 y1 = 0;
};

inline constexpr u16 kOvlMaxQueued = 24;

enum : u32 {
  kOvlPhaseStopped = 0,
  kOvlPhaseRunning = 1,
  kOvlPhaseLoading = 2,
  kOvlPhaseSaving = 3,
  kOvlPhaseCompositing = 4,
  kOvlPhaseRestoring = 5,
};

// ---- life of the layers ------------------------------------------------------------------------

// The divot and hot-spot module sets up its layers; phase 1. Called before the scene animates.
void OvlStartLayers();
// The divot and hot-spot module frees its layers; the generation advances; phase 0.
void OvlStopLayers();
// 1 on success; 0 when the layer already has buffers or an allocation failed (nothing left
// allocated). A pixel count of 0 leaves the buffers to the first OvlQueueLayer.
i16 OvlInitLayer(OverlayLayer* layer, u32 pixelCount, u16 withCache);
// Frees the buffers; the layer is stale (generation - 5) until set up again.
void OvlFreeLayer(OverlayLayer* layer);
// The mask cache of a layer set up without one: 1 byte a pixel of its capacity (MID_MAT18), not
// yet valid. 1 on success (or when it has one already), 0 when it cannot be had.
i16 OvlAllocMaskCache(OverlayLayer* layer);
// Queues the layer for this frame: 1, or 0 when refused (stale, an empty or inverted
// rectangle, buffers that cannot grow, no callback, 24 already queued).
i16 OvlQueueLayer(OverlayLayer* layer);

// Draws one frame over the back buffer, presents it and restores the back buffer. `first` 1
// restarts the frame pacing; `elapsed` is the time since the shot's launch in ticks.
void OvlDrawFrame(u16 first, i32 elapsed);
// Draws what the effects show now (DivStartLoads) onto the back buffer once and leaves it there:
// nothing is saved, restored or presented, and the ball is not drawn. A divot's mark so stays
// in the photograph after the shot, when the layers no longer run, until the scene is painted
// afresh.
void OvlDrawLayersKept();

u32 OvlGetPhase();
u32 OvlGetGeneration();
u16 OvlGetQueuedCount();
// 1 when the ball was drawn in the last frame.
u16 OvlWasBallDrawn();

// ---- mask rectangles ---------------------------------------------------------------------------

void OvlFillMask(const OvlMaskRect& mask, u8 value);
// Every byte complemented; a mask with handle 0 is left alone.
void OvlInvertMask(const OvlMaskRect& mask);
// Zeroes the bytes inside the intersection with the rectangle (x1, y1 exclusive).
void OvlClearMaskRect(const OvlMaskRect& mask, i16 x0, i16 y0, i16 x1, i16 y1);
// 255 wherever the cache byte is non-zero.
void OvlMergeMaskCache(const OvlMaskRect& mask, const OvlMaskRect& cache);
void OvlCopyMask(const OvlMaskRect& destination, const OvlMaskRect& source);
// The layer's mask at depth key k, non-zero hidden (the scene in front of k, the golfer as near
// or nearer outside window 244, the flag when nearer, the FB bar, the lesson panel, window 207).
void OvlBuildLayerMask(OverlayLayer* layer, i32 k);

// ---- tests ----------------------------------------------------------------------------------------

// What a frame calls in the game: the effects' queueing, the flight's clock, the ball drawing,
// the frame pacing and the marker clean-up. Null fields (or a null record) restore the game's.
struct OvlFrameHooks {
  void (*startLoads)() = nullptr;
  u16 (*advanceFlight)(i32 elapsed, WorldPos* ball, WorldPos* second) = nullptr;
  void (*drawBall)(const WorldPos* ball, const WorldPos* second, u16 pass,
                   BallMarkerRecord* marker, u16 target) = nullptr;
  void (*paceFrame)(u16 first) = nullptr;
  void (*clearMarkers)(BallMarkerRecord* marker) = nullptr;
};
void OvlSetFrameHooksForTests(const OvlFrameHooks* hooks);
