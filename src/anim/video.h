// The video player: Huffman-coded .EVF videos of paletted 16-bit frames, and the hole
// fly-overs that add a camera track, a depth image and a list of variants to a video.
//
// One video is open at a time and its whole file is held in memory (MID_VID), read in steps of
// 100000 bytes so that the caller can keep the screen and the sound alive. Three users: the
// intro's sting, the lessons' videos and the fly-over of the current hole, whose frame k is
// seen through track record k + (C - F) (C records in the .VID, F frames in the .EVF): the
// player sets camera slot 2 to that frame's camera, so the ball can be drawn into the video
// behind what stands nearer (depth slot 2 holds the fly-over's .VZB).
//
// .EVF (little-endian): u16 at 2 palette coding (0x302 running index, else direct index), u16
// frame count F, i16 width w, i16 height h, u16 palette entries E, u16 key-frame interval K;
// from 32 the E 5-6-5 palette words; F u32 end offsets of the frame blocks (counted from the
// start of the frame data); a 16-byte descriptor of the stored Huffman tree (u32 at 6: its
// length); the tree; the frame data. A frame block is a 16-byte header (a Huffman block
// descriptor whose u32 at 6 is the decoded size w x h x 2) and the code.
//
// Nothing in a file is trusted: offsets are checked against the file, every block must hold
// its header, E must be above 0, decoding stops at w x h symbols, and a direct symbol at or
// beyond E refuses the frame. A refused file leaves no video open.
//
// Times are ticks of the program clock (1193046 a second); main thread only.
#pragma once

#include <span>
#include <vector>

#include "core/types.h"
#include "course/camera.h"
#include "window/window.h"

inline constexpr u16 kVidRunningIndex = 0x302;
inline constexpr u16 kVidKeyColour = 0xF81F;
inline constexpr u32 kVidHeaderSize = 32;
inline constexpr u32 kVidLoadStepBytes = 100000;
inline constexpr u32 kVidDefaultFramePeriod = 59652;  // 20 frames a second
inline constexpr u32 kVidFlybyFramesPerSecond = 12;
inline constexpr u32 kVidListRecordSize = 72;
inline constexpr u32 kVidTrackHeaderSize = 48;
inline constexpr u32 kVidTrackRecordSize = 12;

// ---- opening and loading -------------------------------------------------------------------

// VidOpen, then VidLoadStep until it reports the end. 0, or the error that refused the file
// (57 when it cannot be opened, 90 when its contents do not describe a video).
ErrorCode VidLoad(const char* fileName);
// Frees the open video, reads and checks the header, palette, offsets and tree, and sets up
// the stepwise read of the frame data.
ErrorCode VidOpen(const char* fileName);
// Reads the next 100000 bytes; 1 when the read is finished (the video is then open, unless the
// frame data was refused), 0 while more remain.
u16 VidLoadStep();

// ---- frames ----------------------------------------------------------------------------------

// Decodes frame k into the player's frame buffer as 16-bit pixels (for tests and the bench).
ErrorCode VidDecodeFrame(u16 frame);
// The decoded frame buffer (w x h pixels), or null with no video.
const u16* VidGetFramePixels();
// Decodes frame k and draws it into the destination picture, which belongs to window `wid`:
// keyed drawing shows the background picture where the frame holds the key colour.
ErrorCode VidDrawFrame(MemHandle destination, u16 frame, WindowID wid);
// Decodes from the key frame at or before the frame up to it, drawing each.
ErrorCode VidSeekFrame(MemHandle destination, u16 frame, WindowID wid);
// Enlarges the decoded frame into the destination, whose rows are 2w + 8 pixels wide (w + 8
// for method 5), starting 4 pixels in and 4 rows down. 90 when the destination is too small.
ErrorCode VidEnlarge(MemHandle destination, u16 method);

// ---- state -----------------------------------------------------------------------------------

