// One phrase chosen from a category of 1024 records: every record's flags, condition and
// sample list scored against the fact table, the candidates sorted, the draw among the ten best
// and the chosen phrase's sample list built. Target: under 1 ms on one core. It runs in turns
// (support/paired.h) with a plain choice over the same 1024 records held in an array: each
// record's fact compared with its threshold and its weight added up, the ten best sorted out and
// one drawn. "vs_plain_choice" is its time over that; "of_budget" its fastest time over 1 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "commentary.h"
#include "core/memory.h"
#include "core/options.h"
#include "play/player.h"
#include "sound/commentary.h"
#include "sound/commentaryrules.h"
#include "support/paired.h"

namespace {

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// 1024 pre-shot phrases of the shapes the English commentator uses: a fact compared, a second
// condition, one or two weight clauses, a number slot in a third of them.
std::string Source() {
  std::string s;
  for (int k = 0; k < 1024; ++k) {
    const int fact = 124 + k % 8;
    s += "0 | V" + std::to_string(fact) + " " + std::to_string(k % 50) + " > V14 3 >= and [" + std::to_string(100 + k % 400) +
         "] [V124 2 /,5] | Phrase " + std::to_string(k % 40) + (k % 3 == 0 ? " {124} yards." : ".") + " | 70+=1\n";
  }
  for (int c = 1; c < 6; ++c) s += std::to_string(c) + " | [300] | Phrase 0.\n";
  return s;
}

struct Setup {
  std::filesystem::path folder;
  std::filesystem::path previous;
  u16 slot = 0;
  Setup() {
    char pattern[] = "/tmp/teemark-bench-XXXXXX";
    folder = mkdtemp(pattern);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    OptSetOption(25, 100);
    std::map<std::string, int> pieces;
    const std::string source = Source();
    const std::map<int, std::string> texts = MkCommentarySampleTexts(source, &pieces);
    std::array<std::vector<uint8_t>, 6> files;
    std::string error;
    if (!MkAssembleRules(source, [&](const std::string& p) { return pieces.count(p) ? pieces.at(p) : -1; }, &files, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
    }
    const char* stems[6] = {"shotpre2.", "intheai2.", "bncerol2.", "passhol2.", "result2.", "summary2."};
    for (int k = 0; k < 6; ++k) Write(folder / "DATA" / (std::string(stems[k]) + "ENG"), files[static_cast<size_t>(k)]);
    std::vector<std::vector<uint8_t>> samples(1346);
    for (const auto& [s, text] : texts) samples[static_cast<size_t>(s)].assign(4 + 64, 0x11);
    Write(folder / "SFX/D2IDXENG.22A", MkEncodeSampleIndex(samples));
    Write(folder / "SFX/D2SFXENG.22A", MkEncodeSampleFile(samples));
    CmntInit("DATA\\", "ENG");
    PlrResetAll();
    PlrAddPlayerFromDetails();
    slot = PlrGetCurrentPlayer();
    CmntStartRound();
    const MemHandle record = PlrGetPlayerRecord(slot).commentary;
    for (u32 w = 124; w < 132; ++w) CmntSetRecordWord(record, w, 300);
    CmntSetRecordWord(record, 14, 4);
  }
  ~Setup() {
    CmntShutdown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }
};

// The same records as plain numbers: the fact, the threshold, the second condition and the
// weight of each (as Source() writes them), and the facts' values.
struct PlainChoice {
  struct Record {
    int fact, threshold, weight;
  };
  PlainChoice() {
    for (int k = 0; k < 1024; ++k) records.push_back({124 + k % 8, k % 50, 100 + k % 400});
    for (int& f : facts) f = 300;
  }
  void operator()() {
    scored.clear();
    for (size_t i = 0; i < records.size(); ++i) {
      const Record& r = records[i];
      if (facts[r.fact - 124] > r.threshold && secondFact >= 3) scored.push_back({r.weight + facts[0] / 2 * 5, static_cast<int>(i)});
    }
    std::partial_sort(scored.begin(), scored.begin() + std::min<size_t>(10, scored.size()), scored.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    draw = draw * 1664525u + 1013904223u;
    benchmark::DoNotOptimize(scored[draw % std::min<size_t>(10, scored.size())].second);
  }
  std::vector<Record> records;
  int facts[8];
  int secondFact = 4;  // V14, the second condition's fact
  std::vector<std::pair<int, int>> scored;
  u32 draw = 1;
};

void BM_ChoosePhraseOf1024(benchmark::State& state) {
  Setup setup;
  const MemHandle record = PlrGetPlayerRecord(setup.slot).commentary;
  u32 chosen = 0, calls = 0;
  benchsupport::Paired(
      state, "vs_plain_choice",
      [&] {
        CmntSampleList list;
        i32 link = -1;
        benchmark::DoNotOptimize(CmntBuildPhrase(&list, record, 0, 1000000, &link));
        chosen += CmntChosenRecord(0) >= 0 ? 1 : 0;
        ++calls;
      },
      PlainChoice{}, {.budgetSeconds = 1e-3});
  state.counters["records"] = CmntRecordCount(0);
  state.counters["chosen"] = static_cast<double>(chosen) / std::max(1u, calls);
}
BENCHMARK(BM_ChoosePhraseOf1024)->Unit(benchmark::kMicrosecond);

}  // namespace
