// One side of the exchange that bench_exchange measures, as a process of its
// own:
//
//   exchange_peer server KIND FOLDER [KIND FOLDER]...
//   exchange_peer client WARMUP ROUNDS BURST KIND FOLDER [KIND FOLDER]...
//   exchange_peer idle FOLDER SECONDS
//   exchange_peer sink FOLDER
//   exchange_peer flood FOLDER RATE
//   exchange_peer reader FOLDER COUNT
//
// A server and a client run the same phases in the same order, each phase
// on a shared folder of its own. In a phase of KIND "exchange" both are real
// runtimes at transport level 2 running their firing loops: a receive veto
// that accepts and notes data, and a data handler fired every cycle. A phase
// of KIND "flooded" is the same, while others send on the same table. In a
// phase of KIND "floor" they do by hand, with the same syscalls and locks,
// what the exchange needs. All kinds run one script: the client sends, the
// server answers every message with one message back, the client sends the
// next; then a burst sent without waiting, then "QUIT".
//
// A server prints "ready" once it has taken its read cursor; a client starts
// each phase when it reads a line on its standard input, and ends at its
// end. Each prints one line of figures when a phase ends; times are
// CLOCK_MONOTONIC nanoseconds, one clock for every process of the machine.
// An idle server runs its loop with nothing to come and prints what that
// cost.
//
// The others' traffic of a flooded phase: a sink, a runtime that takes in
// silently what is sent to it, and a flood, a runtime that sends to the sink
// RATE messages a second from when it has connected until a line or the end
// comes on its standard input; it prints "flooding" once it has sent for a
// while, and at its end what it sent, then sends "QUIT", at which the sink
// prints what it took in and ends. A reader is a runtime that nothing is
// for: it prints "ready" once it has taken its read cursor, and the time at
// which its poll has passed record COUNT.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "message_record.h"
#include "platform/names.h"
#include "platform/value.h"
#include "runtime/circuits.h"
#include "runtime/client.h"
#include "runtime/datatree.h"
#include "runtime/domain.h"
#include "runtime/firing.h"
#include "runtime/links.h"
#include "runtime/memory.h"
#include "runtime/procedures.h"
#include "runtime/servers.h"
#include "runtime/tables/locks.h"
#include "runtime/tables/shared_tables.h"
#include "runtime/transport.h"

using platform::Args;
using platform::Value;

namespace {

constexpr const char* kRound = "ROUND";
constexpr const char* kBurst = "BURST";
constexpr const char* kQuit = "QUIT";
constexpr const char* kAnswer = "ANSWER";
constexpr const char* kServerName = "SERVER";
constexpr const char* kClientName = "CLIENT";

int64_t now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

int64_t nanos(const timeval& t) { return int64_t{t.tv_sec} * 1000000000 + int64_t{t.tv_usec} * 1000; }

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// How messages go out; set by the role.
void (*send)(const char* data);

// The client's script: round trips one at a time, then a burst.
class ClientScript {
 public:
  ClientScript(int warmup, int rounds, int burst) : warmup_(warmup), rounds_(rounds), burst_(burst) {}

  void start() { beginRound(); }

  // One answer has been served.
  void answered() {
    if (roundsDone_ < warmup_ + rounds_) {
      int64_t t = now();
      if (++roundsDone_ > warmup_) trips_.push_back(t - sentAt_);
      if (roundsDone_ < warmup_ + rounds_) {
        beginRound();
        return;
      }
      burstStart_ = now();
      for (int i = 0; i < burst_; ++i) send(kBurst);
      return;
    }
    if (++burstAnswers_ < burst_) return;
    int64_t end = now();
    send(kQuit);
    std::nth_element(trips_.begin(), trips_.begin() + trips_.size() / 2, trips_.end());
    say("rtt_ns " + std::to_string(trips_[trips_.size() / 2]) + " burst_start_ns " + std::to_string(burstStart_) +
        " burst_answered_ns " + std::to_string(end));
    done_ = true;
  }
  bool done() const { return done_; }

 private:
  void beginRound() {
    sentAt_ = now();
    send(kRound);
  }

