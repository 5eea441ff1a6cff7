// A message between two processes at transport level 2 and its answer: two
// real runtimes on one shared folder, each in its firing loop (see
// exchange_peer.cpp), against the floor of two processes making the same
// syscalls by hand. Each session starts both peers on a fresh message table
// that already holds 10, 1,000 or 100,000 served records, times round trips
// one at a time (the median of many), then a burst of messages sent without
// waiting, answered one by one.
//
// Figures, each the median over the sessions: the round trip, and the time
// per message for the server to serve the burst and for the client to serve
// the answers, both from the burst's first send, with the messages served
// per second beside them. The round trip must stay within 3 times its
// floor, and every figure within 1.5 times its value at 10 records. An idle
// server's loop is timed apart: what it costs while nothing comes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "message_record.h"
#include "ratio.h"
#include "runtime/tables/dbf_file.h"

namespace {

constexpr int kWarmup = 20;
constexpr int kRounds = 1000;
constexpr int kBurst = 1000;
constexpr int kRepetitions = 9;
constexpr int kTimeoutMs = 60000;  // a peer that says nothing for so long has lost a message
constexpr double kIdleSeconds = 1;
constexpr int kRecords[] = {10, 1000, 100000};

// A fresh shared folder with both tables, empty.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "exchange-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    for (const auto& t : tables::kSharedTables) tables::createTable(dir_ + "/" + std::string(t.fileName), t.structure);
  }
  ~Folder() { std::filesystem::remove_all(dir_); }
  const std::string& path() const { return dir_; }
  std::string messageTable() const { return dir_ + "/" + std::string(tables::kMessageTable.fileName); }

 private:
  std::string dir_;
};

// Writes n served data records of other servers into the empty table at
// once, as if the table had carried them: count, records, end byte.
void prefill(const std::string& table, uint32_t n) {
  int fd = open(table.c_str(), O_RDWR | O_CLOEXEC);
  char header[12];
  pread(fd, header, sizeof header, 0);
  uint32_t headerLength = bench::littleEndian(header + bench::kHeaderLengthOffset, 2);
  std::string record = bench::messageRecord({"3", "OTHER", "SOMEONE", "served", "         1", "FALSE"}, '*');
  std::string bytes;
  bytes.reserve(record.size() * n + 1);
  for (uint32_t i = 0; i < n; ++i) bytes += record;
  bytes += '\x1A';
  pwrite(fd, bytes.data(), bytes.size(), headerLength);
  char count[4];
  for (int i = 0; i < 4; ++i) count[i] = static_cast<char>(n >> (8 * i));
  pwrite(fd, count, sizeof count, bench::kCountOffset);
  close(fd);
}

