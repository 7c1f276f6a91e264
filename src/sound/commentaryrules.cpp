// Commentary phrase rules and choice (see commentaryrules.h).
#include "sound/commentaryrules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/utility.h"
#include "platform/statereset.h"
#include "sound/commentary.h"
#include "sound/manager.h"

namespace {

constexpr SystemOption kOptTalkativeness = 25;
// Indexed by category number: CmntLoadRules loads entry k into categories[k], so reordering the
// stems would make each event draw from the wrong rules.
constexpr const char* kStems[kCmntCategoryCount] = {"shotpre2.", "intheai2.", "bncerol2.",
                                                    "passhol2.", "result2.", "summary2."};
constexpr u32 kStackDepth = 64;
// A clause that yields either of these replaces the sum so far and freezes the weight. A '#'
// literal is a signed 16-bit number and reaches at most 32767, so 32768 can only come from a fact
// or from arithmetic.
constexpr i32 kWeightFixed = 32767;
constexpr i32 kWeightFixed2 = 32768;

// Offsets into Category::bytes, not pointers. They hold only for the bytes that IndexRecords last
// scanned.
struct Record {
  u32 begin = 0;  // first byte after "<RS>"
  u32 end = 0;    // the next marker
  bool terminated = true;
};

// One rule file with its repetition state. factor, penalty and lastScore run parallel to records
// by index, and only the first kCmntMaxRecords records can be scored or aged.
struct Category {
  std::vector<u8> bytes;
  std::vector<Record> records;
  // What a penalty is multiplied by at each ageing step. 0 means no ageing is running, and a
  // negative value bars the record until the category is indexed again.
  std::array<f32, kCmntMaxRecords> factor{};
  std::array<i16, kCmntMaxRecords> penalty{};
  std::array<i32, kCmntMaxRecords> lastScore{};
};

// A phrase chosen by CmntBuildPhrase and waiting for CmntCommitPhrase. setOffset counts from the
// start of the record and points just after its sample list, where the set statements begin.
struct Pass {
  i32 record = -1;
  u32 setOffset = 0;
  u32 category = 0;
};

// The phrase rules' state: one struct, which the tests' one reset makes fresh.
struct CmntRulesState {
  // The work copy that the rule scripts read and write. The first kCmntRecordWords entries are
  // replaced by a player's record for each phrase; the shared words from kCmntSharedBase on are
  // not part of that copy and carry over from player to player.
  std::array<i32, kCmntFactCount> facts;
  std::array<Category, kCmntCategoryCount> categories;
  bool loaded = false;
  i32 bias = 0;
  u16 ageCounter = 0;
  // Counts result phrases (category 4) that could not be said: at 1 the next result request
  // becomes a summary (5), and above 1 result requests are refused. A phrase built for category 0
  // to 3 sets it back to 0.
  i32 fallback = 0;
  std::array<Pass, 2> passes;
  // Unlike passes, this outlives the commit, so CmntChosenRecord can still report the choice
  // afterwards.
  std::array<i32, 2> lastChosen = {-1, -1};
  u32 lastCategory = 0;
  // The context of the last phrase built: player slot, hole (word 1) and strokes (word 131).
  i32 lastPlayer = -2;
  // With lastPlayer at -2, which no slot lookup gives (a record not found is -1), the first phrase
  // after a reset counts as a new context.
  i32 lastHole = kCmntUnset;
  i32 lastStrokes = kCmntUnset;
};
CmntRulesState gCmntRules;

i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }
// Keeps the low 32 bits, so script arithmetic overflows in a defined way: 2147483647 + 1 becomes
// -2147483648. Scores and weights go through Clamp32 instead, because a wrapped score would turn a
// strong record into an excluded one.
i32 Wrap(i64 v) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(v))); }
i32 BigI16(std::span<const u8> r, size_t at) { return static_cast<i16>(static_cast<u16>(r[at] << 8 | r[at + 1])); }
u16 BigU16(std::span<const u8> r, size_t at) { return static_cast<u16>(r[at] << 8 | r[at + 1]); }

// The bound is capped before the cast to i16: 40000 would otherwise turn into -25536. Zero or a
// negative bound gives 0 without using up a random number.
i32 RandomBelow(i32 n) { return n <= 0 ? 0 : UtlRandomRange(static_cast<i16>(std::min(n, 32767))); }

