// Runs the registered benchmarks, then prints each asked-for ratio: the time
// of a benchmark over that of its baseline, measured in the same run, beside
// the limit it must stay under. The exit code is 1 when a ratio is over. A
// limit of 0 shows the ratio without one.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
  std::string name;
  std::string baseline;
  double limit;
};

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: a ratio line printed after a coloured table
  // would start with its reset code.
  CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  // A benchmark run several times counts by its median; one run once, by
  // its time. That is processor time, unless the benchmark measures real or
  // manual time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      if (r.error_occurred) {
        errors[name] = r.error_message;
        continue;
      }
      double time = r.run_name.time_type.empty() ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = time;
        medians.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
        times[name] = time;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::set<std::string> medians;
  std::map<std::string, std::string> errors;
};

inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int status = 0;
  for (const Ratio& r : ratios) {
    for (const std::string& name : {r.name, r.baseline}) {
      if (!reporter.errors.count(name)) continue;
      std::printf("ratio %-40s / %-30s failed: %s %s\n", r.name.c_str(), r.baseline.c_str(), name.c_str(),
                  reporter.errors[name].c_str());
      status = 1;
    }
    auto a = reporter.times.find(r.name), b = reporter.times.find(r.baseline);
    if (a == reporter.times.end() || b == reporter.times.end()) continue;
    double ratio = a->second / b->second;
    if (r.limit == 0) {
      std::printf("ratio %-40s / %-30s = %8.2f  (no limit)\n", r.name.c_str(), r.baseline.c_str(), ratio);
      continue;
    }
    bool ok = ratio <= r.limit;
    std::printf("ratio %-40s / %-30s = %8.2f  (limit %.1f) %s\n", r.name.c_str(), r.baseline.c_str(), ratio,
                r.limit, ok ? "ok" : "OVER");
    if (!ok) status = 1;
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace bench