// A peer process whose standard output is read line by line.
class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
  }
  ~Peer() {
    if (pid_ > 0) {
      if (silent_) kill(pid_, SIGKILL);  // it waits for a message that was lost
      int status;
      waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // Its next line; "" when it ends or stays silent past the timeout.
  std::string line() {
    for (;;) {
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string l = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return l;
      }
      pollfd p = {out_, POLLIN, 0};
      char chunk[512];
      ssize_t n = poll(&p, 1, kTimeoutMs) == 1 ? read(out_, chunk, sizeof chunk) : -1;
      if (n <= 0) {
        silent_ = n < 0;  // at 0 it has ended
        return "";
      }
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  std::string buffer_;
  bool silent_ = false;
};

// "key value key value ..." as a map.
std::map<std::string, double> figuresOf(const std::string& line) {
  std::map<std::string, double> figures;
  std::istringstream in(line);
  std::string key;
  double value;
  while (in >> key >> value) figures[key] = value;
  return figures;
}

enum Figure { kRoundTrip, kToServer, kToClient };
constexpr const char* kFigureNames[] = {"RoundTrip", "ToServer", "ToClient"};

// One session of two peers; the figures in seconds, or false with the fault.
bool session(bool floor, int records, double (&figures)[3], std::string& fault) {
  Folder folder;
  prefill(folder.messageTable(), records);
  std::string kind = floor ? "floor-" : "";
  Peer server({EXCHANGE_PEER, kind + "server", folder.path()});
  if (server.line() != "ready") {
    fault = "the server did not start";
    return false;
  }
  Peer client({EXCHANGE_PEER, kind + "client", folder.path(), std::to_string(kWarmup), std::to_string(kRounds),
               std::to_string(kBurst)});
  std::map<std::string, double> c = figuresOf(client.line());
  std::map<std::string, double> s = figuresOf(server.line());
  if (c.size() != 3 || s.size() != 1) {
    fault = "a message was lost: the peers stopped answering";
    return false;
  }
  figures[kRoundTrip] = c["rtt_ns"] * 1e-9;
  figures[kToServer] = (s["burst_served_ns"] - c["burst_start_ns"]) * 1e-9 / kBurst;
  figures[kToClient] = (c["burst_answered_ns"] - c["burst_start_ns"]) * 1e-9 / kBurst;
  return true;
}

void Exchange(benchmark::State& state, bool floor, int records, Figure figure) {
  for (auto _ : state) {
    double figures[3];
    std::string fault;
    if (!session(floor, records, figures, fault)) {
      state.SkipWithError(fault.c_str());
      break;
    }
    state.SetIterationTime(figures[figure]);
    if (figure != kRoundTrip) state.counters["messages_per_s"] = 1 / figures[figure];
  }
}

// An idle server alone: the time of one cycle of its loop, and how much of
// a processor the spinning loop takes.
void Idle(benchmark::State& state) {
  for (auto _ : state) {
    Folder folder;
    prefill(folder.messageTable(), kRecords[0]);
    Peer server({EXCHANGE_PEER, "server", folder.path(), std::to_string(kIdleSeconds)});
    std::map<std::string, double> f = figuresOf(server.line());
    if (f.size() != 4) {
      state.SkipWithError("the idle server did not report");
      break;
    }
    double cpu = f["idle_user_ns"] + f["idle_sys_ns"];
    state.SetIterationTime(f["idle_wall_ns"] * 1e-9 / f["idle_cycles"]);
    state.counters["cpu_per_wall"] = cpu / f["idle_wall_ns"];
    state.counters["kernel_share"] = f["idle_sys_ns"] / cpu;
    state.counters["polls_per_s"] = f["idle_cycles"] / (f["idle_wall_ns"] * 1e-9);
  }
}

std::string nameOf(Figure figure, bool floor, int records) {
  return std::string(kFigureNames[figure]) + (floor ? "/floor/" : "/exchange/") + std::to_string(records);
}

}  // namespace

int main(int argc, char** argv) {
  for (Figure figure : {kRoundTrip, kToServer, kToClient}) {
    for (int records : kRecords) {
      for (bool floor : {false, true}) {
        benchmark::RegisterBenchmark(nameOf(figure, floor, records).c_str(), Exchange, floor, records, figure)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  benchmark::RegisterBenchmark("Idle/exchange", Idle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

  std::vector<bench::Ratio> ratios;
  auto ratio = [&](std::string a, std::string b, double limit) { ratios.push_back({a, b, limit}); };
  for (int records : kRecords) {
    ratio(nameOf(kRoundTrip, false, records), nameOf(kRoundTrip, true, records), 3);
    ratio(nameOf(kToServer, false, records), nameOf(kToServer, true, records), 0);
    ratio(nameOf(kToClient, false, records), nameOf(kToClient, true, records), 0);
  }
  for (Figure figure : {kRoundTrip, kToServer, kToClient}) {
    for (int records : {kRecords[1], kRecords[2]}) {
      ratio(nameOf(figure, false, records), nameOf(figure, false, kRecords[0]), 1.5);
    }
  }
  return bench::runWithRatios(argc, argv, ratios);
}
