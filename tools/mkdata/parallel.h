// Work shared out among a few threads, for mkdata's stages whose items are independent (the
// holes' cameras, photographs, fly-overs and plans). Each item writes only its own results, so
// the data is the same whatever the number of threads.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// The threads a stage uses: as many as the cores this process may run on, at most 4. The
// machine's own count is not the figure: a build pinned to two cores (taskset) would run
// four threads on them, each stage's last items waiting behind the others.
inline int MkWorkerCount() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                        ? CPU_COUNT(&allowed)
                        : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, 4);
}

// Runs `body(i)` for i in 0..count-1 on `threads` threads (the caller's among them), each
// taking the next item not yet taken.
template <typename F>
void MkParallelFor(int count, int threads, F&& body) {
  if (threads <= 1 || count < 2) {
    for (int i = 0; i < count; ++i) body(i);
    return;
  }
  std::atomic<int> next{0};
  auto worker = [&]() {
    for (int i = next++; i < count; i = next++) body(i);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < std::min(threads, count); ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
}
