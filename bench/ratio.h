// Runs the registered benchmarks, then prints each asked-for ratio: the time
// of a benchmark over that of its baseline, measured in the same run, beside
// the limit it must stay under. The exit code is 1 when a ratio is over.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

namespace bench {

struct Ratio {
  const char* name;
  const char* baseline;
  double limit;
};

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // A benchmark run several times counts by its median; one run once, by
  // its time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = r.GetAdjustedCPUTime();
        medians.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
        times[name] = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::set<std::string> medians;
};

inline int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int status = 0;
  for (const Ratio& r : ratios) {
    auto a = reporter.times.find(r.name), b = reporter.times.find(r.baseline);
    if (a == reporter.times.end() || b == reporter.times.end()) continue;
    double ratio = a->second / b->second;
    bool ok = ratio <= r.limit;
    std::printf("ratio %-40s / %-30s = %8.2f  (limit %.1f) %s\n", r.name, r.baseline, ratio, r.limit,
                ok ? "ok" : "OVER");
    if (!ok) status = 1;
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace bench
