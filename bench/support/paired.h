// A benchmark's figure: the CPU time of the code measured over the CPU time of a reference that
// does the same kind of work (a library's own routine, or a plain loop over the same data), the
// two run in turns in one process: measured, reference, reference, measured, ... in short rounds
// of about half a millisecond a side, so that what slows the machine slows both sides of a round.
// A run's figure is its fastest round of the measured side over its fastest round of the
// reference; scripts/bench takes both over all the runs of all its passes.
//
// Why the fastest rounds, and why passes minutes apart: on this machine's virtual cores the host
// moves the machine between states that last from a few seconds to ten minutes, loaded or not; in
// the slow ones code with a large footprint (the game's) runs 20 to 40 % slower while a plain loop
// over a little data hardly moves (a computer golfer's decision 20.7 ms or 28 ms against the same
// 15.5 us of plain flight), and a reference over scattered memory can be the one that slows (the
// plain surface raster 310 or 530 us). Every statistic of the rounds of one stretch of time (their
// median, the median of the fastest quarter, each side's lower decile) moved with the state by as
// much; each side's fastest round moves least, as quiet moments come even in a slow state, but it
// needs rounds from more than one stretch: the ten runs of one process, all within a few seconds,
// read 20 to 30 % apart from one process to the next now and then. Spread over four passes of the
// whole set (scripts/bench), 42 and 43 of 44 figures held within 10 % idle against a parallel
// build on the same cores run just after, and two idle runs a quarter of an hour apart 44 of 44;
// runs half an hour apart, loaded or not, 37 to 40 of 44: a few of the game's drawing routines
// (the shadow's and the flag's, a golfer frame, the phrase choice) read 10 to 40 % apart for a
// quarter of an hour at a time. Of the other ways tried on the same runs (the median of the
// rounds' ratios, of the runs' fastest quarters, the median of the passes' figures, each side's
// lower decile) none held as well.

// Times are the calling thread's CPU time (a thread the code under test leaves running, such as
// SDL's, is not counted), or the process's for code that works on threads of its own. A CPU-time
// clock costs a system call here (about 1.5 us), so a side of a round makes as many calls as fill
// about half a millisecond, and the reference as many as take as long as the measured side (at
// most two seconds).
//
// The counters: the figure (named by the caller, "vs_<reference>"), "median_ratio" (all rounds),
// "fast_quarter_ratio", "each_us" and "reference_us" (the fastest
// rounds, microseconds a call) and, where a budget is given, "of_budget" (the fastest round over
// the budget: below 1 meets it). The budget's ratio is an absolute time and grows on a loaded
// machine; the figure is what holds.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace benchsupport {

// A CPU-time clock in seconds: the calling thread's, or the whole process's (code that runs
// threads of its own).
inline double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half), values.end());
  if (values.size() % 2 == 1) return values[half];
  const double upper = values[half];
  return (upper + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half))) / 2;
}

struct PairOptions {
  double budgetSeconds = 0;  // 0: no budget
  double roundSeconds = 0.5e-3;
  bool wholeProcess = false;  // the process's CPU time, for code that runs threads of its own
  // Code that takes seconds a call: one call a round, neither warmed nor sized first (the first
  // round's call warms it), and a reference side of at most `longest` seconds.
  bool oneCallARound = false;
  double longest = 2.0;
};

// Code whose every call needs its state made afresh first (`prepare`, not timed): each call is
// timed alone, so it suits calls of a tenth of a millisecond or more.
template <typename Prepare, typename Body>
struct Prepared {
  Prepare prepare;
  Body body;
};
template <typename Prepare, typename Body>
Prepared(Prepare, Body) -> Prepared<Prepare, Body>;

// The CPU seconds of a call of `body`, over `calls` calls.
template <typename Body>
double SecondsEach(Body& body, long calls, clockid_t clock) {
  const double start = CpuSeconds(clock);
  for (long i = 0; i < calls; ++i) {
    body();
    benchmark::ClobberMemory();
  }
  return (CpuSeconds(clock) - start) / static_cast<double>(calls);
}