// Splits the file at its markers. A record runs from "<RS>" to the next "<RS>" or "<ER>", and
// "<ER>" ends the scan, so bytes after it are ignored. All repetition state is cleared too, since
// it belongs to record indices that may now mean other phrases.
void IndexRecords(Category& c) {
  c.records.clear();
  const std::vector<u8>& b = c.bytes;
  auto markerAt = [&](size_t at, const char* m) { return at + 4 <= b.size() && std::memcmp(&b[at], m, 4) == 0; };
  size_t at = 0;
  // Leading bytes before the first record are not part of any record.
  while (at + 4 <= b.size() && !markerAt(at, "<RS>") && !markerAt(at, "<ER>")) ++at;
  while (markerAt(at, "<RS>")) {
    Record r;
    r.begin = static_cast<u32>(at + 4);
    size_t next = at + 4;
    while (next + 4 <= b.size() && !markerAt(next, "<RS>") && !markerAt(next, "<ER>")) ++next;
    if (next + 4 > b.size()) {
      // No end mark: the record runs to the end of the file and cannot be trusted.
      r.end = static_cast<u32>(b.size());
      // The record is kept in the list, so it still counts in CmntRecordCount, but ScoreRecord
      // excludes it by this flag.
      r.terminated = false;
      c.records.push_back(r);
      break;
    }
    r.end = static_cast<u32>(next);
    c.records.push_back(r);
    at = next;
  }
  c.factor.fill(0.0f);
  c.penalty.fill(0);
  c.lastScore.fill(kCmntExcluded);
}

std::span<const u8> RecordBytes(const Category& c, u32 index) {
  const Record& r = c.records[index];
  return std::span<const u8>(c.bytes).subspan(r.begin, r.end - r.begin);
}

// The flag entries of a record. `eligible` as the pass demands; *pos after them.
struct Flags {
  bool eligible = false;
  i32 link = -1;
};
// Each entry is four bytes: 'F', a kind and a little-endian 16-bit value. Kind 'F' names the
// follow-on this record asks for and kind 'S' a link it answers. A first pass (pendingLink below
// 0) rejects records with an 'S' entry; a second pass takes only those whose 'S' equals the link.
// For example, a record with 'F' 7 hands on 7, and then only records with 'S' 7 qualify.
Flags ParseFlags(std::span<const u8> r, size_t* pos, i32 pendingLink) {
  Flags f;
  bool malformed = false;
  bool hasFollowOnFor = false;
  bool matches = false;
  bool hasLink = false;
  size_t at = *pos;
  while (at < r.size() && r[at] == 'F') {
    if (at + 4 > r.size()) {
      malformed = true;
      break;
    }
    const u8 kind = r[at + 1];
    const u16 value = ReadLeU16(&r[at + 2]);
    at += 4;
    if (kind == 'F') {
      f.link = value;
      hasLink = true;
    } else if (kind == 'R') {
      // The draw goes into the last fact of the table before this record's condition runs, so the
      // condition can test it. The next record with an 'R' entry overwrites it.
      gCmntRules.facts[kCmntFactCount - 1] = RandomBelow(value);
    } else if (kind == 'S') {
      hasFollowOnFor = true;
      if (static_cast<i32>(value) == pendingLink) matches = true;
    } else {
      malformed = true;
      break;
    }
  }
  *pos = at;
  if (malformed) return f;
  if (pendingLink < 0) {
    f.eligible = !hasFollowOnFor;
  } else {
    // A record that asks for a follow-on itself cannot be one, so a chain ends after two phrases.
    f.eligible = matches && !hasLink;
    f.link = -1;
  }
  return f;
}

bool IsUnset(i32 v) { return !CmntIsSet(v); }

// Pops two values; false when the stack holds fewer.
struct Stack {
  std::array<i32, kStackDepth> v{};
  u32 n = 0;
  bool Push(i32 x) {
    if (n >= kStackDepth) return false;
    v[n++] = x;
    return true;
  }
  // The value pushed first comes back in *a, which keeps operands in written order: 10, 3, '-'
  // gives 7. Two slots are freed, so the callers can push one result without checking for a full
  // stack.
  bool Pop2(i32* a, i32* b) {
    if (n < 2) return false;
    *b = v[--n];
    *a = v[--n];
    return true;
  }
};

