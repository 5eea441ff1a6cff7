// Servers in processes of their own on the two mounts of the volume, as on
// two machines, each running its firing loop on the same shared folder. What
// they leave is read on the brick, as the volume's servers keep it, by
// Debian's dbfread.
#include <memory>
#include <set>

#include "flood.h"
#include "peer.h"
#include "table_dump.h"
#include "volume_folder.h"

namespace volume {
namespace {

using namespace processes;

// Half of the senders on each mount, the server on mount a. How many sends
// the lock's wait drops is measured, not bounded: each append holds the
// file lock for the time of several round trips to the volume's servers.
class Flooding : public VolumeTest, public testing::WithParamInterface<int> {};

TEST_P(Flooding, SendersOnBothMountsFloodOneServer) {
  Flood flood{a(), {}, 60, brick("QX2.DBF")};
  for (int k = 0; k < GetParam(); ++k) flood.senderFolders.push_back(k % 2 ? b() : a());
  FloodOutcome outcome;
  runFlood(flood, &outcome);
  EXPECT_EQ(outcome.served, outcome.sent - outcome.dropped);
}

INSTANTIATE_TEST_SUITE_P(Writers, Flooding, testing::Values(8, 16));

using BetweenMounts = VolumeTest;

TEST_F(BetweenMounts, ASenderKilledOnOneMountWhileTheOtherGoesOn) {
  // The killed sender on mount b, the other and the server on mount a.
  FloodOutcome outcome;
  runFlood({a(), {b(), a()}, 150, brick("QX2.DBF"), 150}, &outcome);
  EXPECT_EQ(outcome.dropped, 0) << "the killed sender's locks held up the other";
}

// A server of that name with an input channel and the receive veto of
// declare::receiving, the veto LAST, and a connection to the target when
// there is one; its step "send" sends `sends` data messages, then LAST.
PeerPlan looping(const std::string& folder, const std::string& name, const std::string& target, int sends) {
  std::vector<std::string> send;
  for (int i = 1; i <= sends; ++i) {
    const std::string text = name + "-" + std::to_string(i);
    send.push_back("CHECK_SEND(QX_CSD('" + text + "'), '" + text + "')");
  }
  send.push_back("CHECK_SEND(QX_CSV('LAST'), 'LAST')");
  return {[=] {
            declare::server(folder, name);
            declare::receiving();
            declare::veto("LAST", "REPORT('last')");
            if (!target.empty()) declare::connection("LINK", {target});
          },
          {{"connect", {"QX_SCC('DATA', 'K', 'P', 'LINK')", "QX_CCONNECT()"}},
           {"send", send},
           {"input", {"REPORT_INPUT()"}}}};
}

// Each loop's data, in the order it sent them, less those it dropped.
std::vector<std::string> sent(const std::string& name, int sends, const Peer& peer) {
  std::set<std::string> dropped;
  for (const std::string& line : peer.reports()) {
    if (line.starts_with("dropped ")) dropped.insert(line.substr(8));
  }
  EXPECT_FALSE(dropped.contains("LAST"));
  std::vector<std::string> out;
  for (int i = 1; i <= sends; ++i) {
    std::string text = name + "-" + std::to_string(i);
    if (!dropped.contains(text)) out.push_back("input " + text);
  }
  return out;
}

std::vector<std::string> inputs(const Peer& peer) {
  std::vector<std::string> out;
  for (const std::string& line : peer.reports()) {
    if (line.starts_with("input ")) out.push_back(line);
  }
  return out;
}

TEST_F(BetweenMounts, TwoLoopsExchangeBothWays) {
  constexpr int kSends = 100;
  Peer near(a(), looping(a(), "Near", "Far", kSends));
  Peer far(b(), looping(b(), "Far", "", kSends));
  ASSERT_TRUE(near.ready()) << near.log();
  ASSERT_TRUE(far.ready()) << far.log();
  ASSERT_TRUE(near.run("connect"));
  ASSERT_TRUE(far.expect("connect Near")) << far.log();
  // Far answers on the connection it accepted, while Near sends on it.
  near.start("send");
  far.start("send");
  for (Peer* p : {&near, &far}) {
    ASSERT_TRUE(p->finished("send")) << p->log();
    ASSERT_TRUE(p->expect("last")) << p->log();
    ASSERT_TRUE(p->run("input"));
  }
  EXPECT_EQ(inputs(far), sent("Near", kSends, near)) << "each served once, in the order sent";
  EXPECT_EQ(inputs(near), sent("Far", kSends, far)) << "each served once, in the order sent";
  EXPECT_EQ(near.finish(), 0);
  EXPECT_EQ(far.finish(), 0);

  TableDump dump = readWithDbfread(brick("QX2.DBF"));
  ASSERT_NO_FATAL_FAILURE(expectWhole(dump));
  std::set<std::string> texts;
  for (const TableDump::Row& row : dump.rows) {
    ASSERT_EQ(row.fields.size(), 6u);
    const std::string& from = row.fields[1];
    ASSERT_TRUE(from == "Near" || from == "Far") << "torn record from \"" << from << "\"";
    if (row.fields[0] != "3") continue;
    EXPECT_TRUE(row.fields[3].starts_with(from + "-")) << "torn record " << row.fields[3] << " from " << from;
    EXPECT_TRUE(texts.insert(row.fields[3]).second) << row.fields[3] << " is in the table twice";
    EXPECT_TRUE(row.deleted) << row.fields[3] << " was not deleted by its server";
  }
  EXPECT_EQ(texts.size(), inputs(near).size() + inputs(far).size()) << "every record in the table was served";
  std::printf("exchange: %zu and %zu messages each way, %zu records\n", inputs(far).size(), inputs(near).size(),
              dump.rows.size());
}

}  // namespace
}  // namespace volume
