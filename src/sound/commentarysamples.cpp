// Commentary samples and spoken numbers (see commentarysamples.h).
#include "sound/commentarysamples.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/utility.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "sound/driver.h"

namespace {

constexpr SystemOption kOptUnits = 11;
constexpr u16 kIndexHeader = 1346;
constexpr u32 kIndexBytes = 2 + 4 * (kCmntSampleCount + 1);
constexpr i32 kNoValue = -1000;
constexpr i32 kUnset = 1234567890;
constexpr u32 kFactCount = 337;

// The commentary samples' state: one struct, which the tests' one reset makes fresh.
struct CmntSamplesState {
  std::string sfxName;
  std::vector<u32> offsets;    // kCmntSampleCount + 1 offsets
  std::vector<u8> goodSample;  // 1 for a sample whose bytes lie in the sample file
  bool loaded = false;
  u32 rate = 22050;  // the rate the loaded sample set was recorded at
  MemHandle firstBlock = 0;
  MemHandle overflowBlock = 0;
  u32 overflowBytes = 0;
};
CmntSamplesState gCmntSamples;

bool Append(CmntSampleList* list, i32 sample) {
  if (list->count >= kCmntListParts) return false;
  list->parts[list->count] = SndSpeechPart{sample, nullptr};
  ++list->count;
  list->parts[list->count] = SndSpeechPart{};
  return true;
}

i32 BandOf(i32 code) {
  if (code >= 9980 && code <= 10020) return 10000;
  if (OptGetOption(kOptUnits) == 0) return 0;
  if (code >= 10180 && code <= 10220) return 10200;
  if (code >= 10280 && code <= 10320) return 10300;
  if (code >= 10080 && code <= 10120) return 10100;
  return 0;
}

// The samples of 1..99 in a band, for the number alone or after its hundreds.
void AppendBelowHundred(std::vector<i32>& out, i32 band, i32 n) {
  const i32 tens = n / 10;
  const i32 units = n % 10;
  switch (band) {
    case 10000:
      if (n < 20) {
        out.push_back(n + 2);
      } else if (units == 0) {
        out.push_back(tens + 20);
      } else {
        out.push_back(tens + 28);
        out.push_back(units + 37);
      }
      break;
    case 10100:
      if (n < 20) {
        out.push_back(n + 113);
      } else {
        out.push_back(tens + 132);
        out.push_back(units + 142);  // 142 alone is the short pause after a whole ten
      }
      break;
    case 10200:
      out.push_back(n < 20 ? n + 796 : tens + 815);
      break;
    default:
      out.push_back(n < 20 ? n + 748 : tens + 766);
      break;
  }
}

// The samples that speak n in a band (nothing when the band has no words for it).
std::vector<i32> NumberSamples(i32 band, i32 n) {
  std::vector<i32> out;
  // 700 would share a sample with another number; nothing from 700 up is spoken.
  if (n < 1 || n > 699) return out;
  if ((band == 10200 || band == 10300) && n >= 21) n = (n + 5) / 10 * 10;
  if (n > 699) return out;
  if (n < 100) {
    AppendBelowHundred(out, band, n);
    return out;
  }
  const i32 h = n / 100;
  const i32 rest = n % 100;
  const i32 t = rest / 10;
  switch (band) {
    case 10000:
      if (rest == 0) {
        out.push_back(h + 46);
      } else if (n <= 119) {
        out.push_back(n - 42);
      } else {
        out.push_back(h + 52);
        AppendBelowHundred(out, band, rest);
      }
      break;
    case 10100:
      if (rest != 0 && n > 119) {
        out.push_back(h + 52);
        AppendBelowHundred(out, band, rest);
      }
      break;
    case 10200:
      if (rest == 0) {
        out.push_back(h + 824);
      } else if (rest == 90) {
        out.push_back(h + 839);
      } else {
        out.push_back(h + 781);
        out.push_back(t + 830);
      }
      break;
    default:
      if (rest == 0) {
        out.push_back(h + 775);
      } else if (rest == 90) {
        out.push_back(h + 845);
      } else {
        out.push_back(h + 781);
        out.push_back(t + 787);
      }
      break;
  }
  return out;
}

u8* BlockPointer(MemHandle handle) { return handle != 0 ? MemPointer<u8>(handle) : nullptr; }

// A big-endian 16-bit value of a rule record.
i32 BigI16(std::span<const u8> r, size_t at) { return static_cast<i16>(static_cast<u16>(r[at] << 8 | r[at + 1])); }
u16 BigU16(std::span<const u8> r, size_t at) { return static_cast<u16>(r[at] << 8 | r[at + 1]); }

bool IsSet(i32 value) { return value != kNoValue && value != kUnset; }

// One value of a 'P' list: the samples it stands for. `stop` when the list ends here.
struct ListValue {
  size_t size = 2;          // bytes taken from the record
  bool fact = false;        // refers to a fact
  u16 factIndex = 0;
  i32 code = 0;             // the code of a fact reference
  i32 sample = 0;           // a plain sample number
};

bool ReadListValue(std::span<const u8> r, size_t at, ListValue* v) {
  if (at + 2 > r.size()) return false;
  const i32 x = BigI16(r, at);
  *v = ListValue{};
  if (x >= 0) {
    v->sample = x;
    return true;
  }
  if (at + 4 > r.size()) return false;
  v->size = 4;
  v->fact = true;
  v->code = -10 - x;
  if (v->code > 10350) v->code = 0;
  v->factIndex = BigU16(r, at + 2);
  return true;
}

// The samples a value appends (empty at the end of the list or for a number not spoken).
std::vector<i32> ValueSamples(const ListValue& v, std::span<const i32> facts) {
  std::vector<i32> out;
  if (!v.fact) {
    if (v.sample > 0 && v.sample < kCmntSampleCount) out.push_back(v.sample);
    return out;
  }
  if (v.factIndex >= facts.size()) return out;
  const i32 value = facts[v.factIndex];
  if (v.code < 9950) {
    const i64 s = i64{v.code} + value;
    if (s > 0 && s < kCmntSampleCount) out.push_back(static_cast<i32>(s));
    return out;
  }
  const i32 band = BandOf(v.code);
  if (band == 0) return out;
  return NumberSamples(band, static_cast<i32>(std::clamp<i64>(i64{value} + (v.code - band), -1, 100000)));
}

}  // namespace

