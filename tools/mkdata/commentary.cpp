// Our English commentator (see commentary.h).
#include "commentary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "cipher.h"
#include "coursemodel.h"
#include "files.h"
#include "lebytes.h"
#include "sounds.h"
#include "speech.h"

namespace {

// Sample numbers run from 0 to 1345. MkAssembleRules accepts 1 to 1345 in a phrase, and the index
// holds an offset for each number whether or not it has sound.
constexpr int kSampleCount = 1346;
// Its text is the empty string, which MkSpeakText turns into 150 ms of silence.
constexpr int kPauseSample = 142;
constexpr int kTestSample = 2;
// Indexed by a rule's category, 0 to 5, so the order here decides which file a rule ends up in;
// MkWriteCommentary appends the language letters.
constexpr const char* kStems[6] = {"shotpre2.", "intheai2.", "bncerol2.", "passhol2.", "result2.", "summary2."};
constexpr uint32_t kRate = 22050;

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by)) out.push_back(part);
  // getline yields no empty field after a final separator, so it is added here: "a|" gives two
  // fields, while an empty string gives none.
  if (!s.empty() && s.back() == by) out.push_back("");
  return out;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Accepts a string only when strtol consumes it to the end: "-3" passes, "12x" and a lone "-" do
// not. `*v` may be overwritten even when the result is false; an empty string leaves it alone.
bool ParseInt(const std::string& s, long* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  *v = std::strtol(s.c_str(), &end, 10);
  return end != nullptr && *end == 0;
}

// High byte first, negatives in two's complement: -3 becomes FF FD. Bits above the low 16 are
// dropped.
void PutBig16(std::vector<uint8_t>& out, int v) {
  const uint16_t u = static_cast<uint16_t>(v);
  out.push_back(static_cast<uint8_t>(u >> 8));
  out.push_back(static_cast<uint8_t>(u & 0xFF));
}

// One piece of a phrase's text: words, or a number slot.
struct TextPart {
  bool slot = false;
  std::string words;
  // For a slot, the number of the fact whose value is to be spoken; `words` stays empty then.
  int fact = 0;
  // The number after the colon of a slot; a slot that gives only the fact gets 10000.
  int code = 10000;
};

// Cuts a text at its braces into words and slots: "{124} yards to the pin." gives a slot for fact
// 124 and the words "yards to the pin.". Words are trimmed and empty stretches dropped.
// MkRuleTextPieces and MkAssembleRules both rely on this same cutting, since the words are the key
// under which a sample is found. On an error the parts found so far stay in `parts`.
bool ParseText(const std::string& text, std::vector<TextPart>* parts, std::string* error) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    const std::string words = Trim(text.substr(at, open == std::string::npos ? std::string::npos : open - at));
    if (!words.empty()) parts->push_back(TextPart{false, words, 0, 0});
    if (open == std::string::npos) break;
    const size_t close = text.find('}', open);
    if (close == std::string::npos) {
      *error = "unclosed number slot";
      return false;
    }
    const std::string inside = text.substr(open + 1, close - open - 1);
    TextPart slot;
    slot.slot = true;
    // Without a colon, substr(0, npos) takes the whole inside as the fact and the code keeps its
    // default. "{124:10100}" would give fact 124 and code 10100.
    const size_t colon = inside.find(':');
    long fact = 0, code = 10000;
    if (!ParseInt(inside.substr(0, colon), &fact) ||
        (colon != std::string::npos && !ParseInt(inside.substr(colon + 1), &code)) || fact < 0 || fact > 336 ||
        code < 9950 || code > 10350) {
      *error = "bad number slot {" + inside + "}";
      return false;
    }
    slot.fact = static_cast<int>(fact);
    slot.code = static_cast<int>(code);
    parts->push_back(slot);
    at = close + 1;
  }
  return true;
}

// A weight expression: postfix integers, V<n> and + - * / ==.
bool AssembleWeightExpr(const std::string& expr, std::vector<uint8_t>& out, std::string* error) {
  // Tokens are translated one by one in their postfix order, with nothing evaluated and no count
  // of operands kept. "V124 2 /" becomes V 00 7C # 00 02 /. An empty expression adds no bytes.
  for (const std::string& t : Words(expr)) {
    long v = 0;
    // Numbers are tried before operators, so "-3" is a negative constant and only a "-" standing
    // alone is a subtraction.
    if (ParseInt(t, &v)) {
      out.push_back('#');
      PutBig16(out, static_cast<int>(v));
    } else if (t.size() > 1 && t[0] == 'V' && ParseInt(t.substr(1), &v)) {
      out.push_back('V');
      PutBig16(out, static_cast<int>(v));
    } else if (t == "+" || t == "-" || t == "*" || t == "/") {
      out.push_back(static_cast<uint8_t>(t[0]));
    } else if (t == "==") {
      out.push_back('=');
    } else {
      *error = "bad weight token " + t;
      return false;
    }
  }
  return true;
}

