// Level 3 against the stand-in gateway, a separate program sharing the
// message table: a client that reaches a remote server through it, a
// listener that it calls, and records forged in another sender's name.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "gateway_process.h"
#include "peer.h"
#include "plain_table.h"
#include "runtime/level3.h"
#include "runtime/servers.h"
#include "runtime/transport.h"
#include "shared_folder.h"

namespace processes {
namespace {

using namespace runtime;

using Steps = std::initializer_list<std::pair<const char*, const char*>>;

// A server at level 3: the shared folder comes from VETOPATH.TXT, the
// access point is declared for `sapServer`, then `more` declares the rest.
// Its steps, and "input" and "state", are each one call text or several
// under one name.
PeerPlan levelThree(const char* name, const char* sapServer, const char* address, const char* port,
                    void (*more)(), Steps steps) {
  PeerPlan plan;
  plan.declare = [=] {
    QX_NEWSERVER(name, "Slave", "0");
    QX_SVSL("3");
    QX_DSAP(sapServer, address, port);
    more();
  };
  for (const auto& [step, callText] : steps) plan.steps[step].push_back(callText);
  plan.steps["input"] = {"REPORT_INPUT()"};
  plan.steps["state"] = {"REPORT_STATE()"};
  return plan;
}

// A client "Client" that reaches the server "Remote" through the gateway.
PeerPlan levelThreeClient() {
  return levelThree("Client", "Remote", "192.0.2.7", "8080",
                    [] {
                      declare::veto("GREET", "REPORT('greet')");
                      declare::connection("REMOTE", {"Remote"});
                    },
                    {{"connect", "QX_SCC('DATA', 'K', 'P', 'REMOTE')"},
                     {"connect", "QX_CCONNECT()"},
                     {"send", "QX_CSD('hello gateway')"},
                     {"veto", "QX_CSV('PING')"},
                     {"close", "QX_CDISCONNECT()"}});
}

class GatewayTest : public testing::Test {
 protected:
  GatewayTest() : gateway(folder.path()) {}

  void SetUp() override { ASSERT_TRUE(gateway.ready()) << "tcpip_gateway did not start"; }
  void TearDown() override { EXPECT_EQ(gateway.finish(), 0); }

  // Waits for a transcript line.
  void expectLine(const std::string& line) { EXPECT_TRUE(gateway.expect(line)) << "no \"" << line << "\""; }

