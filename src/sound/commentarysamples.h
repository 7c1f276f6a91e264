// Commentary samples: the sample index and sample file of the speech language, the spoken
// numbers, the expansion of a phrase record's sample list and the reading of its samples.
//
// Two files under sfx\: D2IDX<lang><rate> holds u16 1346 and then 1347 little-endian u32 byte
// offsets into D2SFX<lang><rate>; sample s (1..1345) is the bytes from offset s to offset s + 1.
// A sample is a bank record's coded data (i16 first sample, i16 step index, 4-bit codes; see
// sound/driver.h) at 22050 Hz, so a phrase lasts bytes x 2 / 22.05 ms. The rate suffix is ".22A"
// at 22050 Hz output, ".44A" at 44100 and ".11A" otherwise.
//
// A phrase's samples are collected in a list of at most 20 parts plus an end entry, in the shape
// the speech stream takes (SndSpeechPart): while it is built an entry's word is the sample
// number, after reading minus its byte length with a pointer to its bytes. The bytes live in one
// 65530-byte block kept for the whole run, and in an overflow block when a phrase is longer;
// the overflow block is kept until the next phrase is read, since the speech voice reads it
// while it plays.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "core/types.h"
#include "sound/driver.h"

inline constexpr i32 kCmntSampleCount = 1346;  // sample numbers 0..1345
inline constexpr u32 kCmntListParts = 20;
inline constexpr u32 kCmntFirstBlockBytes = 65530;
// Sample 2 is the test phrase of the sound options screen.
inline constexpr i32 kCmntTestPhraseSample = 2;

struct CmntSampleList {
  std::array<SndSpeechPart, kCmntListParts + 1> parts{};
  u32 count = 0;
};

// The rate suffix of the files for an output rate (".22A", ".44A", ".11A").
const char* CmntRateSuffix(u32 rate);

// Loads the index of `languageCode` ("ENG") for the sound system's output rate; the sample file
// must exist. Each sample is checked against the index's order and the sample file's size; a
// bad one makes every phrase that names it unplayable. 1 on success, 0 (and nothing kept) when
// either file is missing or the index is not 5390 bytes headed by 1346. Seeds the random
// numbers from the clock. `dataPath` is not part of the names: the sfx folder lies beside the
// start folder, where the sample banks are.
u16 CmntLoadSampleIndex(const char* dataPath, const char* languageCode);
// Frees the index and both sample blocks.
void CmntFreeSamples();
u16 CmntSamplesLoaded();
// The rate the loaded samples are recorded at (22050 for ".22A"): the speech stream is set to it
// before a phrase plays, whatever rate the music left the output at.
u32 CmntSampleRate();

// The byte length of sample s, or -1 when s is outside 1..1345, empty or bad.
i32 CmntSampleLength(i32 sample);

// Appends the samples that speak `value` with `code` (its band and correction) to the list; 1
// when samples were added. Band 10000 always; bands 10100, 10200 and 10300 only while system
// option 11 is on. Only 1..699 are spoken, rounded to tens from 21 in bands 10200 and 10300.
u16 CmntSpeakNumber(CmntSampleList* list, i32 value, i32 code);
// 1 when `code` names a band that is spoken with the current options.
u16 CmntIsSpokenBand(i32 code);

// Expands the 'P' list at `record[*pos]` into `list` (emptied first) with the facts in `facts`
// (337 words), summing the samples' byte lengths into *length; stops after a 0 value, a number
// that speaks nothing or a full list. *pos is left after the list's 0 value (where the record's
// set statements begin). False when the list is malformed (no 'P', it runs past the record).
bool CmntBuildSampleList(u32* length, std::span<const u8> record, size_t* pos, CmntSampleList* list,
                         std::span<const i32> facts);
// The eligibility test of a 'P' list: every fact it names is set, every sample it names is a
// good sample of the index, every number band is spoken and the samples fit one list. *end is
// left after the list.
bool CmntCheckSampleList(std::span<const u8> record, size_t pos, std::span<const i32> facts, size_t* end);

// The number of entries; sizes the overflow block for the samples past the first block.
u32 CmntMeasureSamples(CmntSampleList* list);
// Reads the samples of the measured list from the sample file; 1 on success.
u16 CmntReadSamples(CmntSampleList* list, u32 count);
// Appends the second list's entries after the first's; 0 when they do not fit.
u16 CmntJoinSampleLists(CmntSampleList* first, const CmntSampleList& second);
// The total of the read list's byte lengths.
u32 CmntListBytes(const CmntSampleList& list);
// The size of the overflow block the last measure allocated (0 for none).
u32 CmntOverflowBytes();
