/*
 * Decodes sound effects and speech into device buffers and plays them on a set of channels. Bank
 * and phrase registration fill the sample slots with pointers into the caller's bytes, so those
 * bytes must stay in place while their sounds can still be started. A play request becomes a
 * command in a ring; the service step copies commands over their channels and then steps the
 * channels, which poll their buffers, start the next sample of a list and take over wanted levels.
 * Initialise first and have a nonzero output rate before playing, and keep calling the service,
 * since list changes and level changes happen there.
 */
#include "sound/driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/bytes.h"
#include "platform/audio.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "sound/manager.h"

// Multiplier of a code by step index: code 3 at index 12 adds 3 x 8 = 24. At the closing 0 a code
// adds nothing, though it still moves the index.
const u16 kSndStepSizes[kSndCodecSteps] = {
    1,    1,    1,    1,    2,    2,    3,     3,     4,     5,     6,     7,     8,     10,    12,
    14,   16,   20,   24,   28,   32,   40,    48,    56,    64,    80,    96,    112,   128,   160,
    192,  224,  256,  320,  384,  448,  512,   640,   768,   896,   1024,  1280,  1536,  1792,  2048,
    2560, 3072, 3584, 4096, 5120, 6144, 7168,  8192,  10240, 12288, 14336, 16384, 20480, 24576, 28672,
    0};
// Indexed by a code's magnitude 0..7: small codes lower the step index by one, larger ones raise
// it by up to four. There is no entry for magnitude 8, which is why nibble 8 is handled apart when
// the table is built.
const i8 kSndIndexAdjust[8] = {-1, -1, -1, -1, 1, 2, 3, 4};

