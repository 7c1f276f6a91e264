// Our English commentator: a rule assembler, the commentator's phrases, their samples spoken by
// espeak-ng, and the per-hole commentary facts of the demo course.
//
// The rule source is one readable line per phrase, fields separated by '|':
//   <category> [F<link>] [S<link>] [R<n>] | <condition> | <text> | <set statements> | hold <n>
// - category 0 pre-shot, 1 in the air, 2 bounce and roll, 3 passing the hole, 4 result,
//   5 summary; F gives the phrase a follow-on link, S makes it the follow-on of a link, R draws
//   fact 336 := random(n) while the phrase is scored.
// - the condition is postfix over the facts: V<n> a fact, A<n> its absolute value, plain
//   integers, ~<n> a chance in percent, not and or < > == != <= >= + - * /, and weight clauses
//   [x] or [x,y] (x added to the weight when the value under it is true, y when false; 32767 or
//   32768 fix the weight). A fact that is unset makes the phrase ineligible.
// - the text is spoken words with number slots: {124} speaks fact 124 as a number (band 10000),
//   {124:10200} in another band; each text piece between slots is one sample.
// - set statements: <fact>=<v> <fact>+=<v> -= *= /= <? (keep when below) ?= (random), the value
//   an integer or V<n>; "hold <n>" the phrase's hold (20 when absent, negative: said once).
// Blank lines and lines starting with '#' are ignored.
//
// Files: DATA/shotpre2.ENG ... summary2.ENG (the byte format the game's rule loader reads),
// SFX/D2IDXENG.22A and SFX/D2SFXENG.22A (index and coded samples at 22050 Hz), and
// HOLEhh.CIF (enciphered) beside the hole files of the demo course.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct MkCourseModel;

// Compiles a rule source into the six rule files; `sampleOf` gives the sample number of a text
// piece. False with a message naming the line when the source is malformed.
bool MkAssembleRules(const std::string& source, const std::function<int(const std::string&)>& sampleOf,
                     std::array<std::vector<uint8_t>, 6>* files, std::string* error);
// The text pieces of a source, in order of first appearance.
std::vector<std::string> MkRuleTextPieces(const std::string& source);

// The words of every sample the spoken-number table names (sample 142 a short pause, ""),
// derived from that table.
std::map<int, std::string> MkNumberSampleTexts();
// Every sample's text: 2 the test phrase, the number words, and each text piece of the source
// at the free sample numbers from 3 on. `pieces` receives piece -> sample.
std::map<int, std::string> MkCommentarySampleTexts(const std::string& source, std::map<std::string, int>* pieces);

// The English commentator's rule source.
const std::string& MkEnglishCommentator();

// The sample index (u16 1346, 1347 offsets) and the sample file from coded samples (sample s
// at index s; empty entries are empty samples).
std::vector<uint8_t> MkEncodeSampleIndex(const std::vector<std::vector<uint8_t>>& samples);
std::vector<uint8_t> MkEncodeSampleFile(const std::vector<std::vector<uint8_t>>& samples);
// One sample's coded bytes (i16 first sample, i16 step index, 4-bit codes) from 22050 Hz PCM.
std::vector<uint8_t> MkCodeSpeechSample(const std::vector<int16_t>& pcm);
// Speech for a text: espeak-ng when `useEspeak` and it runs, else a tone pattern as long as the
// text would take to say. *spoken says whether espeak-ng made it.
std::vector<int16_t> MkSpeakText(const std::string& text, bool useEspeak, bool* spoken);

// Writes the rule files, the samples (speech made again only when a text changed) and the
// hole facts. False when a file cannot be written.
bool MkWriteCommentary(const std::string& out);
// HOLEhh.CIF text for a hole of the course (before enciphering).
std::string MkHoleFactText(const MkCourseModel& course, int hole);
bool MkWriteHoleFactFiles(const std::string& out, const MkCourseModel& course);