const char* CmntRateSuffix(u32 rate) {
  if (rate == 22050) return ".22A";
  if (rate == 44100) return ".44A";
  return ".11A";
}

u16 CmntLoadSampleIndex(const char* /*dataPath*/, const char* languageCode) {
  CmntFreeSamples();
  const u32 rate = SndDrvIsUp() ? SndDrvOutputRate() : 22050;
  const char* suffix = CmntRateSuffix(rate);
  gCmntSamples.rate = rate == 22050 || rate == 44100 ? rate : 11025;
  char name[64];
  std::snprintf(name, sizeof name, "%s%s%s%s", "sfx\\", "D2IDX", languageCode, suffix);
  char sfx[64];
  std::snprintf(sfx, sizeof sfx, "%s%s%s%s", "sfx\\", "D2SFX", languageCode, suffix);
  if (FilStatAnyCDROM(sfx) != 0) return 0;
  u32 sfxSize = 0;
  if (FilGetFileSize(sfx, &sfxSize) != kErrNone) return 0;
  UtlSeedRandom(static_cast<u32>(os::CalendarSeconds()));
  std::vector<u8> index;
  if (!FilReadWholeFile(name, &index) || index.size() != kIndexBytes || ReadLeU16(index.data()) != kIndexHeader) {
    return 0;
  }
  gCmntSamples.offsets.assign(kCmntSampleCount + 1, 0);
  gCmntSamples.goodSample.assign(kCmntSampleCount, 0);
  for (i32 s = 0; s <= kCmntSampleCount; ++s) gCmntSamples.offsets[static_cast<size_t>(s)] = ReadLeU32(&index[2 + 4 * static_cast<size_t>(s)]);
  // The offsets are only trusted where they rise and stay inside the sample file; a sample
  // also needs its 4-byte predictor and at least one code word.
  for (i32 s = 1; s < kCmntSampleCount; ++s) {
    const u32 from = gCmntSamples.offsets[static_cast<size_t>(s)];
    const u32 to = gCmntSamples.offsets[static_cast<size_t>(s) + 1];
    gCmntSamples.goodSample[static_cast<size_t>(s)] = to >= from + 8 && to <= sfxSize && (to - from) % 4 == 0 ? 1 : 0;
  }
  void* block = nullptr;
  const ErrorCode error = MemAllocateMemory(kCmntFirstBlockBytes, &gCmntSamples.firstBlock, &block, MID_CMNTDSFX1, 0);
  if (error != kErrNone) ErrFatalError(error);
  gCmntSamples.sfxName = sfx;
  gCmntSamples.loaded = true;
  return 1;
}