// a op b for the arithmetic bytes (42 * 43 + 45 - 47 /, and 61 = in weight expressions); false
// for a division by 0.
bool Arithmetic(u8 op, i32 a, i32 b, i32* out) {
  switch (op) {
    case '*': *out = Wrap(i64{a} * b); return true;
    case '+': *out = Wrap(i64{a} + b); return true;
    case '-': *out = Wrap(i64{a} - b); return true;
    case '/':
      if (b == 0) return false;
      *out = Wrap(i64{a} / b);
      return true;
    case '=': *out = a == b ? 1 : 0; return true;
    default: return false;
  }
}

// A weight expression up to ',' or ']'. The byte that ended it is left at r[*pos - 1].
bool EvalWeightExpr(std::span<const u8> r, size_t* pos, i32* value, u8* ender) {
  Stack s;
  size_t at = *pos;
  for (;;) {
    if (at >= r.size()) return false;
    const u8 b = r[at++];
    if (b == ',' || b == ']') {
      *ender = b;
      break;
    }
    if (b == '#' || b == 'V') {
      if (at + 2 > r.size()) return false;
      i32 x = 0;
      if (b == '#') {
        x = BigI16(r, at);
      } else {
        const u16 n = BigU16(r, at);
        if (n >= kCmntFactCount) return false;
        x = gCmntRules.facts[n];
      }
      at += 2;
      if (!s.Push(x)) return false;
    } else if (b == '*' || b == '+' || b == '-' || b == '/' || b == '=') {
      i32 a = 0, c = 0, out = 0;
      if (!s.Pop2(&a, &c) || !Arithmetic(b, a, c, &out)) return false;
      s.Push(out);
    }
  }
  *value = s.n > 0 ? s.v[s.n - 1] : 0;
  *pos = at;
  return true;
}

// The set statements from `at`: calls `each(fact, op, operand)` for every well-formed one and
// returns the position after them and the hold.
template <typename Each>
size_t WalkSetStatements(std::span<const u8> r, size_t at, i32* hold, Each each) {
  while (at + 7 <= r.size() && r[at] == 'S') {
    const u16 fact = BigU16(r, at + 1);
    const u8 op = r[at + 3];
    const bool byFact = r[at + 4] == 'V';
    const i32 literal = BigI16(r, at + 5);
    const u16 operandFact = BigU16(r, at + 5);
    at += 7;
    // A statement on a fact outside the table, or whose operand is one, does nothing.
    if (fact >= kCmntFactCount || (byFact && operandFact >= kCmntFactCount)) continue;
    each(fact, op, byFact ? gCmntRules.facts[operandFact] : literal);
  }
  *hold = kCmntDefaultHold;
  // The hold is a little-endian 32-bit number, unlike the big-endian operands above, and counts
  // only directly after the last statement.
  if (at + 5 <= r.size() && r[at] == 'H') {
    *hold = ReadLeI32(&r[at + 1]);
    at += 5;
  }
  return at;
}

// Works on the work copy only; CmntCommitPhrase writes the result to the player's record. An
// unknown operation returns before the bias is touched.
void ApplySetStatement(u16 fact, u8 op, i32 operand) {
  i32& f = gCmntRules.facts[fact];
  switch (op) {
    case 1: f = operand; break;
    case 2: f = Wrap(i64{f} + operand); break;
    case 3: f = Wrap(i64{f} - operand); break;
    case 4: f = Wrap(i64{f} * operand); break;
    case 5:
      if (operand != 0) f = Wrap(i64{f} / operand);
      break;
    case 6:
      // Keeps a counter inside a range: with operand 4, a value of 3 stays and 4 goes back to 0.
      if (!(f < operand)) f = 0;
      break;
    case 7: f = RandomBelow(operand); break;
    default: return;
  }
  // The bias moves whenever a known operation names one of these facts, whatever value results.
  // ScoreRecord takes twice the bias off records that set fact 60 or 73 to a nonzero value, so
  // such phrases hold each other back until the bias drains.
  if (fact == 60 || fact == 73) gCmntRules.bias += 25;
  if (fact == 59 || fact == 101 || fact == 83 || fact == 85 || fact == 103) gCmntRules.bias = std::max(0, gCmntRules.bias - 10);
}

