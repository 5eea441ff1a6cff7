// A message between two processes at transport level 2 and its answer: two
// real runtimes, each in its firing loop (see exchange_peer.cpp), against
// the floor of the same two processes making the same syscalls by hand.
// Each session runs both, each on a fresh message table that already holds
// 10, 1,000 or 100,000 served records: round trips one at a time (the median
// of many), then a burst of messages sent without waiting, answered one by
// one.
//
// Figures, each the median over the sessions: the round trip, and the time
// per message for the server to serve the burst and for the client to serve
// the answers, both from the burst's first send, with the messages served
// per second beside them. The round trip must stay within 3 times its
// floor, and every figure within 1.5 times its value at 10 records. Each
// session also runs the exchange at 10 records while a third process sends
// to a fourth on the same table at kFloodRate messages a second: its round
// trip must stay within twice the quiet one.
//
// Timed apart: an idle server's loop, what it costs while nothing comes;
// and a reader, a server that nothing is for, passing over a backlog of
// others' traffic, in records per second.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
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
constexpr int kSessions = 15;
constexpr int kTimeoutMs = 60000;  // a peer that says nothing for so long has lost a message
constexpr double kIdleSeconds = 1;
constexpr int kRecords[] = {10, 1000, 100000};
constexpr int kFloodRate = 5000;  // others' messages a second in a flooded phase
constexpr int kBacklog = 50000;   // others' records a reader passes over
constexpr int kReaderRuns = 5;

int64_t now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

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

// Served data records of other servers, and others' traffic not yet served.
const std::string kServed = bench::messageRecord({"3", "OTHER", "SOMEONE", "served", "         1", "FALSE"}, '*');
const std::string kOthers = bench::messageRecord({"3", "OTHER", "SOMEONE", "to someone", "         1", "FALSE"});

// Appends n such records at once, as if the table had carried them:
// records, end byte, then the count. The time at which the count is
// written, from when readers see them.
int64_t fill(const std::string& table, uint32_t n, const std::string& record) {
  int fd = open(table.c_str(), O_RDWR | O_CLOEXEC);
  char header[12];
  pread(fd, header, sizeof header, 0);
  uint32_t count = bench::littleEndian(header + bench::kCountOffset, 4);
  uint32_t headerLength = bench::littleEndian(header + bench::kHeaderLengthOffset, 2);
  std::string bytes;
  bytes.reserve(record.size() * n + 1);
  for (uint32_t i = 0; i < n; ++i) bytes += record;
  bytes += '\x1A';
  pwrite(fd, bytes.data(), bytes.size(), headerLength + off_t{count} * record.size());
  char newCount[4];
  for (int i = 0; i < 4; ++i) newCount[i] = static_cast<char>((count + n) >> (8 * i));
  int64_t at = now();
  pwrite(fd, newCount, sizeof newCount, bench::kCountOffset);
  close(fd);
  return at;
}

