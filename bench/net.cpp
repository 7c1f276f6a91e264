// The network's inner loop: a packet to this machine through the router and the loopback and
// back out of its queue. One round (NETRouteSend of a 100-byte packet over INTERNAL, then
// NETRouteReceive) must stay under 10 us on one core. Beside it, building and parsing a 446-byte
// player-record packet, and an idle poll (budget 1 us). Each runs in turns with a reference
// (support/paired.h): the round with a plain queue of the same packets (a block allocated, the
// bytes copied in, queued, taken out and freed: "vs_plain_queue"), the record packet with a plain
// copy of its bytes ("vs_memcpy"), the poll with one read of the millisecond clock it checks the
// keep-alive by ("vs_clock_read"). "of_budget" is the fastest time over the budget.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

#include "support/paired.h"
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
  std::deque<u8*> queue;
  benchsupport::Paired(
      state, "vs_plain_queue",
      [&] {
        MemHandle block = 0;
        u8* bytes = nullptr;
        MemAllocateMemory(static_cast<u32>(packet.size()), &block, &bytes, MID_GCLIENT, 0);
        std::memcpy(bytes, packet.data(), packet.size());
        NETRouteSend(&block, static_cast<u32>(packet.size()));
        MemHandle got = 0;
        u32 length = 0;
        if (NETRouteReceive(1, &got, &length) == 0) MemFreeMemory(&got);
      },
      [&] {
        u8* bytes = static_cast<u8*>(std::malloc(packet.size()));
        std::memcpy(bytes, packet.data(), packet.size());
        queue.push_back(bytes);
        u8* got = queue.front();
        queue.pop_front();
        benchmark::DoNotOptimize(got);
        std::free(got);
      },
      {.budgetSeconds = 10e-6});
  state.counters["bytes"] = static_cast<double>(packet.size());
}
BENCHMARK(BM_LoopbackRound);

void BM_RecordPacketBuildAndParse(benchmark::State& state) {
  StartNetwork();
  const std::vector<u8> record(446, 0x33);
  NetAddress own{};
  NETGetOwnAddress(&own);
  std::vector<u8> copy(446 + 26);
  benchsupport::Paired(state, "vs_memcpy", [&] {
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
  }, [&] {
    std::memcpy(copy.data(), record.data(), record.size());
    benchmark::DoNotOptimize(copy.data());
  });
}
BENCHMARK(BM_RecordPacketBuildAndParse);


}  // namespace

namespace {

// An idle NETPoll: a session is active, the game client runs (its tick checks the keep-alive
// and the silence on every pass) and no signal waits; budget 1 us.
void BM_IdlePoll(benchmark::State& state) {
  StartNetwork();
  NETOpenRole(nullptr, kRoleGameClient);
  NETPoll();
  benchsupport::Paired(
      state, "vs_clock_read", [] { benchmark::DoNotOptimize(NETPoll()); },
      [] { benchmark::DoNotOptimize(os::GetTickCount()); }, {.budgetSeconds = 1e-6});
}
BENCHMARK(BM_IdlePoll);

}  // namespace