// Scores one record; kCmntExcluded when it takes no part. *link the record's follow-on link.
i32 ScoreRecord(u32 category, u32 index, i32 pendingLink, i32* link, u32* listAt) {
  const Category& c = gCmntRules.categories[category];
  if (index >= kCmntMaxRecords || !c.records[index].terminated) return kCmntExcluded;
  const std::span<const u8> r = RecordBytes(c, index);
  size_t at = 0;
  const Flags flags = ParseFlags(r, &at, pendingLink);
  if (!flags.eligible) return kCmntExcluded;
  *link = flags.link;
  const CmntConditionResult cond = CmntEvalCondition(r, &at);
  if (!cond.ok || cond.result == 0) return kCmntExcluded;
  size_t setsAt = 0;
  *listAt = static_cast<u32>(at);
  if (!CmntCheckSampleList(r, at, gCmntRules.facts, &setsAt)) return kCmntExcluded;
  if (c.factor[index] < 0.0f) return kCmntExcluded;
  i64 weight = cond.weight;
  if (gCmntRules.bias > 0) {
    bool repeats = false;
    i32 hold = 0;
    // A dry run: the statements are read for what they would do, and nothing is stored. With a
    // bias of 25 a weight of 120 drops to 70.
    WalkSetStatements(r, setsAt, &hold, [&](u16 fact, u8 op, i32 operand) {
      if ((fact == 60 || fact == 73) && op == 1 && operand != 0) repeats = true;
    });
    if (repeats) weight = std::max<i64>(0, weight - 2 * i64{gCmntRules.bias});
  }
  // Shared word 12 is the talkativeness threshold, 200 at setting 50, so a weight of 500 scores
  // 300. Once the phrase has been said its penalty of 10000 pushes that below 10 and excludes it,
  // while a fixed weight of 32767 still scores 22567.
  const i64 score = weight - c.penalty[index] - gCmntRules.facts[kCmntSharedBase + 12];
  if (score < 10) return kCmntExcluded;
  return Clamp32(score);
}

struct Candidate {
  u32 record = 0;
  i32 score = 0;
  i32 link = -1;
  u32 listAt = 0;  // where the record's 'P' list starts
};

u32 DrawRandom32() {
  const u32 high = UtlRandom() >> 16;
  const u32 low = UtlRandom() >> 16;
  return high << 16 | low;
}

// Draws among the ten best until a phrase fits the budget. The chosen candidate's index into
// `candidates`, or -1.
i32 ChoosePhrase(u32 category, std::vector<Candidate>& candidates, u32 maxBytes, CmntSampleList* list,
                 u32* length, u32* setOffset) {
  const u32 n = std::min<u32>(static_cast<u32>(candidates.size()), kCmntDrawCount);
  std::array<bool, kCmntDrawCount> drawn{};
  i64 sum = 0;
  for (u32 i = 0; i < n; ++i) sum += candidates[i].score;
  const Category& c = gCmntRules.categories[category];
  for (u32 attempt = 0; attempt < n && sum > 0; ++attempt) {
    const i64 r = static_cast<i64>(DrawRandom32() % static_cast<u64>(sum));
    i64 running = 0;
    i32 take = -1;
    for (u32 i = 0; i < n; ++i) {
      if (drawn[i]) continue;
      running += candidates[i].score;
      take = static_cast<i32>(i);
      if (running > r) break;
    }
    if (take < 0) break;
    drawn[static_cast<size_t>(take)] = true;
    sum -= candidates[static_cast<size_t>(take)].score;
    const u32 index = candidates[static_cast<size_t>(take)].record;
    const std::span<const u8> rec = RecordBytes(c, index);
    size_t at = candidates[static_cast<size_t>(take)].listAt;
    u32 bytes = 0;
    if (!CmntBuildSampleList(&bytes, rec, &at, list, gCmntRules.facts)) continue;
    // Strictly less, so a budget of 0 lets nothing through, although every record has been scored
    // and the facts derived by then.
    if (bytes < maxBytes) {
      *length = bytes;
      *setOffset = static_cast<u32>(at);
      return take;
    }
  }
  *list = CmntSampleList{};
  return -1;
}

void CopyRecordIn(MemHandle record) {
  // The words are stored little-endian whatever the machine, hence the conversion word by word
  // instead of a block copy.
  const u8* p = MemPointer<u8>(record);
  for (u32 i = 0; i < kCmntRecordWords; ++i) gCmntRules.facts[i] = ReadLeI32(p + 4 * i);
}