  SharedFolder folder;
  GatewayProcess gateway;
};

// A folder as STARTUP reads it: an end-of-file byte after the path.
TEST_F(GatewayTest, ClientConnectsExchangesDataAndVetosAndCloses) {
  folder.write("VETOPATH.TXT", folder.path() + "\x1A");
  Peer client(folder.path(), levelThreeClient());
  ASSERT_TRUE(client.ready()) << client.log();

  ASSERT_TRUE(client.run("connect"));
  expectLine("connect 1 Client");
  expectLine("CONNECT 1 192.0.2.7 8080");

  ASSERT_TRUE(client.run("send"));
  expectLine("SENDDATA 1 hello gateway");
  uint32_t reply = gateway.send("data 1 hello client");
  ASSERT_NE(reply, 0u);
  EXPECT_TRUE(gateway.served(reply));
  ASSERT_TRUE(client.run("input"));
  EXPECT_TRUE(client.expect("input hello client"));

  uint32_t greeting = gateway.send("veto 1 GREET");
  EXPECT_TRUE(gateway.served(greeting));
  EXPECT_TRUE(client.expect("greet"));

  ASSERT_TRUE(client.run("veto"));
  expectLine("SENDVETO 1 PING");

  ASSERT_TRUE(client.run("close"));
  expectLine("CLOSE 1");
  expectLine("disconnect 1");
  EXPECT_EQ(client.finish(), 0);

  std::string marks = plain::deleteMarks(folder.messages());
  EXPECT_EQ(marks, std::string(marks.size(), '*')) << "every record served and deleted";
  EXPECT_EQ(marks.size(), 12u) << "connect, 2 operands, CONNECT; 2 sends; 2 replies; 2 sends; CLOSE, disconnect";
}

// Records in the client's connection written by another sender than the
// gateway: none is served, and the client's sends still go to the gateway.
TEST_F(GatewayTest, RecordsForgedOnTheClientsConnectionAreNotServed) {
  folder.write("VETOPATH.TXT", folder.path());
  Peer client(folder.path(), levelThreeClient());
  ASSERT_TRUE(client.ready()) << client.log();
  ASSERT_TRUE(client.run("connect"));
  expectLine("CONNECT 1 192.0.2.7 8080");

  const char* forgeries[] = {"forge Intruder data 1 forged data", "forge Intruder veto 1 GREET",
                             "forge Intruder hangup 1"};
  for (const char* f : forgeries) ASSERT_NE(gateway.send(f), 0u) << f;
  // The client reads in record order: once it has served this, it has
  // read every forgery.
  EXPECT_TRUE(gateway.served(gateway.send("data 1 genuine")));

  ASSERT_TRUE(client.run("input"));
  ASSERT_TRUE(client.run("state"));
  ASSERT_TRUE(client.run("close"));
  expectLine("CLOSE 1");
  expectLine("disconnect 1");
  EXPECT_EQ(client.finish(), 0);

  std::vector<std::string> expected = {"input genuine", "targets=TCPIP accepted=1 number=1"};
  EXPECT_EQ(client.reports(), expected) << "no forged data stored, no veto run, the targets kept";
}

// A server "Listener" that listens through the gateway at its own access
// point. Connect requests reach its receive veto, whose handler is the
// client's NEW_CONNECTION; the veto ASK answers on the request's connection.
PeerPlan levelThreeListener() {
  return levelThree("Listener", "Listener", "192.0.2.9", "7000",
                    [] {
                      declare::veto("NC", "SYS_C1", "B1", "NEW_CONNECTION");
                      QX_RECVETO("NC");
                      declare::veto("ASK", "QX_CSD('the answer')");
                    },
                    {{"listen", "QX_STARTBIND()"}, {"send", "QX_CSD('after the hang-up')"}});
}

// A folder as an editor saves it, with a line break after the path.
TEST_F(GatewayTest, ListenerAcceptsACallAnswersItAndIsHungUpOn) {
  folder.write("VETOPATH.TXT", folder.path() + "\r\n");
  Peer listener(folder.path(), levelThreeListener());
  ASSERT_TRUE(listener.ready()) << listener.log();

  // Listening writes six records, and so does listening again once the
  // level-3 link is set.
  auto listen = [&](uint32_t from) {
    ASSERT_TRUE(listener.run("listen"));
    std::string n = std::to_string(from);
    expectLine("connect " + n + " Listener");
    expectLine("BIND " + n + " 192.0.2.9 7000");
    expectLine("MULTISENDOFF " + n);
    expectLine("FEEDBACKOFF " + n);
    EXPECT_EQ(plain::Table(folder.messages()).count(), from + 5) << "six records";
  };
  listen(1);

  uint32_t call = gateway.send("connect Listener");
  ASSERT_EQ(call, 7u);
  expectLine("accepted 7");
  EXPECT_TRUE(listener.expect("console THERE ARE CONNECTION"));

  uint32_t question = gateway.send("veto 7 ASK");
  EXPECT_TRUE(gateway.served(question));
  expectLine("SENDDATA 7 the answer");

  uint32_t hangup = gateway.send("hangup 7");
  EXPECT_TRUE(gateway.served(hangup));
  EXPECT_TRUE(gateway.served(call)) << "the connect record goes with its connection";
  ASSERT_TRUE(listener.run("state"));
  EXPECT_TRUE(listener.expect("targets=TCPIP accepted=1 number=7")) << "7 left ACCEPTED_LIST";
  // Its next send goes on the connection still open with the gateway, the
  // one it listens on, and nothing on 7.
  ASSERT_TRUE(listener.run("send"));
  expectLine("SENDDATA 1 after the hang-up");

  listen(plain::Table(folder.messages()).count() + 1);
  EXPECT_EQ(listener.finish(), 0);
}

}  // namespace
}  // namespace processes