void VidSetCurrentFrame(u16 frame);
void VidAdvanceFrame();
u16 VidGetCurrentFrame();
u16 VidGetFrameCount();
u16 VidGetFrameWidth();
u16 VidGetFrameHeight();
u16 VidIsOpen();
u16 VidIsDepthLoaded();
void VidSetFrameRate(f32 framesPerSecond);
u32 VidGetFramePeriod();
void VidSetStopFlag(u16 flag);
u16 VidIsNotStopped();
void VidSetKeyedDraw(u16 flag);
ErrorCode VidLockBuffer();
void VidTouchBuffer();
// Unlocks, clears the open flag, frees every buffer; keyed drawing on again.
void VidClose();
// Frees the file image, offsets, track, palette, tree, frame buffers and variant list.
void VidFreeBuffers();

// ---- hole fly-overs --------------------------------------------------------------------------

// A fly-over variant of the hole's .LST (72 bytes in the file).
struct VidFlybyVariant {
  char letter = 0;
  u16 frames = 0;  // n: key frames are 1, the middle keys and n
  WorldPos eye;
  i32 x[3] = {}, y[3] = {}, z[3] = {};  // 16.16 metres at the three keys
  u16 xMiddle = 0, yMiddle = 0, zMiddle = 0;
  f32 angle[3] = {};  // field of view in degrees
  u16 angleMiddle = 0;
};
// Decodes one 72-byte record.
VidFlybyVariant VidDecodeVariant(const u8* record);
// The whole 72-byte records of a .LST file (a cut last record is left out).
std::vector<VidFlybyVariant> VidDecodeVariantList(std::span<const u8> bytes);
// A .VID file: its eye and one target a frame. 90 for a file shorter than its header, a count
// of 0 or records past its end.
ErrorCode VidDecodeTrack(std::span<const u8> bytes, WorldPos* eye, std::vector<WorldPos>* targets);
// A record the arithmetic can use: n at least 3, every middle key strictly between 1 and n,
// every angle above 0 and finite.
bool VidIsVariantUsable(const VidFlybyVariant& variant);
// The interpolated track values at frame u (0-based) of the variant.
i32 VidTrackValue(const i32 values[3], u16 middle, u16 frames, u16 u);
f32 VidTrackAngle(const VidFlybyVariant& variant, u16 u);

// Reads the current hole's HOLEnn.LST (when it exists).
ErrorCode VidLoadHoleList();
// At the start of a hole: reads its list and opens the first usable variant's fly-over, so that
// the video window can be made ready before a shot chooses (and, for another variant, loads)
// its own. 0 also when the hole has no fly-over (no video is then open).
ErrorCode VidPrepareHoleVideo();
// Chooses the variant for a shot from ball b toward pin p; 1 when one was chosen.
u16 VidChooseFlyby(const WorldPos* ball, const WorldPos* pin);
char VidGetVariantLetter();
// Loads the chosen variant's .VZB (depth slot 2), .VID and .EVF.
ErrorCode VidLoadHoleFlyby();
// The frame from which the point is seen, going backwards from the last; where the video
// starts and how long it plays for a flight of `timeMs`. 0 when the point is seen in no frame.
u16 VidFindFlybyStart(const WorldPos* point, i32 timeMs, u16* startFrame, u16* visibleFrame,
                      i32* playMs);

struct VidCameraInput {
  WorldPos eye;
  WorldPos target;
  i32 repeat = 0;  // the target's third value once more
};
// 0, 64 with no video, 65 for a frame beyond the track.
ErrorCode VidGetFrameCamera(VidCameraInput* out, u16 frame);
// Sets camera slot 2 to the frame's camera (its field of view from the chosen variant).
ErrorCode VidSetFrameCameraSlot(u16 frame);
// Decodes one frame, enlarges it with method 7 into the destination, sets camera slot 2.
ErrorCode VidDecodeFlybyFrame(MemHandle destination, u16 frame);
ErrorCode VidSeekFlybyFrame(MemHandle destination, u16 frame);
ErrorCode VidDecodeNextFlybyFrame(MemHandle destination);

// ---- for tests ---------------------------------------------------------------------------------

// Installs a variant list and a track as if read from files (tests of the choice).
void VidSetFlybyForTests(const VidFlybyVariant* variants, u16 count);
void VidSetTrackForTests(const WorldPos& eye, const WorldPos* targets, u16 count);
// Frames decoded since the tests' reset, in order (seeking tests).
u32 VidGetDecodeCountForTests();
u16 VidGetLastDecodedForTests(u16 index);