  int warmup_, rounds_, burst_;
  int roundsDone_ = 0, burstAnswers_ = 0;
  int64_t sentAt_ = 0, burstStart_ = 0;
  std::vector<int64_t> trips_;
  bool done_ = false;
};

// The client's next phase, once its start is asked for on standard input.
// The benchmark's end closes it: the process ends there.
struct ScriptArgs {
  int warmup, rounds, burst;
} scriptArgs;

ClientScript nextScript() {
  char go[16];
  if (!std::fgets(go, sizeof go, stdin)) std::exit(0);
  return ClientScript(scriptArgs.warmup, scriptArgs.rounds, scriptArgs.burst);
}

// The server's script: every message but "QUIT" is answered. False at "QUIT".
int64_t lastBurstServed = 0;
bool serve(const std::string& data) {
  if (data == kQuit) {
    say("burst_served_ns " + std::to_string(lastBurstServed));
    return false;
  }
  if (data == kBurst) lastBurstServed = now();
  send(kAnswer);
  return true;
}

// --- The runtime ---------------------------------------------------------

void modes(double data, double vessel, double link) {
  runtime::pub(runtime::Pub::FLAG) = data;
  runtime::pub(runtime::Pub::FLAG2) = vessel;
  runtime::pub(runtime::Pub::FLAG3) = link;
}

bool dataCame = false;

// The receive veto: accepts every connection and notes that data came.
Value receiveVeto(Args) {
  if (runtime::QX_RTCON().isTrue()) runtime::QX_ACCCON();
  if (runtime::QX_RTSD().isTrue()) dataCame = true;
  return Value();
}

// The data stored in the input channel since the last look, taken out of it.
std::vector<std::string> takeData() {
  std::vector<std::string> data;
  if (!dataCame) return data;
  dataCame = false;
  runtime::QX_OPCH("INPUT");
  double n = runtime::QX_AEC().number();
  runtime::QX_GTFE();
  for (double i = 0; i < n; ++i, runtime::QX_GTNE()) data.push_back(runtime::QX_EVALUE().text());
  runtime::QX_CLEARCH();
  return data;
}

void (*cycle)();  // the data handler's work, by role

Value dataHandler(Args) {
  cycle();
  return Value();
}

// The atom, shell and subshell names of whatever the modes declare now.
void names(const char* subshell) {
  runtime::QX_NEWATOM("DATA");
  runtime::QX_NEWSHELL("K");
  runtime::QX_NEWSUBSHELL(subshell);
}

bool announced;  // the first cycle of this runtime has run

// A server named `name` on the shared folder: the data tree of its input
// channel, the receive veto and one firing circuit whose single position is
// the data handler. Every phase of the exchange starts a runtime afresh.
void declareServer(const char* folder, const char* name) {
  announced = dataCame = false;
  runtime::registerRuntimeProcedures();
  platform::registerProcedure("RECEIVE", receiveVeto);
  platform::registerProcedure("HANDLE", dataHandler);
  runtime::QX_ON();
  runtime::QX_SVSL("2");
  runtime::QX_SVSP(folder);
  runtime::QX_NEWSERVER(name, "Slave", "0");
  modes(1, 1, 1);
  names("S");
  modes(4, 3, 3);
  runtime::QX_NEWVETO("RV");
  runtime::QX_NEWCIRCUIT("V");
  runtime::QX_NEWBRANCH("B");
  runtime::QX_NRESIS("RV");
  runtime::QX_NEWCHANNEL("INPUT");
  names("S");
  runtime::QX_RECVETO("RV");
  runtime::QX_NEWR("RECEIVE()", "Circuits\\V\\B\\RV");
  modes(4, 3, 2);
  runtime::QX_NEWCIRCUIT("C");
  runtime::QX_MSWITCH("ON");
  runtime::QX_NEWBRANCH("B");
  runtime::QX_BSWITCH("ON");
  runtime::QX_NRESIS("H");
  runtime::QX_NEWR("HANDLE()", "Circuits\\C\\B\\H");
}

void sendThroughRuntime(const char* data) { runtime::QX_CSD(data); }

void serverCycle() {
  if (!announced) {
    announced = true;
    say("ready");  // the first poll has run: the cursor is taken
  }
  for (const std::string& d : takeData()) {
    if (!serve(d)) runtime::QX_SHUTDOWN();
  }
}

// An idle server: what its loop costs while nothing comes.
double idleSeconds = 0;
void idleCycle() {
  static int64_t cycles = 0, start = 0;
  static rusage before;
  if (cycles++ == 0) {
    start = now();
    getrusage(RUSAGE_SELF, &before);
    return;
  }
  int64_t t = now();
  if (t - start < idleSeconds * 1e9) return;
  rusage after;
  getrusage(RUSAGE_SELF, &after);
  say("idle_cycles " + std::to_string(cycles - 1) + " idle_wall_ns " + std::to_string(t - start) + " idle_user_ns " +
      std::to_string(nanos(after.ru_utime) - nanos(before.ru_utime)) + " idle_sys_ns " +
      std::to_string(nanos(after.ru_stime) - nanos(before.ru_stime)));
  runtime::QX_SHUTDOWN();
}

ClientScript* script;
void clientCycle() {
  if (!announced) {
    announced = true;
    runtime::QX_CCONNECT();
    script->start();
    return;
  }
  for (size_t i = takeData().size(); i > 0; --i) script->answered();
  if (script->done()) runtime::QX_SHUTDOWN();
}

// --- Others' traffic ----------------------------------------------------

constexpr const char* kSinkName = "SINK";
constexpr const char* kFloodName = "FLOOD";
constexpr const char* kNobodyName = "NOBODY";
constexpr int64_t kFloodWarmupNs = 100'000'000;

int64_t sunk = 0;
void sinkCycle() {
  if (!announced) {
    announced = true;
    say("ready");
  }
  for (const std::string& d : takeData()) {
    if (d != kQuit) {
      ++sunk;
      continue;
    }
    say("sink_served " + std::to_string(sunk));
    runtime::QX_SHUTDOWN();
  }
}

// True once a line or the end has come on standard input.
bool told() {
  pollfd in = {STDIN_FILENO, POLLIN, 0};
  return poll(&in, 1, 0) == 1;
}

double floodRate = 0;
void floodCycle() {
  static int64_t start = 0, sent = 0;
  static bool flooding = false;
  if (!announced) {
    announced = true;
    runtime::QX_CCONNECT();
    start = now();
    return;
  }
  int64_t t = now();
  if (sent >= (t - start) * floodRate * 1e-9) return;
  runtime::QX_CSD(kFloodName);
  ++sent;
  if (!flooding && t - start > kFloodWarmupNs) {
    flooding = true;
    say("flooding");
  }
  if (!flooding || !told()) return;
  runtime::QX_CSD(kQuit);
  say("flood_sent " + std::to_string(sent) + " flood_ns " + std::to_string(now() - start));
  runtime::QX_SHUTDOWN();
}

double readerTarget = 0;
void readerCycle() {
  if (!announced) {
    announced = true;
    say("ready");
    return;
  }
  if (runtime::serverField(runtime::Server::READ_CURSOR).number() < readerTarget) return;
  say("reached_ns " + std::to_string(now()));
  runtime::QX_SHUTDOWN();
}

// A runtime of that role: its server, what it sends and what it does each
// cycle; a client connected to `target` when one is named.
void runRole(const char* folder, const char* name, void (*work)(), const char* target = nullptr) {
  declareServer(folder, name);
  if (target) {
    modes(4, 3, 4);
    runtime::QX_NEWCONNECTION("MYCON");
    names("P");
    runtime::QX_CONSET("MYCON", 8);
    runtime::QX_CONSERVER(target);
    runtime::QX_SCC("DATA", "K", "P", "MYCON");
  }
  send = sendThroughRuntime;
  cycle = work;
  runtime::QX_FIREON();
}

void runServer(const char* folder) { runRole(folder, kServerName, serverCycle); }

void runIdle(const char* folder, double seconds) {
  idleSeconds = seconds;
  runRole(folder, kServerName, idleCycle);
}

void runClient(const char* folder) {
  ClientScript s = nextScript();
  script = &s;
  runRole(folder, kClientName, clientCycle, kServerName);
}

// --- The floor -----------------------------------------------------------

// The message table by hand: each message is one open, the locks, one append
// (record marked deleted, count, then its mark), release and close; each receipt is one open, the
// header, the new record, its delete mark under its record lock, and close.
// A side knows which records it wrote itself and never reads them.
class FloorTable {
 public:
  FloorTable(const std::string& path, const char* self, const char* peer) : path_(path) {
    char header[32];
    int fd = openShared();
    pread(fd, header, sizeof header, 0);
    close(fd);
    headerLength_ = bench::littleEndian(header + bench::kHeaderLengthOffset, 2);
    recordLength_ = bench::littleEndian(header + bench::kRecordLengthOffset, 2);
    cursor_ = bench::littleEndian(header + bench::kCountOffset, 4);
    time_t t = time(nullptr);
    tm day;
    localtime_r(&t, &day);
    date_[0] = static_cast<char>(day.tm_year);
    date_[1] = static_cast<char>(day.tm_mon + 1);
    date_[2] = static_cast<char>(day.tm_mday);
    self_ = self;
    peer_ = peer;
  }

