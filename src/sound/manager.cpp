/*
 * Decides which voice a requested sound may take, works out its level, pan and rate, and hands the
 * play to the driver. Voice v is always driver channel v, and the voice records are brought in
 * line with the driver by RefreshVoices before they are searched for a match or a free voice.
 * Records keep the caller's pan, level and ratio; group volume, master level, speaker swap and
 * output rate are applied only on the way to the driver, so they can be reapplied without
 * compounding. SndInit has to succeed before anything plays, and SndService must then be called
 * regularly to keep the stream and the channels going.
 */
#include "sound/manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/options.h"
#include "core/services.h"
#include "platform/statereset.h"
#include "sound/loader.h"
#include "sound/stream.h"

namespace {

// Options 13 to 17 are read as levels where 127 is full; 18, 19 and 22 are switches. Option 18
// gates both effects and speech, 19 effects alone and 22 speech alone.
constexpr u16 kOptMaster = 13;
constexpr u16 kOptEffects = 14;
constexpr u16 kOptAmbient = 15;
constexpr u16 kOptMusic = 16;
constexpr u16 kOptCommentaryVolume = 17;
constexpr u16 kOptSound = 18;
constexpr u16 kOptEffectsOn = 19;
constexpr u16 kOptCommentaryOn = 22;

struct SampleInfo {
  u32 priority;
  u32 flags;
  u32 group;
};
constexpr u32 kMayDouble = 0x01;    // may take another voice while it sounds on one
constexpr u32 kMayRestart = 0x04;   // may restart on the voice that plays it
constexpr u32 kMayTakeEqual = 0x08; // may take a voice of its own priority
constexpr u32 kDisabled = 0x40;

// Id 36 lacks the double and restart flags, so a second untagged play is refused while it sounds.
// No id here has kMayTakeEqual, so an untagged play needs a voice of strictly lower priority: a
// phrase (200) can displace an effect (100), but one effect cannot displace another.
SampleInfo InfoOf(i32 id) {
  if (id == 36) return {200, 0x12, 1};
  if (id == 37) return {200, 0x01, 2};
  return {100, 0x01, 0};
}

struct Group {
  u32 volume = 127;
  u32 rate = 0;
  u32 coded = 1;
};

// The entry belongs to the loader's table; this record only points at it, and it counts as loaded
// while useCount is above 0.
struct BankSlot {
  u32 useCount = 0;
  SndFileEntry* entry = nullptr;
  u32 offset = 0;
  u32 callerBuffer = 0;
  u32 group = 0;
};

// The voice record is the one the tests see.
using Voice = SndVoiceView;

// The sound manager's state: one struct, which the tests' one reset makes fresh.
struct SndManagerState {
  u32 soundOff = 1;
  u16 soundUp = 0;
  u32 driverType = 0;
  u32 enabled = 0;
  u32 effectsEnabled = 0;
  // Never below 1, because PlayOnVoice indexes the lowest-priority voice without checking that one
  // was found.
  u32 voiceCount = 1;
  i32 masterLevel = 127;
  i32 musicLevel = 127;
  u32 speakerSwap = 0;
  u32 lastVoice = 0;
  std::array<Group, 3> groups{};
  std::array<BankSlot, kSndBankSlotCount> banks{};
  std::array<Voice, kSndVoiceMax> voices{};
  std::array<Voice, kSndVoiceMax> savedVoices{};
  // -1 means not set yet, which SndGetDriverLevel reports as full level, 127.
  std::array<i32, 3> driverLevels = {-1, -1, -1};
};
SndManagerState gSndManager;

bool On(u16 option) { return OptGetOption(option) != 0; }

// Both divisions drop the fraction. Level 100 with group volume 64 gives 6400 / 127 = 50, and a
// master level of 64 then gives 3200 / 127 = 25.
i32 GroupLevel(i32 id, i32 level) {
  const i32 groupVolume = static_cast<i32>(gSndManager.groups[InfoOf(id).group].volume);
  const i32 scaled = level * groupVolume / 127;
  return scaled * gSndManager.masterLevel / 127;
}

// Ratios are fixed point with 0x10000 as 1. A 22050 Hz group on a 44100 Hz output gives 22050 x
// 256 / 44100 = 128, and 128 x 0x10000 / 256 = 0x8000, half speed. The 64-bit rate keeps the
// products from overflowing, and an output rate of 0 returns the ratio unchanged rather than
// dividing by it.
u32 RateRatio(i32 id, u32 ratio) {
  const u32 output = SndDrvOutputRate();
  if (output == 0) return ratio;
  const u64 rate = gSndManager.groups[InfoOf(id).group].rate;
  return static_cast<u32>(((rate * 256) / output) * ratio / 256);
}

// A finished voice drops to priority 0 and sample -1, so that any sound can take it and no id
// matches it. Its tag, pan and volume stay, which is why callers must look at active before
// trusting them.
void RefreshVoices() {
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    Voice& voice = gSndManager.voices[v];
    if (gSndManager.driverType == kSndDriverDirectSound && SndDrvChannelBusy(v)) {
      voice.active = 1;
    } else {
      voice.active = 0;
      voice.priority = 0;
      voice.sampleId = -1;
    }
  }
}