namespace {

// ---- tables ----------------------------------------------------------------------------------

// The codec's and the levels' tables: the same values whenever they are built, so no test can see
// another's; the one reset leaves them.
struct SndDriverTables {
  // By step index and code byte: the index after the byte's two codes, and the deltas of the
  // first code (low half) and of both (high half), modulo 65536.
  std::array<u8, kSndCodecSteps * 256> byteIndex{};
  std::array<u32, kSndCodecSteps * 256> byteDeltas{};
  bool codecBuilt = false;
  std::array<i32, 129> volumeTable{};
  std::array<i32, 255> panTable{};  // index pan + 127
  bool levelTablesBuilt = false;
};
SndDriverTables gSndTables;

// Volume entries are attenuations in hundredths of a decibel below level 127: level 64 gives -595,
// level 1 gives -4207 and level 127 gives 0. Level 0 is set by hand because the formula would
// divide by zero.
void BuildLevelTables() {
  gSndTables.volumeTable[0] = -10000;
  for (int v = 1; v <= 127; ++v) {
    gSndTables.volumeTable[v] = static_cast<i32>(std::trunc(-20.0 * std::log10(127.0 / v) * 100.0));
  }
  // Lookups accept levels up to 128, so the extra entry repeats full volume.
  gSndTables.volumeTable[128] = gSndTables.volumeTable[127];
  gSndTables.panTable[127] = 0;
  for (int v = 1; v <= 127; ++v) {
    // The side panned away from gets the attenuation of level 127 - v, with the sign giving the
    // direction: pan 63 reads level 64 and becomes 595, pan -63 becomes -595, and pan 127 becomes
    // 10000.
    gSndTables.panTable[127 + v] = -gSndTables.volumeTable[127 - v];
    gSndTables.panTable[127 - v] = gSndTables.volumeTable[127 - v];
  }
  gSndTables.levelTablesBuilt = true;
}

// ---- sample slots ----------------------------------------------------------------------------


struct BankFile {
  u32 group;
  u32 rate;
  u32 coded;
  const char* name;
};
// Looked up by group, rate and coded flag; the row number is the bank file number.
constexpr std::array<BankFile, kSndBankFileCount> kBankFiles = {{
    {0, 44100, 1, "PHYSICAL.44C"},
    {0, 22050, 1, "PHYSICAL.22C"},
    {0, 11025, 1, "PHYSICAL.11C"},
    {0, 5512, 1, "PHYSICAL.5C"},
    {2, 44100, 1, "COMMENTS.44C"},
    {2, 22050, 1, "COMMENTS.22C"},
    {2, 11025, 1, "COMMENTS.11C"},
    {2, 5512, 1, "COMMENTS.5C"},
    {1, 44100, 1, "AMBIENTS.44C"},
    {1, 22050, 1, "AMBIENTS.22C"},
    {1, 11025, 1, "AMBIENTS.11C"},
    {1, 5512, 1, "AMBIENTS.5C"},
}};


// ---- channels --------------------------------------------------------------------------------

enum ChannelState : u32 { kIdle = 0, kNextDue = 1, kPlaying = 2, kStopRequested = 3 };

// Serves both as a live channel and as a queued command; a command is copied whole over its
// channel, apart from the buffers and the sample rate.
struct Channel {
  u32 state = kIdle;
  u32 voice = 0;
  i32 pan = 0;
  i32 volume = 0;
  // The wanted values are targets set from outside; StepChannel copies them to the applied ones
  // while the buffer is sounding.
  i32 wantedPan = 0;
  i32 wantedVolume = 0;
  // The list is a run of consecutive sample slots; listPosition counts the entries already taken.
  u32 listFirst = 0;
  u32 listCount = 0;
  u32 listPosition = 0;
  const u8* source = nullptr;
  // Counted in 4-byte code words when coded, in samples otherwise.
  u32 left = 0;
  u32 writeOffset = 0;
  u32 invert = 0;
  // -1 holds the channel back from playing, 0 means no link, and n > 0 names channel n - 1 to be
  // started along with this one.
  i32 syncLink = 0;
  u32 hardPan = 0;
  u32 loop = 0;
  // 16.16 fixed point: 0x10000 plays at the recorded rate, 0x20000 at twice that.
  u32 ratio = 0x10000;
  u32 wantedRatio = 0x10000;
  u32 coded = 1;
  // Step index in the top byte, last sample in the low 16 bits, as SndDecodeWords takes and
  // returns it.
  u32 decoderState = 0;
  // Not carried by a command:
  u32 sampleRate = 0;
  // Either the channel's default buffer or one made for the current sample; ReleaseChannelBuffer
  // tells them apart by comparing the pointers.
  aud::Buffer* buffer = nullptr;
  aud::Buffer* defaultBuffer = nullptr;
};

// The driver's state: one struct, which the tests' one reset makes fresh after letting the device go.
struct SndDriverState {
  std::array<std::array<i32, 2>, 257> panGains{};  // index pan + 128: left, right
  std::array<SndSampleSlot, kSndSampleSlotCount> slots{};
  u32 phraseCount = 0;
  aud::Device* device = nullptr;
  aud::Buffer* primary = nullptr;
  u32 outputRate = 0;
  u32 channelCount = 0;
  bool panControl = true;
  bool volumeControl = true;
  // Cleared when the device refuses a buffer with frequency control, and set again by SndDrvInit.
  bool frequencyControl = true;
  std::array<Channel, kSndChannelCount> channels{};
  // Ring between SndDrvQueuePlay and SndDrvService; equal read and write indices mean it is empty.
  std::array<Channel, kSndCommandRing> commands{};
  u32 writeIndex = 0;
  u32 readIndex = 0;
  // The voice number plus one of the last synced command, so that 0 can mean none is pending.
  u32 pendingSync = 0;
  // The service rate and what it would size: kept as the format call sets them, though samples
  // are written whole when they start, so no service tops anything up by them.
  u32 serviceRate = 0;
  u32 topUpSize = 50;
  u32 periodMs = 20;
};
SndDriverState gSndDriver;
constexpr std::array<u32, 4> kAlternativeRates = {11025, 22050, 44100, 5512};

// Copies a command over its channel, keeping the channel's buffers and rate.
void ApplyCommand(const Channel& command) {
  Channel& channel = gSndDriver.channels[command.voice];
  // A command carries no buffers, so these must survive the copy. A sound still playing is not
  // stopped here: its buffer stays attached, and StartNextSample releases it when the new command
  // is stepped.
  aud::Buffer* buffer = channel.buffer;
  aud::Buffer* defaultBuffer = channel.defaultBuffer;
  const u32 rate = channel.sampleRate;
  channel = command;
  channel.buffer = buffer;
  channel.defaultBuffer = defaultBuffer;
  channel.sampleRate = rate;
}

// Stops the current buffer but frees it only if it was made for one sample; the default buffer is
// kept for the next one. Does nothing when no buffer is attached.
void ReleaseChannelBuffer(Channel& channel) {
  if (channel.buffer == nullptr) return;
  aud::Stop(channel.buffer);
  if (channel.buffer != channel.defaultBuffer) aud::Release(channel.buffer);
  channel.buffer = nullptr;
}

void ApplyPanAndVolume(Channel& channel) {
  const SndAppliedLevels levels = SndComputeLevels(channel.pan, channel.volume, channel.hardPan);
  if (channel.buffer == nullptr) return;
  if (gSndDriver.panControl) aud::SetPan(channel.buffer, levels.pan);
  if (gSndDriver.volumeControl) aud::SetVolume(channel.buffer, levels.volume);
}

// Example: 22050 Hz with ratio 0x18000 gives 33075 Hz. The product is taken in 64 bits because
// 44100 x 0x18000 already exceeds 32 bits. A sample rate of 0 falls back to the output rate, and
// the result is held to the device's range.
u32 FrequencyOf(const Channel& channel) {
  const u32 base = channel.sampleRate != 0 ? channel.sampleRate : gSndDriver.outputRate;
  const u64 frequency = (u64{base} * channel.ratio) >> 16;
  return static_cast<u32>(std::clamp<u64>(frequency, aud::kFrequencyMin, aud::kFrequencyMax));
}

void ApplyFrequency(Channel& channel) {
  if (gSndDriver.frequencyControl && channel.buffer != nullptr) aud::SetFrequency(channel.buffer, FrequencyOf(channel));
}

// Writes `count` samples of the current sample at the write offset.
bool Fill(Channel& channel, u32 count) {
  if (channel.left == 0) return true;
  // A code word holds eight 4-bit codes, so a coded count is rounded up to whole words: 20 samples
  // need 3 words, which decode to 24 samples or 48 bytes.
  u32 n = channel.coded ? (count + 7) / 8 : count;
  n = std::min(n, channel.left);
  const u32 bytes = channel.coded ? n * 16 : n * 2;
  void* region = nullptr;
  u32 regionBytes = 0;
  // One region is asked for and filled completely, so the span from the write offset must fit
  // before the buffer's end; StartNextSample chooses offset and size to ensure that.
  if (aud::Lock(channel.buffer, channel.writeOffset, bytes, &region, &regionBytes, nullptr, nullptr, 0) !=
      aud::kOk) {
    return false;
  }
  i16* out = static_cast<i16*>(region);
  if (channel.coded) {
    channel.decoderState = SndDecodeWords(channel.source, n, channel.decoderState, out);
    channel.source += size_t{n} * 4;
  } else {
    for (u32 i = 0; i < n; ++i) out[i] = ReadLeI16(channel.source + size_t{i} * 2);
    channel.source += size_t{n} * 2;
  }
  if (channel.invert) {
    // Negating every sample turns the waveform over. -32768 has no 16-bit counterpart and wraps
    // back to itself.
    for (u32 i = 0; i < bytes / 2; ++i) out[i] = static_cast<i16>(-static_cast<i32>(out[i]));
  }
  channel.left -= n;
  channel.writeOffset += bytes;
  aud::Unlock(channel.buffer, region, regionBytes, nullptr, 0);
  return true;
}

// Levels and frequency are set before Play so that the first samples already sound with them. A
// channel whose link is -1 returns without playing, its buffer filled, and is played when a linked
// channel calls back into this method.
void StartChannel(Channel& channel) {
  ApplyPanAndVolume(channel);
  ApplyFrequency(channel);
  channel.state = kPlaying;
  if (channel.syncLink == -1) return;
  // The device loops a one-sample list by itself; a longer list is repeated by StepChannel, which
  // goes back to the first entry.
  const bool loopOne = channel.loop != 0 && channel.listCount == 1;
  const i32 result = aud::Play(channel.buffer, loopOne);
  if (result != aud::kOk) SndDrvShowError(result);
  if (channel.syncLink > 0) {
    const u32 other = static_cast<u32>(channel.syncLink - 1);
    // Both links are cleared before the nested call, so that call plays the other channel and goes
    // no further.
    channel.syncLink = 0;
    if (other < gSndDriver.channelCount && gSndDriver.channels[other].syncLink == -1) {
      gSndDriver.channels[other].syncLink = 0;
      StartChannel(gSndDriver.channels[other]);
    }
  }
}

// Takes the next slot of the list, decodes the whole sample into a buffer at once and starts it.
// An exhausted list leaves the channel idle.
void StartNextSample(Channel& channel) {
  ReleaseChannelBuffer(channel);
  if (channel.listPosition >= channel.listCount) {
    channel.state = kIdle;
    return;
  }
  const SndSampleSlot& slot = gSndDriver.slots[channel.listFirst + channel.listPosition];
  // Advanced before the slot is checked, so an entry that cannot play is passed over at the next
  // service step instead of being tried again.
  ++channel.listPosition;
  channel.left = slot.length;
  channel.writeOffset = 0;
  channel.sampleRate = slot.rate;
  // Decoded size: a coded word gives 8 samples of 2 bytes, so 1000 words need 16000 bytes. Worked
  // out in 64 bits because the length is a full 32-bit value.
  const u64 bytes = channel.coded ? u64{slot.length} * 16 : u64{slot.length} * 2;
  // A record's length counts words when it is compressed and samples when not; read in the
  // other unit it would run past the record, so such a slot plays nothing.
  if (bytes == 0 || slot.data == nullptr || slot.compressed != channel.coded) {
    channel.left = 0;
    // The skipped slot's successor waits for the next service step; if it was the last entry, the
    // channel goes idle even when it loops.
    channel.state = channel.listPosition < channel.listCount ? kNextDue : kIdle;
    return;
  }
  // A sample too long for the default buffer needs its own. So does a one-sample loop, because the
  // device repeats the whole buffer and its size must therefore equal the sample's.
  if (bytes > kSndDefaultBufferBytes || (channel.loop != 0 && channel.listCount == 1)) {
    channel.buffer = bytes > 0x7FFFFFFF ? nullptr : SndDrvCreateBuffer(static_cast<u32>(bytes));
    if (channel.buffer == nullptr) {
      channel.state = kIdle;
      return;
    }
  } else {
    channel.buffer = channel.defaultBuffer;
    if (channel.buffer == nullptr) {
      channel.state = kIdle;
      return;
    }
    // The sample is placed against the end of the buffer and played from there, so playback stops
    // right after its last sample and what an earlier sound left in front is not heard. 16000
    // bytes start 16000 before the end.
    channel.writeOffset = kSndDefaultBufferBytes - static_cast<u32>(bytes);
    aud::SetCurrentPosition(channel.buffer, channel.writeOffset);
  }
  if (channel.buffer != channel.defaultBuffer) aud::SetCurrentPosition(channel.buffer, 0);
  channel.source = slot.data;
  channel.decoderState = SndCodecState(slot.sample0, slot.step0);
  // A coded length is passed as samples; Fill divides by 8 again and so writes the complete
  // record.
  if (!Fill(channel, channel.coded ? slot.length * 8 : slot.length)) {
    ReleaseChannelBuffer(channel);
    channel.state = kIdle;
    return;
  }
  StartChannel(channel);
}

// Moves one channel on by one service step. The end of a sample is noticed here by polling, so the
// gap between two samples of a list depends on how often the service runs.
void StepChannel(Channel& channel) {
  switch (channel.state) {
    case kIdle:
      return;
    case kStopRequested:
      ReleaseChannelBuffer(channel);
      channel.state = kIdle;
      return;
    case kPlaying: {
      u32 status = 0;
      if (channel.buffer != nullptr) aud::GetStatus(channel.buffer, &status);
      // Still sounding: only changed pan, volume or pitch is passed to the device, and the list
      // stays where it is.
      if (status & (aud::kStatusPlaying | aud::kStatusLooping)) {
        if ((gSndDriver.panControl && channel.wantedPan != channel.pan) ||
            (gSndDriver.volumeControl && channel.wantedVolume != channel.volume)) {
          channel.pan = channel.wantedPan;
          channel.volume = channel.wantedVolume;
          ApplyPanAndVolume(channel);
        }
        if (gSndDriver.frequencyControl && channel.wantedRatio != channel.ratio) {
          channel.ratio = channel.wantedRatio;
          ApplyFrequency(channel);
        }
        return;
      }
      // The buffer has stopped, so the sample is over. With entries left, or a loop to restart,
      // the channel becomes due and falls through to start the next sample in this same step.
      ReleaseChannelBuffer(channel);
      if (channel.listPosition < channel.listCount) {
        channel.state = kNextDue;
      } else if (channel.loop != 0) {
        channel.listPosition = 0;
        channel.state = kNextDue;
      } else {
        channel.state = kIdle;
        return;
      }
      [[fallthrough]];
    }
    case kNextDue:
      StartNextSample(channel);
      return;
    default:
      channel.state = kIdle;
  }
}

// Lets go of each channel's sound first and its default buffer second, because
// ReleaseChannelBuffer still uses and compares the default pointer.
void ReleaseAllChannels() {
  for (Channel& channel : gSndDriver.channels) {
    ReleaseChannelBuffer(channel);
    if (channel.defaultBuffer != nullptr) aud::Release(channel.defaultBuffer);
    channel.defaultBuffer = nullptr;
    channel.state = kIdle;
  }
  // Drops commands still queued, so none of them starts after the buffers are gone.
  gSndDriver.readIndex = gSndDriver.writeIndex;
}

// Overwrites the pointers without releasing them, so earlier default buffers must be gone already.
// A buffer that cannot be made stays null, and StartNextSample then leaves the channel idle for
// samples that would have used it.
void CreateDefaultBuffers() {
  for (u32 i = 0; i < gSndDriver.channelCount; ++i) {
    gSndDriver.channels[i].defaultBuffer = SndDrvCreateBuffer(kSndDefaultBufferBytes);
  }
}

}  // namespace