  void send(const char* data) {
    std::string record = recordOf(data);
    int fd = openShared();
    tables::locks::lockFile(fd);
    char count[4];
    pread(fd, count, sizeof count, bench::kCountOffset);
    uint32_t n = bench::littleEndian(count, 4) + 1;
    pwrite(fd, record.data(), record.size(), offsetOf(n));
    char header[7];
    std::memcpy(header, date_, 3);
    for (int i = 0; i < 4; ++i) header[3 + i] = static_cast<char>(n >> (8 * i));
    pwrite(fd, header, sizeof header, 1);
    pwrite(fd, " ", 1, offsetOf(n));
    tables::locks::unlockRecords(fd);
    close(fd);
    if (mine_.size() <= n) mine_.resize(n + 1);
    mine_[n] = true;
  }

  // Waits for the next record of the other side; returns its data.
  std::string receive() {
    for (;;) {
      int fd = openShared();
      char header[32];
      pread(fd, header, sizeof header, 0);
      uint32_t count = bench::littleEndian(header + bench::kCountOffset, 4);
      while (cursor_ < count && cursor_ + 1 < mine_.size() && mine_[cursor_ + 1]) ++cursor_;
      if (cursor_ < count) {
        uint32_t n = ++cursor_;
        std::string record(recordLength_, ' ');
        pread(fd, record.data(), record.size(), offsetOf(n));
        while (!tables::locks::lockRecord(fd, n)) {
        }
        pwrite(fd, "*", 1, offsetOf(n));
        pwrite(fd, date_, 3, 1);
        tables::locks::unlockRecords(fd);
        close(fd);
        return bench::messageField(record, "QX_R3");
      }
      close(fd);
    }
  }