void CopyRecordOut(MemHandle record) {
  u8* p = MemPointer<u8>(record);
  for (u32 i = 0; i < kCmntRecordWords; ++i) WriteLeI32(p + 4 * i, gCmntRules.facts[i]);
}

}  // namespace

std::span<i32, kCmntFactCount> CmntFacts() { return gCmntRules.facts; }
// A word past the end is redirected to the last shared word, so the reference stays inside the
// table.
i32& CmntShared(u32 word) { return gCmntRules.facts[kCmntSharedBase + std::min(word, kCmntSharedWords - 1)]; }

// Runs a postfix script up to a newline byte. The top of the stack is the result, and the weight
// is gathered by '[' clauses on the way. *pos moves only when the newline is reached, so after a
// failure or an unset fact the caller must not read on from it.
CmntConditionResult CmntEvalCondition(std::span<const u8> r, size_t* pos) {
  CmntConditionResult out;
  Stack s;
  // Starting from 1 makes an empty condition true and lets a '[' clause stand before any test.
  s.Push(1);
  i32 weight = 0;
  size_t at = *pos;
  auto fail = [&]() {
    out.ok = false;
    out.result = 0;
    return out;
  };
  for (;;) {
    if (at >= r.size()) return fail();
    const u8 b = r[at++];
    switch (b) {
      // Operand bytes are stepped over by their own opcodes, so a 10 inside a number does not end
      // the script.
      case 10:
        out.ok = true;
        out.result = s.n > 0 ? s.v[s.n - 1] : 0;
        out.weight = weight;
        *pos = at;
        return out;
      case '!':
        if (s.n == 0) return fail();
        s.v[s.n - 1] = s.v[s.n - 1] == 0 ? 1 : 0;
        break;
      case '#':
        if (at + 2 > r.size() || !s.Push(BigI16(r, at))) return fail();
        at += 2;
        break;
      case '&': case '|': case '<': case '>': case '=': case '^': case '{': case '}': {
        i32 a = 0, c = 0;
        if (!s.Pop2(&a, &c)) return fail();
        bool v = false;
        switch (b) {
          case '&': v = a != 0 && c != 0; break;
          case '|': v = a != 0 || c != 0; break;
          case '<': v = a < c; break;
          case '>': v = a > c; break;
          case '=': v = a == c; break;
          case '^': v = a != c; break;
          case '{': v = a <= c; break;
          default: v = a >= c; break;
        }
        s.Push(v ? 1 : 0);
        break;
      }
      case 'V':
      case '@': {
        // One more byte stands between '@' and the fact number, and it is skipped unread.
        if (b == '@') ++at;
        if (at + 2 > r.size()) return fail();
        const u16 n = BigU16(r, at);
        at += 2;
        if (n >= kCmntFactCount) return fail();
        const i32 value = gCmntRules.facts[n];
        // This ends the script at once, so an unset fact makes the record fail even as one side of
        // an '|' whose other side is true.
        if (IsUnset(value)) {
          // An unset fact ends the script false; the record is simply not eligible.
          out.ok = true;
          out.result = 0;
          out.weight = weight;
          return out;
        }
        // The absolute value is taken in 64 bits because that of INT32_MIN does not fit in 32; the
        // clamp makes it 2147483647.
        if (!s.Push(b == '@' ? Clamp32(std::llabs(i64{value})) : value)) return fail();
        break;
      }
      case '~':
        if (at + 2 > r.size()) return fail();
        if (!s.Push(RandomBelow(100) < BigI16(r, at) ? 1 : 0)) return fail();
        at += 2;
        break;
      // Adds to the weight by the current top, which stays on the stack. [50,20] adds 50 when the
      // top is nonzero and 20 when it is 0; [50] adds nothing when it is 0. Both expressions are
      // parsed even if the weight is already fixed, to get past the closing bracket.
      case '[': {
        if (s.n == 0) return fail();
        const bool top = s.v[s.n - 1] != 0;
        i32 x = 0, y = 0;
        u8 ender = 0;
        if (!EvalWeightExpr(r, &at, &x, &ender)) return fail();
        bool hasY = false;
        if (ender == ',') {
          if (!EvalWeightExpr(r, &at, &y, &ender) || ender != ']') return fail();
          hasY = true;
        }
        // Once the weight is fixed at 32767 or 32768 the later clauses change nothing.
        if (weight == kWeightFixed || weight == kWeightFixed2) break;
        if (top || hasY) {
          const i32 add = top ? x : y;
          weight = (add == kWeightFixed || add == kWeightFixed2) ? add : Clamp32(i64{weight} + add);
        }
        break;
      }
      case '*': case '+': case '-': case '/': {
        i32 a = 0, c = 0, v = 0;
        if (!s.Pop2(&a, &c) || !Arithmetic(b, a, c, &v)) return fail();
        s.Push(v);
        break;
      }
      default:
        break;  // bytes that are no opcode are ignored
    }
  }
}

