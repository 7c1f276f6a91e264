// Sound and commentary services that the core, the display and window system and the course
// scene call: placeholders until the sound manager, the streams and the commentary are written.
//
// Each of those modules, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include. Until then the program runs as on a machine whose sound card did not
// start: the sound system is not available, commentary cannot load, and every play, stream,
// volume and service call does nothing.
#pragma once

#include "core/types.h"

// A speech phrase as the teletype channels hand it over: minus the sample count, the samples,
// and two words that are 0. In memory only, never stored.
struct SndSpeechPhrase {
  i32 negativeSampleCount = 0;
  const void* samples = nullptr;
  u32 reserved0 = 0;
  u32 reserved1 = 0;
};

// ---- Start-up and shutdown -----------------------------------------------------------------------
// Placeholder: the sound system never starts.

// Starts the sound output and the sound manager at `rate` Hz; 1 on success, 0 on failure.
u16 SndInit(u32 rate);
// Releases the sound system.
void SndShutdown();
// 1 when the sound system is usable (the sound-off flag is clear).
u16 SndIsAvailable();

// ---- Streams, service and volumes -------------------------------------------------------------
// Placeholder: nothing streams, so there is nothing to feed, service or set.

// Sets the rate of the stream voices (n is 6 or 60), re-creating them when (rate, n) changed.
void SndSetStreamFormat(u32 rate, u16 n);
// Opens and plays a streamed .am4 file (a DOS path such as "sfx\4b.am4") when sound is up and on.
void SndPlayStreamFile(const char* name, u16 mode, u16 a, u16 b);
// Refills the playing music stream from its file; safe against re-entry.
void SndFeedStream();
// Feeds the streaming sound and keeps the effect voices up. Long work on the main thread calls
// it between pieces, and only where IsSoundServiceThread allows.
void SndService();
// Applies the volume options to the two stream channels again.
void SndApplyVolumes();

// ---- Effects and speech ------------------------------------------------------------------------
// Placeholder: nothing plays; the results say so (0).

// Stops every effect voice with tag 0 (the commentary phrases).
void SndStopAllEffects();
// Plays a sound effect (volume 0..127) when sound and effects are on; 1 when a voice started.
i32 SndPlayEffect(i32 sampleId, i32 pan, i32 volume, i32 tag);
// Plays the phrase's samples as speech when sound and commentary are on; 1 when a voice started.
i32 SndPlaySpeech(const SndSpeechPhrase* phrase, i32 flag);

// ---- Commentary ------------------------------------------------------------------------------------
// Placeholder: the commentary cannot load, so the caller switches it off.

// Loads the commentary indexes and sample banks; 0 on failure. `settings` is the small record
// that the set-up file reader fills for the commentary; its layout belongs to that reader.
u16 CmntInit(u32 freeHeapBytes, const void* settings);
// Frees the commentary indexes and banks when active.
void CmntShutdown();
// Stores `value` as shot fact `fact` in the current player's commentary record.
void CmntSetFact(u32 fact, i32 value);

// Placeholder: the per-player commentary record (1092 bytes, its memory block kept by the
// player table). Filled with the unset marker when a player enters the table; there is no
// commentary yet, so the block stays as allocated.
void CmntClearPlayerRecord(MemHandle record);
// Placeholder: the commentary starts the current player's turn on the tee.
void CmntStartPlayerTurn();
// Placeholder: ages the commentary's recently used phrases by `steps`.
void CmntAddPhraseAge(u16 steps);