bool Matches(const Voice& voice, i32 id, i32 tag) {
  return voice.active != 0 && (id == kSndAny || voice.sampleId == id) && (tag == kSndAny || voice.tag == tag);
}

// The voice rule: which voice, if any, the id may take, and the play.
i32 PlayOnVoice(i32 id, i32 pan, i32 level, i32 tag, u32 pitched, u32 ratio, u32 loop) {
  if (gSndManager.enabled == 0 || id < 0 || id >= static_cast<i32>(kSndSampleIdCount)) return 0;
  const SampleInfo info = InfoOf(id);
  if ((info.flags & kDisabled) || gSndManager.effectsEnabled == 0 || SndDrvBankCheck(id) == 0) return 0;
  RefreshVoices();
  i32 lowest = -1;
  i32 sameId = -1;
  i32 sameTag = -1;
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    const Voice& voice = gSndManager.voices[v];
    // The strict comparison keeps the lowest-numbered voice among equals, so with several idle
    // voices the first one is taken.
    if (lowest < 0 || voice.priority < gSndManager.voices[static_cast<u32>(lowest)].priority) lowest = static_cast<i32>(v);
    if (voice.sampleId == id) sameId = static_cast<i32>(v);
    if (voice.tag == tag) sameTag = static_cast<i32>(v);
  }
  i32 chosen = -1;
  // A tag names one voice: a new sound with the same tag replaces the old one even at equal
  // priority, and only a higher-priority holder refuses it. An idle voice that still carries the
  // tag has priority 0 and is simply reused.
  if (tag != kSndAny && sameTag >= 0) {
    if (info.priority < gSndManager.voices[static_cast<u32>(sameTag)].priority) return 0;
    chosen = sameTag;
  } else if (sameId >= 0 && !(info.flags & kMayDouble)) {
    if (!(info.flags & kMayRestart)) return 0;
    chosen = sameId;
  } else {
    const u32 held = gSndManager.voices[static_cast<u32>(lowest)].priority;
    if (info.priority > held || (info.priority == held && (info.flags & kMayTakeEqual))) {
      chosen = lowest;
    } else {
      return 0;
    }
  }
  Voice& voice = gSndManager.voices[static_cast<u32>(chosen)];
  // A pan of -256 stands for the centre; it is outside the -127..127 range of real pans.
  if (pan == -256) pan = 0;
  voice.tag = tag;
  voice.pan = pan;
  // The level is stored before group and master scaling, so that GroupLevel can start again from
  // it when either of them changes.
  voice.volume = level;
  if (pitched == 0) {
    voice.ratio = 0x10000;
    voice.pitched = gSndManager.groups[info.group].rate != SndDrvOutputRate() ? 1 : 0;
  } else {
    voice.pitched = 1;
    voice.ratio = ratio;
  }
  voice.loop = loop;
  if (gSndManager.driverType == kSndDriverDirectSound) {
    const u32 driverRatio = RateRatio(id, voice.ratio);
    // The driver also needs the pitched flag when the caller asked for no pitch change but the
    // group's rate differs from the output's, since the ratio is then not 0x10000.
    const u32 driverPitched = (driverRatio != 0x10000 || pitched != 0) ? 1 : 0;
    const i32 driverLevel = std::abs(GroupLevel(id, level));
    const i32 driverPan = gSndManager.speakerSwap ? -pan : pan;
    SndDrvQueuePlay(static_cast<u32>(chosen), id, loop, driverPan, driverLevel, driverPitched, driverRatio, 0, 0);
  }
  // Set now so that the record describes the new sound at once; the next RefreshVoices clears it
  // again if the channel is no longer busy.
  voice.priority = info.priority;
  voice.sampleId = id;
  voice.active = 1;
  gSndManager.lastVoice = static_cast<u32>(chosen);
  return 1;
}