// The path and the stem are joined as they stand, so dataPath must bring its own separator. The
// category is replaced only after a complete read; a missing, empty or short file returns 0 and
// leaves it alone.
u16 CmntLoadRuleFile(u32 category, const char* dataPath, const char* stem, const char* extension) {
  if (category >= kCmntCategoryCount) return 0;
  std::string name = std::string(dataPath != nullptr ? dataPath : "") + stem;
  // The extension is given with or without its dot; the stems end in one.
  std::string ext = extension != nullptr ? extension : "";
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  name += ext;
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, name.c_str(), kFilRead | kFilStreamBinary) != kErrNone || stream == nullptr) return 0;
  bool ok = FilStreamSeek(stream, 0, SEEK_END) == 0;
  const long size = ok ? FilStreamTell(stream) : -1;
  ok = ok && size > 0 && FilStreamSeek(stream, 0, SEEK_SET) == 0;
  std::vector<u8> bytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = FilStreamRead(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  }
  FilCloseStream(stream);
  if (!ok) return 0;
  CmntSetRuleBytes(category, bytes);
  return 1;
}

void CmntSetRuleBytes(u32 category, std::span<const u8> bytes) {
  if (category >= kCmntCategoryCount) return;
  Category& c = gCmntRules.categories[category];
  c.bytes.assign(bytes.begin(), bytes.end());
  IndexRecords(c);
}

// All or nothing: if one of the rule files or the sample index fails to load, everything is freed
// and 0 is returned.
u16 CmntLoadRules(const char* dataPath, const char* extension) {
  CmntFreeAll();
  for (u32 k = 0; k < kCmntCategoryCount; ++k) {
    if (CmntLoadRuleFile(k, dataPath, kStems[k], extension) == 0) {
      CmntFreeAll();
      return 0;
    }
  }
  gCmntRules.facts.fill(kCmntUnset);
  gCmntRules.bias = 0;
  gCmntRules.ageCounter = 0;
  gCmntRules.fallback = 0;
  CmntResetPhraseContext();
  // This has to come after the fill above, which would overwrite it with the unset mark.
  CmntShared(12) = (100 - static_cast<i32>(OptGetOption(kOptTalkativeness))) * 4;
  std::string language = extension != nullptr ? extension : "";
  if (!language.empty() && language[0] == '.') language.erase(0, 1);
  if (CmntLoadSampleIndex(dataPath, language.c_str()) == 0) {
    CmntFreeAll();
    return 0;
  }
  gCmntRules.loaded = true;
  return 1;
}

void CmntFreeAll() {
  for (Category& c : gCmntRules.categories) {
    c.bytes.clear();
    c.records.clear();
  }
  CmntFreeSamples();
  gCmntRules.loaded = false;
}

