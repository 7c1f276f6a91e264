// Commentary phrase rules and choice: the six rule files, the fact table the rules read and
// write, the scoring of every phrase record of a category, the weighted draw among the ten best,
// the commit of the chosen phrase's set statements and hold, and the ageing of said phrases.
//
// The fact table is 337 words: 0-272 a work copy of the record of the player being talked about,
// 273-336 the shared commentary state (shared word k is fact 273 + k). It lives here, as a plain
// array, for the whole run; 1234567890 marks an unset word and -1000 "no value".
//
// A rule file (DATA\<stem><extension>, one per category: shotpre2. intheai2. bncerol2.
// passhol2. result2. summary2.) is a sequence of records, each introduced by "<RS>", the file
// ended by "<ER>". A record is: flag entries ('F' kind lo hi: kind 'F' follow-on link, 'R' fact
// 336 := random(n), 'S' a follow-on phrase for that link), a condition in byte code ended by a
// line feed, the sample list ('P', big-endian values, 0 ends), 7-byte set statements ('S' fact
// op 'V'/other value) and optionally 'H' with a little-endian i32 hold (20 when absent). Every
// read is bounded by the record: a record that runs out, names a fact of 337 or more, divides by
// 0, overflows the stack or is not ended by "<ER>" is not eligible; nothing crashes.
#pragma once

#include <span>

#include "core/types.h"
#include "sound/commentarysamples.h"

inline constexpr u32 kCmntFactCount = 337;
inline constexpr u32 kCmntRecordWords = 273;
inline constexpr u32 kCmntRecordBytes = kCmntRecordWords * 4;
inline constexpr u32 kCmntSharedBase = 273;
inline constexpr u32 kCmntSharedWords = 64;
inline constexpr i32 kCmntUnset = 1234567890;
inline constexpr i32 kCmntNoValue = -1000;
inline constexpr u32 kCmntCategoryCount = 6;
inline constexpr u32 kCmntMaxRecords = 1024;
inline constexpr u32 kCmntDrawCount = 10;
inline constexpr i32 kCmntDefaultHold = 20;
inline constexpr i32 kCmntExcluded = -32768;

// The whole fact table, and one shared word (0..63).
std::span<i32, kCmntFactCount> CmntFacts();
i32& CmntShared(u32 word);
// A value the rules treat as present.
inline bool CmntIsSet(i32 value) { return value != kCmntNoValue && value != kCmntUnset; }

// Loads the six rule files (data path + stem + extension) and the sample index of the language
// named by the extension (".ENG" -> "ENG"); fills the fact table with the unset mark, clears
// every factor, penalty, the ageing counter, the repetition bias and the event-4 fallback
// counter, and sets shared word 12 from option 25. 1 on success; 0 with everything freed.
u16 CmntLoadRules(const char* dataPath, const char* extension);
// One category's rules from a file; 1 on success.
u16 CmntLoadRuleFile(u32 category, const char* dataPath, const char* stem, const char* extension);
// One category's rules from bytes (tests and tools).
void CmntSetRuleBytes(u32 category, std::span<const u8> bytes);
// Frees the rules, the sample index and the sample blocks.
void CmntFreeAll();

// Builds a phrase of `category` for the player whose record is `record`: copies the record into
// the work copy, derives facts, scores, sorts and draws (see commentaryrules.cpp). *link is the
// pending follow-on link on entry (-1 for none) and the chosen record's on return. The phrase's
// length in bytes; 0 when nothing was chosen.
u32 CmntBuildPhrase(CmntSampleList* list, MemHandle record, u32 category, u32 maxBytes, i32* link);
// Executes the chosen phrases' set statements and, with `apply` 1, their hold; copies the work
// copy into the record.
void CmntCommitPhrase(MemHandle record, u32 category, u16 apply);
// The ageing pass: lowers the repetition bias, decays the penalties as many times as the ageing
// counter says, frees the phrases held for an event flag, clears record words 117-120 of the
// current player and the counter.
void CmntAgePhrases();
void CmntAddAgeSteps(u16 steps);

// The condition script at record[*pos]: its result (0 when false, an unset fact was read or the
// script is malformed), the weight its clauses gave, and *pos after its line feed. `ok` is false
// for a malformed script.
struct CmntConditionResult {
  bool ok = false;
  i32 result = 0;
  i32 weight = 0;
};
CmntConditionResult CmntEvalCondition(std::span<const u8> record, size_t* pos);

// ---- views for tests and the bench --------------------------------------------------------------

u32 CmntRecordCount(u32 category);
// The record's score as the last scoring left it (kCmntExcluded when it took no part).
i32 CmntLastScore(u32 category, u32 record);
i16 CmntGetPenalty(u32 category, u32 record);
f32 CmntGetFactor(u32 category, u32 record);
void CmntSetPenalty(u32 category, u32 record, i16 penalty, f32 factor);
i32 CmntGetRepetitionBias();
void CmntSetRepetitionBias(i32 bias);
u16 CmntGetAgeCounter();
// The record chosen by the last first pass (-1 for none) and the second pass.
i32 CmntChosenRecord(u32 pass);
// Forgets the last phrase's context, as at load.
void CmntResetPhraseContext();