// Loads bank slot n from the bank file of its group at the group's rate (use-counted).
u16 LoadBankSlot(u32 n) {
  BankSlot& bank = gSndManager.banks[n];
  if (bank.useCount == 0) {
    const Group& group = gSndManager.groups[bank.group];
    const u32 file = SndDrvBankLookup(bank.group, group.rate, group.coded);
    SndFileEntry* entry = SndLoadFile(file);
    if (entry == nullptr) return 0;
    bank.entry = entry;
    bank.offset = 0;
    bank.callerBuffer = 0;
    if (!SndDrvRegisterBank(n, entry->data, entry->size, 0)) {
      const std::string name = std::string("SFX/") + SndDrvBankFileName(file);
      ErrFatalMessage("Damaged sound bank %s", name.c_str());
      return 0;
    }
  }
  ++bank.useCount;
  return 1;
}

// A negative scale means no extra scaling. With master 127, option 64 and scale 64 the value is 64
// x 64 / 127 = 32.25, cut to level 32, which the volume table turns into hundredths of a decibel.
void ApplyStreamVolume(u16 option, i32 scale) {
  const float f = static_cast<float>(OptGetOption(kOptMaster)) / 127.0f;
  float value = f * static_cast<float>(OptGetOption(option));
  if (scale >= 0) value *= static_cast<float>(scale) / 127.0f;
  const i32 level = static_cast<i32>(std::trunc(value));
  SndSetStreamDriverVolume(SndVolumeEntry(level));
}

}  // namespace

// ---- start-up and shutdown ---------------------------------------------------------------------

u16 SndInit(u32 rate) {
  // A second start first takes the running system down: the loader's cache and the driver's
  // buffers are about to be made anew, and nothing may point into the old ones.
  if (gSndManager.soundUp) SndShutdown();
  SndLoaderStart();
  gSndManager.soundOff = 0;
  gSndManager.voiceCount = 1;
  gSndManager.driverType = kSndDriverDirectSound;
  gSndManager.voiceCount = std::clamp<u32>(16, 1, kSndVoiceMax);
  const u32 result = SndDrvInit(kSndDriverDirectSound, kSndChannelCount, 0);
  // On failure soundUp stays 0 and soundOff goes back to 1, so SndService does nothing and
  // SndEnable cannot switch the sound on.
  if (result != 1) {
    gSndManager.soundOff = 1;
    gSndManager.driverType = 0;
    return 0;
  }
  gSndManager.enabled = 1;
  gSndManager.effectsEnabled = 1;
  gSndManager.speakerSwap = 0;
  gSndManager.masterLevel = 127;
  gSndManager.musicLevel = 127;
  gSndManager.voices = {};
  gSndManager.savedVoices = {};
  gSndManager.driverLevels = {-1, -1, -1};
  gSndManager.groups = {};
  gSndManager.banks = {};
  // Slot n serves group n. This must be set before the LoadBankSlot calls, which choose the file
  // by the slot's group.
  for (u32 n = 0; n < kSndBankSlotCount; ++n) gSndManager.banks[n].group = n;
  gSndManager.lastVoice = 0;
  SndBuildPanGains(0.5f, 0.0f);
  SndSetStreamFormat(rate, 10);
  SndSetStreamVolumes();
  LoadBankSlot(0);
  LoadBankSlot(2);
  LoadBankSlot(1);
  gSndManager.soundUp = 1;
  return 1;
}

void SndShutdown() {
  if (gSndManager.soundUp) {
    SndStopStream();
    // This has to run while driverType is still set, because SndStopMatching reaches the driver
    // only for the DirectSound type.
    SndStopMatching(kSndAny, kSndAny);
    // The output volume goes to 0 before the driver stops.
    SndSetDriverLevel(1, 0);
    SndDrvShutdown();
    for (u32 n = 0; n < kSndBankSlotCount; ++n) {
      // The driver's sample slots point into the loader's blocks, so they are forgotten before
      // SndLoaderFreeAll releases that memory.
      SndDrvUnregisterBank(n);
      gSndManager.banks[n] = BankSlot{};
      gSndManager.banks[n].group = n;
    }
    SndLoaderFreeAll();
    gSndManager.enabled = 0;
    gSndManager.soundOff = 1;
    gSndManager.driverType = 0;
  }
  gSndManager.soundUp = 0;
}

