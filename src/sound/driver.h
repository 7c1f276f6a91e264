// The sound driver: the only code that talks to the sound output (src/platform/audio), and the
// 4-bit delta sample codec.
//
// It owns 16 output channels, each with a 22050-byte default buffer for short samples, a ring
// of 10 play commands, the sample slots that banks and phrases register, the tables that turn
// 0..127 levels into hundredths of a decibel (volume and pan) and the pan-gain table, and the
// codec's table. Nothing runs by itself: the manager queues a play and the driver's service
// (run at once, and from SndService) starts each sample of a voice's list on its channel,
// applies the wanted pan, volume and rate, and notices when a channel has finished.
//
// A coded sample is a list of u32 words, 8 codes of 4 bits each, least significant first; the
// decoder state is the current sample (low 16 bits) and the step index (top 8 bits). A code
// adds code x step and moves the step index; code 8 adds nothing and resets the index to 0.
// The sample wraps modulo 65536 without clamping, so the encoder must never let it.
//
// Each sample plays at the rate its bank records (a 22050 Hz bank after a switch of the output
// to 44100 Hz still sounds at its own pitch), times the voice's rate ratio.
#pragma once

#include <cstddef>

#include "core/types.h"

namespace aud {
struct Buffer;
}

inline constexpr u32 kSndChannelCount = 16;
inline constexpr u32 kSndDefaultBufferBytes = 22050;
inline constexpr u32 kSndSampleIdCount = 38;
inline constexpr u32 kSndSampleSlotCount = 58;
inline constexpr u32 kSndPhraseFirstSlot = 38;
inline constexpr u32 kSndPhraseMaxParts = 20;
inline constexpr u32 kSndBankSlotCount = 3;
inline constexpr u32 kSndBankFileCount = 12;
inline constexpr u32 kSndCodecSteps = 61;
inline constexpr u32 kSndCommandRing = 10;
// Configuration type of the DirectSound driver.
inline constexpr u32 kSndDriverDirectSound = 11;

// ---- the codec ---------------------------------------------------------------------------------

// The step sizes (index 0..60; 60 is 0) and the index moves by |code| (0..7).
extern const u16 kSndStepSizes[kSndCodecSteps];
extern const i8 kSndIndexAdjust[8];

// Builds the decoder's tables (61 step indexes x 256 code bytes: a byte's two codes at once);
// the driver's start does it, and the decoder builds them on first use.
void SndBuildCodecTable();
// The decoder state of a stored predictor.
inline u32 SndCodecState(i16 sample, i16 stepIndex) {
  return (static_cast<u32>(static_cast<u8>(stepIndex)) << 24) | static_cast<u16>(sample);
}
inline i16 SndCodecSample(u32 state) { return static_cast<i16>(static_cast<u16>(state)); }
inline u32 SndCodecStepIndex(u32 state) { return state >> 24; }
// Decodes `words` code words (4 bytes each, read little-endian from `code`) into 8 x words
// samples; returns the state after the last one.
u32 SndDecodeWords(const u8* code, u32 words, u32 state, i16* out);

// ---- level tables -----------------------------------------------------------------------------

// Volume table: level 0..128 -> hundredths of a decibel (-10000 for 0, 0 for 127 and 128).
i32 SndVolumeEntry(i32 level);
// Pan table: pan -127..127 -> DirectSound pan (-10000 left .. 10000 right).
i32 SndPanEntry(i32 pan);
// The pan-gain table, built for a width and balance (the manager builds it with 0.5 and 0).
void SndBuildPanGains(float width, float balance);
// The (left, right) gains of a pan; the index is clamped to -128..128.
void SndGetPanGains(i32 pan, i32* left, i32* right);
// What the driver hands the output for a pan, level and hard-pan flag: DirectSound volume and
// pan, and the two side levels they came from.
struct SndAppliedLevels {
  i32 left = 0;
  i32 right = 0;
  i32 volume = 0;
  i32 pan = 0;
};
SndAppliedLevels SndComputeLevels(i32 pan, i32 volume, u32 hardPan);

