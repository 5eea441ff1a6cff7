// Six processes send at once to one server that polls, serves and deletes
// as they write. The table they leave is read afterwards by Debian's
// dbfread, a reader that shares nothing with the runtime's engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "peer.h"
#include "shared_folder.h"

namespace processes {
namespace {

constexpr int kSenders = 6;
constexpr int kSends = 500;
const std::string kLockFailed = "console Lock Process Failed";

std::string data(int sender, int i) { return "S" + std::to_string(sender) + "-" + std::to_string(i); }

PeerPlan sender(const std::string& folder, int k) {
  std::vector<std::string> send = {"QX_SCC('DATA', 'K', 'P', 'LINK')", "QX_CCONNECT()"};
  for (int i = 1; i <= kSends; ++i) send.push_back("QX_CSD('" + data(k, i) + "')");
  send.push_back("QX_CSV('LAST')");
  return {[folder, k] {
            declare::server(folder, "Sender" + std::to_string(k));
            declare::connection("LINK", {"Sink"});
          },
          {{"send", send}}};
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

// The table as read_table.py prints it.
struct TableDump {
  std::map<std::string, long> counts;  // header, file, rest, eof, read
  struct Row {
    bool deleted;
    std::vector<std::string> fields;  // OP_CODE, QX_R1 ... QX_R5
  };
  std::vector<Row> rows;
};

TableDump readWithDbfread(const std::string& path) {
  TableDump dump;
  std::string command = std::string("/usr/bin/python3 ") + TABLE_READER + " " + path;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return dump;
  char buf[4096];
  while (fgets(buf, sizeof buf, pipe)) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::istringstream in(line);
    std::string kind;
    std::getline(in, kind, line.find('\t') == std::string::npos ? ' ' : '\t');
    if (kind == "live" || kind == "deleted") {
      TableDump::Row row{kind == "deleted", {}};
      for (std::string f; std::getline(in, f, '\t');) row.fields.push_back(f);
      dump.rows.push_back(row);
    } else if (kind == "file") {
      in >> dump.counts["file"] >> dump.counts["rest"] >> dump.counts["eof"];
    } else {
      in >> dump.counts[kind];
    }
  }
  dump.counts["status"] = pclose(pipe);
  return dump;
}

TEST(Stress, SixSendersAndAServerThatServesAsTheyWrite) {
  SharedFolder folder;
  Peer server(folder.path(), sink(folder.path()));
  ASSERT_TRUE(server.ready()) << server.log();
  std::vector<std::unique_ptr<Peer>> senders;
  for (int k = 1; k <= kSenders; ++k) {
    senders.push_back(std::make_unique<Peer>(folder.path(), sender(folder.path(), k)));
    ASSERT_TRUE(senders.back()->ready()) << senders.back()->log();
  }
  for (auto& s : senders) s->start("send");
  for (auto& s : senders) ASSERT_TRUE(s->finished("send"));
  // A sender reports its failed sends before the end of its step.
  int failed = 0;
  std::vector<int> failedBy(kSenders + 1, 0);
  for (int k = 1; k <= kSenders; ++k) {
    for (const std::string& line : senders[k - 1]->reports()) failedBy[k] += line == kLockFailed;
    failed += failedBy[k];
  }
  std::printf("failed sends: %d of %d (%d QX_CSD in %d processes)\n", failed, kSenders * (kSends + 2),
              kSenders * kSends, kSenders);
  testing::Test::RecordProperty("failed_sends", failed);
  // A writer waits for a held lock, so only a process kept off the processor
  // for the whole wait loses a send; one single try would lose most of them.
  EXPECT_LE(failed, kSenders * kSends / 100) << "contended sends are lost";

  // Each sender's last request comes after all of its data.
  for (int k = 1; k <= kSenders; ++k) ASSERT_TRUE(server.expect("last")) << k;
  ASSERT_TRUE(server.run("input"));
  for (auto& s : senders) EXPECT_EQ(s->finish(), 0);
  EXPECT_EQ(server.finish(), 0);
  std::map<std::string, int> inputs;
  int serverFailures = 0;
  for (const std::string& line : server.reports()) {
    if (line.starts_with("input ")) ++inputs[line.substr(6)];
    serverFailures += line == kLockFailed;
  }
  std::printf("failed deletions: %d\n", serverFailures);

  TableDump dump = readWithDbfread(folder.messages());
  ASSERT_EQ(dump.counts["status"], 0) << "read_table.py failed";
  const long written = kSenders * (kSends + 2) - failed;
  EXPECT_EQ(dump.counts["header"], written) << "one record per send that did not fail";
  EXPECT_EQ(dump.counts["file"], dump.counts["header"]) << "the header counts what the file holds";
  EXPECT_EQ(dump.counts["rest"], 0) << "no part of a record past the last";
  EXPECT_EQ(dump.counts["eof"], 1);
  EXPECT_EQ(dump.counts["read"], dump.counts["header"]) << "every record starts with a delete byte";

  std::map<std::string, int> inTable;
  std::vector<int> dataBy(kSenders + 1, 0);
  for (const TableDump::Row& row : dump.rows) {
    ASSERT_EQ(row.fields.size(), 6u);
    const std::string& op = row.fields[0];
    const std::string& from = row.fields[1];
    ASSERT_TRUE(from.size() == 7 && from.starts_with("Sender")) << "torn record from \"" << from << "\"";
    int k = from.back() - '0';
    EXPECT_TRUE(op == "1" || op == "2" || op == "3") << "torn record, op \"" << op << "\"";
    if (op != "3") continue;
    EXPECT_EQ(row.fields[2], "Sink");
    EXPECT_TRUE(row.fields[3].starts_with("S" + std::to_string(k) + "-")) << row.fields[3] << " from " << from;
    EXPECT_TRUE(row.deleted) << row.fields[3] << " was not deleted by its server";
    ++inTable[row.fields[3]];
    ++dataBy[k];
  }
  EXPECT_EQ(inputs.size(), inTable.size()) << "only what was sent is served";
  for (const auto& [text, n] : inTable) {
    EXPECT_EQ(n, 1) << text << " is in the table " << n << " times";
    int servedTimes = inputs.contains(text) ? inputs.at(text) : 0;
    EXPECT_EQ(servedTimes, 1) << text << " was served " << servedTimes << " times";
  }
  for (int k = 1; k <= kSenders; ++k) {
    EXPECT_GE(dataBy[k], kSends - failedBy[k]) << "Sender" << k << ": a send not reported failed is lost";
  }
  EXPECT_EQ(serverFailures, 0);
}

}  // namespace
}  // namespace processes
