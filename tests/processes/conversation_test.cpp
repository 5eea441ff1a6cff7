// Servers at transport level 2 in processes of their own, each running its
// firing loop, so that every request goes through the shared message table
// and the poll of the loop that serves it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "peer.h"
#include "plain_table.h"
#include "runtime/client.h"
#include "runtime/links.h"
#include "runtime/servers.h"
#include "runtime/transport.h"
#include "shared_folder.h"

namespace processes {
namespace {

using Steps = std::map<std::string, std::vector<std::string>>;

// A server of that name with the input channel and receive veto of
// declare::receiving, the veto PING, and a connection "LINK" to the targets.
PeerPlan server(const SharedFolder& folder, const std::string& name, const std::vector<std::string>& targets,
                Steps steps) {
  std::string path = folder.path();
  steps["input"] = {"REPORT_INPUT()"};
  steps["state"] = {"REPORT_STATE()"};
  PeerPlan plan{[=] {
                  declare::server(path, name);
                  declare::receiving();
                  declare::veto("PING", "REPORT('ping')");
                  if (!targets.empty()) declare::connection("LINK", targets);
                },
                std::move(steps)};
  return plan;
}

const std::vector<std::string> kConnect = {"QX_SCC('DATA', 'K', 'P', 'LINK')", "QX_CCONNECT()"};

bool allDeleted(const SharedFolder& folder) {
  std::string marks = plain::deleteMarks(folder.messages());
  return !marks.empty() && marks == std::string(marks.size(), '*');
}

// Waits until every record of the message table is marked deleted.
bool untilAllDeleted(const SharedFolder& folder) {
  for (int i = 0; i < kPatienceMs / 5; ++i) {
    if (allDeleted(folder)) return true;
    usleep(5000);
  }
  return false;
}

TEST(Conversation, ConnectVetoDataReplyAndDisconnectBetweenTwoLoops) {
  SharedFolder folder;
  Peer target(folder.path(), server(folder, "Server", {}, {{"reply", {"QX_CSD('back to you')"}}}));
  Peer client(folder.path(), server(folder, "Client", {"Server"},
                                    {{"connect", kConnect},
                                     {"veto", {"QX_CSV('PING')"}},
                                     {"data", {"QX_CSD('hello')"}},
                                     {"disconnect", {"QX_CDISCONNECT()"}}}));
  ASSERT_TRUE(target.ready()) << target.log();
  ASSERT_TRUE(client.ready()) << client.log();

  // Who runs which step, and what the other side, or itself, reports then.
  struct Turn {
    Peer* runs;
    const char* step;
    Peer* hears;
    std::vector<std::string> lines;
  };
  const Turn turns[] = {
      {&client, "connect", &target, {"connect Client"}},
      {&client, "veto", &target, {"veto", "ping"}},
      {&client, "data", &target, {"data"}},
      {&target, "input", &target, {"input hello"}},
      {&target, "reply", &client, {"data"}},
      {&client, "input", &client, {"input back to you"}},
  };
  for (const Turn& t : turns) {
    ASSERT_TRUE(t.runs->run(t.step)) << t.step;
    for (const std::string& line : t.lines) EXPECT_TRUE(t.hears->expect(line)) << t.step << ": no \"" << line << "\"";
  }
  plain::Table table(folder.messages());
  plain::Record reply = table.read(table.count());
  EXPECT_EQ(reply.get("QX_R1"), "Server");
  EXPECT_EQ(reply.get("QX_R2"), "Client");
  EXPECT_EQ(reply.get("QX_R4"), "1") << "the reply goes under the client's connection number";

  ASSERT_TRUE(client.run("disconnect"));
  EXPECT_TRUE(untilAllDeleted(folder)) << plain::deleteMarks(folder.messages());
  ASSERT_TRUE(target.run("state"));
  EXPECT_TRUE(target.expect("targets=Client accepted= number=1"));
  EXPECT_EQ(client.finish(), 0);
  EXPECT_EQ(target.finish(), 0);
}

// Names that begin one another, and a blank one, in four processes: each
// request is served once, by the server it names and by no other.
TEST(Conversation, EachRequestIsServedByItsAddresseeOnly) {
  SharedFolder folder;
  const char* names[] = {"Server1", "Server10", " "};
  std::vector<std::unique_ptr<Peer>> targets;
  for (const char* name : names) targets.push_back(std::make_unique<Peer>(folder.path(), server(folder, name, {}, {})));
  Peer client(folder.path(), server(folder, "Server", {"Server1", "Server10"},
                                    {{"connect", kConnect},
                                     {"send", {"QX_CSV('PING')", "QX_CSD('to both')"}},
                                     {"disconnect", {"QX_CDISCONNECT()"}}}));
  for (const auto& t : targets) ASSERT_TRUE(t->ready()) << t->log();
  ASSERT_TRUE(client.ready()) << client.log();

  ASSERT_TRUE(client.run("connect"));
  ASSERT_TRUE(client.run("send"));
  ASSERT_TRUE(client.run("disconnect"));
  EXPECT_TRUE(untilAllDeleted(folder)) << "each target deletes its own records: " << plain::deleteMarks(folder.messages());

  const std::vector<std::string> addressee = {"connect Server", "veto", "ping", "data", "input to both"};
  for (size_t i = 0; i < targets.size(); ++i) {
    ASSERT_TRUE(targets[i]->run("input"));
    EXPECT_EQ(targets[i]->finish(), 0);
    std::vector<std::string> expected = i < 2 ? addressee : std::vector<std::string>{};
    EXPECT_EQ(targets[i]->reports(), expected) << "server \"" << names[i] << "\"";
  }
  ASSERT_TRUE(client.run("input"));
  EXPECT_EQ(client.finish(), 0);
  EXPECT_EQ(client.reports(), std::vector<std::string>{}) << "the client serves none of its own requests";
}

// Once the target has served the client's disconnect, what it sends to the
// client goes nowhere: the send writes nothing and returns false.
TEST(Conversation, NothingGoesOutOnAConnectionThatItsPeerHungUp) {
  SharedFolder folder;
  Peer target(folder.path(), server(folder, "Server", {}, {{"answer", {"REPORT('answer', QX_CSD('answer'))"}}}));
  Peer client(folder.path(), server(folder, "Client", {"Server"},
                                    {{"connect", kConnect}, {"disconnect", {"QX_CDISCONNECT()"}}}));
  ASSERT_TRUE(target.ready()) << target.log();
  ASSERT_TRUE(client.ready()) << client.log();
  ASSERT_TRUE(client.run("connect"));
  ASSERT_TRUE(target.expect("connect Client"));
  ASSERT_TRUE(target.run("answer"));
  EXPECT_TRUE(target.expect("answer NIL"));
  EXPECT_TRUE(client.expect("data"));

  ASSERT_TRUE(client.run("disconnect"));
  ASSERT_TRUE(untilAllDeleted(folder)) << plain::deleteMarks(folder.messages());
  uint32_t records = plain::Table(folder.messages()).count();
  ASSERT_TRUE(target.run("answer"));
  EXPECT_TRUE(target.expect("answer .F."));
  EXPECT_EQ(plain::Table(folder.messages()).count(), records) << "nothing written on the closed connection";
  EXPECT_EQ(client.finish(), 0);
  EXPECT_EQ(target.finish(), 0);
  EXPECT_EQ(client.reports(), std::vector<std::string>{"data"});
}

// A name that does not fit its field, once trimmed as addressing trims it,
// is refused with a run-time error before anything is written: cut to the
// field, it would name the server that listens here under its first 64
// characters, which would then serve a target's requests or send a
// sender's answers back to itself. A name that fits once trimmed reaches
// its server, and the data, which names nobody, is still cut to its field.
TEST(Conversation, ANameLongerThanItsFieldIsRefused) {
  SharedFolder folder;
  const std::string cut(64, 'S');
  const std::string longer = cut + "X";
  Peer listening(folder.path(), server(folder, cut, {}, {}));
  ASSERT_TRUE(listening.ready()) << listening.log();

  // A sender at level 2 that was declared at level 1, so that its name is
  // in no registry record.
  std::string path = folder.path();
  PeerPlan longSender{[=] {
                        runtime::QX_NEWSERVER(longer, "Slave", "0");
                        runtime::QX_SVSL("2");
                        runtime::QX_SVSP(path);
                        declare::connection("LINK", {cut});
                      },
                      {{"connect", kConnect}}};
  // A client connected to the listening server, whose connection gains
  // the longer name as a target afterwards.
  PeerPlan grown{[=] {
                   declare::server(path, "Other");
                   declare::connection("LINK", {cut});
                   runtime::QX_SCC("DATA", "K", "P", "LINK");
                   runtime::QX_CCONNECT();
                   runtime::QX_CONSERVER(longer);
                 },
                 {{"send", {"QX_CSD('x')"}}}};
  struct Misfit {
    const char* what;
    PeerPlan plan;
    const char* field;  // the field the error names; nullptr when it fits
  };
  Misfit misfits[] = {
      {"registered server", server(folder, longer, {}, {}), "QX_F1"},
      {"sender", longSender, "QX_R1"},
      {"target of a connect", server(folder, "Client", {longer}, {{"connect", kConnect}}), "QX_R4"},
      {"target of data, beside one that fits", grown, "QX_R2"},
      {"target that fits once trimmed",
       server(folder, "Spaced", {"   " + cut + " "},
              {{"connect", kConnect}, {"send", {"QX_CSD('" + std::string(300, 'd') + "')"}}}),
       nullptr},
  };
  for (Misfit& m : misfits) {
    SCOPED_TRACE(m.what);
    bool ready;
    std::string log;
    {
      Peer peer(folder.path(), m.plan);
      ready = peer.ready();
      for (const char* step : {"connect", "send"}) {
        if (ready && m.plan.steps.contains(step)) ready = peer.run(step);
      }
      log = peer.log();
      if (ready) {
        EXPECT_EQ(peer.finish(), 0);
      }
    }
    if (!m.field) {
      EXPECT_TRUE(ready) << log;
      continue;
    }
    EXPECT_FALSE(ready) << "the error ends the process: " << log;
    EXPECT_NE(log.find("error error 34"), std::string::npos) << log;
    EXPECT_NE(log.find(m.field), std::string::npos) << log;
  }
  ASSERT_TRUE(listening.expect("data")) << listening.log();
  ASSERT_TRUE(listening.run("input"));
  EXPECT_EQ(listening.finish(), 0);
  EXPECT_EQ(listening.reports(),
            (std::vector<std::string>{"connect Other", "connect Spaced", "data", "input " + std::string(254, 'd')}))
      << "only what fits, and no request meant for the longer name";
  plain::Table messages(folder.messages());
  EXPECT_EQ(messages.count(), 3u) << "the two connects that fit, and the data";
  plain::Table registry(folder.path("QX1.DBF"));
  std::vector<std::string> registered;
  for (uint32_t n = 1; n <= registry.count(); ++n) registered.push_back(registry.read(n).get("QX_F1"));
  EXPECT_EQ(registered, (std::vector<std::string>{cut, "Client", "Other", "Spaced"}));
}

}  // namespace
}  // namespace processes