void CmntFreeSamples() {
  MemFreeMemory(&gCmntSamples.firstBlock);
  MemFreeMemory(&gCmntSamples.overflowBlock);
  gCmntSamples.overflowBytes = 0;
  gCmntSamples.offsets.clear();
  gCmntSamples.goodSample.clear();
  gCmntSamples.sfxName.clear();
  gCmntSamples.loaded = false;
}

u16 CmntSamplesLoaded() { return gCmntSamples.loaded ? 1 : 0; }

i32 CmntSampleLength(i32 sample) {
  if (!gCmntSamples.loaded || sample < 1 || sample >= kCmntSampleCount || gCmntSamples.goodSample[static_cast<size_t>(sample)] == 0) return -1;
  return static_cast<i32>(gCmntSamples.offsets[static_cast<size_t>(sample) + 1] - gCmntSamples.offsets[static_cast<size_t>(sample)]);
}

u16 CmntIsSpokenBand(i32 code) { return BandOf(code) != 0 ? 1 : 0; }

u16 CmntSpeakNumber(CmntSampleList* list, i32 value, i32 code) {
  const i32 band = BandOf(code);
  if (band == 0) return 0;
  const std::vector<i32> samples = NumberSamples(band, static_cast<i32>(std::clamp<i64>(i64{value} + (code - band), -1, 100000)));
  if (samples.empty() || list->count + samples.size() > kCmntListParts) return 0;
  for (i32 s : samples) Append(list, s);
  return 1;
}

bool CmntBuildSampleList(u32* length, std::span<const u8> record, size_t* pos, CmntSampleList* list,
                         std::span<const i32> facts) {
  *list = CmntSampleList{};
  *length = 0;
  size_t at = *pos;
  if (at >= record.size() || record[at] != 'P') return false;
  ++at;
  bool ended = false;
  for (;;) {
    ListValue v;
    if (!ReadListValue(record, at, &v)) return false;
    at += v.size;
    if (!v.fact && v.sample == 0) break;
    if (ended) continue;  // the rest of the list is only walked over to find its end
    const std::vector<i32> samples = ValueSamples(v, facts);
    if (samples.empty() || list->count + samples.size() > kCmntListParts) {
      ended = true;
      continue;
    }
    for (i32 s : samples) {
      Append(list, s);
      *length += static_cast<u32>(std::max(0, CmntSampleLength(s)));
    }
  }
  *pos = at;
  return true;
}

bool CmntCheckSampleList(std::span<const u8> record, size_t pos, std::span<const i32> facts, size_t* end) {
  if (pos >= record.size() || record[pos] != 'P') return false;
  size_t at = pos + 1;
  u32 count = 0;
  for (;;) {
    ListValue v;
    if (!ReadListValue(record, at, &v)) return false;
    at += v.size;
    if (!v.fact && v.sample == 0) break;
    if (v.fact) {
      if (v.factIndex >= facts.size() || v.factIndex >= kFactCount || !IsSet(facts[v.factIndex])) return false;
      if (v.code >= 9950 && CmntIsSpokenBand(v.code) == 0) return false;
    } else if (v.sample >= kCmntSampleCount) {
      return false;
    }
    const std::vector<i32> samples = ValueSamples(v, facts);
    // A number that speaks nothing (0, 700 and above) ends the phrase there.
    if (samples.empty()) {
      if (v.fact && v.code >= 9950) continue;
      return false;
    }
    for (i32 s : samples) {
      if (CmntSampleLength(s) < 0) return false;
    }
    count += static_cast<u32>(samples.size());
    if (count > kCmntListParts) return false;
  }
  *end = at;
  return true;
}