void pinTo(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

// The processors of a session's server and client, then of the sink and
// the flood of its flooded phase: the last four this process may use, the
// same for every session. Left to the scheduler, a pair lands now close
// together and now apart, and the phases of one session would not meet the
// same. None (-1) with fewer processors.
enum Role { kServerCpu, kClientCpu, kSinkCpu, kFloodCpu };
std::array<int, 4> sessionCpus() {
  std::array<int, 4> cpus = {-1, -1, -1, -1};
  cpu_set_t own;
  if (sched_getaffinity(0, sizeof own, &own) != 0 || CPU_COUNT(&own) < 4) return cpus;
  for (int cpu = CPU_SETSIZE - 1, found = 0; cpu >= 0 && found < 4; --cpu) {
    if (CPU_ISSET(cpu, &own)) cpus[found++] = cpu;
  }
  return cpus;
}

// A peer process that is told lines on its standard input and whose
// standard output is read line by line.
class Peer {
 public:
  // On that processor alone, or where the scheduler puts it when cpu < 0.
  explicit Peer(std::vector<std::string> args, int cpu = -1) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    cpu_set_t own;
    sched_getaffinity(0, sizeof own, &own);
    if (cpu >= 0) pinTo(cpu);  // the child takes this process's processors
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    sched_setaffinity(0, sizeof own, &own);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Peer() {
    if (in_ >= 0) close(in_);  // a client waiting for its next phase ends
    if (pid_ > 0) {
      if (silent_) kill(pid_, SIGKILL);  // it waits for a message that was lost
      int status;
      waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
  }

  void tell(const std::string& line) {
    std::string l = line + '\n';
    if (write(in_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) silent_ = true;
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
  int in_ = -1;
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
using Figures = std::array<double, 3>;  // in seconds, by Figure

// The figures of one phase from what its peers printed; false when one of
// them printed nothing or something else.
bool phaseFigures(Peer& client, Peer& server, Figures& figures) {
  std::map<std::string, double> c = figuresOf(client.line());
  std::map<std::string, double> s = figuresOf(server.line());
  if (c.size() != 3 || s.size() != 1) return false;
  figures[kRoundTrip] = c["rtt_ns"] * 1e-9;
  figures[kToServer] = (s["burst_served_ns"] - c["burst_start_ns"]) * 1e-9 / kBurst;
  figures[kToClient] = (c["burst_answered_ns"] - c["burst_start_ns"]) * 1e-9 / kBurst;
  return true;
}

// The kinds of phase: the exchange, its floor, and the exchange while
// others send on the same table.
enum Kind { kExchange, kFloor, kFlooded };
constexpr const char* kKindNames[] = {"exchange", "floor", "flooded"};
constexpr int kKinds = 3;
constexpr int kFloodedRecords = kRecords[0];  // the table size of a flooded phase

// The others of a flooded phase: a sink and a flood on its table, each on a
// processor of its own, from before the exchange starts until it ends.
class Others {
 public:
  Others(const std::string& folder, const std::array<int, 4>& cpus)
      : sink_({EXCHANGE_PEER, "sink", folder}, cpus[kSinkCpu]) {
    if (sink_.line() != "ready") return;
    flood_ = std::make_unique<Peer>(std::vector<std::string>{EXCHANGE_PEER, "flood", folder, std::to_string(kFloodRate)},
                                    cpus[kFloodCpu]);
    flooding_ = flood_->line() == "flooding";
  }
  bool flooding() const { return flooding_; }
  // Ends both; the messages a second that the flood sent, 0 when it failed.
  double stop() {
    if (!flooding_) return 0;
    flood_->tell("stop");
    std::map<std::string, double> f = figuresOf(flood_->line());
    std::map<std::string, double> s = figuresOf(sink_.line());
    if (f.size() != 2 || s.size() != 1 || s["sink_served"] != f["flood_sent"]) return 0;
    return f["flood_sent"] / (f["flood_ns"] * 1e-9);
  }

 private:
  Peer sink_;
  std::unique_ptr<Peer> flood_;
  bool flooding_ = false;
};

// One session: the same two processes run the floor and the exchange at
// every table size, and the flooded exchange, each on a table of its own, in
// turn. How fast two processes reach each other on a shared machine depends
// on where they run, and that stays as it is for a session, so every phase
// of it meets the same. Every other session takes the phases in the
// reverse order.
struct Phase {
  int records;
  Kind kind;
};
struct SessionFigures {
  std::map<int, std::array<Figures, kKinds>> byRecords;
  double floodRate = 0;  // messages a second that the others sent
};

bool session(bool reversed, SessionFigures& figures, std::string& fault) {
  std::vector<Phase> order;
  for (int records : kRecords) {
    for (Kind kind : {kFloor, kExchange}) order.push_back({records, kind});
  }
  order.push_back({kFloodedRecords, kFlooded});
  if (reversed) std::reverse(order.begin(), order.end());
  std::vector<Folder> folders(order.size());
  std::vector<std::string> serverArgs = {EXCHANGE_PEER, "server"};
  std::vector<std::string> clientArgs = {EXCHANGE_PEER, "client", std::to_string(kWarmup), std::to_string(kRounds),
                                         std::to_string(kBurst)};
  for (size_t i = 0; i < order.size(); ++i) {
    fill(folders[i].messageTable(), order[i].records, kServed);
    for (auto* args : {&serverArgs, &clientArgs}) {
      args->push_back(kKindNames[order[i].kind]);
      args->push_back(folders[i].path());
    }
  }
  static const std::array<int, 4> cpus = sessionCpus();
  Peer server(serverArgs, cpus[kServerCpu]);
  Peer client(clientArgs, cpus[kClientCpu]);
  for (size_t i = 0; i < order.size(); ++i) {
    const Phase& phase = order[i];
    if (server.line() != "ready") {
      fault = "the server did not start";
      return false;
    }
    std::unique_ptr<Others> others;
    if (phase.kind == kFlooded) {
      others = std::make_unique<Others>(folders[i].path(), cpus);
      if (!others->flooding()) {
        fault = "the others did not start";
        return false;
      }
    }
    client.tell("go");
    if (!phaseFigures(client, server, figures.byRecords[phase.records][phase.kind])) {
      fault = "a message was lost: the peers stopped answering";
      return false;
    }
    if (others && (figures.floodRate = others->stop()) == 0) {
      fault = "a message of the others was lost";
      return false;
    }
  }
  return true;
}

// The figures of every session at each table size, by kind as above, run
// once for all the benchmarks.
struct Sessions {
  std::vector<Figures> of[kKinds];
  std::vector<double> floodRates;
  std::string fault;
};

std::map<int, Sessions> measureAll() {
  std::map<int, Sessions> measured;
  for (int i = 0; i < kSessions; ++i) {
    SessionFigures figures;
    std::string fault;
    if (!session(i % 2 != 0, figures, fault)) {
      for (int records : kRecords) measured[records].fault = fault;
      break;
    }
    for (auto& [records, f] : figures.byRecords) {
      for (int kind = 0; kind < kKinds; ++kind) {
        if (records == kFloodedRecords || kind != kFlooded) measured[records].of[kind].push_back(f[kind]);
      }
    }
    measured[kFloodedRecords].floodRates.push_back(figures.floodRate);
  }
  return measured;
}

const Sessions& sessionsAt(int records) {
  static const std::map<int, Sessions> measured = measureAll();
  return measured.at(records);
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void Exchange(benchmark::State& state, Kind kind, int records, Figure figure) {
  for (auto _ : state) {
    const Sessions& s = sessionsAt(records);
    if (!s.fault.empty()) {
      state.SkipWithError(s.fault.c_str());
      break;
    }
    std::vector<double> values;
    for (const Figures& f : s.of[kind]) values.push_back(f[figure]);
    double m = median(values);
    state.SetIterationTime(m);
    if (figure != kRoundTrip) state.counters["messages_per_s"] = 1 / m;
    if (kind == kFlooded) state.counters["others_per_s"] = median(s.floodRates);
  }
}

// An idle server alone: the time of one cycle of its loop, and how much of
// a processor the spinning loop takes.
void Idle(benchmark::State& state) {
  for (auto _ : state) {
    Folder folder;
    fill(folder.messageTable(), kRecords[0], kServed);
    Peer server({EXCHANGE_PEER, "idle", folder.path(), std::to_string(kIdleSeconds)});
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

// A server that nothing is for, in its loop, passing over a backlog of
// others' traffic that comes all at once: the time per record from when
// the count includes them until its poll has passed them all, the median
// of a few runs.
void Reader(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> perRecord;
    for (int run = 0; run < kReaderRuns; ++run) {
      Folder folder;
      fill(folder.messageTable(), kRecords[0], kServed);
      Peer reader({EXCHANGE_PEER, "reader", folder.path(), std::to_string(kRecords[0] + kBacklog)},
                  sessionCpus()[kServerCpu]);
      if (reader.line() != "ready") break;
      int64_t counted = fill(folder.messageTable(), kBacklog, kOthers);
      std::map<std::string, double> f = figuresOf(reader.line());
      if (f.size() != 1) break;
      perRecord.push_back((f["reached_ns"] - counted) * 1e-9 / kBacklog);
    }
    if (perRecord.size() != kReaderRuns) {
      state.SkipWithError("the reader did not report");
      break;
    }
    double m = median(perRecord);
    state.SetIterationTime(m);
    state.counters["records_per_s"] = 1 / m;
  }
}

std::string nameOf(Figure figure, Kind kind, int records) {
  return std::string(kFigureNames[figure]) + "/" + kKindNames[kind] + "/" + std::to_string(records);
}

}  // namespace

int main(int argc, char** argv) {
  for (Figure figure : {kRoundTrip, kToServer, kToClient}) {
    for (int records : kRecords) {
      for (Kind kind : {kExchange, kFloor, kFlooded}) {
        if (kind == kFlooded && records != kFloodedRecords) continue;
        benchmark::RegisterBenchmark(nameOf(figure, kind, records).c_str(), Exchange, kind, records, figure)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  benchmark::RegisterBenchmark("Idle/exchange", Idle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Others/reader", Reader)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

  std::vector<bench::Ratio> ratios;
  auto ratio = [&](std::string a, std::string b, double limit) { ratios.push_back({a, b, limit}); };
  for (int records : kRecords) {
    ratio(nameOf(kRoundTrip, kExchange, records), nameOf(kRoundTrip, kFloor, records), 3);
    ratio(nameOf(kToServer, kExchange, records), nameOf(kToServer, kFloor, records), 0);
    ratio(nameOf(kToClient, kExchange, records), nameOf(kToClient, kFloor, records), 0);
  }
  for (Figure figure : {kRoundTrip, kToServer, kToClient}) {
    for (int records : {kRecords[1], kRecords[2]}) {
      ratio(nameOf(figure, kExchange, records), nameOf(figure, kExchange, kRecords[0]), 1.5);
    }
    ratio(nameOf(figure, kFlooded, kFloodedRecords), nameOf(figure, kExchange, kFloodedRecords),
          figure == kRoundTrip ? 2 : 0);
  }
  return bench::runWithRatios(argc, argv, ratios);
}
