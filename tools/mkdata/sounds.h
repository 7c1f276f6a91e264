// The demo sounds: effect, ambient and commentary banks at four rates and the .am4 streams,
// all synthesised here (noise, tones and short tunes of our own) and written in the game's
// 4-bit delta code.
//
// The encoder is the exact inverse of the game's decoder: for every sample it picks the code
// -7..7 whose result, computed with the decoder's own step table and state, lies nearest the
// wanted sample; it never writes code 8 (which resets the step index) and never lets the sample
// leave -32768..32767 (the decoder wraps without clamping).
//
// Under SFX/: PHYSICAL, AMBIENTS and COMMENTS banks (.44C, .22C, .11C, .5C). PHYSICAL holds
// slots 0-35 as the game plays them: swing whooshes 0-8 (fast woods to slow irons), ground
// impacts 9-11, strikes 12-14 and 16-26 by lie and club (12 path, 13 and 14 putts, 16 and 17
// sand, 18 and 19 rough with an iron, 20 a clean iron, 21 to 26 woods from heavy rough to the
// tee), a click 15, the cup 27, solids 28-32 and 35, splashes 33 and 34. AMBIENTS holds slots 36
// and 37, the two halves of a seamless wind-and-birds loop; COMMENTS holds no records (phrases
// come from the commentary's own files). Streams: 4b, sting, glfmusic (a second part),
// leader (with applause) and test_mus at 44100 Hz; amb03, amb02 and test_amb at every rate,
// named by rate / 11025 (.am4, .am2, .am1, .am0).
//
// The banks and streams are made again only when what the synthesis produced changes: a hash
// of every sample and layout is kept beside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The decoder state as the game keeps it: sample and step index (0..60).
struct MkCodecState {
  int32_t sample = 0;
  int32_t index = 0;
};

// Codes for `count` samples (padded with the last sample to a whole number of 8-sample words),
// two a byte, low nibble first, starting from `state`, which is left after the last code.
std::vector<uint8_t> MkEncodeDelta(const int16_t* samples, size_t count, MkCodecState* state);
// The decoder, as the game runs it (for tests and the encoder's own checks).
std::vector<int16_t> MkDecodeDelta(const uint8_t* code, size_t bytes, MkCodecState* state);

struct MkSoundSample {
  uint32_t slot = 0;
  std::vector<int16_t> pcm;
};

// A bank file: 20-byte header ("TMSB", version, record count at 12), then per sample the slot,
// length, rate, 1 channel, compressed 1 and the coded data (initial sample, step index, codes).
std::vector<uint8_t> MkEncodeSoundBank(const std::vector<MkSoundSample>& samples, uint32_t rate);
// An .am4 stream: `part0` cut into chunks of `chunk0` bytes, then `part1` (may be empty) into
// chunks of `chunk1`; each chunk's code starts from state 0. Chunk sizes are multiples of 4.
std::vector<uint8_t> MkEncodeStream(const std::vector<int16_t>& part0, uint32_t chunk0,
                                    const std::vector<int16_t>& part1, uint32_t chunk1);
// The chunk size that holds about `seconds` of samples at `rate` (4 + a multiple of 4 bytes).
uint32_t MkStreamChunkSize(uint32_t rate, double seconds);

// The synthesised sounds.
std::vector<MkSoundSample> MkPhysicalSounds(uint32_t rate);
std::vector<MkSoundSample> MkAmbientSounds(uint32_t rate);
// The start-up tune (about 8 s at 44100 Hz).
std::vector<int16_t> MkStartupTune();

// Writes everything under `out`/SFX; false when a file cannot be written.
bool MkWriteSounds(const std::string& out);