// Works in two passes: cut the text into tokens, then emit each token's bytes in the same postfix
// order. "A179 3 >= [450]" becomes @ 00 00 B3 # 00 03 } [ # 01 C2 ] and the closing byte 0A. Bytes
// already emitted stay in `out` on an error, so the caller has to give up the record.
bool AssembleCondition(const std::string& condition, std::vector<uint8_t>& out, std::string* error) {
  std::string rest = condition;
  // Weight clauses are taken out first: their insides may hold spaces and commas.
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < rest.size()) {
    while (at < rest.size() && std::isspace(static_cast<unsigned char>(rest[at]))) ++at;
    if (at >= rest.size()) break;
    // A bracket opens a weight clause only at the start of a token. Written against the word
    // before it, as in "V1[200]", it becomes part of that word and is refused as a bad token.
    if (rest[at] == '[') {
      const size_t close = rest.find(']', at);
      if (close == std::string::npos) {
        *error = "unclosed weight clause";
        return false;
      }
      tokens.push_back(rest.substr(at, close - at + 1));
      at = close + 1;
      continue;
    }
    size_t end = at;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
    tokens.push_back(rest.substr(at, end - at));
    at = end;
  }
  static const std::map<std::string, uint8_t> kOps = {{"not", '!'}, {"and", '&'}, {"or", '|'}, {"<", '<'},
                                                      {">", '>'},   {"==", '='},  {"!=", '^'}, {"<=", '{'},
                                                      {">=", '}'},  {"+", '+'},   {"-", '-'},  {"*", '*'},
                                                      {"/", '/'}};
  for (const std::string& t : tokens) {
    long v = 0;
    if (t[0] == '[') {
      const std::string inside = t.substr(1, t.size() - 2);
      // Only the first comma divides the clause. A second one stays in the right-hand expression,
      // where it is refused as a bad weight token.
      const size_t comma = inside.find(',');
      out.push_back('[');
      if (!AssembleWeightExpr(inside.substr(0, comma), out, error)) return false;
      if (comma != std::string::npos) {
        out.push_back(',');
        if (!AssembleWeightExpr(inside.substr(comma + 1), out, error)) return false;
      }
      out.push_back(']');
    } else if (auto op = kOps.find(t); op != kOps.end()) {
      out.push_back(op->second);
    } else if (ParseInt(t, &v)) {
      out.push_back('#');
      PutBig16(out, static_cast<int>(v));
    } else if (t.size() > 1 && (t[0] == 'V' || t[0] == 'A' || t[0] == '~') && ParseInt(t.substr(1), &v)) {
      // An A operand is written as @ and a zero byte before the fact number, four bytes in all,
      // where V and ~ take three.
      if (t[0] == 'A') {
        out.push_back('@');
        out.push_back(0);
      } else {
        out.push_back(t[0] == 'V' ? 'V' : '~');
      }
      PutBig16(out, static_cast<int>(v));
    } else if (t == "always") {
    } else {
      *error = "bad condition token " + t;
      return false;
    }
  }
  // Byte 10 closes the condition. The word "always" emits nothing, so a condition made of it alone
  // leaves just this byte.
  out.push_back(10);
  return true;
}

