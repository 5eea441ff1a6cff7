// One locked append of a message-table record: file lock, append, the six
// fields, commit, unlock. The floor is the same bytes written by raw pwrite
// calls under the same locks, in the order that the README gives (the
// record marked deleted, the count, its mark); the engine must cost at most
// twice the floor. With QX_VOLUME set (scripts/volume.sh run), the engine's
// appends also run on the volume's mount, and their cost is reported as a
// ratio to the same appends in the local folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/value.h"
#include "runtime/tables/locks.h"
#include "runtime/tables/shared_tables.h"
#include "runtime/tables/workareas.h"

namespace {

constexpr int kAppends = 20000;  // per repetition: some 8 MB of table
constexpr double kTarget = 2.0;
constexpr int kVolumeAppends = 500;  // each takes round trips to the volume's servers

struct FieldText {
  std::string_view field;
  platform::Value text;
};

// What a client's data request carries.
const std::vector<FieldText>& request() {
  static const std::vector<FieldText> r = {
      {"OP_CODE", "3"},
      {"QX_R1", "CLIENT_SERVER"},
      {"QX_R2", "TARGET_SERVER"},
      {"QX_R3", std::string(120, 'd')},
      {"QX_R4", "        12"},
      {"QX_R5", "FALSE"},
  };
  return r;
}

// A fresh, empty message table per repetition.
class ScratchTable {
 public:
  explicit ScratchTable(const std::filesystem::path& folder = std::filesystem::temp_directory_path()) {
    std::string pattern = (folder / "bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = dir_ + "/QX2.DBF";
    tables::createTable(path_, tables::kMessageFields);
  }
  ~ScratchTable() { std::filesystem::remove_all(dir_); }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

// The record as the engine first writes it: marked deleted, with its
// end-of-file byte.
std::string rawRecord() {
  std::string record = "*";
  for (const tables::FieldSpec& f : tables::kMessageFields) {
    std::string text;
    for (const FieldText& ft : request()) {
      if (ft.field == f.name) text = ft.text.text();
    }
    text.resize(f.width, ' ');
    record += text;
  }
  return record + '\x1A';
}

void BM_RawPwrite(benchmark::State& state) {
  ScratchTable table;
  int fd = open(table.path().c_str(), O_RDWR);
  tables::locks::holdShared(fd);
  const std::string record = rawRecord();
  const uint64_t headerLength = 32 + 32 * std::size(tables::kMessageFields) + 1;
  const uint64_t recordLength = record.size() - 1;
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  unsigned char header[7] = {static_cast<unsigned char>(t.tm_year), static_cast<unsigned char>(t.tm_mon + 1),
                             static_cast<unsigned char>(t.tm_mday)};
  uint32_t count = 0;
  for (auto _ : state) {
    tables::locks::lockFile(fd);
    const off_t offset = static_cast<off_t>(headerLength + count * recordLength);
    benchmark::DoNotOptimize(pwrite(fd, record.data(), record.size(), offset));
    ++count;
    for (int i = 0; i < 4; ++i) header[3 + i] = static_cast<unsigned char>(count >> (8 * i));
    benchmark::DoNotOptimize(pwrite(fd, header, sizeof header, 1));
    benchmark::DoNotOptimize(pwrite(fd, " ", 1, offset));
    tables::locks::unlockRecords(fd);
  }
  close(fd);
}

void engineAppends(benchmark::State& state, const std::filesystem::path& folder) {
  ScratchTable table(folder);
  tables::selectFreeArea();
  tables::useShared(table.path());
  for (auto _ : state) {
    tables::fileLock();
    tables::append();
    for (const FieldText& ft : request()) tables::assign(ft.field, ft.text);
    tables::commitAll();
    tables::unlock();
  }
  tables::closeArea();
}

void BM_EngineAppend(benchmark::State& state) { engineAppends(state, std::filesystem::temp_directory_path()); }

BENCHMARK(BM_RawPwrite)->Iterations(kAppends)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineAppend)->Iterations(kAppends)->Repetitions(7)->ReportAggregatesOnly(true);

// Keeps the median time of each benchmark, to report the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians[r.run_name.function_name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  if (const char* volume = std::getenv("QX_VOLUME")) {
    auto onVolume = [folder = std::filesystem::path(volume) / "a"](benchmark::State& state) {
      engineAppends(state, folder);
    };
    benchmark::RegisterBenchmark("BM_EngineAppendOnVolume", onVolume)
        ->Iterations(kVolumeAppends)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  double floor = reporter.medians["BM_RawPwrite"];
  double engine = reporter.medians["BM_EngineAppend"];
  if (floor <= 0 || engine <= 0) return 0;  // filtered out
  double ratio = engine / floor;
  std::printf("engine append / raw pwrite floor: %.2f (target at most %.1f)\n", ratio, kTarget);
  if (double onVolume = reporter.medians["BM_EngineAppendOnVolume"]; onVolume > 0) {
    std::printf("engine append on the volume / in the local folder: %.0f (reported only)\n", onVolume / engine);
  }
  return ratio <= kTarget ? 0 : 1;
}