// ---- codec -----------------------------------------------------------------------------------

void SndBuildCodecTable() {
  // One code at a time first: the index after a nibble and the delta it adds.
  std::array<u8, kSndCodecSteps * 16> nibbleIndex{};
  // Kept in 32 bits: the largest delta, 7 x 28672 = 200704, does not fit in 16.
  std::array<i32, kSndCodecSteps * 16> nibbleDelta{};
  for (u32 index = 0; index < kSndCodecSteps; ++index) {
    for (u32 nibble = 0; nibble < 16; ++nibble) {
      u32 next = 0;
      i32 delta = 0;
      // Nibble 8 is not the code -8: it adds nothing and puts the step index back to 0.
      if (nibble != 8) {
        // Nibbles 9..15 are the negative codes -7..-1. Nibble 13 at index 12 is code -3: the delta
        // is -3 x 8 = -24 and the index drops to 11.
        const i32 code = nibble < 8 ? static_cast<i32>(nibble) : static_cast<i32>(nibble) - 16;
        delta = code * kSndStepSizes[index];
        next = static_cast<u32>(std::clamp<i32>(static_cast<i32>(index) + kSndIndexAdjust[std::abs(code)], 0,
                                                kSndCodecSteps - 1));
      }
      nibbleIndex[index * 16 + nibble] = static_cast<u8>(next);
      nibbleDelta[index * 16 + nibble] = delta;
    }
  }
  // Then a byte (two codes) at a time. Without clamping the step index never depends on the
  // sample, so a byte's two deltas and its final index follow from the index alone.
  for (u32 index = 0; index < kSndCodecSteps; ++index) {
    for (u32 byte = 0; byte < 256; ++byte) {
      // The low nibble is the earlier code. Byte 0x5D at index 12 gives -24 and index 11, then
      // code 5 at step 7 gives +35 and index 13, so the stored deltas are -24 and 11.
      const u32 low = byte & 15;
      const u32 middle = nibbleIndex[index * 16 + low];
      const i32 first = nibbleDelta[index * 16 + low];
      const i32 both = first + nibbleDelta[middle * 16 + (byte >> 4)];
      gSndTables.byteIndex[index * 256 + byte] = nibbleIndex[middle * 16 + (byte >> 4)];
      // The first delta is masked so that a negative one does not spill into the upper half; -24
      // and 11 pack to 0x000BFFE8.
      gSndTables.byteDeltas[index * 256 + byte] = (static_cast<u32>(first) & 0xFFFF) | (static_cast<u32>(both) << 16);
    }
  }
  gSndTables.codecBuilt = true;
}

