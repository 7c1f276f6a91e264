// The streamed voice: music, course ambience, stings and the sound-test tunes, played from .am4
// files through one 1 MiB ring buffer that SndFeedStream tops up chunk by chunk. It is polled,
// never threaded: the input pass feeds it once a second, SndService on every call while stream
// service is on, and long loops directly. This module also owns the output format call.
//
// An .am4 file (little-endian): u32 0x0A3B1E27, u16 chunk counts of part 0 and part 1, u32
// chunk sizes of part 0 and part 1, then the chunks. A chunk is 4 bytes that are skipped and
// then 4-bit delta code words (sound/driver.h) decoded from state 0: S bytes give 4S - 16 bytes
// of 16-bit mono samples at the output rate. A pass is part 0 then part 1; a looping stream
// starts the next pass from byte 16, a once-only one stops when the play cursor reaches the end
// of its last pass. A header that cannot describe a playable stream (no part-0 chunks, a chunk
// size that is not a multiple of 4 of at least 8 bytes, a chunk larger than the ring holds, a
// part-1 chunk larger than a part-0 one) is treated like a wrong magic: nothing plays. So is a
// file that cannot be opened. A header shorter than 16 bytes ends the program (error 78).
#pragma once

#include "core/types.h"

namespace aud {
struct Buffer;
}

inline constexpr u32 kSndRingBytes = 1048576;
inline constexpr u32 kSndStreamMagic = 0x0A3B1E27;
// Ring distances are turned into seconds at this many bytes a second, whatever the rate.
inline constexpr float kSndRingBytesPerSecond = 88200.0f;

// Sets the rate of the three sample groups to `rate` and, when (rate, n) changed, the output
// format (which cuts every effect voice). Nothing while sound is off.
void SndSetStreamFormat(u32 rate, u16 n);
// Opens `name` (a DOS path such as "sfx\4b.am4") and starts it: kind 1 music (option 16 and
// 21), any other ambience (15 and 20); looping or once; the read-ahead limit on or off.
void SndPlayStreamFile(const char* name, u16 kind, u16 loop, u16 readAheadLimit);
// Chains a file onto the playing stream at its next pass boundary: 0 when not at a boundary
// (call again), 1 when done or when there is nothing to do; *distance is a quarter of the
// bytes still ahead of the play cursor.
i32 SndQueueStreamFile(const char* name, u16 loop, i32* distance);
void SndStopStream();
// Tops the ring up by at most one chunk; safe against re-entry.
void SndFeedStream();
// On: SndService feeds the stream and the read-ahead limit is 1.5 s; off: 4.0 s.
void SndSetStreamService(u16 on);
u16 SndGetStreamService();
// 1 when nothing streams, music is off or no loop position is set, or when the loop position
// lies within `seconds` ahead of the play cursor (*rate := 44100); 0 otherwise.
i32 SndStreamLoopPointWithin(float seconds, i32* rate);
i32 SndStreamAtChunkStart();
// The kind of the current stream (1 music, 0 ambience), for the volume options.
u16 SndStreamKind();
// Sets the driver volume (hundredths of a decibel) of both stream records.
void SndSetStreamDriverVolume(i32 volume);

// ---- for tests ---------------------------------------------------------------------------------

struct SndStreamView {
  bool open = false;
  aud::Buffer* ring = nullptr;
  u32 part = 0;
  u32 chunksRead = 0;
  u32 writePosition = 0;
  i32 loopPosition = -1;
  u32 endPosition = 0;
  i32 passesLeft = 0;
  u32 endWrap = 0;
  i32 volume = 0;
};
SndStreamView SndViewStream();
