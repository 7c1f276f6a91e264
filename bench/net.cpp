// The network's inner loop: a packet to this machine through the router and the loopback and
// back out of its queue. One round (NETRouteSend of a 100-byte packet over INTERNAL, then
// NETRouteReceive) must stay under 10 us on one core; the ratio printed is a round's time to that
// budget (below 1 is within it). Beside it, building and parsing a 446-byte player-record packet,
// against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/cpuclock.h"
#include "core/memory.h"
#include "net/flowcon.h"
#include "net/netcore.h"
#include "net/router.h"
#include "net/zamp.h"
#include "platform/system.h"

namespace {

void StartNetwork() {
  static bool done = false;
  if (done) return;
  done = true;
  os::MarkMainThread();
  const auto folder = std::filesystem::temp_directory_path() / "teemark-bench-net";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  setenv("TEEMARK_MEMORY_MB", "64", 1);
  MemInit(0x880000, 17301504);
  NETStartup();
  NETOpenRole(nullptr, kRoleGameServer);
}

std::vector<u8> Packet(u32 payload, u8 routeClass) {
  NetAddress own{};
  NETGetOwnAddress(&own);
  u8* packet = nullptr;
  u32 length = 0;
  StartPacket(&packet, &length);
  const u8 command = 204;
  AddElement(&packet, &length, 1, &command, 1);
  AddElement(&packet, &length, 134, own.data(), 10);
  AddElement(&packet, &length, 135, own.data(), 10);
  AddElement(&packet, &length, 136, &routeClass, 1);
  const std::vector<u8> data(payload, 0x5A);
  AddElement(&packet, &length, 195, data.data(), payload);
  FinishPacket(&packet, &length);
  std::vector<u8> out(packet, packet + length);
  FreePacket(&packet, &length);
  return out;
}

constexpr double kBudgetNs = 10000.0;

void BM_LoopbackRound(benchmark::State& state) {
  StartNetwork();
  const std::vector<u8> packet = Packet(64, 8);  // 100 bytes in all
  const auto start = std::chrono::steady_clock::now();
  u64 rounds = 0;
  for (auto _ : state) {
    MemHandle block = 0;
    u8* bytes = nullptr;
    MemAllocateMemory(static_cast<u32>(packet.size()), &block, &bytes, MID_GCLIENT, 0);
    std::memcpy(bytes, packet.data(), packet.size());
    NETRouteSend(&block, static_cast<u32>(packet.size()));
    MemHandle got = 0;
    u32 length = 0;
    if (NETRouteReceive(1, &got, &length) == 0) MemFreeMemory(&got);
    ++rounds;
  }
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.counters["bytes"] = static_cast<double>(packet.size());
  state.counters["ratio_to_10us"] = ns / static_cast<double>(rounds) / kBudgetNs;
}
BENCHMARK(BM_LoopbackRound);

void BM_RecordPacketBuildAndParse(benchmark::State& state) {
  StartNetwork();
  const std::vector<u8> record(446, 0x33);
  NetAddress own{};
  NETGetOwnAddress(&own);
  for (auto _ : state) {
    u8* packet = nullptr;
    u32 length = 0;
    StartPacket(&packet, &length);
    const u8 command = 206, routeClass = 1;
    AddElement(&packet, &length, 1, &command, 1);
    AddElement(&packet, &length, 134, own.data(), 10);
    AddElement(&packet, &length, 136, &routeClass, 1);
    AddElement(&packet, &length, 195, record.data(), 446);
    FinishPacket(&packet, &length);
    ZampParsedPacket* parsed = nullptr;
    ParsePacket(&parsed, packet, length);
    u8* data = nullptr;
    u32 dataLength = 0;
    GetElement(parsed, 195, &data, &dataLength);
    benchmark::DoNotOptimize(data);
    FreeElement(&data);
    FreeParsedPacket(&parsed);
    FreePacket(&packet, &length);
  }
}
BENCHMARK(BM_RecordPacketBuildAndParse);

// The reference: the same bytes copied once.
void BM_RecordMemcpy(benchmark::State& state) {
  const std::vector<u8> record(446 + 26, 0x33);
  std::vector<u8> to(record.size());
  for (auto _ : state) {
    std::memcpy(to.data(), record.data(), record.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RecordMemcpy);

}  // namespace

namespace {

// An idle NETPoll: a session is active, the game client runs (its tick checks the keep-alive
// and the silence on every pass) and no signal waits; budget 1 us.
void BM_IdlePoll(benchmark::State& state) {
  StartNetwork();
  NETOpenRole(nullptr, kRoleGameClient);
  NETPoll();
  // Timed by the process's CPU clock: on a loaded machine the wall clock would count the time
  // the poll waited for a core, not the time it took.
  const auto start = benchsupport::CpuClock::now();
  u64 polls = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NETPoll());
    ++polls;
  }
  const double ns =
      std::chrono::duration<double, std::nano>(benchsupport::CpuClock::now() - start).count();
  state.counters["ratio_to_1us"] = ns / static_cast<double>(polls) / 1000.0;
}
BENCHMARK(BM_IdlePoll);

}  // namespace
