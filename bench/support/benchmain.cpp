// The benchmarks' main. Each benchmark runs ten times (0.2 s each, unless the command line asks
// otherwise; scripts/bench asks for three a process and runs the whole set in passes); the
// aggregates shown are the mean, median, spread and, as `_min`, the fastest run. A benchmark's
// figure is a ratio to a reference run in turns with it (support/paired.h), and what
// scripts/bench reports is its fastest round over its reference's fastest round over all the runs
// but each process's first. Absolute CPU time still grows when the machine is busy (other
// programs' work evicts this one's caches, and the cores this machine's processors run on are
// shared), which is why the figures are ratios. The load average is printed before and after, and
// a run whose wall time exceeds 1.2 times its CPU time is named: it waited, or the machine was
// busy, and its wall-clock figures say little.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) {
    std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
  }
}

// The repetition with the least CPU time an iteration, as an aggregate named "min" (its
// counters are that repetition's own).
bool FastestRun(const std::vector<benchmark::BenchmarkReporter::Run>& runs,
                benchmark::BenchmarkReporter::Run* fastest) {
  using Run = benchmark::BenchmarkReporter::Run;
  const Run* best = nullptr;
  for (const Run& run : runs) {
    if (run.error_occurred || run.iterations <= 0) continue;
    const double each = run.cpu_accumulated_time / static_cast<double>(run.iterations);
    if (best == nullptr || each < best->cpu_accumulated_time / static_cast<double>(best->iterations)) best = &run;
  }
  if (best == nullptr) return false;
  *fastest = *best;
  fastest->run_type = Run::RT_Aggregate;
  fastest->aggregate_name = "min";
  fastest->aggregate_unit = benchmark::kTime;
  return true;
}

class BusyReporter : public benchmark::ConsoleReporter {
 public:
  // Counters in columns; colours only on a terminal (a file or a pipe gets plain text).
  // `eachRun`: the single repetitions are shown too, not only the aggregates.
  explicit BusyReporter(bool eachRun)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OutputOptions(OO_Tabular | OO_Color) : OO_Tabular),
        eachRun_(eachRun) {}
  // Google Benchmark hands over each repetition as it ends, then the aggregates.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      const bool repeated = run.repetitions > 1;
      if (run.run_type == Run::RT_Iteration && repeated) {
        repetitions_[run.run_name.str()].push_back(run);
        if (eachRun_) shown.push_back(run);
      } else {
        shown.push_back(run);
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        Run fastest;
        auto at = repetitions_.find(run.run_name.str());
        if (at != repetitions_.end() && FastestRun(at->second, &fastest)) {
          shown.push_back(fastest);
          repetitions_.erase(at);
        }
      }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    for (const Run& run : runs) {
      // A single run when there are no repetitions; else the median stands for them.
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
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
  bool eachRun_;
  std::map<std::string, std::vector<Run>> repetitions_;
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
  // The allocator kept steady: glibc maps big blocks afresh and gives the heap's top back to the
  // system by thresholds that it moves as blocks come and go, so the same screen built again and
  // again took 6 ms for a while and 60 ms the next time (its pictures' pages faulted in anew).
  // Every block from the heap, and the heap never trimmed: after its first round a benchmark
  // measures its own work, not where the allocator's thresholds stand.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::vector<std::string> args(argv, argv + argc);
  if (!Given(argc, argv, "--benchmark_repetitions")) args.emplace_back("--benchmark_repetitions=10");
  if (!Given(argc, argv, "--benchmark_min_time")) args.emplace_back("--benchmark_min_time=0.2");
  // Every repetition reaches the reporter (it finds the fastest); it shows only the aggregates
  // unless the command line asks for each run.
  const bool eachRun = Given(argc, argv, "--benchmark_display_aggregates_only=false") ||
                       Given(argc, argv, "--benchmark_report_aggregates_only=false");
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  int count = static_cast<int>(pointers.size());
  pointers.push_back(nullptr);
  benchmark::Initialize(&count, pointers.data());
  if (benchmark::ReportUnrecognizedArguments(count, pointers.data())) return 1;
  PrintLoad("before");
  BusyReporter reporter(eachRun);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintLoad("after");
  if (reporter.busy() > 0) {
    std::printf("note: %d run(s) took over 1.2 x their CPU time in wall time\n", reporter.busy());
  }
  benchmark::Shutdown();
  return 0;
}
