// A table that others keep busy: a sender floods one server while a second
// server and its client exchange messages, every process in a firing loop of
// its own. Each poll passes over the records that are not its own in one
// go, so the exchange keeps its pace however much the others send.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "peer.h"
#include "plain_table.h"
#include "platform/names.h"
#include "runtime/client.h"
#include "runtime/transport.h"
#include "shared_folder.h"

namespace processes {
namespace {

using Clock = std::chrono::steady_clock;
using platform::Args;
using platform::Value;

constexpr int kFlood = 2000;  // records to the flooded server in each round
constexpr int kRounds = 7;

// Receive vetos: both accept every connection; ANSWER also answers each
// message with "pong", SINK takes messages in silently.
Value ANSWER(Args) {
  if (runtime::QX_RTCON().isTrue()) runtime::QX_ACCCON();
  if (runtime::QX_RTSD().isTrue()) runtime::QX_CSD("pong");
  return Value();
}

Value SINK(Args) {
  if (runtime::QX_RTCON().isTrue()) runtime::QX_ACCCON();
  return Value();
}

// A server named `name` with peer.h's input channel, whose receive veto
// runs `veto` (RECEIVE() when empty), connected to the targets when there
// are any; in the child, as peer.h's declarations do.
PeerPlan server(const std::string& folder, const std::string& name, const std::string& veto,
                const std::vector<std::string>& targets, std::map<std::string, std::vector<std::string>> steps) {
  return {[=] {
            declare::server(folder, name);
            declare::receiving();
            if (!veto.empty()) {
              declare::veto("OWN", veto);
              runtime::QX_RECVETO("OWN");
            }
            if (!targets.empty()) declare::connection("LINK", targets);
          },
          std::move(steps)};
}

const std::vector<std::string> kConnect = {"QX_SCC('DATA', 'K', 'P', 'LINK')", "QX_CCONNECT()"};

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// The time from the client's send to its receipt of the answer, in ms.
double roundTrip(Peer& client) {
  Clock::time_point start = Clock::now();
  client.start("ping");
  if (!client.expect("data")) return kPatienceMs;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Waits until the message table holds at least that many records.
bool untilCount(const SharedFolder& folder, uint32_t count) {
  for (int i = 0; i < kPatienceMs; ++i) {
    if (plain::Table(folder.messages()).count() >= count) return true;
    usleep(1000);
  }
  return false;
}

TEST(BusyTable, AnExchangeKeepsItsPaceWhileAnotherServerIsFlooded) {
  platform::registerProcedure("ANSWER", ANSWER);
  platform::registerProcedure("SINK", SINK);
  SharedFolder folder;
  const std::string path = folder.path();
  const std::vector<std::string> flood(kFlood, "QX_CSD('flood')");
  Peer sink(path, server(path, "Flooded", "SINK()", {}, {}));
  Peer sender(path, server(path, "Sender", "SINK()", {"Flooded"}, {{"connect", kConnect}, {"flood", flood}}));
  Peer answering(path, server(path, "Server", "ANSWER()", {}, {}));
  Peer client(path, server(path, "Client", "", {"Server"}, {{"connect", kConnect}, {"ping", {"QX_CSD('ping')"}}}));
  for (Peer* p : {&sink, &sender, &answering, &client}) ASSERT_TRUE(p->ready()) << p->log();
  ASSERT_TRUE(sender.run("connect"));
  ASSERT_TRUE(client.run("connect"));
  ASSERT_LT(roundTrip(client), kPatienceMs) << client.log();

  // Quiet and flooded round trips in turn, so that both meet the machine
  // as it is at the time. A flooded one is sent once half of the round's
  // flood is in the table, while the rest is being written.
  std::vector<double> quiet, flooded;
  for (int round = 0; round < kRounds; ++round) {
    quiet.push_back(roundTrip(client));
    uint32_t before = plain::Table(folder.messages()).count();
    sender.start("flood");
    ASSERT_TRUE(untilCount(folder, before + kFlood / 2));
    flooded.push_back(roundTrip(client));
    ASSERT_TRUE(sender.finished("flood"));
  }
  double q = median(quiet), f = median(flooded);
  std::printf("round trip, median of %d: quiet %.2f ms, while %d records go to another server %.2f ms\n", kRounds,
              q, kFlood, f);
  testing::Test::RecordProperty("quiet_ms", std::to_string(q));
  testing::Test::RecordProperty("flooded_ms", std::to_string(f));
  // Twice the quiet round trip, and some room for a machine that others
  // keep busy too: the benchmark holds the strict ratio. A poll that read
  // one record a cycle would take a cycle for each record of the flood
  // before the answer, hundreds of milliseconds.
  EXPECT_LE(f, 2 * q + 100) << "quiet " << q << " ms, flooded " << f << " ms";

  for (Peer* p : {&client, &answering, &sender, &sink}) EXPECT_EQ(p->finish(), 0) << p->log();
  plain::Table table(folder.messages());
  int flooding = 0, deleted = 0;
  for (uint32_t n = 1; n <= table.count(); ++n) {
    plain::Record r = table.read(n);
    if (r.get("QX_R2") != "Flooded") continue;
    ++flooding;
    deleted += r.deleted;
  }
  EXPECT_EQ(flooding, kRounds * kFlood);
  EXPECT_EQ(deleted, flooding) << "the flooded server serves every record sent to it";
}

}  // namespace
}  // namespace processes