// Turns each 4-byte word into eight samples, so `out` needs room for words x 8. The returned state
// continues the stream when passed to the next call.
u32 SndDecodeWords(const u8* code, u32 words, u32 state, i16* out) {
  if (!gSndTables.codecBuilt) SndBuildCodecTable();
  // Only the step index is carried from byte to byte through a table; the samples are sums.
  u32 index = std::min<u32>(state >> 24, kSndCodecSteps - 1);
  u32 sample = state & 0xFFFF;
  const u32 bytes = words * 4;
  for (u32 i = 0; i < bytes; ++i) {
    const u32 at = index * 256 + code[i];
    const u32 deltas = gSndTables.byteDeltas[at];
    index = gSndTables.byteIndex[at];
    // The upper half of the packed deltas is added too, but the cast to 16 bits drops it. From
    // sample 100, 0x000BFFE8 gives 76.
    out[0] = static_cast<i16>(static_cast<u16>(sample + deltas));
    // The upper half holds the sum of both deltas, so it is added to the byte's starting sample,
    // not to the first output: 100 + 11 = 111. Bits above 16 may pile up, as they are cut off on
    // output and return.
    sample += deltas >> 16;
    out[1] = static_cast<i16>(static_cast<u16>(sample));
    out += 2;
  }
  return (index << 24) | (sample & 0xFFFF);
}

// ---- level tables ----------------------------------------------------------------------------

i32 SndVolumeEntry(i32 level) {
  // Built on demand, since levels can be asked for before SndDrvInit has run.
  if (!gSndTables.levelTablesBuilt) BuildLevelTables();
  return gSndTables.volumeTable[static_cast<size_t>(std::clamp(level, 0, 128))];
}

