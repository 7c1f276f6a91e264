// The sound output's two hot paths, on one core. The targets: one second of output with 8
// busy voices and the stream mixed in under 5 ms (printed as a share of real time), and 1 MiB of
// ring samples decoded under 1 ms (printed as a ratio to copying 1 MiB).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/options.h"
#include "platform/audio.h"
#include "sound/driver.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "support/cpuclock.h"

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

void BM_OneSecondOfOutput(benchmark::State& state) {
  StartBusySound();
  std::vector<int16_t> out(size_t{aud::kDeviceRate} * 2);
  const auto start = benchsupport::CpuClock::now();
  for (auto _ : state) {
    SndFeedStream();
    SndService();
    aud::RenderFrames(aud::kDeviceRate, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["busy voices"] = static_cast<double>(SndBusyVoiceCount());
  // Work per second of sound, in per cent of real time: the target is below 0.5 %.
  const double each = std::chrono::duration<double>(benchsupport::CpuClock::now() - start).count() /
                      static_cast<double>(state.iterations());
  state.counters["% of real time"] = each * 100;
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

// Seconds to copy 1 MiB, the reference the decoder is measured against.
double CopySeconds() {
  std::vector<u8> from(kSndRingBytes, 1);
  std::vector<u8> to(kSndRingBytes);
  constexpr int kRounds = 200;
  const auto start = benchsupport::CpuClock::now();
  for (int i = 0; i < kRounds; ++i) {
    from[static_cast<size_t>(i)] = static_cast<u8>(i);
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
  }
  return std::chrono::duration<double>(benchsupport::CpuClock::now() - start).count() / kRounds;
}

void BM_DecodeOneMebibyte(benchmark::State& state) {
  const std::vector<u8> code = RingCode();
  std::vector<i16> ring(kSndRingBytes / 2);
  const double copy = CopySeconds();
  const auto start = benchsupport::CpuClock::now();
  for (auto _ : state) {
    SndDecodeWords(code.data(), kRingWords, 0, ring.data());
    benchmark::DoNotOptimize(ring.data());
  }
  const double each = std::chrono::duration<double>(benchsupport::CpuClock::now() - start).count() /
                      static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSndRingBytes);
  state.counters["ratio to memcpy"] = each / copy;
}
BENCHMARK(BM_DecodeOneMebibyte)->Unit(benchmark::kMicrosecond);

// The reference: copying the same 1 MiB.
void BM_CopyOneMebibyte(benchmark::State& state) {
  std::vector<u8> from(kSndRingBytes, 1);
  std::vector<u8> to(kSndRingBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSndRingBytes);
}
BENCHMARK(BM_CopyOneMebibyte)->Unit(benchmark::kMicrosecond);

}  // namespace
