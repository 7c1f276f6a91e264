// The golfer animation: the current player's swing as a .S16 file of run-length coded frames,
// checked when read, scaled to the golfer's size at the ball and sheared to the slope under his
// feet once per position, then drawn frame by frame onto the back buffer behind whatever the
// depth image puts in front of him, restoring from the clean photograph the pixels the last
// frame covered and this one does not. It also hands out his coverage (the matte), so that the
// ball and other sprites pass behind him.
//
// A .S16 file: a 48-byte header (u16 frame count at 12, width 14, height 16, hot spot x 18 and
// y 20 (the frame pixel that stands on the golfer's foot point), a word at 22 for the
// background loader, u32 index offset at 26), the frames one after the other from byte 48,
// then the index: per frame the u32 file offset of the end of its data and its u16 time stamp
// in 1/75 s, rising. Files come from disc and are checked whole before use.
#pragma once

#include <span>

#include "core/types.h"

inline constexpr u32 kAnimS16HeaderBytes = 48;
inline constexpr u32 kAnimIndexEntryBytes = 6;
inline constexpr u16 kAnimKeyColour = 0xF81F;
inline constexpr u32 kAnimNoSwing = 26;
// No frame is larger than the screen: a larger header is a damaged file, not a golfer.
inline constexpr u16 kAnimMaxFrameWidth = 640;
inline constexpr u16 kAnimMaxFrameHeight = 480;

struct AnimS16Header {
  u16 frameCount = 0;
  u16 width = 0;
  u16 height = 0;
  u16 hotX = 0;
  u16 hotY = 0;
  u16 special = 0;
  u32 indexOffset = 0;
};

// Reads the header fields from the first 48 bytes.
void AnimDecodeS16Header(const u8* bytes, AnimS16Header* header);
// Checks the header and index against a file of `length` bytes: a frame count of at least 1, a
// size of at least 1 x 1 and at most 640 x 480, an index that starts at 48 or later and ends inside the file, end
// offsets that never fall and stay within the frame data (48 .. index offset), time stamps that
// never fall. 0 or kErrBadSpriteFrame.
ErrorCode AnimCheckS16Index(const AnimS16Header& header, std::span<const u8> index, u32 length);
// The whole file: header, index and every frame decoded within width x height. 0 or
// kErrBadSpriteFrame; *header is filled when it is 0.
ErrorCode AnimCheckS16File(std::span<const u8> file, AnimS16Header* header);

// The end offset and time stamp of index entry k.
u32 AnimIndexEnd(std::span<const u8> index, u16 k);
u16 AnimIndexStamp(std::span<const u8> index, u16 k);
// The frame shown `time` (1/75 s) after the animation started: the last frame whose stamp is at
// or below time + the first stamp. `hint` (the frame chosen last time, updated) narrows the
// search to the 8 frames after it when the answer lies there.
u16 AnimChooseFrame(std::span<const u8> index, u16 count, u32 time, u16* hint);
// The time span: last stamp - first stamp + 1.
u16 AnimSpanOfIndex(std::span<const u8> index, u16 count);

// ---- loading, drawing and coverage -----------------------------------------------------------------