// *link works both ways. The first call passes a negative value and gets back the link of the
// chosen record; if that is not negative, a second call with it looks for the follow-on. The set
// statements of both stay pending until CmntCommitPhrase. The result is the phrase's length in the
// unit of maxBytes, or 0.
u32 CmntBuildPhrase(CmntSampleList* list, MemHandle record, u32 category, u32 maxBytes, i32* link) {
  *list = CmntSampleList{};
  SndService();
  const i32 pending = *link;
  const u32 pass = pending >= 0 ? 1 : 0;
  // Cleared before the early returns below, so a refused request leaves nothing of this pass for a
  // later commit.
  gCmntRules.passes[pass] = Pass{};
  gCmntRules.lastChosen[pass] = -1;
  if (pass == 0) gCmntRules.lastChosen[1] = -1;
  *link = -1;
  if (category >= kCmntCategoryCount || record == 0) return 0;
  if (gCmntRules.fallback > 1 && category == 4) return 0;
  if (pending < 0 && gCmntRules.fallback == 1 && category == 4) {
    category = 5;
    gCmntRules.fallback = 2;
  }
  const i32 slot = CmntFindRecordSlot(record);
  // Held from here to the matching call with 0 near the end, while the record is read, scored
  // against and written back. There is no return in between, and adding one would leave it held.
  MemHoldMemoryMutex(1);
  CopyRecordIn(record);
  gCmntRules.facts[121] = static_cast<i32>(category);
  // A phrase about another player, hole or stroke than the last starts again from the
  // pre-shot talk.
  if (slot != gCmntRules.lastPlayer || gCmntRules.facts[1] != gCmntRules.lastHole || gCmntRules.facts[131] != gCmntRules.lastStrokes) {
    // Pre-shot talk in a new context goes on as it is if shared word 13 is already set. In any
    // other case the word is cleared and the request becomes pre-shot talk.
    if (!(category == 0 && CmntShared(13) != 0)) {
      category = 0;
      gCmntRules.facts[121] = 0;
      CmntShared(13) = 0;
    }
  }
  gCmntRules.lastCategory = category;
  gCmntRules.lastPlayer = slot;
  gCmntRules.lastHole = gCmntRules.facts[1];
  gCmntRules.lastStrokes = gCmntRules.facts[131];
  CmntShared(12) = (100 - static_cast<i32>(OptGetOption(kOptTalkativeness))) * 4;
  CmntDeriveFacts(category, slot);

  Category& c = gCmntRules.categories[category];
  std::vector<Candidate> candidates;
  const u32 count = std::min<u32>(static_cast<u32>(c.records.size()), kCmntMaxRecords);
  for (u32 i = 0; i < count; ++i) {
    i32 recordLink = -1;
    u32 listAt = 0;
    const i32 score = ScoreRecord(category, i, pending, &recordLink, &listAt);
    c.lastScore[i] = score;
    if (score != kCmntExcluded) candidates.push_back(Candidate{i, score, recordLink, listAt});
  }
  // Stable, so records of equal score keep their file order and the cut at the best ten does not
  // depend on the sort.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  u32 length = 0;
  u32 setOffset = 0;
  const i32 chosen = ChoosePhrase(category, candidates, maxBytes, list, &length, &setOffset);
  if (chosen >= 0) {
    const Candidate& pick = candidates[static_cast<size_t>(chosen)];
    gCmntRules.passes[pass] = Pass{static_cast<i32>(pick.record), setOffset, category};
    gCmntRules.lastChosen[pass] = static_cast<i32>(pick.record);
    *link = pass == 0 ? pick.link : -1;
  }
  if (category == 4) {
    gCmntRules.fallback = chosen >= 0 ? 0 : gCmntRules.fallback + 1;
  } else if (category != 5) {
    gCmntRules.fallback = 0;
  }
  // The second pass reads the record afresh, so facts derived here must be written back before it.
  // With no phrase there may be no commit to save them. In the remaining case CmntCommitPhrase
  // writes the record after the set statements.
  if (chosen < 0 || *link >= 0) CopyRecordOut(record);
  MemHoldMemoryMutex(0);
  SndService();
  return chosen >= 0 ? length : 0;
}

// Applies the first phrase and then its follow-on to the work copy left by CmntBuildPhrase, then
// writes the whole record back. Anything stored directly in the record between the two calls is
// therefore overwritten.
void CmntCommitPhrase(MemHandle record, u32 /*category*/, u16 apply) {
  for (Pass& pass : gCmntRules.passes) {
    if (pass.record < 0) continue;
    Category& c = gCmntRules.categories[pass.category];
    const u32 index = static_cast<u32>(pass.record);
    if (index >= c.records.size()) continue;
    const std::span<const u8> r = RecordBytes(c, index);
    i32 hold = kCmntDefaultHold;
    WalkSetStatements(r, pass.setOffset, &hold, [](u16 fact, u8 op, i32 operand) { ApplySetStatement(fact, op, operand); });
    // Without speech the phrase is not aged: it was never heard.
    if (apply == 1) {
      if (hold < 0) {
        c.factor[index] = static_cast<f32>(hold);
        c.penalty[index] = 0;
      } else {
        // The hold is in thousandths and is stretched by a tenth: 500 gives a factor of 0.55, and
        // 950 would give 1.045 but is capped. The cap keeps the factor under 1 so that a penalty
        // can shrink.
        c.factor[index] = std::min(static_cast<f32>(static_cast<f64>(hold) / 1000.0 * 1.1), 0.999f);
        c.penalty[index] = 10000;
      }
    }
    CmntShared(14) = 0;
  }
  if (record != 0) CopyRecordOut(record);
  gCmntRules.passes = {};
}