i32 SndPanEntry(i32 pan) {
  if (!gSndTables.levelTablesBuilt) BuildLevelTables();
  return gSndTables.panTable[static_cast<size_t>(std::clamp(pan, -127, 127) + 127)];
}

// Fills the gains that SndComputeLevels reads for soft panning; until this has run they are zero
// and such sounds come out silent. The square roots keep the summed power of both sides even: at
// pan 0, with no balance, each side gets 91 of 128. `width` must lie in -1..1, or a root is taken
// of a negative number. A positive balance lowers the right side, a negative one the left.
void SndBuildPanGains(float width, float balance) {
  const float gainRight = balance > 0 ? 1.0f - balance : 1.0f;
  const float gainLeft = balance < 0 ? 1.0f + balance : 1.0f;
  for (i32 p = -128; p <= 128; ++p) {
    const i32 t = static_cast<i32>(std::trunc(static_cast<float>(p) * width));
    const float x = static_cast<float>(t + 128) / 256.0f;
    gSndDriver.panGains[static_cast<size_t>(p + 128)][1] =
        static_cast<i32>(std::trunc(128.0f * std::sqrt(x) * gainRight + 0.5f));
    gSndDriver.panGains[static_cast<size_t>(p + 128)][0] =
        static_cast<i32>(std::trunc(128.0f * std::sqrt(1.0f - x) * gainLeft + 0.5f));
  }
}

void SndGetPanGains(i32 pan, i32* left, i32* right) {
  const auto& gains = gSndDriver.panGains[static_cast<size_t>(std::clamp(pan, -128, 128) + 128)];
  *left = gains[0];
  *right = gains[1];
}

// The device takes one overall volume and a pan that weakens one side, so the louder side sets the
// volume and the ratio of the two sets the pan. Left 32 and right 64 give volume -595 and, through
// 32 x 127 / 64 = 63, pan +608.
SndAppliedLevels SndComputeLevels(i32 pan, i32 volume, u32 hardPan) {
  SndAppliedLevels levels;
  i32 left = 0;
  i32 right = 0;
  if (hardPan == 0) {
    SndGetPanGains(pan, &left, &right);
    // Scales gains of up to 128 down to the 0..127 range of the volume table.
    left = left * 127 / 128;
    right = right * 127 / 128;
  } else if (pan < 0) {
    left = 127;
  } else if (pan == 0) {
    left = right = 127;
  } else {
    right = 127;
  }
  left = std::min(left * volume / 127, 127);
  right = std::min(right * volume / 127, 127);
  levels.left = left;
  levels.right = right;
  const i32 louder = std::max(left, right);
  const i32 quieter = std::min(left, right);
  levels.volume = SndVolumeEntry(louder);
  // The quieter side on a 0..127 scale where the louder one is 127; the test for 0 avoids dividing
  // by zero in silence.
  const i32 r = louder == 0 ? 0 : quieter * 127 / louder;
  if (r == 0) {
    // One side is silent, so the pan goes fully to the other; when both are, the pan is centred.
    levels.pan = right >= left ? 10000 : -10000;
    if (louder == 0) levels.pan = 0;
  } else {
    const i32 entry = SndVolumeEntry(r);
    levels.pan = right > left ? -entry : entry;
  }
  return levels;
}

// ---- sample slots and banks -------------------------------------------------------------------

const SndSampleSlot& SndDrvGetSlot(u32 slot) { return gSndDriver.slots[std::min(slot, kSndSampleSlotCount - 1)]; }

// Maps an id to a run of slots: ids below 36 have one slot, id 36 has slots 36 and 37, and the
// valid ids above it share the current phrase. The phrase's count is read now, so it must be
// registered before it is queued. An id out of range gives an empty run.
void SndDrvGetIdList(i32 id, u32* first, u32* count) {
  if (id < 0 || id >= static_cast<i32>(kSndSampleIdCount)) {
    *first = 0;
    *count = 0;
  } else if (id < 36) {
    *first = static_cast<u32>(id);
    *count = 1;
  } else if (id == 36) {
    *first = 36;
    *count = 2;
  } else {
    *first = kSndPhraseFirstSlot;
    *count = gSndDriver.phraseCount;
  }
}

// Returns the row number, and also 0 when no row matches, so a miss looks the same as the first
// row. The listed rows are all coded, so a `coded` value other than 1 ends there.
u32 SndDrvBankLookup(u32 group, u32 rate, u32 coded) {
  for (u32 file = 0; file < kSndBankFileCount; ++file) {
    const BankFile& row = kBankFiles[file];
    if (row.group == group && row.rate == rate && row.coded == (coded == 1 ? 1u : 0u)) return file;
  }
  return 0;
}

const char* SndDrvBankFileName(u32 file) { return kBankFiles[std::min(file, kSndBankFileCount - 1)].name; }

