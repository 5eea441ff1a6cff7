#include "flood.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "peer.h"
#include "plain_table.h"
#include "table_dump.h"

namespace processes {
namespace {

const std::string kLockFailed = "console Lock Process Failed";

std::string senderName(size_t k) { return "Sender" + std::to_string(k); }
std::string data(size_t k, int i) { return "S" + std::to_string(k) + "-" + std::to_string(i); }

PeerPlan sender(const std::string& folder, size_t k, int sends) {
  std::vector<std::string> send;
  for (int i = 1; i <= sends; ++i) send.push_back("CHECK_SEND(QX_CSD('" + data(k, i) + "'), '" + data(k, i) + "')");
  send.push_back("CHECK_SEND(QX_CSV('LAST'), 'LAST')");
  return {[folder, k] {
            declare::server(folder, senderName(k));
            declare::connection("LINK", {"Sink"});
          },
          {{"connect", {"QX_SCC('DATA', 'K', 'P', 'LINK')", "QX_CCONNECT()"}}, {"send", send}}};
}

PeerPlan sink(const std::string& folder) {
  PeerPlan plan{[folder] {
                  declare::server(folder, "Sink");
                  declare::receiving();
                  declare::veto("LAST", "REPORT('last')");
                },
                {{"input", {"REPORT_INPUT()"}}}};
  plan.cycleMicros = 0;
  return plan;
}

// The sender's number in a name "SenderK", 0 when the name is no sender's.
size_t senderOf(const std::string& name, size_t senders) {
  for (size_t k = 1; k <= senders; ++k) {
    if (name == senderName(k)) return k;
  }
  return 0;
}

// Waits until the table that the folder holds has that many records.
bool untilCount(const std::string& folder, unsigned count) {
  for (int i = 0; i < kPatienceMs; ++i) {
    if (plain::Table(folder + "/QX2.DBF").count() >= count) return true;
    usleep(1000);
  }
  return false;
}

// What the processes told: the sends each sender dropped, and how often the
// server took in each data message.
struct Told {
  std::vector<std::set<std::string>> dropped;  // by sender, from 1
  std::map<std::string, int> served;
};

// Runs the server and the senders; a sender ends once it has sent: each
// loop reads every record, and on a volume the reads of many would slow the
// server's.
void run(const Flood& flood, Told* told, FloodOutcome* outcome) {
  const size_t n = flood.senderFolders.size();
  Peer server(flood.serverFolder, sink(flood.serverFolder));
  ASSERT_TRUE(server.ready()) << server.log();
  std::vector<std::unique_ptr<Peer>> senders;
  for (size_t k = 1; k <= n; ++k) {
    const std::string& folder = flood.senderFolders[k - 1];
    senders.push_back(std::make_unique<Peer>(folder, sender(folder, k, flood.sends)));
    ASSERT_TRUE(senders.back()->ready()) << senders.back()->log();
    ASSERT_TRUE(senders.back()->run("connect"));
    ASSERT_TRUE(server.expect("connect " + senderName(k))) << server.log();
  }
  for (auto& s : senders) s->start("send");
  if (flood.killAt > 0) {
    ASSERT_TRUE(untilCount(flood.serverFolder, flood.killAt)) << "the senders stalled";
    senders[0]->kill();
  }
  told->dropped.assign(n + 1, {});
  int lasts = 0;
  for (size_t k = 1; k <= n; ++k) {
    if (!flood.killed(k)) {
      ASSERT_TRUE(senders[k - 1]->finished("send")) << senderName(k) << " did not finish";
      EXPECT_EQ(senders[k - 1]->end(), 0);
    }
    int consoleLines = 0;
    std::set<std::string>& dropped = told->dropped[k];
    for (const std::string& line : senders[k - 1]->reports()) {
      consoleLines += line == kLockFailed;
      if (line.starts_with("dropped ")) dropped.insert(line.substr(8));
    }
    if (flood.killed(k)) continue;
    EXPECT_EQ(consoleLines, static_cast<int>(dropped.size())) << "each dropped send has its console line";
    lasts += !dropped.contains("LAST");
    outcome->sent += flood.sends;
    outcome->dropped += static_cast<int>(dropped.size() - dropped.contains("LAST"));
  }
  // The server reads one record per cycle, and on a volume each takes a few
  // round trips to its servers: it may come to the end well after them.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < lasts; ++i) ASSERT_TRUE(server.expect("last", 6 * kPatienceMs)) << server.log();
  std::printf("the server came to the end %.1f s after the senders\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  ASSERT_TRUE(server.run("input"));
  EXPECT_EQ(server.finish(), 0);
  for (const std::string& line : server.reports()) {
    if (line.starts_with("input ")) ++told->served[line.substr(6)];
    outcome->deletesFailed += line == kLockFailed;
  }
  outcome->served = static_cast<int>(told->served.size());
}

// Matches the table with what the processes told.
void check(const Flood& flood, const Told& told, FloodOutcome* outcome) {
  const size_t n = flood.senderFolders.size();
  TableDump dump = readWithDbfread(flood.table);
  ASSERT_NO_FATAL_FAILURE(expectWhole(dump));
  std::map<std::string, int> inTable;
  std::vector<int> lastOf(n + 1, 0);  // the highest number of each sender's data in the table
  int undeleted = 0;
  for (const TableDump::Row& row : dump.rows) {
    ASSERT_EQ(row.fields.size(), 6u);
    const std::string& op = row.fields[0];
    size_t k = senderOf(row.fields[1], n);
    ASSERT_NE(k, 0u) << "torn record from \"" << row.fields[1] << "\"";
    EXPECT_TRUE(op == "1" || op == "2" || op == "3") << "torn record, op \"" << op << "\"";
    undeleted += op != "1" && !row.deleted;  // a connect record stays; the server deletes the others
    if (op != "3") continue;
    EXPECT_EQ(row.fields[2], "Sink");
    const std::string& text = row.fields[3];
    ASSERT_TRUE(text.starts_with("S" + std::to_string(k) + "-")) << text << " from " << row.fields[1];
    lastOf[k] = std::max(lastOf[k], std::stoi(text.substr(text.find('-') + 1)));
    ++inTable[text];
  }
  EXPECT_EQ(undeleted, outcome->deletesFailed) << "the server marks each record it served, or says it could not";
  EXPECT_EQ(told.served.size(), inTable.size()) << "only what was sent is served";
  for (const auto& [text, count] : inTable) {
    EXPECT_EQ(count, 1) << text << " is in the table " << count << " times";
    int servedTimes = told.served.contains(text) ? told.served.at(text) : 0;
    EXPECT_EQ(servedTimes, 1) << text << " was served " << servedTimes << " times";
  }
  for (size_t k = 1; k <= n; ++k) {
    // A killed sender's sends are all there up to the last that is.
    int upTo = flood.killed(k) ? lastOf[k] : flood.sends;
    for (int i = 1; i <= upTo; ++i) {
      bool there = inTable.contains(data(k, i));
      EXPECT_EQ(there, !told.dropped[k].contains(data(k, i))) << data(k, i) << (there ? " was dropped" : " is lost");
    }
  }
  if (flood.killAt > 0) {
    outcome->killedAfter = lastOf[1];
    EXPECT_TRUE(lastOf[1] > 0 && lastOf[1] < flood.sends) << "killed after its send " << lastOf[1];
  }
}

}  // namespace

void runFlood(const Flood& flood, FloodOutcome* outcome) {
  Told told;
  ASSERT_NO_FATAL_FAILURE(run(flood, &told, outcome));
  ASSERT_NO_FATAL_FAILURE(check(flood, told, outcome));
  std::printf("%zu senders: %d of %d sends dropped, %d served, %d deletions skipped", flood.senderFolders.size(),
              outcome->dropped, outcome->sent, outcome->served, outcome->deletesFailed);
  if (flood.killAt > 0) std::printf("; the killed sender's first %d among them", outcome->killedAfter);
  std::printf("\n");
  testing::Test::RecordProperty("dropped_sends", outcome->dropped);
  testing::Test::RecordProperty("skipped_deletions", outcome->deletesFailed);
}

}  // namespace processes