u16 SndIsAvailable() { return gSndManager.soundOff == 0 ? 1 : 0; }
u16 SndIsEnabled() { return gSndManager.enabled != 0 && gSndManager.soundOff == 0 ? 1 : 0; }

// The stream is fed even when effects are disabled; only the driver's service depends on enabled.
void SndService() {
  if (!gSndManager.soundUp) return;
  if (SndGetStreamService()) SndFeedStream();
  if (gSndManager.enabled && gSndManager.driverType == kSndDriverDirectSound) SndDrvService();
}

u16 SndStartupQuery() { return 0; }
void SndShutdownHook() {}

// ---- effects and phrases ----------------------------------------------------------------------

i32 SndPlayEffect(i32 sampleId, i32 pan, i32 volume, i32 tag) {
  if (!On(kOptSound) || !On(kOptEffectsOn)) return 0;
  const float master = static_cast<float>(OptGetOption(kOptMaster));
  const float effects = static_cast<float>(OptGetOption(kOptEffects));
  // The master and effects options go into the level when the play starts. Volume 127 with master
  // 64 and effects 100 gives 64, then 6400 / 127 = 50.39, cut to 50. GroupLevel scales the result
  // further for the driver.
  const i32 level = static_cast<i32>(std::trunc(effects * (master * static_cast<float>(volume) / 127.0f) / 127.0f));
  return PlayOnVoice(sampleId, pan, level, tag, 0, 0x10000, 0);
}

i32 SndPlaySpeech(const SndSpeechPhrase* phrase, i32 tag) {
  if (!On(kOptSound) || !On(kOptCommentaryOn)) return 0;
  const float f = static_cast<float>(OptGetOption(kOptMaster)) / 127.0f;
  const i32 level = static_cast<i32>(std::trunc(static_cast<float>(OptGetOption(kOptCommentaryVolume)) * f));
  // Returns -1 for a phrase without a usable first part, as distinct from 0 for a play that was
  // refused.
  if (phrase == nullptr || phrase[0].negativeBytes == 0 || phrase[0].data == nullptr) return -1;
  // A silent system registers nothing: the voice rule would refuse the play anyway.
  if (gSndManager.enabled == 0) return 0;
  const BankSlot& comments = gSndManager.banks[2];
  // Bank slot 2 holds the speech bank; while it is not loaded the driver gets a null start.
  const u8* bankStart = comments.useCount > 0 && comments.entry != nullptr ? comments.entry->data : nullptr;
  // Registration has to come before PlayOnVoice, whose bank check looks at the slots that id 37
  // lists.
  if (SndDrvRegisterPhrase(phrase, bankStart) == 0) return -1;
  return PlayOnVoice(37, 0, level, tag, 0, 0x10000, 0);
}

void SndStopAllEffects() { SndStopMatching(kSndAny, 0); }

// Only asks the driver to stop; the voice records change at a later RefreshVoices, once the
// channel is no longer busy.
void SndStopMatching(i32 sampleId, i32 tag) {
  RefreshVoices();
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    if (Matches(gSndManager.voices[v], sampleId, tag) && gSndManager.driverType == kSndDriverDirectSound) SndDrvStopChannel(v);
  }
}

u16 SndIsPlaying(i32 sampleId, i32 tag) {
  RefreshVoices();
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    if (Matches(gSndManager.voices[v], sampleId, tag)) return 1;
  }
  return 0;
}

void SndSetVoiceVolume(i32 sampleId, i32 tag, i32 volume) {
  RefreshVoices();
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    Voice& voice = gSndManager.voices[v];
    if (!Matches(voice, sampleId, tag)) continue;
    voice.volume = volume;
    // The driver gets the scaled level while the record keeps the caller's, so SndGetVoiceVolume
    // returns what was set here.
    if (gSndManager.driverType == kSndDriverDirectSound) SndDrvSetWantedVolume(v, GroupLevel(voice.sampleId, volume));
  }
}

u32 SndFreeVoiceCount() {
  RefreshVoices();
  u32 free = 0;
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) free += gSndManager.voices[v].active == 0 ? 1 : 0;
  return free;
}