// A bank is a 20-byte header with the record count at byte 12, then records of a 20-byte header
// (slot, length, rate, channels, compressed) and `length` bytes of data. The slots keep pointers
// into `data`, which must therefore outlive the registration.
bool SndDrvRegisterBank(u32 bankSlot, const u8* data, size_t size, u32 offset) {
  // The offset is compared first because the unsigned subtraction would wrap if it were larger
  // than the size.
  if (data == nullptr || offset > size || size - offset < 20) return false;
  const u8* bank = data + offset;
  const size_t bankSize = size - offset;
  const u32 count = ReadLeU32(bank + 12);
  // Each record takes at least its 20-byte header, so a larger count cannot fit.
  if (count > (bankSize - 20) / 20) return false;
  // Check every record before any slot changes, so that a damaged bank leaves nothing behind.
  std::array<SndSampleSlot, kSndSampleSlotCount> slots = gSndDriver.slots;
  size_t at = 20;
  for (u32 record = 0; record < count; ++record) {
    if (bankSize - at < 20) return false;
    const u8* header = bank + at;
    const u32 slot = ReadLeU32(header);
    const u32 length = ReadLeU32(header + 4);
    const u32 rate = ReadLeU32(header + 8);
    const u32 channels = ReadLeU32(header + 12);
    const u32 compressed = ReadLeU32(header + 16);
    // Slots from the phrase range on belong to SndDrvRegisterPhrase. The length is compared with
    // what remains, which avoids an addition that could overflow.
    if (slot >= kSndPhraseFirstSlot || length > bankSize - at - 20) return false;
    const bool stereo = channels > 1;
    // Coded data begins with 4 bytes of decoder start per channel; these minimums keep the length
    // formulas below from wrapping under zero.
    if (compressed != 0 && length < (stereo ? 12u : 8u)) return false;
    SndSampleSlot& s = slots[slot];
    s.bankSlot = bankSlot;
    s.offset = static_cast<u32>(offset + at + 20);
    s.rate = rate;
    s.compressed = compressed != 0 ? 1 : 0;
    s.stereo = stereo ? 1 : 0;
    const u8* sample = header + 20;
    if (compressed != 0) {
      s.sample0 = ReadLeI16(sample);
      s.step0 = ReadLeI16(sample + 2);
      if (stereo) {
        s.sample1 = ReadLeI16(sample + 4);
        s.step1 = ReadLeI16(sample + 6);
      }
      s.data = sample + (stereo ? 8 : 4);
      // Counts code words per channel after the start values: a mono record of 1004 bytes has 1000
      // bytes of codes, and (2008 - 8) / 8 = 250 words.
      s.length = stereo ? (length - 8) / 8 : (2 * length - 8) / 8;
    } else {
      s.data = sample;
      s.length = stereo ? length / 4 : length / 2;
    }
    // A stored step index outside the table would index past the decoder's table.
    if (compressed != 0 && (s.step0 < 0 || s.step0 >= static_cast<i16>(kSndCodecSteps))) return false;
    s.offset = static_cast<u32>(offset + at + 20);
    at += 20 + size_t{length};
  }
  gSndDriver.slots = slots;
  return true;
}

// Places the parts in consecutive phrase slots, up to the first entry with no length or no data,
// and returns their number. An empty list clears the phrase. The bytes are not copied, so they
// must stay in place until the last part has started.
u32 SndDrvRegisterPhrase(const SndSpeechPart* parts, const u8* bankStart) {
  u32 count = 0;
  while (count < kSndPhraseMaxParts && parts[count].negativeBytes != 0 && parts[count].data != nullptr) {
    const SndSpeechPart& part = parts[count];
    // The slot's rate is left as it is; while it is 0, FrequencyOf uses the output rate.
    SndSampleSlot& slot = gSndDriver.slots[kSndPhraseFirstSlot + count];
    // The word is minus the length; take its magnitude, as either sign is written.
    const i64 bytes = part.negativeBytes < 0 ? -i64{part.negativeBytes} : i64{part.negativeBytes};
    const u8* data = static_cast<const u8*>(part.data);
    slot.bankSlot = 2;
    slot.compressed = 1;
    slot.data = data + 4;
    slot.offset = bankStart != nullptr ? static_cast<u32>(slot.data - bankStart) : 0;
    // 100 bytes give (200 - 8) / 8 = 24 words after the 4 bytes of start values. A part under 8
    // bytes gets length 0, which StartNextSample skips.
    slot.length = bytes >= 8 ? static_cast<u32>((2 * bytes - 8) / 8) : 0;
    slot.sample0 = bytes >= 4 ? ReadLeI16(data) : 0;
    // A step index out of range is pulled into the table here, where a bank record with one is
    // refused.
    slot.step0 = bytes >= 4 ? static_cast<i16>(std::clamp<i16>(ReadLeI16(data + 2), 0, kSndCodecSteps - 1)) : 0;
    ++count;
  }
  gSndDriver.phraseCount = count;
  return count;
}

// Clears the bank's slots so that nothing points into its data any more. Samples already started
// play on, as they were decoded in full into their buffers. Phrase slots are left alone.
void SndDrvUnregisterBank(u32 bankSlot) {
  for (u32 i = 0; i < kSndPhraseFirstSlot; ++i) {
    if (gSndDriver.slots[i].bankSlot == bankSlot) gSndDriver.slots[i] = SndSampleSlot{};
  }
}

// Returns 1 when all slots of the id belong to loaded banks. An empty run, from an invalid id or a
// phrase without parts, passes as well.
u32 SndDrvBankCheck(i32 id) {
  u32 first = 0;
  u32 count = 0;
  SndDrvGetIdList(id, &first, &count);
  for (u32 i = 0; i < count; ++i) {
    const u32 bankSlot = gSndDriver.slots[first + i].bankSlot;
    if (bankSlot >= kSndBankSlotCount || !SndIsBankSlotLoaded(bankSlot)) return 0;
  }
  return 1;
}

// ---- driver ----------------------------------------------------------------------------------