// Loads, scales and places swing n of the current player (n at or above the swing count: the
// loaded swing's special animation). The same swing at the same place, size, hand, hole and
// set reads nothing. 0, 55 when the ball does not project or the golfer would be too small or
// too large, or 53 when the file is damaged; the allocation and budget faults are fatal.
ErrorCode AnimLoadSwingAnimation(u32 swing);
// Loads only frame 0 of animation `number` (the golfer at address, quickly): placed and resized
// as a swing load does, the clean scene picture := `picture` (kept when 0). The next swing load
// reads its whole file. 0, 55 when the ball does not project, or 53 when the file is missing
// or its header, first index entry or first frame is damaged.
ErrorCode AnimLoadSingleAnimation(MemHandle picture, u32 number);
// 1 while the loaded animation is such a single frame.
u16 AnimIsSingleFrame();
// The folder and file name (no extension) of animation `number` of the current player's set: a
// swing, or at and above the swing count a special animation of the loaded swing. False when
// there is no such swing.
bool AnimBuildAnimationName(std::span<char> path, u32 number);
// Picks the frame `time` (1/75 s) after the start and draws it; *frame (may be null) gets it.
ErrorCode AnimShowFrameAtTime(u32 time, u16* frame);
// Draws frame f; 53 when f is not below the frame count; 0 (nothing drawn) while resizing.
ErrorCode AnimDrawFrame(u16 frame);
// The time span of the animation: last stamp - first stamp + 1 (0 with nothing loaded).
u16 AnimGetFrameCount();
u16 AnimGetFrameTotal();
// Copies the matte into the caller's 8-bit image of the rectangle (rows `width` apart) where
// it overlaps the golfer area; flag bit 0 writes each covered byte inverted (the image is
// cleared where he stands). 53 when no frame has been drawn and the matte was not made from
// frame 0 since the load.
ErrorCode AnimBlitGolferFrame(MemHandle dest, i16 x, i16 y, i16 width, i16 height, u16 flags);
// Rebuilds the occlusion mask: 255, cleared where the scene stands nearer than the golfer.
ErrorCode AnimBuildOcclusionMask(u16 dump);
// The matte becomes frame 0's opaque pixels (the coverage is then good for the blit).
ErrorCode AnimMatteFromFirstFrame();
// The clean scene picture (640 x 480 pixels) from which uncovered pixels are restored.
void AnimSetTargetImage(MemHandle image);
void AnimGetFrameSize(u16* width, u16* height);
void AnimGetHotSpot(u16* x, u16* y);
void AnimGetGolferPos(i16* x, u16* y);
// The ball the shown golfer was placed at (he stands at it); false when no golfer is placed.
bool AnimGetPlacedBall(WorldPos* ball);
// The golfer's camera depth at the last placement; with no golfer the farthest there is.
i32 AnimGetGolferDepth();
u32 AnimGetLoadedSwing();
u16 AnimIsSpecialLoaded();
// Frees every block; loaded swing 26, set 255, force-reload 1.
void AnimFreeGolferAnims();
// For the tests: how many times a swing file was read.
u32 AnimGetFileReadsForTests();
// For the tests: the next allocation of the named work buffer ("image", "data", "mask" or
// "matte channel") fails, as a machine short of memory would fail it.
void AnimFailWorkBufferForTests(const char* which);

// Sets the flag that makes the next swing load read its file again.
void AnimSetForceReload(u16 flag);
u16 AnimGetForceReload();

// ---- background loading of special animations -----------------------------------------------
// The special animations (numbers at and above the swing count: the poses after the shot) are
// needed while the ball flies, when the program must stay responsive: they are read and resized
// in small steps through the prefetch list, one step each time it calls back, and installed in
// place of the loaded animation when complete. The animation on show stays drawable until then.

// Queues a request that only reads the special's frame data (the file stays open at its index).
// The prefetch list's answer (0, or 61 when it is full); 53 when the loaded set has no swing.
u16 AnimQueueSpecialRead(u32 number);
// Queues a request that reads (again, unless a read of the same animation finished and is still
// open), checks, resizes and installs the special. Damaged files are fatal, as for any load.
u16 AnimQueueSpecialLoad(u32 number);
// Cancels a request: a finished one also frees its buffer; either way the next swing load
// reads its file again.
void AnimCancelSpecialLoad(u16 request);
// The request under way (0 none); 1 while a finished read waits for its load.
u16 AnimGetSpecialRequest();
u16 AnimIsSpecialReadDone();
// The header word at offset 22 of an animation's file (a swing below the swing count, else a
// special of the loaded swing); 0 when it cannot be read.
u16 AnimReadSpecialHeader(u32 number);
// Rebuilds the occlusion mask and the matte for the installed animation's place.
ErrorCode AnimRestorePlacement();