template <typename Prepare, typename Body>
double SecondsEach(Prepared<Prepare, Body>& code, long calls, clockid_t clock) {
  double spent = 0;
  for (long i = 0; i < calls; ++i) {
    code.prepare();
    const double start = CpuSeconds(clock);
    code.body();
    benchmark::ClobberMemory();
    spent += CpuSeconds(clock) - start;
  }
  return spent / static_cast<double>(calls);
}

// The calls of `code` that take about `seconds` (at least one), worked out by doubling.
template <typename Code>
long CallsFor(Code& code, double seconds, clockid_t clock) {
  long calls = 1;
  double each = SecondsEach(code, 1, clock);
  while (each * static_cast<double>(calls) < seconds / 4 && calls < (1L << 24)) {
    calls *= 2;
    each = SecondsEach(code, calls, clock);
  }
  return std::max(1L, std::lround(seconds / std::max(each, 1e-12)));
}

// Measures `measured` against `reference` in turns for as many rounds as Google Benchmark's loop
// asks for and sets the counters; returns the figure. Either may be a Prepared.
template <typename Measured, typename Reference>
double Paired(benchmark::State& state, const std::string& figure, Measured&& measured,
              Reference&& reference, PairOptions options = {}) {
  // Warm both (a screen's first builds still find its pictures' memory new), then size the
  // rounds.
  const clockid_t clock = options.wholeProcess ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID;
  long measuredCalls = 1;
  long referenceCalls = 0;  // sized after the first round's measured side
  if (!options.oneCallARound) {
    for (int i = 0; i < 3; ++i) {
      SecondsEach(measured, 1, clock);
      SecondsEach(reference, 1, clock);
    }
    measuredCalls = CallsFor(measured, options.roundSeconds, clock);
  }
  std::vector<double> ratios, each, references;
  bool measuredFirst = true;
  for (auto _ : state) {
    double a = 0, b = 0;
    bool done = false;
    if (referenceCalls == 0) {
      // The reference sized to the measured side: a round of its own for code of a call a round,
      // else before the first round.
      a = SecondsEach(measured, measuredCalls, clock);
      const double side = std::min(options.longest, a * static_cast<double>(measuredCalls));
      referenceCalls = CallsFor(reference, std::max(options.roundSeconds, side), clock);
      b = SecondsEach(reference, referenceCalls, clock);
      done = options.oneCallARound;
    }
    if (!done && measuredFirst) {
      a = SecondsEach(measured, measuredCalls, clock);
      b = SecondsEach(reference, referenceCalls, clock);
    } else if (!done) {
      b = SecondsEach(reference, referenceCalls, clock);
      a = SecondsEach(measured, measuredCalls, clock);
    }
    measuredFirst = !measuredFirst;
    if (b <= 0) continue;
    ratios.push_back(a / b);
    each.push_back(a);
    references.push_back(b);
  }
  if (ratios.empty()) return 0;
  // The fastest quarter of the rounds (by the time of both sides), and the median of their
  // ratios, shown beside the figure.
  std::vector<size_t> order(ratios.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    return each[x] * static_cast<double>(measuredCalls) + references[x] * static_cast<double>(referenceCalls) <
           each[y] * static_cast<double>(measuredCalls) + references[y] * static_cast<double>(referenceCalls);
  });
  std::vector<double> fastRatios;
  for (size_t i = 0; i < std::max<size_t>(1, order.size() / 4); ++i) fastRatios.push_back(ratios[order[i]]);
  const double fastestMeasured = *std::min_element(each.begin(), each.end());
  const double fastestReference = *std::min_element(references.begin(), references.end());
  const double result = fastestMeasured / fastestReference;
  state.counters[figure] = result;
  state.counters["median_ratio"] = Median(ratios);
  state.counters["fast_quarter_ratio"] = Median(fastRatios);
  state.counters["each_us"] = fastestMeasured * 1e6;
  state.counters["reference_us"] = fastestReference * 1e6;
  if (options.budgetSeconds > 0) state.counters["of_budget"] = fastestMeasured / options.budgetSeconds;
  return result;
}

}  // namespace benchsupport
