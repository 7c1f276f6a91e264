// The sound manager: the one entry point through which the program makes sound.
//
// It starts and stops the driver (sound/driver.h), loads the three sample banks through the
// loader (sound/loader.h), plays numbered effects on up to 8 voices with a priority rule for
// taking a voice, plays a spoken phrase as one effect of up to 20 parts, and applies the volume
// options (13 master, 14 effects, 15 ambience, 16 music, 17 commentary; 18, 19 and 22 switch
// sound, effects and commentary). The streamed voice is sound/stream.h.
//
// Sample ids: 0 to 35 effects (bank PHYSICAL), 36 the ambient loop (AMBIENTS slots 36 and 37
// played one after the other), 37 a phrase. Levels are 0..127, pans -127 (left) to 127; a tag
// or an id of -2 matches any in the stop and query operations. Main thread only: nothing
// happens but inside SndService, SndFeedStream and the play and stop calls.
#pragma once

#include "core/types.h"
#include "sound/driver.h"

// A speech phrase, as the teletype and the commentary hand it over: a list of parts ended by a
// part whose word is 0 (sound/driver.h).
using SndSpeechPhrase = SndSpeechPart;

inline constexpr i32 kSndAny = -2;
inline constexpr u32 kSndVoiceMax = 8;

// ---- start-up and shutdown ---------------------------------------------------------------------

// Starts the loader, the driver and 8 voices at `rate` Hz and loads the three banks; 1 on
// success, 0 when there is no sound output (the program then runs silent). A missing or damaged
// bank ends the program.
u16 SndInit(u32 rate);
void SndShutdown();
// 1 when the sound-off flag is clear.
u16 SndIsAvailable();
// 1 while the manager is enabled (after a successful start).
u16 SndIsEnabled();
// Feeds the stream while stream service is on, and services the driver. The input pass and
// every long loop call it through CoreServiceSound (core/services.h), which asks whether this is
// the thread that services the sound.
void SndService();

// ---- effects and phrases ----------------------------------------------------------------------

// 1 when a voice was started; 0 unless options 18 and 19 are on.
i32 SndPlayEffect(i32 sampleId, i32 pan, i32 volume, i32 tag);
// Plays a phrase (at most 20 parts) as sample 37; 0 unless options 18 and 22 are on, -1 for an
// empty phrase, else 1 or 0 as the voice rule decides.
i32 SndPlaySpeech(const SndSpeechPhrase* phrase, i32 tag);
// Stops every voice with tag 0 (the phrases).
void SndStopAllEffects();
void SndStopMatching(i32 sampleId, i32 tag);
u16 SndIsPlaying(i32 sampleId, i32 tag);
// Sets the volume of every matching active voice (through the group and master levels).
void SndSetVoiceVolume(i32 sampleId, i32 tag, i32 volume);
u32 SndFreeVoiceCount();
u32 SndBusyVoiceCount();

// The rest of the library's voice operations; the program itself does not call them.
// Pan (negated when the speakers are swapped), volume and rate ratio (16.16) of every matching
// voice, and the first match's pan and volume (0 when none).
void SndSetVoicePan(i32 sampleId, i32 tag, i32 pan);
i32 SndGetVoicePan(i32 sampleId, i32 tag);
i32 SndGetVoiceVolume(i32 sampleId, i32 tag);
void SndSetVoiceRate(i32 sampleId, i32 tag, u32 ratio);
// Keeps every active looping voice aside / plays each kept one again through the voice rule.
void SndSaveLoopingVoices();
void SndRestoreLoopingVoices();
// Clamps n to 1..8, stops all voices and keeps n.
void SndSetVoiceCount(u32 count);
u32 SndGetVoiceCount();
// Enabled: plays happen at all (disabling stops every voice first). Effects on: muting stops
// every active voice's sample.
void SndEnable();
void SndDisable();
void SndToggleEnabled();
void SndMute();
void SndUnmute();
u16 SndIsEffectsOn();
// Swapped speakers negate every pan on its way to the driver.
void SndSetSpeakerSwap(u32 on);
// Three levels kept for the driver (0..127); one not yet set reads as the driver's 127.
void SndSetDriverLevel(u32 which, i32 level);
i32 SndGetDriverLevel(u32 which);

// ---- levels and groups -------------------------------------------------------------------------

// Applies options 13 and the playing stream's own option (16 music, 15 ambience) to the stream.
void SndSetStreamVolumes();
// The same for one option (15 or 16) with a further factor scale / 127 (the music fade).
void SndSetStreamVolumeScaled(u16 option, i32 scale);
void SndSetMasterLevel(i32 level);
void SndSetGroupVolume(u32 group, i32 volume);
void SndSetGroupRate(u32 group, u32 rate);
void SndSetGroupCoded(u32 group, u32 coded);
u32 SndGetGroupCoded(u32 group);
u32 SndGetGroupRate(u32 group);
// The group of a sample id (0 for ids outside the table).
u32 SndGetIdGroup(i32 sampleId);
// True while bank slot n is loaded.
bool SndIsBankSlotLoaded(u32 bankSlot);
// The manager's start-up query and shutdown hook: nothing to ask, nothing to do.
u16 SndStartupQuery();
void SndShutdownHook();

// ---- for tests ---------------------------------------------------------------------------------

struct SndVoiceView {
  u32 active = 0;
  i32 sampleId = -1;
  u32 priority = 0;
  i32 pan = 0;
  i32 volume = 0;
  u32 pitched = 0;
  u32 ratio = 0x10000;
  i32 tag = kSndAny;
  u32 loop = 0;
};
SndVoiceView SndViewVoice(u32 voice);
u32 SndGetLastVoice();
