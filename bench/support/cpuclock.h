// The benchmarks' own clock: the process's CPU time, as a std::chrono clock. A figure made from
// it does not grow when other programs share the machine, as one from the wall clock does.
#pragma once

#include <time.h>

#include <chrono>

namespace benchsupport {

struct CpuClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CpuClock>;
  static constexpr bool is_steady = true;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return time_point(duration(static_cast<rep>(t.tv_sec) * 1000000000 + t.tv_nsec));
  }
};

}  // namespace benchsupport