// Translates statements of the form fact, operator, value, written without spaces: "12+=3" becomes
// S 00 0C 02 L 00 03. A value of V and a number refers to another fact, a plain number is a
// literal marked L. "hold N" emits nothing and only sets `*hold`, which the caller writes at the
// end of the record; the last one wins.
bool AssembleSets(const std::string& sets, std::vector<uint8_t>& out, int* hold, std::string* error) {
  const std::vector<std::string> words = Words(sets);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& t = words[i];
    long v = 0;
    if (t == "hold") {
      if (i + 1 >= words.size() || !ParseInt(words[i + 1], &v)) {
        *error = "hold needs a number";
        return false;
      }
      *hold = static_cast<int>(v);
      ++i;
      continue;
    }
    // The plain "=" must stay last. The search looks for the operator anywhere in the token, so
    // with "=" tried first "12+=3" would be cut into "12+" and "3" and refused.
    static const std::pair<const char*, int> kSetOps[] = {{"+=", 2}, {"-=", 3}, {"*=", 4}, {"/=", 5},
                                                          {"<?", 6}, {"?=", 7}, {"=", 1}};
    bool done = false;
    for (const auto& [text, op] : kSetOps) {
      const size_t at = t.find(text);
      if (at == std::string::npos) continue;
      long fact = 0;
      const std::string value = t.substr(at + std::strlen(text));
      // Leaving the loop here or below keeps `done` false, which ends in the error after the loop.
      // The bytes of a half-written statement are of no matter then, because the whole record is
      // abandoned.
      if (!ParseInt(t.substr(0, at), &fact)) break;
      out.push_back('S');
      PutBig16(out, static_cast<int>(fact));
      out.push_back(static_cast<uint8_t>(op));
      if (value.size() > 1 && value[0] == 'V' && ParseInt(value.substr(1), &v)) {
        out.push_back('V');
      } else if (ParseInt(value, &v)) {
        out.push_back('L');
      } else {
        break;
      }
      PutBig16(out, static_cast<int>(v));
      done = true;
      break;
    }
    if (!done) {
      *error = "bad set statement " + t;
      return false;
    }
  }
  return true;
}