 private:
  int openShared() {
    int fd = open(path_.c_str(), O_RDWR | O_CLOEXEC);
    tables::locks::holdShared(fd);
    return fd;
  }
  off_t offsetOf(uint32_t n) const { return headerLength_ + off_t{n - 1} * recordLength_; }

  // A data record to the peer as an append first writes it: marked deleted,
  // with the end byte.
  std::string recordOf(const char* data) const {
    return bench::messageRecord({"3", self_, peer_, data, runtime::connectionText(1), "FALSE"}, '*') + '\x1A';
  }

  std::string path_;
  const char* self_;
  const char* peer_;
  uint32_t headerLength_ = 0, recordLength_ = 0, cursor_ = 0;
  std::vector<bool> mine_;
  char date_[3];
};

FloorTable* floorTable;
void sendByHand(const char* data) { floorTable->send(data); }

std::string messageTable(const char* folder) { return std::string(folder) + "/" + std::string(tables::kMessageTable.fileName); }

void runFloorServer(const char* folder) {
  FloorTable table(messageTable(folder), kServerName, kClientName);
  floorTable = &table;
  send = sendByHand;
  say("ready");
  while (serve(table.receive())) {
  }
}

void runFloorClient(const char* folder) {
  ClientScript s = nextScript();
  FloorTable table(messageTable(folder), kClientName, kServerName);
  floorTable = &table;
  send = sendByHand;
  s.start();
  while (!s.done()) {
    table.receive();
    s.answered();
  }
}

// The phases named from argv[first] on, KIND FOLDER pairs, each run by the
// function of its kind (a flooded phase is an exchange); false when a kind
// is unknown.
using Phase = void (*)(const char* folder);
bool runPhases(int argc, char** argv, int first, Phase exchange, Phase floor) {
  for (int i = first; i + 1 < argc; i += 2) {
    std::string kind = argv[i];
    if (kind != "exchange" && kind != "flooded" && kind != "floor") return false;
    (kind == "floor" ? floor : exchange)(argv[i + 1]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string role = argc > 1 ? argv[1] : "";
  if (role == "idle" && argc == 4) {
    runIdle(argv[2], std::atof(argv[3]));
    return 0;
  }
  if (role == "sink" && argc == 3) {
    runRole(argv[2], kSinkName, sinkCycle);
    return 0;
  }
  if (role == "flood" && argc == 4) {
    floodRate = std::atof(argv[3]);
    runRole(argv[2], kFloodName, floodCycle, kSinkName);
    return 0;
  }
  if (role == "reader" && argc == 4) {
    readerTarget = std::atof(argv[3]);
    runRole(argv[2], kNobodyName, readerCycle);
    return 0;
  }
  if (role == "server" && argc >= 4 && argc % 2 == 0 && runPhases(argc, argv, 2, runServer, runFloorServer)) return 0;
  if (role == "client" && argc >= 7 && argc % 2 == 1) {
    scriptArgs = {std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
    if (runPhases(argc, argv, 5, runClient, runFloorClient)) return 0;
  }
  std::fprintf(stderr, "usage: exchange_peer server KIND FOLDER [KIND FOLDER]...\n"
                       "       exchange_peer client WARMUP ROUNDS BURST KIND FOLDER [KIND FOLDER]...\n"
                       "       exchange_peer idle FOLDER SECONDS\n"
                       "       exchange_peer sink FOLDER\n"
                       "       exchange_peer flood FOLDER RATE\n"
                       "       exchange_peer reader FOLDER COUNT\n");
  return 2;
}