u32 SndBusyVoiceCount() { return gSndManager.voiceCount - SndFreeVoiceCount(); }

void SndSetVoicePan(i32 sampleId, i32 tag, i32 pan) {
  RefreshVoices();
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    Voice& voice = gSndManager.voices[v];
    if (!Matches(voice, sampleId, tag)) continue;
    voice.pan = pan;
    // The swap mirrors the pan for the driver only, so SndGetVoicePan still returns the caller's
    // value.
    if (gSndManager.driverType == kSndDriverDirectSound) SndDrvSetWantedPan(v, gSndManager.speakerSwap ? -pan : pan);
  }
}

// With several matches the lowest-numbered voice answers. No match gives 0, which cannot be told
// from a centred sound; SndIsPlaying tells the two apart.
i32 SndGetVoicePan(i32 sampleId, i32 tag) {
  RefreshVoices();
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    if (Matches(gSndManager.voices[v], sampleId, tag)) return gSndManager.voices[v].pan;
  }
  return 0;
}

i32 SndGetVoiceVolume(i32 sampleId, i32 tag) {
  RefreshVoices();
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    if (Matches(gSndManager.voices[v], sampleId, tag)) return gSndManager.voices[v].volume;
  }
  return 0;
}

void SndSetVoiceRate(i32 sampleId, i32 tag, u32 ratio) {
  RefreshVoices();
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    Voice& voice = gSndManager.voices[v];
    if (!Matches(voice, sampleId, tag)) continue;
    voice.ratio = ratio;
    if (gSndManager.driverType == kSndDriverDirectSound) SndDrvSetWantedRatio(v, RateRatio(voice.sampleId, ratio));
  }
}

void SndSaveLoopingVoices() {
  RefreshVoices();
  // Goes through all the records, not just those in use, so that every unsaved place is blanked
  // and nothing from an earlier save survives.
  for (u32 v = 0; v < kSndVoiceMax; ++v) {
    const Voice& voice = gSndManager.voices[v];
    gSndManager.savedVoices[v] = (v < gSndManager.voiceCount && voice.active && voice.loop) ? voice : Voice{};
  }
}

void SndRestoreLoopingVoices() {
  for (const Voice& voice : gSndManager.savedVoices) {
    if (voice.active == 0 || voice.sampleId < 0) continue;
    // Each voice goes through the voice rule again, so it may land on another channel or be
    // refused. Level and ratio were saved unscaled, so the current group volume, master level and
    // output rate apply.
    PlayOnVoice(voice.sampleId, voice.pan, voice.volume, voice.tag, voice.pitched, voice.ratio, voice.loop);
  }
}

void SndSetVoiceCount(u32 count) {
  count = std::clamp<u32>(count, 1, kSndVoiceMax);
  // Everything is stopped under the old count, since voices above a smaller new count would no
  // longer be reached by the loops over voiceCount.
  SndStopMatching(kSndAny, kSndAny);
  gSndManager.voiceCount = count;
}

u32 SndGetVoiceCount() { return gSndManager.voiceCount; }

// Does nothing useful without an open output: soundOff is then 1 and enabled stays 0.
void SndEnable() { gSndManager.enabled = gSndManager.soundOff == 0 ? 1 : 0; }
void SndDisable() {
  SndStopMatching(kSndAny, kSndAny);
  gSndManager.enabled = 0;
}
void SndToggleEnabled() { gSndManager.enabled != 0 ? SndDisable() : SndEnable(); }
// Unlike SndDisable, this leaves enabled set, so the driver's service keeps running while new
// plays are refused.
void SndMute() {
  SndStopMatching(kSndAny, kSndAny);
  gSndManager.effectsEnabled = 0;
}
void SndUnmute() { gSndManager.effectsEnabled = 1; }
u16 SndIsEffectsOn() { return gSndManager.effectsEnabled != 0 ? 1 : 0; }
// Applies from the next play or pan change; a voice already sounding keeps the pan the driver was
// last given.
void SndSetSpeakerSwap(u32 on) { gSndManager.speakerSwap = on != 0 ? 1 : 0; }

// Kept for SndGetDriverLevel to read back; an index past the table is ignored.
void SndSetDriverLevel(u32 which, i32 level) {
  if (which < gSndManager.driverLevels.size()) gSndManager.driverLevels[which] = std::clamp(level, 0, 127);
}

