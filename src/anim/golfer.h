// The golfer animation: the current player's swing as a .S16 file of run-length coded frames,
// checked when read, and the choice of the frame that belongs to a time since the swing began.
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

// Sets the flag that makes the next swing load read its file again.
void AnimSetForceReload(u16 flag);
u16 AnimGetForceReload();
