// The benchmarks' main. Each benchmark runs five times and its median is reported (unless the
// command line asks otherwise); the load average is printed before and after, and a run whose
// wall time exceeds 1.2 times its CPU time is named: it waited, or the machine was busy, and its
// wall-clock figures say little. The budgets' ratios are made from CPU time (cpuclock.h, or
// Google Benchmark's own rate counters, which divide by CPU time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) {
    std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
  }
}

class BusyReporter : public benchmark::ConsoleReporter {
 public:
  // Counters in columns; colours only on a terminal (a file or a pipe gets plain text).
  BusyReporter()
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OutputOptions(OO_Tabular | OO_Color) : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With only the aggregates displayed the single runs never reach the reporter: the
      // median stands for them.
      const bool single = run.run_type == Run::RT_Iteration;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((!single && !median) || run.cpu_accumulated_time <= 0) continue;
      if (run.real_accumulated_time > 1.2 * run.cpu_accumulated_time) {
        ++busy_;
        std::fprintf(stdout, "note: %s: its wall time is %.2f x its CPU time (the machine was busy)\n",
                     run.benchmark_name().c_str(), run.real_accumulated_time / run.cpu_accumulated_time);
      }
    }
  }
  int busy() const { return busy_; }

 private:
  int busy_ = 0;
};

bool Given(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (!Given(argc, argv, "--benchmark_repetitions")) args.emplace_back("--benchmark_repetitions=5");
  if (!Given(argc, argv, "--benchmark_report_aggregates_only") && !Given(argc, argv, "--benchmark_display_aggregates_only")) {
    args.emplace_back("--benchmark_display_aggregates_only=true");
  }
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  int count = static_cast<int>(pointers.size());
  pointers.push_back(nullptr);
  benchmark::Initialize(&count, pointers.data());
  if (benchmark::ReportUnrecognizedArguments(count, pointers.data())) return 1;
  PrintLoad("before");
  BusyReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintLoad("after");
  if (reporter.busy() > 0) {
    std::printf("note: %d run(s) took over 1.2 x their CPU time in wall time\n", reporter.busy());
  }
  benchmark::Shutdown();
  return 0;
}
