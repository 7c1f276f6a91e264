// The sound output's two hot paths, on one core, each run in turns with a reference
// (support/paired.h). The targets: one second of output with 8 busy voices and the stream mixed
// in under 5 ms, against a plain mix of nine 16-bit sources into the same second of stereo
// ("vs_plain_mix"); and 1 MiB of ring samples decoded under 1 ms, against copying 1 MiB
// ("vs_memcpy"). "of_budget" is the fastest time over the target.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/options.h"
#include "platform/audio.h"
#include "sound/driver.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "support/paired.h"

namespace {

// The sound system on the demo banks with the output in manual mode, 8 looping voices and the
// start-up music playing.
void StartBusySound() {
  static bool started = false;
  if (started) return;
  started = true;
  if (chdir(TEEMARK_DATA_DIR) != 0) return;
  aud::SetManualMode(true, aud::kDeviceRate);
  SndInit(22050);
  for (u16 option : {18, 19, 20, 21}) OptSetOption(option, 1);
  SndSetStreamFormat(44100, 6);
  SndPlayStreamFile("sfx\\4b.am4", 1, 1, 0);
  for (u32 voice = 0; voice < 8; ++voice) SndDrvQueuePlay(voice, static_cast<i32>(voice * 4), 1, 0, 100, 0, 0x10000, 0, 0);
}

// The reference: nine 16-bit sources (eight voices and the stream) at their own volumes summed
// into a second of stereo output, clamped, with no resampling.
struct PlainMix {
  PlainMix() : sources(9, std::vector<int16_t>(size_t{aud::kDeviceRate})), out(size_t{aud::kDeviceRate} * 2) {
    u32 seed = 7;
    for (auto& source : sources) {
      for (int16_t& sample : source) {
        seed = seed * 1664525 + 1013904223;
        sample = static_cast<int16_t>(seed >> 16);
      }
    }
  }
  void operator()() {
    for (size_t i = 0; i < aud::kDeviceRate; ++i) {
      int left = 0, right = 0;
      for (size_t v = 0; v < sources.size(); ++v) {
        const int sample = sources[v][i] * static_cast<int>(100 + v) >> 8;
        left += sample;
        right += sample >> 1;
      }
      out[2 * i] = static_cast<int16_t>(std::clamp(left, -32768, 32767));
      out[2 * i + 1] = static_cast<int16_t>(std::clamp(right, -32768, 32767));
    }
    benchmark::DoNotOptimize(out.data());
  }
  std::vector<std::vector<int16_t>> sources;
  std::vector<int16_t> out;
};

void BM_OneSecondOfOutput(benchmark::State& state) {
  StartBusySound();
  std::vector<int16_t> out(size_t{aud::kDeviceRate} * 2);
  benchsupport::Paired(
      state, "vs_plain_mix",
      [&] {
        SndFeedStream();
        SndService();
        aud::RenderFrames(aud::kDeviceRate, out.data());
        benchmark::DoNotOptimize(out.data());
      },
      PlainMix{}, {.budgetSeconds = 5e-3});
  state.counters["busy voices"] = static_cast<double>(SndBusyVoiceCount());
}
BENCHMARK(BM_OneSecondOfOutput)->Unit(benchmark::kMillisecond);

constexpr u32 kRingWords = kSndRingBytes / 16;  // 8 samples of 2 bytes a word

std::vector<u8> RingCode() {
  std::vector<u8> code(size_t{kRingWords} * 4);
  u32 seed = 1;
  for (u8& byte : code) {
    seed = seed * 1664525 + 1013904223;
    byte = static_cast<u8>(seed >> 24) & 0x77;  // codes 0..7 up and down, never 8
  }
  return code;
}

void BM_DecodeOneMebibyte(benchmark::State& state) {
  const std::vector<u8> code = RingCode();
  std::vector<i16> ring(kSndRingBytes / 2);
  std::vector<u8> from(kSndRingBytes, 1);
  std::vector<u8> to(kSndRingBytes);
  benchsupport::Paired(
      state, "vs_memcpy",
      [&] {
        SndDecodeWords(code.data(), kRingWords, 0, ring.data());
        benchmark::DoNotOptimize(ring.data());
      },
      [&] {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
      },
      {.budgetSeconds = 1e-3});
}
BENCHMARK(BM_DecodeOneMebibyte)->Unit(benchmark::kMicrosecond);

}  // namespace