// ---- sample slots and banks ---------------------------------------------------------------------

struct SndSampleSlot {
  u32 bankSlot = kSndBankSlotCount;  // none until registered
  u32 offset = 0;
  const u8* data = nullptr;
  u32 length = 0;  // samples (plain) or 8-sample words (compressed)
  u32 rate = 0;
  u32 compressed = 0;
  u32 stereo = 0;
  i16 sample0 = 0;
  i16 step0 = 0;
  i16 sample1 = 0;
  i16 step1 = 0;
};

// One part of a speech phrase: its word is minus the part's length in bytes (the predictor
// words and the code bytes); a phrase is a list of parts ended by a part whose word is 0 (or
// whose data is null).
struct SndSpeechPart {
  i32 negativeBytes = 0;
  const void* data = nullptr;
};

const SndSampleSlot& SndDrvGetSlot(u32 slot);
// The sample list of an id: the first slot and the count (ids 0..35 one slot each, 36 the two
// ambient slots, 37 the phrase slots).
void SndDrvGetIdList(i32 id, u32* first, u32* count);
// The bank file of a group at a rate (file number 0..11), 0 when no row matches.
u32 SndDrvBankLookup(u32 group, u32 rate, u32 coded);
// The file name of a bank file ("PHYSICAL.22C").
const char* SndDrvBankFileName(u32 file);
// Fills the sample slots from a bank's records; false when the bank is damaged (a count, a
// length or a slot that the data does not bear out), in which case no slot was changed.
bool SndDrvRegisterBank(u32 bankSlot, const u8* data, size_t size, u32 offset);
// Registers at most 20 parts of a phrase as slots 38 onward; the number registered.
u32 SndDrvRegisterPhrase(const SndSpeechPart* parts, const u8* bankStart);
// Forgets the slots of a bank slot (when its bank is released).
void SndDrvUnregisterBank(u32 bankSlot);
// 0 when a slot of the id's list belongs to a bank slot that is not loaded.
u32 SndDrvBankCheck(i32 id);

// ---- the driver ---------------------------------------------------------------------------------

// 1, or 11 when there is no sound output, 12 when the cooperative level is refused.
u32 SndDrvInit(u32 type, u32 channels, u32 rate);
void SndDrvShutdown();
bool SndDrvIsUp();
void SndDrvSetOutputFormat(u32 rate, u32 stereo, u32 twiceServiceRate);
u32 SndDrvOutputRate();
void SndDrvQueuePlay(u32 voice, i32 id, u32 loop, i32 pan, i32 level, u32 pitched, u32 ratio,
                     u32 sync, u32 hardPan);
void SndDrvService();
void SndDrvStopChannel(u32 voice);
u32 SndDrvChannelBusy(u32 voice);
void SndDrvSetWantedPan(u32 voice, i32 pan);
void SndDrvSetWantedVolume(u32 voice, i32 volume);
void SndDrvSetWantedRatio(u32 voice, u32 ratio);
// A secondary buffer of 16-bit mono samples at the output rate with volume, pan and frequency
// control; null when the output refuses it.
aud::Buffer* SndDrvCreateBuffer(u32 bytes);
// Shows a sound output failure in a message box ("DS3D Warning"); 1 for success, else 0.
u16 SndDrvShowError(i32 result);
// The text of an output result.
const char* SndDrvErrorText(i32 result);

// A channel as the service sees it, for tests.
struct SndChannelView {
  u32 state = 0;  // 0 idle, 1 next sample due, 2 playing, 3 stop requested
  u32 listPosition = 0;
  u32 writeOffset = 0;
  u32 bufferBytes = 0;
  bool ownBuffer = false;
  u32 loop = 0;
  i32 appliedPan = 0;
  i32 appliedVolume = 0;
  u32 appliedRatio = 0;
  u32 frequency = 0;
  aud::Buffer* buffer = nullptr;
};
SndChannelView SndDrvViewChannel(u32 channel);
// Clears the frequency control flag, as a failed buffer creation would (tests).
void SndDrvClearFrequencyFlagForTest();