u32 SndDrvInit(u32 /*type*/, u32 channels, u32 rate) {
  // Returns 1 on success, 11 when no device can be made and 12 when its cooperative level is
  // refused. A driver already up is shut down first, so its device and buffers are not lost.
  if (gSndDriver.device != nullptr) SndDrvShutdown();
  if (aud::Create(&gSndDriver.device) != aud::kOk) {
    gSndDriver.device = nullptr;
    return 11;
  }
  if (aud::SetCooperativeLevel(gSndDriver.device, 2) != aud::kOk) {
    aud::Release(gSndDriver.device);
    gSndDriver.device = nullptr;
    return 12;
  }
  SndBuildCodecTable();
  gSndDriver.outputRate = rate;
  // A count of 0 asks for all channels, and larger requests are cut to the array's size.
  gSndDriver.channelCount = std::min(channels == 0 ? kSndChannelCount : channels, kSndChannelCount);
  gSndDriver.panControl = gSndDriver.volumeControl = gSndDriver.frequencyControl = true;
  gSndDriver.channels = {};
  gSndDriver.commands = {};
  gSndDriver.writeIndex = gSndDriver.readIndex = 0;
  gSndDriver.pendingSync = 0;
  gSndDriver.serviceRate = 0;
  gSndDriver.topUpSize = 50;
  gSndDriver.periodMs = 20;
  // With rate 0 no buffer can be made yet; SndDrvSetOutputFormat then creates them once it has the
  // rate.
  if (rate != 0) CreateDefaultBuffers();
  aud::BufferDesc primary;
  primary.flags = aud::kPrimaryBuffer;
  aud::CreateBuffer(gSndDriver.device, primary, &gSndDriver.primary);
  BuildLevelTables();
  return 1;
}

// Releases in the reverse order of creation: channel buffers, primary buffer, then the device they
// came from. Sample slots and pan gains are kept.
void SndDrvShutdown() {
  if (gSndDriver.device == nullptr) return;
  ReleaseAllChannels();
  if (gSndDriver.primary != nullptr) aud::Release(gSndDriver.primary);
  gSndDriver.primary = nullptr;
  aud::Release(gSndDriver.device);
  gSndDriver.device = nullptr;
}

bool SndDrvIsUp() { return gSndDriver.device != nullptr; }

// The channel buffers are made in the output rate's format, so all sounds are stopped and the
// default buffers made anew. At rate 22050 with a doubled service rate of 100, n is 50, the period
// 20 ms and the top-up size 882 / 8 + 1 = 111.
void SndDrvSetOutputFormat(u32 rate, u32 stereo, u32 twiceServiceRate) {
  if (gSndDriver.device == nullptr) return;
  ReleaseAllChannels();
  // At least 1, since the rate and the period are divided by it.
  const u32 n = std::max<u32>(twiceServiceRate / 2, 1);
  gSndDriver.outputRate = rate;
  bool set = false;
  for (u16 bits : {16, 8}) {
    if (!set && aud::SetFormat(gSndDriver.primary, {static_cast<u16>(stereo + 1), rate, bits}) == aud::kOk) set = true;
  }
  // Tried when the wanted rate fails at both 16 and 8 bits; the first accepted format ends the
  // attempts. The output rate kept above stays the requested one.
  for (u32 alternative : kAlternativeRates) {
    for (u16 bits : {16, 8}) {
      if (!set && aud::SetFormat(gSndDriver.primary, {static_cast<u16>(stereo + 1), alternative, bits}) == aud::kOk) {
        set = true;
      }
    }
  }
  gSndDriver.periodMs = 1000 / n;
  gSndDriver.topUpSize = ((rate / n) * 2) / 8 + 1;
  gSndDriver.serviceRate = n;
  CreateDefaultBuffers();
  if (gSndDriver.primary != nullptr) aud::Play(gSndDriver.primary, true);
}

u32 SndDrvOutputRate() { return gSndDriver.outputRate; }

// Builds a complete command and runs the service at once, so with the device up the sound is
// decoded and started before this returns. It replaces whatever the voice was playing.
void SndDrvQueuePlay(u32 voice, i32 id, u32 loop, i32 pan, i32 level, u32 pitched, u32 ratio, u32 sync,
                     u32 hardPan) {
  if (voice >= gSndDriver.channelCount) return;
  Channel& command = gSndDriver.commands[gSndDriver.writeIndex];
  command = Channel{};
  command.voice = voice;
  command.state = kNextDue;
  // A negative level means the same loudness with the waveform turned over: -80 plays at 80,
  // inverted.
  command.invert = level < 0 ? 1 : 0;
  if (level < 0) level = -level;
  level = std::min(level, 127);
  command.volume = command.wantedVolume = level;
  command.pan = command.wantedPan = std::clamp(pan, -127, 127);
  command.hardPan = hardPan;
  command.listPosition = 0;
  // Comes from the id's group, not from the slot; StartNextSample skips a slot whose record is
  // stored the other way.
  command.coded = SndGetGroupCoded(SndGetIdGroup(id));
  command.loop = loop;
  SndDrvGetIdList(id, &command.listFirst, &command.listCount);
  command.ratio = command.wantedRatio = pitched ? ratio : 0x10000;
  // A synced command is marked as held back and remembered; the next command without sync takes
  // the remembered voice as its link and clears it.
  if (sync) {
    command.syncLink = -1;
    gSndDriver.pendingSync = voice + 1;
  } else {
    command.syncLink = static_cast<i32>(gSndDriver.pendingSync);
    gSndDriver.pendingSync = 0;
  }
  gSndDriver.writeIndex = (gSndDriver.writeIndex + 1) % kSndCommandRing;
  SndDrvService();
}

// Applies the queued commands in order before stepping, so the later of two commands for one voice
// wins and the earlier is not heard.
void SndDrvService() {
  if (gSndDriver.device == nullptr) return;
  while (gSndDriver.readIndex != gSndDriver.writeIndex) {
    ApplyCommand(gSndDriver.commands[gSndDriver.readIndex]);
    gSndDriver.readIndex = (gSndDriver.readIndex + 1) % kSndCommandRing;
  }
  for (u32 i = 0; i < gSndDriver.channelCount; ++i) StepChannel(gSndDriver.channels[i]);
}

