// mkdata's shared-out stages: every item is done exactly once, whatever the number of threads,
// so a stage's data cannot depend on the machine it runs on.
#include "parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(MkParallel, EveryItemOnceWhateverTheThreads) {
  // Items fewer than, equal to and more than the threads; none; one thread and several.
  const struct {
    int count, threads;
  } kCases[] = {{0, 4}, {1, 4}, {3, 4}, {4, 4}, {37, 4}, {37, 1}, {18, 2}, {5, 0}};
  for (const auto& c : kCases) {
    std::vector<std::atomic<int>> done(static_cast<size_t>(c.count));
    MkParallelFor(c.count, c.threads, [&](int i) { ++done[static_cast<size_t>(i)]; });
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(done[static_cast<size_t>(i)].load(), 1) << "item " << i << " of " << c.count << " on " << c.threads;
    }
  }
}

TEST(MkParallel, AStageUsesOneToFourThreads) {
  EXPECT_GE(MkWorkerCount(), 1);
  EXPECT_LE(MkWorkerCount(), 4);
}

}  // namespace