u32 CmntMeasureSamples(CmntSampleList* list) {
  MemFreeMemory(&gCmntSamples.overflowBlock);
  gCmntSamples.overflowBytes = 0;
  u32 total = 0;
  u32 count = 0;
  bool overflow = false;
  for (; count < kCmntListParts && list->parts[count].negativeBytes > 0; ++count) {
    const i32 length = CmntSampleLength(list->parts[count].negativeBytes);
    if (length < 0) break;
    total += static_cast<u32>(length);
    // The same rule as the read: from the entry that takes the total past the first block on,
    // every sample goes to the overflow block, so it is sized from exactly those.
    if (total > kCmntFirstBlockBytes) overflow = true;
    if (overflow) gCmntSamples.overflowBytes += static_cast<u32>(length);
  }
  if (gCmntSamples.overflowBytes != 0) {
    void* block = nullptr;
    const ErrorCode error = MemAllocateMemory(gCmntSamples.overflowBytes, &gCmntSamples.overflowBlock, &block, MID_CMNTDSFX2, 0);
    if (error != kErrNone) ErrFatalError(error);
  }
  return count;
}

u16 CmntReadSamples(CmntSampleList* list, u32 count) {
  if (!gCmntSamples.loaded || count > kCmntListParts) return 0;
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, gCmntSamples.sfxName.c_str(), kFilRead | kFilStreamBinary) != kErrNone || stream == nullptr) return 0;
  u8* block = BlockPointer(gCmntSamples.firstBlock);
  u32 blockLeft = kCmntFirstBlockBytes;
  u32 total = 0;
  bool inOverflow = false;
  bool ok = true;
  for (u32 i = 0; i < count && ok; ++i) {
    const i32 sample = list->parts[i].negativeBytes;
    const i32 length = CmntSampleLength(sample);
    if (length < 0) {
      ok = false;
      break;
    }
    total += static_cast<u32>(length);
    if (!inOverflow && total > kCmntFirstBlockBytes) {
      inOverflow = true;
      block = BlockPointer(gCmntSamples.overflowBlock);
      blockLeft = gCmntSamples.overflowBytes;
    }
    if (block == nullptr || static_cast<u32>(length) > blockLeft) {
      ok = false;
      break;
    }
    if (FilStreamSeek(stream, static_cast<long>(gCmntSamples.offsets[static_cast<size_t>(sample)]), SEEK_SET) != 0 ||
        FilStreamRead(block, 1, static_cast<size_t>(length), stream) != static_cast<size_t>(length)) {
      ok = false;
      break;
    }
    list->parts[i] = SndSpeechPart{-length, block};
    block += length;
    blockLeft -= static_cast<u32>(length);
  }
  FilCloseStream(stream);
  return ok ? 1 : 0;
}

u16 CmntJoinSampleLists(CmntSampleList* first, const CmntSampleList& second) {
  if (first->count + second.count > kCmntListParts) return 0;
  for (u32 i = 0; i < second.count; ++i) first->parts[first->count + i] = second.parts[i];
  first->count += second.count;
  first->parts[first->count] = SndSpeechPart{};
  return 1;
}

u32 CmntListBytes(const CmntSampleList& list) {
  u32 total = 0;
  for (u32 i = 0; i < list.count; ++i) {
    const i32 word = list.parts[i].negativeBytes;
    total += static_cast<u32>(word < 0 ? -word : std::max(0, CmntSampleLength(word)));
  }
  return total;
}

u32 CmntOverflowBytes() { return gCmntSamples.overflowBytes; }
u32 CmntSampleRate() { return gCmntSamples.rate; }

// Joins the tests' one reset (platform/statereset.h); the samples' memory goes with the memory
// manager's reset (see the sound manager's).
const StateReset kCmntSamplesReset(kStateLayerSound, [] { gCmntSamples = CmntSamplesState{}; });