void SndDrvStopChannel(u32 voice) {
  if (voice >= gSndDriver.channelCount) return;
  // Queued commands have to be marked as well, because applying one would overwrite the stop set
  // on the channel below.
  for (u32 i = gSndDriver.readIndex; i != gSndDriver.writeIndex; i = (i + 1) % kSndCommandRing) {
    if (gSndDriver.commands[i].voice == voice) gSndDriver.commands[i].state = kStopRequested;
  }
  gSndDriver.channels[voice].state = kStopRequested;
  SndDrvService();
}

// A command still in the ring counts as busy, so a voice just queued is not taken for free.
u32 SndDrvChannelBusy(u32 voice) {
  if (voice >= gSndDriver.channelCount) return 0;
  for (u32 i = gSndDriver.readIndex; i != gSndDriver.writeIndex; i = (i + 1) % kSndCommandRing) {
    if (gSndDriver.commands[i].voice == voice) return 1;
  }
  return gSndDriver.channels[voice].state != kIdle ? 1 : 0;
}

void SndDrvSetWantedPan(u32 voice, i32 pan) {
  if (voice < gSndDriver.channelCount) gSndDriver.channels[voice].wantedPan = std::clamp(pan, -127, 127);
}

void SndDrvSetWantedVolume(u32 voice, i32 volume) {
  // The sign is dropped because inversion is written into the samples when they are decoded and
  // cannot change afterwards.
  if (voice < gSndDriver.channelCount) gSndDriver.channels[voice].wantedVolume = std::min(std::abs(volume), 127);
}

void SndDrvSetWantedRatio(u32 voice, u32 ratio) {
  if (voice < gSndDriver.channelCount) gSndDriver.channels[voice].wantedRatio = ratio;
}

// Makes a 16-bit mono buffer at the output rate, or returns null without a device or a rate. The
// caller owns the buffer.
aud::Buffer* SndDrvCreateBuffer(u32 bytes) {
  if (gSndDriver.device == nullptr || gSndDriver.outputRate == 0) return nullptr;
  aud::BufferDesc desc;
  desc.flags = aud::kGlobalFocus | aud::kCtrlVolume | aud::kCtrlPan;
  // Frequency control is asked for too: each sample plays at the rate its bank recorded.
  if (gSndDriver.frequencyControl) desc.flags |= aud::kCtrlFrequency;
  desc.bytes = bytes;
  desc.format = {1, gSndDriver.outputRate, 16};
  aud::Buffer* buffer = nullptr;
  if (aud::CreateBuffer(gSndDriver.device, desc, &buffer) == aud::kOk) return buffer;
  // The refusal is remembered, so later buffers are requested without frequency control and
  // ApplyFrequency stops changing pitch.
  if (gSndDriver.frequencyControl) {
    gSndDriver.frequencyControl = false;
    desc.flags &= ~aud::kCtrlFrequency;
    if (aud::CreateBuffer(gSndDriver.device, desc, &buffer) == aud::kOk) return buffer;
  }
  return nullptr;
}

const char* SndDrvErrorText(i32 result) {
  switch (result) {
    case aud::kErrAllocated: return "Requested resources already in use";
    case aud::kErrControlUnavail: return "Control requested not available";
    case aud::kErrInvalidParam: return "Invalid parameters passed to object";
    case aud::kErrInvalidCall: return "Invalid call for object's current state";
    case aud::kErrGeneric: return "Undetermined error";
    case aud::kErrPrioLevelNeeded: return "Caller does not have required priority level";
    case aud::kErrOutOfMemory: return "Out of memory";
    case aud::kErrBadFormat: return "Wave format not supported";
    case aud::kErrUnsupported: return "Unsupported function called";
    case aud::kErrNoDriver: return "No sound driver available";
    case aud::kErrAlreadyInitialized: return "Object already initialized";
    case aud::kErrNoAggregation: return "Object does not support aggregation";
    case aud::kErrBufferLost: return "Buffer lost and must be restored";
    default: return "Undetermined error";
  }
}

u16 SndDrvShowError(i32 result) {
  // A result of 0 is success and shows no box.
  if (result == 0) return 1;
  os::MessageBox(SndDrvErrorText(result), "DS3D Warning");
  return 0;
}

SndChannelView SndDrvViewChannel(u32 index) {
  SndChannelView view;
  // Checked against the array's size, not the channel count in use, so unused channels can be
  // viewed too.
  if (index >= kSndChannelCount) return view;
  const Channel& channel = gSndDriver.channels[index];
  view.state = channel.state;
  view.listPosition = channel.listPosition;
  view.writeOffset = channel.writeOffset;
  view.bufferBytes = aud::GetSize(channel.buffer);
  view.ownBuffer = channel.buffer != nullptr && channel.buffer != channel.defaultBuffer;
  view.loop = channel.loop;
  view.appliedPan = channel.pan;
  view.appliedVolume = channel.volume;
  view.appliedRatio = channel.ratio;
  if (channel.buffer != nullptr) aud::GetFrequency(channel.buffer, &view.frequency);
  // Borrowed from the channel: it may be freed as soon as the channel moves on to another sample.
  view.buffer = channel.buffer;
  return view;
}

void SndDrvClearFrequencyFlagForTest() { gSndDriver.frequencyControl = false; }

// Joins the tests' one reset (platform/statereset.h): the channels' buffers and the device let
// go, then a fresh state; the tables stay.
const StateReset kSndDriverReset(kStateLayerSound, [] {
  // Shutdown has to come first, because the fresh state overwrites the pointers needed to release
  // the device and its buffers.
  SndDrvShutdown();
  gSndDriver = SndDriverState{};
});
