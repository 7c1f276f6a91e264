// Flight recording, replay and the track codec.
//
// A computed flight (ballflight.h) is stored inside a recorded shot block so that it can be
// sent to the other machines of a network game, saved in a shot file and shown again later
// exactly as it was computed, with its sounds and commentary, without simulating it. The flight
// record, little-endian, no padding:
//   u16 N (computed steps), u16 E (events, 0..99),
//   three tracks x, y, z: u16 initial step index, then ceil(N / 2) bytes of 4-bit codes,
//   E event strengths (bytes), E event codes (bytes), E event steps (u16),
//   u16 crowd reaction, u16 resting lie.
// Its size is ((N + 1) / 2 + 2) x 3 + 4 E + 8 bytes. The ground track is not stored: a replay
// rebuilds it from the landscape.
//
// A track is one i16 delta a step (1/8192 m), coded as 4-bit differences (-7..7) against an
// adaptive step taken from a fixed table of 60 steps: the coder follows the running sum, so
// the decoded deltas add up to the coder's rebuilt positions, the same on every machine. Codes
// pack two to a byte, the first in the low nibble; each track starts on a fresh byte.
//
// Records come from files and the network: the replay checks every count and length against
// the block before it reads, and refuses (error 90) what does not fit, never reading past the
// block's end.
#pragma once

#include <span>

#include "core/types.h"

inline constexpr u16 kBflCodecSteps = 62;  // 60 steps and two zero steps

// The step table (indices 0..61; 60 and 61 hold 0).
i16 BflCodecStep(u16 index);

// The bytes the flight record of N steps and E events takes.
u32 BflRecordSize(u32 steps, u32 events);

// Writes one track (u16 initial index, then the codes) at *cursor and advances it. The caller
// gives room for 2 + (count + 1) / 2 bytes.
void BflEncodeTrack(u8** cursor, std::span<const i16> deltas);
// Reads one track of deltas.size() codes from [*cursor, end) and advances the cursor. False
// (nothing promised about `deltas`) when the track is cut short or its index is not 0..61 or a
// delta leaves the i16 range.
bool BflDecodeTrack(std::span<i16> deltas, const u8** cursor, const u8* end);
u16 BflReadU16(const u8** cursor);

// Grows the block to offset + the record's size and writes the current flight's record there.
// A block that cannot grow is fatal (the memory manager's code).
void BflRecordFlight(MemHandle* block, u32 offset);
// Reads the record at `offset` of the block into the flight, rebuilds the ground track and the
// replay's commentary facts, and leaves the flight rewound and at rest. `start`, when not
// null, is where the recorded flight starts (else the flight's present start). 0, or error 90
// when the record is cut short, holds counts beyond the track's 1401 steps or 99 events, or is
// otherwise not a flight record; nothing of the flight is changed then.
ErrorCode BflReplayFlight(MemHandle block, u32 offset, const WorldPos* start);
// The same from bytes in memory.
ErrorCode BflReplayFlightBytes(std::span<const u8> record, const WorldPos* start);
// The current flight's record as bytes.
void BflEncodeFlight(std::span<u8> out);
// A replayed track whose ball crawls off the green ends where a computed flight now stops it:
// once it has moved less than 0.8 m/s across and up or down for 80 steps in a row (records
// made before that rule crept on to the step limit, 35 s). The flight is left rewound; the
// result is the number of steps cut off.
u16 BflEndRecordedCrawl();