// Uses up the steps gathered by CmntAddAgeSteps. The bias drops by 1 per call, however many steps
// there are.
void CmntAgePhrases() {
  if (gCmntRules.bias > 0) --gCmntRules.bias;
  if (gCmntRules.ageCounter != 0) {
    for (Category& c : gCmntRules.categories) {
      const u32 count = std::min<u32>(static_cast<u32>(c.records.size()), kCmntMaxRecords);
      for (u32 i = 0; i < count; ++i) {
        // A phrase with a negative hold is said once in a run: its factor stays negative.
        if (c.factor[i] <= 0.0f) continue;
        i32 p = c.penalty[i];
        // Each step cuts off the fraction: at a factor of 0.55 a penalty goes 10000, 5500, 3025,
        // 1663. Below 3 it is forgotten and the factor goes back to 0.
        for (u16 k = 0; k < gCmntRules.ageCounter && p >= 3; ++k) p = static_cast<i32>(static_cast<f32>(p) * c.factor[i]);
        if (p < 3) {
          c.factor[i] = 0.0f;
          p = 0;
        }
        c.penalty[i] = static_cast<i16>(p);
      }
    }
  }
  const MemHandle current = CmntCurrentRecord();
  if (current != 0) {
    u8* p = MemPointer<u8>(current);
    // Written straight to the stored record, not to the work copy, which takes over the zeros when
    // the next phrase copies the record in.
    for (u32 w = 117; w <= 120; ++w) WriteLeI32(p + 4 * w, 0);
  }
  gCmntRules.ageCounter = 0;
}

// Only gathers: a swing and a hole add up to 6 steps, which take effect together at the next
// CmntAgePhrases.
void CmntAddAgeSteps(u16 steps) { gCmntRules.ageCounter = static_cast<u16>(gCmntRules.ageCounter + steps); }

u32 CmntRecordCount(u32 category) {
  return category < kCmntCategoryCount ? static_cast<u32>(gCmntRules.categories[category].records.size()) : 0;
}
i32 CmntLastScore(u32 category, u32 record) {
  return category < kCmntCategoryCount && record < kCmntMaxRecords ? gCmntRules.categories[category].lastScore[record] : kCmntExcluded;
}
i16 CmntGetPenalty(u32 category, u32 record) {
  return category < kCmntCategoryCount && record < kCmntMaxRecords ? gCmntRules.categories[category].penalty[record] : 0;
}
f32 CmntGetFactor(u32 category, u32 record) {
  return category < kCmntCategoryCount && record < kCmntMaxRecords ? gCmntRules.categories[category].factor[record] : 0.0f;
}
void CmntSetPenalty(u32 category, u32 record, i16 penalty, f32 factor) {
  if (category >= kCmntCategoryCount || record >= kCmntMaxRecords) return;
  gCmntRules.categories[category].penalty[record] = penalty;
  gCmntRules.categories[category].factor[record] = factor;
}
i32 CmntGetRepetitionBias() { return gCmntRules.bias; }
void CmntSetRepetitionBias(i32 bias) { gCmntRules.bias = bias; }
u16 CmntGetAgeCounter() { return gCmntRules.ageCounter; }
i32 CmntChosenRecord(u32 pass) { return pass < 2 ? gCmntRules.lastChosen[pass] : -1; }
// Also drops phrases that were built but not committed, so their set statements are never applied.
void CmntResetPhraseContext() {
  gCmntRules.lastPlayer = -2;
  gCmntRules.lastHole = kCmntUnset;
  gCmntRules.lastStrokes = kCmntUnset;
  gCmntRules.passes = {};
}

// Joins the tests' one reset (platform/statereset.h).
const StateReset kCmntRulesReset(kStateLayerSound, [] { gCmntRules = CmntRulesState{}; });