// `t` must be 0 to 9; there is no range check, and 0 gives an empty string.
std::string Tens(int t) {
  static const char* const kTens[] = {"", "ten", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  return kTens[t];
}
// `n` must be 0 to 19, likewise unchecked.
std::string Small(int n) {
  static const char* const kSmall[] = {"",        "one",     "two",       "three",    "four",
                                       "five",    "six",     "seven",     "eight",    "nine",
                                       "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                       "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  return kSmall[n];
}

// FNV-1a over the bytes, closed with an extra 0xFF byte as a separator, so that hashing "ab" then
// "c" differs from "a" then "bc".
uint64_t Fnv(uint64_t hash, const std::string& s) {
  for (unsigned char c : s) hash = (hash ^ c) * 1099511628211ull;
  return (hash ^ 0xFF) * 1099511628211ull;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool EspeakAvailable() { return MkSpeechAvailable(); }

// Stands in for speech with a row of beeps that depends only on the text, so the same text gives
// the same samples. The text must not be empty, as its length is used as a divisor; MkSpeakText
// deals with empty texts beforehand. A text of 10 characters gives 10 x 1433 = 14330 samples,
// about 0.65 s.
std::vector<int16_t> Tones(const std::string& text) {
  // About as long as the words would take: 65 ms a letter, at least 150 ms.
  const size_t count = std::max<size_t>(static_cast<size_t>(0.15 * kRate), text.size() * static_cast<size_t>(0.065 * kRate));
  std::vector<int16_t> pcm(count);
  const size_t syllable = static_cast<size_t>(0.12 * kRate);
  for (size_t i = 0; i < count; ++i) {
    const size_t k = i / syllable;
    // Each 120 ms syllable gets one of five pitches, 170 to 330 Hz in steps of 40, picked from its
    // position and a letter of the text.
    const double f = 170.0 + 40.0 * static_cast<double>((k * 7 + static_cast<unsigned char>(text[k % text.size()])) % 5);
    const double t = static_cast<double>(i % syllable) / static_cast<double>(syllable);
    // Half a sine wave brings each syllable up from silence and back, so the jump in pitch between
    // two syllables does not click.
    const double envelope = std::sin(3.14159265358979 * t);
    pcm[i] = static_cast<int16_t>(9000.0 * envelope * std::sin(2.0 * 3.14159265358979 * f * static_cast<double>(i) / kRate));
  }
  return pcm;
}

}  // namespace

// Turns each rule line into one binary record: marker, flags, condition, phrase, set statements
// and, if needed, a hold value. The record is appended to the file of its category, keeping the
// source order within a category. The first bad line stops the work with its line number in
// `error`; `files` then holds the records before it without end markers and must not be used.
bool MkAssembleRules(const std::string& source, const std::function<int(const std::string&)>& sampleOf,
                     std::array<std::vector<uint8_t>, 6>* files, std::string* error) {
  for (auto& f : *files) f.clear();
  std::istringstream in(source);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Comments and blank lines are counted too, so the number in an error matches the line of the
    // source text.
    ++number;
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::vector<std::string> fields = Split(trimmed, '|');
    auto fail = [&](const std::string& why) {
      *error = "rule line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (fields.size() < 3) return fail("needs category | condition | text");
    std::vector<uint8_t> record = {'<', 'R', 'S', '>'};
    const std::vector<std::string> head = Words(fields[0]);
    long category = -1;
    if (head.empty() || !ParseInt(head[0], &category) || category < 0 || category > 5) return fail("bad category");
    for (size_t i = 1; i < head.size(); ++i) {
      long v = 0;
      // A flag is one of the letters F, S or R followed by a number. It is stored low byte first,
      // unlike the numbers PutBig16 writes: "S300" becomes F S 2C 01.
      if (head[i].size() < 2 || std::strchr("FSR", head[i][0]) == nullptr || !ParseInt(head[i].substr(1), &v)) {
        return fail("bad flag " + head[i]);
      }
      record.push_back('F');
      record.push_back(static_cast<uint8_t>(head[i][0]));
      record.push_back(static_cast<uint8_t>(v & 0xFF));
      record.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    std::string why;
    if (!AssembleCondition(fields[1], record, &why)) return fail(why);
    std::vector<TextPart> parts;
    if (!ParseText(fields[2], &parts, &why)) return fail(why);
    record.push_back('P');
    for (const TextPart& p : parts) {
      if (p.slot) {
        // A slot is a pair: the code turned into a number below -9000, which cannot be taken for a
        // sample, and then the fact. "{124}" has code 10000, so -10010 is written, giving D8 E6 00
        // 7C.
        PutBig16(record, -10 - p.code);
        PutBig16(record, p.fact);
      } else {
        const int sample = sampleOf(p.words);
        // Zero is refused along with the -1 of an unknown text, because a zero ends the phrase.
        if (sample <= 0 || sample >= kSampleCount) return fail("no sample for \"" + p.words + "\"");
        PutBig16(record, sample);
      }
    }
    PutBig16(record, 0);
    int hold = 20;
    for (size_t i = 3; i < fields.size(); ++i) {
      if (!AssembleSets(fields[i], record, &hold, &why)) return fail(why);
    }
    // 20 is the value a record has when it says nothing, so an explicit "hold 20" writes no bytes
    // either.
    if (hold != 20) {
      record.push_back('H');
      MkAppendI32(record, hold);
    }
    // A marker inside a record's bytes would split it when the game reads the file.
    for (size_t i = 4; i + 4 <= record.size(); ++i) {
      if (std::memcmp(&record[i], "<RS>", 4) == 0 || std::memcmp(&record[i], "<ER>", 4) == 0) return fail("bytes spell a marker");
    }
    auto& file = (*files)[static_cast<size_t>(category)];
    file.insert(file.end(), record.begin(), record.end());
  }
  // A category without rules still gets the end marker, so its file is not empty.
  for (auto& f : *files) f.insert(f.end(), {'<', 'E', 'R', '>'});
  return true;
}

// Lists the distinct spoken pieces in order of first appearance, which decides their sample
// numbers. Lines that cannot be cut up are passed over silently here; MkAssembleRules is the one
// that reports them.
std::vector<std::string> MkRuleTextPieces(const std::string& source) {
  std::vector<std::string> pieces;
  std::set<std::string> seen;
  std::istringstream in(source);
  std::string line;
  while (std::getline(in, line)) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::vector<std::string> fields = Split(trimmed, '|');
    if (fields.size() < 3) continue;
    std::vector<TextPart> parts;
    std::string why;
    if (!ParseText(fields[2], &parts, &why)) continue;
    for (const TextPart& p : parts) {
      if (!p.slot && seen.insert(p.words).second) pieces.push_back(p.words);
    }
  }
  return pieces;
}

// Gives the words for the sample numbers set aside for spoken numbers. The ranges are 3 to 77, 114
// to 151 without 133, and 749 to 851 without 816. The offsets are a fixed numbering, so changing
// one moves words to other samples and may overwrite a neighbour's.
std::map<int, std::string> MkNumberSampleTexts() {
  std::map<int, std::string> t;
  auto hundred = [](int h) { return Small(h) + " hundred"; };
  // Band 10000: 1-19, whole tens, tens before a unit, units after one, whole hundreds,
  // 101-119, and "h hundred and" before the rest.
  for (int n = 1; n <= 19; ++n) t[n + 2] = Small(n);
  for (int k = 2; k <= 9; ++k) t[k + 20] = Tens(k);
  // The tens appear twice because a whole ten and a ten before a unit have separate samples: 40 is
  // sample 24, while 42 uses 32 for "forty" and 39 for "two".
  for (int k = 2; k <= 9; ++k) t[k + 28] = Tens(k);
  for (int u = 1; u <= 9; ++u) t[u + 37] = Small(u);
  for (int h = 1; h <= 6; ++h) t[h + 46] = hundred(h);
  for (int n = 101; n <= 119; ++n) t[n - 42] = "one hundred and " + Small(n - 100);
  // 53 is both "seven hundred" (h + 46) and "one hundred and" (h + 52); 700 is never spoken.
  for (int h = 1; h <= 6; ++h) t[h + 52] = hundred(h) + " and";
  // Band 10100: the same words in its own samples; a whole ten is followed by the pause.
  for (int n = 1; n <= 19; ++n) t[n + 113] = Small(n);
  for (int k = 2; k <= 9; ++k) t[k + 132] = Tens(k);
  t[kPauseSample] = "";
  for (int u = 1; u <= 9; ++u) t[u + 142] = Small(u);
  // Band 10200.
  for (int n = 1; n <= 19; ++n) t[n + 796] = Small(n);
  for (int k = 2; k <= 9; ++k) t[k + 815] = Tens(k);
  for (int h = 1; h <= 6; ++h) t[h + 824] = hundred(h);
  for (int h = 1; h <= 6; ++h) t[h + 781] = hundred(h) + " and";
  // This run starts at k = 1, so "ten" is included, unlike the runs of tens from twenty above.
  for (int k = 1; k <= 9; ++k) t[k + 830] = Tens(k);
  for (int h = 1; h <= 6; ++h) t[h + 839] = hundred(h) + " and ninety";
  // Band 10300.
  for (int n = 1; n <= 19; ++n) t[n + 748] = Small(n);
  for (int k = 2; k <= 9; ++k) t[k + 766] = Tens(k);
  for (int h = 1; h <= 6; ++h) t[h + 775] = hundred(h);
  for (int k = 1; k <= 9; ++k) t[k + 787] = Tens(k);
  for (int h = 1; h <= 6; ++h) t[h + 845] = hundred(h) + " and ninety";
  return t;
}

// Combines the fixed number words with the phrases of the rules, which fill the free numbers from
// 3 upward. As 3 to 77 are taken, the first phrase gets 78; 113 is followed by 133, then 152.
// `pieces` receives the reverse lookup the assembler needs and may be null.
std::map<int, std::string> MkCommentarySampleTexts(const std::string& source, std::map<std::string, int>* pieces) {
  std::map<int, std::string> t = MkNumberSampleTexts();
  t[kTestSample] = "This is your commentator. Testing, one, two, three.";
  int next = 3;
  for (const std::string& piece : MkRuleTextPieces(source)) {
    while (next < kSampleCount && t.count(next) != 0) ++next;
    // Pieces left over when the numbers run out get none, and MkAssembleRules then fails on the
    // first rule that uses one.
    if (next >= kSampleCount) break;
    t[next] = piece;
    if (pieces != nullptr) (*pieces)[piece] = next;
  }
  return t;
}

// The source of the rules, one per line: category and flags, condition, text, then optional set
// statements, divided by bars. Distances in yards and feet are spoken only below 700, because the
// number samples stop at six hundreds. Adding or rewording a phrase can shift the sample numbers
// of later ones, which changes the speech key and has all the speech made again.
const std::string& MkEnglishCommentator() {
  static const std::string kSource = R"(# The English commentator. Facts: 124 yards to the pin, 125 feet, 1 the hole, 13 the hole's
# yards from the tee, 14 par, 15 stroke index, 131 strokes so far, 132 score to par before this
# stroke, 165 the lie's surface (1 green, 2 fringe, 4 fairway, 5-7 rough, 8 sand), 166 lie class,
# 177 direction in degrees, 179 curve (-4..4), 183 power x 100, 181 the shot flag, 186 carry in
# yards, 187 shot yards, 189 yards left, 190 feet left, 193 surface at rest, 194 class at rest
# (13 holed, 14 off the course, 18 water), 199 first landing surface, 204 its class, 209 the
# nearest approach in inches, 211 the shot's rating, 222 place, 223 players level, 155 round to par.

# ---- 0: before the shot ----
0 | [200] | Lining up the shot.
0 | [150] | Let's see what happens here.
0 | V124 0 > V124 700 < and [300] | {124} yards to the pin.
0 | V131 0 == V14 3 == and V13 700 < and [450] | Hole {1}, a par three of {13} yards.
0 | V131 0 == V14 4 == and V13 700 < and [450] | Hole {1}, a par four of {13} yards.
0 | V131 0 == V14 5 == and V13 700 < and [450] | Hole {1}, a long par five, {13} yards.
0 | V131 0 == V15 1 == and [500] | This is the hardest hole on the course.
0 | V166 5 == [550] | In the sand. This needs a delicate touch.
0 | V165 1 == V125 10 < and V125 0 > and [550] | A short putt, {125} feet.
0 | V165 1 == V125 9 > and V125 700 < and [500] | A long putt, {125} feet to the hole.
0 | V166 3 >= V166 4 <= and [450] | From the rough. Not an easy lie.
0 | V124 249 > V124 700 < and V131 0 > and [400] | Still a long way to go, {124} yards.

# ---- 1: in the air ----
1 | [200] | And it's away.
1 | [180] | Up it goes.
1 | V183 99 > [400] | Everything into that one.
1 | V183 40 < V183 0 > and [350] | A gentle swing.
1 | A179 3 >= [450] | A lot of curve on that one.
1 | A177 4 > [400] | That's off the line.
1 | A177 1 < A179 1 < and [450] | Straight down the middle.
1 | V181 1 == [300] | A controlled shot.
1 | V186 200 > V186 700 < and [350] | That's a big hit.

# ---- 2: bounce and roll ----
2 | [200] | Down it comes.
2 | [150] | There's the bounce.
2 | V199 1 == [500] | It lands on the green.
2 | V199 4 == [450] | Down on the fairway.
2 | V199 2 == [450] | Just on the fringe.
2 | V199 8 == [550] | Oh, into the sand.
2 | V199 5 >= V199 7 <= and [450] | That's in the rough.
2 | V186 9 > V186 700 < and [350] | It carried {186} yards.
2 | V199 15 == [600] | Splash.

# ---- 3: passing the hole ----
3 | [200] | Let's see where it stops.
3 | [150] | Still rolling.
3 | V209 12 < [700] | Oh, it shaved the hole!
3 | V209 36 < V209 0 > and [550] | Close, {209} inches.
3 | V209 120 < [400] | Passing the hole.
3 | V209 60 < [450] | That was near.
3 | V189 0 > V189 30 < and [300] | Slowing down now.
3 | V165 1 == [250] | It's tracking.

# ---- 4: the result ----
4 | [200] | And there it stops.
4 | V194 13 == [900] | In the hole!
4 | V194 13 == V131 0 == and [2000] | A hole in one! Unbelievable!
4 | V194 13 == V132 -3 == and [1500] | An eagle!
4 | V194 13 == V132 -2 == and [1200] | That's a birdie.
4 | V194 13 == V132 -1 == and [1000] | Holed for par.
4 | V194 13 == V132 0 == and [950] | A bogey on this hole.
4 | V194 18 == [900] | Into the water. That will cost a stroke.
4 | V194 14 == [900] | Out of bounds.
4 | V193 1 == V194 13 != and V190 0 > and V190 700 < and [600] | On the green, {190} feet from the hole.
4 | V193 8 == [550] | In a bunker.
4 | V193 4 == [450] | Sitting nicely on the fairway.
4 | V193 5 >= V193 7 <= and [450] | In the rough.
4 | V194 13 != V189 0 > and V189 700 < and [350] | {189} yards left.
4 | V211 3 >= V194 13 != and [400] | A fine shot.
4 | V211 -2 <= [400] | Not the best.
4 | V187 249 > V187 700 < and [450] | A big hit, {187} yards.

# ---- 5: the summary ----
5 | [200] | Let's see how the others do.
5 | [150] | On we go.
5 | V222 1 == V223 0 == and [600] | Leading the field.
5 | V222 1 == V223 0 > and [550] | Sharing the lead.
5 | V222 1 > V222 700 < and [450] | In position {222}.
5 | V155 0 < [400] | Under par for the round.
5 | V155 0 == [400] | Level par for the round.
5 | V155 0 > V155 700 < and [400] | {155} over par for the round.
5 | V142 1 > V142 700 < and [700] | Birdies on the last {142} holes.
)";
  return kSource;
}

// Writes the count and then one offset more than there are samples, so that the length of sample s
// is offset s + 1 less offset s. Sizes 0, 0 and 100 give offsets 0, 0, 0, 100. A number without
// sound has two equal offsets. The offsets fit only a sample file made from the same vector.
std::vector<uint8_t> MkEncodeSampleIndex(const std::vector<std::vector<uint8_t>>& samples) {
  std::vector<uint8_t> index;
  MkAppendU16(index, kSampleCount);
  uint32_t offset = 0;
  for (int s = 0; s <= kSampleCount; ++s) {
    MkAppendU32(index, offset);
    if (s < kSampleCount && static_cast<size_t>(s) < samples.size()) offset += static_cast<uint32_t>(samples[static_cast<size_t>(s)].size());
  }
  return index;
}

std::vector<uint8_t> MkEncodeSampleFile(const std::vector<std::vector<uint8_t>>& samples) {
  std::vector<uint8_t> file;
  for (const auto& s : samples) file.insert(file.end(), s.begin(), s.end());
  return file;
}

std::vector<uint8_t> MkCodeSpeechSample(const std::vector<int16_t>& pcm) {
  // Starting from the first sample value spares the coder a jump at the beginning.
  MkCodecState state{pcm.empty() ? 0 : pcm.front(), 16};
  // Encoding moves `state` on, so the starting values are copied for the four-byte header, where a
  // decoder has to pick them up.
  const MkCodecState start = state;
  std::vector<uint8_t> out;
  MkAppendU16(out, static_cast<uint16_t>(start.sample));
  MkAppendU16(out, static_cast<uint16_t>(start.index));
  // Empty input is coded as eight zero samples, so the encoder is not handed an empty block.
  const std::vector<int16_t> body = pcm.empty() ? std::vector<int16_t>(8, 0) : pcm;
  const std::vector<uint8_t> code = MkEncodeDelta(body.data(), body.size(), &state);
  out.insert(out.end(), code.begin(), code.end());
  return out;
}

// Gives the sound of one text: silence for the empty text, speech when asked for and obtained,
// otherwise tones. `spoken` becomes true only for real speech, which lets the caller count it.
std::vector<int16_t> MkSpeakText(const std::string& text, bool useEspeak, bool* spoken) {
  *spoken = false;
  if (text.empty()) return std::vector<int16_t>(static_cast<size_t>(0.15 * kRate), 0);  // the short pause
  if (useEspeak) {
    std::vector<int16_t> pcm = MkSynthesise(text, 160);
    // Quiet lead-in and tail cut to 20 ms each, so numbers join their words naturally.
    size_t first = 0, last = pcm.size();
    while (first < pcm.size() && std::abs(pcm[first]) < 400) ++first;
    while (last > first && std::abs(pcm[last - 1]) < 400) --last;
    // If the synthesiser returned nothing, or nothing as loud as 400, the two ends have met and
    // the text falls through to tones.
    if (last > first) {
      const size_t margin = static_cast<size_t>(0.02 * kRate);
      // The indices are unsigned, so subtracting the 441-sample margin from a smaller `first`
      // would wrap round to a huge value.
      first = first > margin ? first - margin : 0;
      last = std::min(pcm.size(), last + margin);
      *spoken = true;
      return std::vector<int16_t>(pcm.begin() + static_cast<std::ptrdiff_t>(first), pcm.begin() + static_cast<std::ptrdiff_t>(last));
    }
  }
  return Tones(text);
}

// Writes the six rule files on each run, but makes the speech again only when its key has changed
// or one of its two files is gone. Rules and speech draw their sample numbers from the same
// `pieces` map, which keeps them in step.
bool MkWriteCommentary(const std::string& out) {
  const std::string& source = MkEnglishCommentator();
  std::map<std::string, int> pieces;
  const std::map<int, std::string> texts = MkCommentarySampleTexts(source, &pieces);
  std::array<std::vector<uint8_t>, 6> files;
  std::string error;
  if (!MkAssembleRules(source, [&](const std::string& p) { return pieces.count(p) ? pieces.at(p) : -1; }, &files, &error)) {
    std::fprintf(stderr, "mkdata: %s\n", error.c_str());
    return false;
  }
  for (int k = 0; k < 6; ++k) {
    if (!MkWriteBytes(out + "/DATA/" + kStems[k] + "ENG", files[static_cast<size_t>(k)])) return false;
  }
  const std::string folder = out + "/SFX";
  // The result is not looked at because mkdir also fails when the folder already exists; a folder
  // that really is missing shows up when the files are written.
  mkdir(folder.c_str(), 0755);
  const bool espeak = EspeakAvailable();
  // The hash covers the texts but not the code that voices them, so a change to the synthesis,
  // trimming or coding needs a new version in this string to take effect.
  uint64_t hash = Fnv(1469598103934665603ull, "teemark commentary speech 2");
  // Including the voice means that tone patterns are replaced once espeak-ng becomes available.
  hash = Fnv(hash, espeak ? "espeak-ng" : "tones");
  for (const auto& [sample, text] : texts) hash = Fnv(Fnv(hash, std::to_string(sample)), text);
  char key[32];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  const std::string keyPath = folder + "/speech.key";
  const std::string indexPath = folder + "/D2IDXENG.22A";
  const std::string samplePath = folder + "/D2SFXENG.22A";
  {
    std::ifstream old(keyPath);
    std::string line;
    if (std::getline(old, line) && line == key && Exists(indexPath) && Exists(samplePath)) return true;
  }
  // Numbers without a text keep an empty vector and so take no room in the sample file.
  std::vector<std::vector<uint8_t>> samples(kSampleCount);
  size_t byEspeak = 0;
  for (const auto& [sample, text] : texts) {
    bool spoken = false;
    samples[static_cast<size_t>(sample)] = MkCodeSpeechSample(MkSpeakText(text, espeak, &spoken));
    if (spoken) ++byEspeak;
  }
  std::printf("mkdata: commentary speech: %zu of %zu samples spoken by espeak-ng%s\n", byEspeak, texts.size(),
              espeak ? "" : " (espeak-ng not found: tone patterns)");
  if (!MkWriteBytes(indexPath, MkEncodeSampleIndex(samples)) || !MkWriteBytes(samplePath, MkEncodeSampleFile(samples))) return false;
  // Written after both sound files, so a run that fails on either does not record the new key.
  std::ofstream keyFile(keyPath, std::ios::trunc);
  keyFile << key << "\n";
  return static_cast<bool>(keyFile);
}

// Builds the fact text of one hole, numbered from 1: a row of 12 values for the hole, then a row
// of 7 for each of the four tees. Places without a fact are filled with -100 to keep the row
// lengths fixed.
std::string MkHoleFactText(const MkCourseModel& course, int hole) {
  const MkHoleModel& h = course.holes[static_cast<size_t>(hole - 1)];
  int sand = 0;
  for (const MkArea& area : h.areas) sand += area.surface == kMkSurfaceSand ? 1 : 0;
  std::string text = "// Commentary facts of hole " + std::to_string(hole) + ": the hole, water (1/0), bunkers,\r\n";
  text += "// then per tee (WOM, MEN, MDL, CHM): yards, par, stroke index, length rank (1 longest).\r\n";
  text += "// -100 marks a fact the commentator has no value for.\r\n";
  text += "PW_PerHoleGeneral\r\n{\r\n  { " + std::to_string(hole) + " " + std::to_string(h.water.empty() ? 0 : 1) + " " +
          std::to_string(sand);
  for (int i = 3; i < 12; ++i) text += " -100";
  text += " }\r\n";
  for (int tee = 0; tee < 4; ++tee) {
    const int yards = h.LengthYards(tee);
    int rank = 1;
    // Counts the holes that are strictly longer, so equal lengths share a rank: 400, 380, 380 and
    // 350 yards rank 1, 2, 2 and 4. The hole itself adds nothing.
    for (const MkHoleModel& other : course.holes) rank += other.LengthYards(tee) > yards ? 1 : 0;
    text += "  { " + std::to_string(yards) + " " + std::to_string(h.par) + " " + std::to_string(h.strokeIndex) + " " +
            std::to_string(rank) + " -100 -100 -100 }\r\n";
  }
  text += "}\r\n";
  return text;
}

// Writes the installed and the disc copy of each hole's facts. The cipher starts from its default
// state for each file, so both copies come out identical. The course must have 18 holes, and the
// first failed write ends the work with the earlier files left in place.
bool MkWriteHoleFactFiles(const std::string& out, const MkCourseModel& course) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", course.number);
  for (const std::string& folder : {out + "/course" + number + "/GENERAL", out + "/cd/TEEMARK/course" + number + "/GENERAL"}) {
    for (int hole = 1; hole <= 18; ++hole) {
      char name[32];
      std::snprintf(name, sizeof name, "/HOLE%02d.CIF", hole);
      const std::string text = MkHoleFactText(course, hole);
      const std::vector<uint8_t> bytes(text.begin(), text.end());
      if (!MkWriteEncipheredFile(folder + name, bytes)) return false;
    }
  }
  return true;
}