i32 SndGetDriverLevel(u32 which) {
  if (which >= gSndManager.driverLevels.size() || gSndManager.driverLevels[which] < 0) return 127;
  return gSndManager.driverLevels[which];
}

// ---- levels and groups -------------------------------------------------------------------------

void SndSetStreamVolumes() {
  // Each stream takes its own option: music 16, ambience 15.
  ApplyStreamVolume(SndStreamKind() == 1 ? kOptMusic : kOptAmbient, -1);
}

void SndSetStreamVolumeScaled(u16 option, i32 scale) { ApplyStreamVolume(option, scale); }

void SndSetMasterLevel(i32 level) {
  gSndManager.masterLevel = std::clamp(level, 0, 127);
  gSndManager.musicLevel = gSndManager.musicLevel * gSndManager.masterLevel / 127;
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    const Voice& voice = gSndManager.voices[v];
    if (voice.active && gSndManager.driverType == kSndDriverDirectSound) {
      // Starts from the stored voice level, so lowering the master level and raising it again
      // brings the voice back to where it was.
      SndDrvSetWantedVolume(v, GroupLevel(voice.sampleId, voice.volume));
    }
  }
}

void SndSetGroupVolume(u32 group, i32 volume) {
  if (group >= gSndManager.groups.size()) return;
  gSndManager.groups[group].volume = static_cast<u32>(std::clamp(volume, 0, 127));
  // Visits the voices of all groups, not just this one; GroupLevel picks each voice's own group
  // from its sample id.
  for (u32 v = 0; v < gSndManager.voiceCount; ++v) {
    const Voice& voice = gSndManager.voices[v];
    if (voice.active && gSndManager.driverType == kSndDriverDirectSound) {
      SndDrvSetWantedVolume(v, GroupLevel(voice.sampleId, voice.volume));
    }
  }
}

// Takes effect at the next bank load, which picks the file by rate, and at the next ratio computed
// for the group. A bank already loaded is not exchanged.
void SndSetGroupRate(u32 group, u32 rate) {
  if (group < gSndManager.groups.size()) gSndManager.groups[group].rate = rate;
}

void SndSetGroupCoded(u32 group, u32 coded) {
  // Only exactly 1 counts as coded; 2, for example, is stored as 0. LoadBankSlot uses the flag to
  // choose the bank file.
  if (group < gSndManager.groups.size()) gSndManager.groups[group].coded = coded == 1 ? 1 : 0;
}

u32 SndGetGroupCoded(u32 group) { return group < gSndManager.groups.size() ? gSndManager.groups[group].coded : 1; }
u32 SndGetGroupRate(u32 group) { return group < gSndManager.groups.size() ? gSndManager.groups[group].rate : 0; }

u32 SndGetIdGroup(i32 sampleId) {
  if (sampleId < 0 || sampleId >= static_cast<i32>(kSndSampleIdCount)) return 0;
  return InfoOf(sampleId).group;
}

bool SndIsBankSlotLoaded(u32 bankSlot) { return bankSlot < gSndManager.banks.size() && gSndManager.banks[bankSlot].useCount >= 1; }

SndVoiceView SndViewVoice(u32 v) { return v < kSndVoiceMax ? gSndManager.voices[v] : SndVoiceView{}; }

u32 SndGetLastVoice() { return gSndManager.lastVoice; }

// Core reaches this module through its table of services (core/services.h).
const CoreServicesFiller kManagerFillsCoreServices([](CoreServices& s) {
  // Core may call this before SndInit: it returns at once while soundUp is 0, and SndIsAvailable
  // answers 0 because soundOff starts as 1.
  s.serviceSound = SndService;
  s.soundAvailable = SndIsAvailable;
  s.setStreamVolumes = SndSetStreamVolumes;
});

// Joins the tests' one reset (platform/statereset.h). What the manager holds is let go by the
// modules that own it, which join too: the driver closes the device (its mixer stops, its
// buffers go with it), the stream closes its file, and the banks' memory goes with the memory
// manager's own reset, a floor below. Resets of one floor run in no set order, so none relies on
// another's having run; none frees memory either, since a test may have started the memory
// manager afresh and left handles that name nothing.
const StateReset kSndManagerReset(kStateLayerSound, [] { gSndManager = SndManagerState{}; });
