#include "runtime/networks.h"

#include <string>
#include <vector>

#include "fixture.h"
#include "runtime/firing.h"
#include "runtime/records.h"
#include "runtime/servers.h"

using namespace runtime;
using testing_support::callLog;
using testing_support::raisedCode;
using Log = std::vector<std::string>;

namespace {

// Start functions of the network tests: each logs its letter and the active
// server's name; the second declares a server, so that it leaves another
// one active; the third starts the firing loop of a further network server.
Value startA(platform::Args) {
  callLog().push_back("A:" + QX_SERNAME().text());
  return Value();
}
Value startD(platform::Args) {
  callLog().push_back("D:" + QX_SERNAME().text());
  QX_NEWSERVER("Declared", "Slave", "0");
  return Value();
}
Value startNet(platform::Args) {
  callLog().push_back("NET:" + QX_SERNAME().text());
  QX_NEWSERVER("Inner", "Network", "0");
  QX_FIREON();
  return Value();
}

}  // namespace

class Networks : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    platform::registerProcedure("START_A", startA);
    platform::registerProcedure("START_D", startD);
    platform::registerProcedure("START_NET", startNet);
  }

  // Declares a server and runs its start-up work, as its firing loop would.
  static Value start(const char* name, const char* type, const char* eigenvalue = "E") {
    QX_NEWSERVER(name, type, eigenvalue);
    return QX_SYSWORK();
  }
  static List& members(size_t network) { return *record(Pub::NETS, network)->at(Network::NET_MEMBERS).list(); }
  static Log memberNames(size_t network) {
    Log names;
    List& m = members(network);
    for (size_t i = 1; i <= m.size(); ++i) names.push_back(recordAt(m, i)->at(Member::MEMBER_NAME).text());
    return names;
  }
  static List& handlers(size_t n) { return *table(Pub::QXSYS).at(n).list(); }
};

TEST_F(Networks, ServerTypeNumbers) {
  struct Case {
    const char* type;
    int number;
  } cases[] = {
      {"PROCEDURE", 1}, {" class ", 2}, {"Slave", 3},  {"master", 4},      {"NETWORK", 5},     {"Connection", 6},
      {"DATA", 7},      {"CODE", 8},    {"VETO", 9},   {"SUPER DATA", 10}, {"super code", 11}, {"SUPER VETO", 12},
      {"Kambris", 13},  {"\tSLAVE", 3}, {"SLAVES", 0}, {"SUPER  DATA", 0}, {"SUPERDATA", 0},   {"", 0},
  };
  for (const Case& c : cases) {
    QX_NEWSERVER("S", c.type, "0");
    EXPECT_EQ(QX_SERTYPE(), Value(c.number)) << "'" << c.type << "'";
  }
  QX_NEWSERVER("S", 5, "0");  // no text: no type
  EXPECT_EQ(QX_SERTYPE(), Value(0));
}

TEST_F(Networks, NameAndEigenvalue) {
  QX_NEWSERVER(" \tServer1  ", "Slave", " 000 ");
  EXPECT_EQ(QX_SERNAME(), Value("SERVER1"));
  EXPECT_EQ(QX_SEREIGEN(), Value(" 000 "));
}

TEST_F(Networks, NetworkServerMakesItsNetworkAndMembersJoin) {
  EXPECT_EQ(start("Lonely", "Slave"), Value(true));  // no network current: joins none
  EXPECT_EQ(QX_GETNETNAME(), Value(""));
  EXPECT_TRUE(QX_GETNETTYPE().isNil());

  EXPECT_EQ(start(" net1 ", "Network", "N"), Value(true));
  ASSERT_EQ(table(Pub::NETS).size(), 1u);
  EXPECT_EQ(record(Pub::NETS, 1)->at(Network::NET_NAME), Value("NET1"));
  EXPECT_EQ(record(Pub::NETS, 1)->at(Network::NET_TYPE), Value(0));
  EXPECT_EQ(sys(Sys::CURRENT_NET), Value("NET1"));
  ListRef self = recordAt(members(1), 1);
  EXPECT_EQ(self->at(Member::MEMBER_TYPE), Value(5));
  EXPECT_EQ(self->at(Member::MEMBER_EIGENVALUE), Value("N"));
  EXPECT_EQ(QX_GETNETNAME(), Value("NET1"));  // the network server is a member

  struct Case {
    const char* type;
    Value result;
    int memberType;  // 0: not a member
  } cases[] = {{"Procedure", true, 1},  {"CLASS", true, 2}, {"Slave", true, 3}, {"Master", true, 4},
               {"Connection", true, 0}, {"Other", true, 0}, {"DATA", false, 0}};
  for (const Case& c : cases) {
    size_t before = members(1).size();
    EXPECT_EQ(start(" m ", c.type, "EV"), c.result) << c.type;
    if (c.memberType) {
      ASSERT_EQ(members(1).size(), before + 1) << c.type;
      ListRef m = recordAt(members(1), members(1).size());
      EXPECT_EQ(m->at(Member::MEMBER_NAME), Value("M"));
      EXPECT_EQ(m->at(Member::MEMBER_TYPE), Value(c.memberType));
      EXPECT_EQ(m->at(Member::MEMBER_EIGENVALUE), Value("EV"));
    } else {
      EXPECT_EQ(members(1).size(), before) << c.type;
    }
  }
  QX_NEWSERVER("Handler", "DATA", "0");
  QX_SYSWORK();
  EXPECT_EQ(QX_GETNETNAME(), Value(""));  // a handler-only server joins nothing
}

TEST_F(Networks, NetworkStartedTwiceMakesTwoAndMembersJoinBoth) {
  start("Net", "NETWORK");
  start("Net", "NETWORK");
  start("Member", "Slave");
  ASSERT_EQ(table(Pub::NETS).size(), 2u);
  EXPECT_EQ(memberNames(1), (Log{"NET", "MEMBER"}));
  EXPECT_EQ(memberNames(2), (Log{"NET", "MEMBER"}));
  EXPECT_EQ(QX_GETNETNAME(), Value("NET"));
}

TEST_F(Networks, AddingMembersDirectly) {
  QX_NEWSERVER("S", "Slave", "0");
  QX_SASER("early", 9, "x");  // no current network: nothing
  EXPECT_TRUE(table(Pub::NETS).empty());
  start("Net", "NETWORK");
  sys(Sys::CURRENT_NET) = "   ";  // blanks count as none
  QX_SASER("blank", 9, "x");
  sys(Sys::CURRENT_NET) = " net";
  QX_SASER(" as passed ", 42, Value::listOf());
  EXPECT_EQ(memberNames(1), (Log{"NET", " as passed "}));
  EXPECT_EQ(recordAt(members(1), 2)->at(Member::MEMBER_TYPE), Value(42));
  // The first network that lists a server by name, trimmed and upper-cased.
  QX_NEWSERVER("AS PASSED", "Slave", "0");
  EXPECT_EQ(QX_GETNETNAME(), Value("NET"));
}

TEST_F(Networks, StartFunctionsRunOnceEachInTheirOrder) {
  QX_SETDS("START_A");
  QX_SETCS("   ");
  QX_SETVS("");
  QX_SETQX("start_d ");
  start("Net", "NETWORK");
  EXPECT_EQ(callLog(), (Log{"A:NET", "D:NET"}));
  EXPECT_EQ(pub(Pub::AS), Value(1));  // active again, though START_D declared a server
  EXPECT_EQ(table(Pub::SERVERS).size(), 2u);
  EXPECT_EQ(sys(Sys::DATA_SERVER_FUNC), Value(""));
  EXPECT_EQ(sys(Sys::CODE_SERVER_FUNC), Value("   "));  // skipped, left as it was
  EXPECT_EQ(sys(Sys::FOURTH_SERVER_FUNC), Value(""));
  start("Net2", "NETWORK");  // the names ran for the last network server only
  EXPECT_EQ(callLog().size(), 2u);
}

TEST_F(Networks, StartFunctionThatStartsAnotherNetworkServerRunsOnce) {
  QX_SETDS("START_NET");
  QX_SETCS("START_A");
  start("Outer", "NETWORK");
  // START_A is for the next network server that starts: the inner one.
  EXPECT_EQ(callLog(), (Log{"NET:OUTER", "A:INNER"}));
  ASSERT_EQ(table(Pub::NETS).size(), 2u);
  EXPECT_EQ(record(Pub::NETS, 2)->at(Network::NET_NAME), Value("INNER"));
  EXPECT_EQ(sys(Sys::CURRENT_NET), Value("INNER"));
  EXPECT_EQ(pub(Pub::AS), Value(1));
}

TEST_F(Networks, StartFunctionThatIsNoProcedureNameRaises) {
  for (const char* name : {"NO_SUCH_START", "START_A()", "START_A + 1"}) {
    QX_SETDS(name);
    EXPECT_EQ(raisedCode([] { start("Net", "NETWORK"); }), platform::EG_NOFUNC) << name;
  }
}

TEST_F(Networks, RegisteredHandlerAddresses) {
  start("Net", "NETWORK");
  start("K", "KAMBRIS");
  struct Case {
    size_t event;
    const char* address;
  } cases[] = {
      {1, "Circuits\\networks_data_events\\Atoms_Events\\atom_open"},
      {5, "Circuits\\networks_data_events\\SubShells_Events\\subshell_open"},
      {14, "Circuits\\networks_data_events\\Reactions_Events\\Reaction_close"},
      {15, "Circuits\\networks_Code_events\\Circuit_Events\\Circuit_Start"},
      {20, "Circuits\\networks_Code_events\\Resistances_Events\\Resistance_end"},
      {21, "Circuits\\networks_veto_events\\Veto_Events\\Veto_request"},
      {23, "Circuits\\networks_veto_events\\Veto_Events\\Veto_refused"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(handlers(c.event).size(), 1u);
    ListRef e = recordAt(handlers(c.event), 1);
    EXPECT_EQ(e->at(Handler::HANDLER_ADDRESS), Value(c.address));
    EXPECT_EQ(e->at(Handler::HANDLER_SERVER_TYPE), Value(13));
    EXPECT_EQ(e->at(Handler::HANDLER_NETWORK), Value("NET"));
    EXPECT_EQ(e->at(Handler::SERVER_INDEX), Value(2));
  }
  QX_SRVETO();  // twice: two entries
  EXPECT_EQ(handlers(21).size(), 2u);
  EXPECT_EQ(handlers(20).size(), 1u);
}

TEST_F(Networks, EventNumbersOutsideTheSystemsDoNothing) {
  QX_NEWSERVER("S", "Slave", "0");
  for (Value n : {Value(0), Value(24), Value(1.5), Value("1"), Value()}) {
    QX_SYSADD(n, "A", 0, "");
    QX_SYSDEL(n, "", 0, "");
  }
  for (size_t e = 1; e <= 23; ++e) EXPECT_TRUE(handlers(e).empty());
  QX_SYSON();
  EXPECT_EQ(QX_SYSRUN(24), Value(true));
  EXPECT_EQ(QX_SYSRUN(Value()), Value(true));
}

TEST_F(Networks, RemovingHandlers) {
  QX_NEWSERVER("S", "Slave", "0");
  struct Entry {
    const char* address;
    int type;
    const char* network;
    bool kept;
  } entries[] = {
      {"Circuits\\networks_data_events\\A", 7, "NET", false},
      {"Circuits\\networks_data_events\\B", 7, "OTHER", false},  // adjacent: both go
      {"circuits\\networks_data_events\\C", 7, "NET", true},     // letter case counts
      {" Circuits\\networks_data_events\\D", 7, "NET", true},    // so do blanks
      {"Circuits\\networks_data_events\\E", 8, "NET", true},     // another type
      {"Circuits\\networks_data_events", 7, "", false},
  };
  for (const Entry& e : entries) QX_SYSADD(3, e.address, e.type, e.network);
  pub(Pub::AS) = 0;  // the registering server does not count
  QX_SYSDEL(3, "Circuits\\networks_data_events", 7, "");
  Log kept, expected;
  for (const Entry& e : entries) {
    if (e.kept) expected.push_back(e.address);
  }
  for (size_t i = 1; i <= handlers(3).size(); ++i) {
    kept.push_back(recordAt(handlers(3), i)->at(Handler::HANDLER_ADDRESS).text());
  }
  EXPECT_EQ(kept, expected);

  QX_SYSDEL(3, "", 7, "net");  // the network is a prefix too, with its case
  EXPECT_EQ(handlers(3).size(), 3u);
  QX_SYSDEL(3, "", 7, "NE");
  EXPECT_EQ(handlers(3).size(), 1u);
}

class EventRuns : public Networks {
 protected:
  // A network NET with member M (active at the end); handlers of event 1 are
  // added by registering servers H1 and H2, which are no members.
  void SetUp() override {
    Networks::SetUp();
    start("Net", "NETWORK");
    QX_NEWSERVER("H1", "DATA", "0");
    QX_NEWSERVER("H2", "DATA", "0");
    start("M", "Slave");
    QX_SYSON();
  }
  // Adds a handler of event n for the network, registered by the server,
  // with the call text bound to its address there (none: left unbound).
  static void handler(size_t server, const std::string& address, const char* callText, size_t n = 1,
                      const char* network = "NET") {
    Value active = pub(Pub::AS);
    pub(Pub::AS) = server;
    if (callText) QX_NEWR(callText, address);
    QX_SYSADD(n, address, 0, network);
    pub(Pub::AS) = active;
  }
  static bool flag() { return sys(Sys::HANDLER_RESULT).isTrue(); }
};

TEST_F(EventRuns, HandlersRunInOrderEachAsItsServer) {
  handler(2, "FIRST", "LOG('first', QX_AS)");
  handler(3, "SECOND", "LOG('second', QX_AS)");
  handler(2, "ELSEWHERE", "LOG('elsewhere')", 1, "OTHER");
  handler(3, "UNBOUND", nullptr);
  handler(2, "SPACED", "LOG('spaced')", 1, " net ");
  EXPECT_EQ(QX_SYSRUN(1), Value(true));
  EXPECT_EQ(callLog(), (Log{"first,2", "second,3", "spaced"}));
  EXPECT_EQ(pub(Pub::AS), Value(4));
}

TEST_F(EventRuns, SwitchedOffRunsNothing) {
  handler(2, "REFUSE", "QX_SFOFF()");
  QX_SYSOFF();
  EXPECT_EQ(QX_SYSSTATUS(), Value(false));
  EXPECT_EQ(QX_SYSRUN(1), Value(true));
  EXPECT_TRUE(flag());
  QX_SYSON();
  EXPECT_EQ(QX_SYSSTATUS(), Value(true));
  EXPECT_EQ(QX_SYSRUN(1), Value(false));
}

TEST_F(EventRuns, AnyRefusalOfTheRunIsItsResult) {
  struct Case {
    const char* first;
    const char* second;
    bool result;
  } cases[] = {
      {"LOG(1)", "LOG(2)", true},
      {"QX_SFOFF()", "LOG(2)", false},  // a later handler that accepts does not hide it
      {"LOG(1)", "QX_SFOFF()", false},
      {"LOG(QX_SFOFF(), QX_SFON())", "LOG(2)", true},  // refused and taken back
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    handlers(1).clear();
    std::string suffix = std::to_string(++i);  // each case binds addresses of its own
    handler(2, "ONE" + suffix, c.first);
    handler(3, "TWO" + suffix, c.second);
    EXPECT_EQ(QX_SYSRUN(1), Value(c.result));
    EXPECT_TRUE(flag());  // as it was before the run
  }
}

TEST_F(EventRuns, RefusalMadeBeforeTheRunIsNoHandlers) {
  handler(2, "ACCEPT", "LOG('accept')");
  QX_SFOFF();
  EXPECT_EQ(QX_SYSRUN(1), Value(true));
  EXPECT_FALSE(flag());  // the caller's own flag is left as it was
  EXPECT_EQ(callLog(), Log{"accept"});
}

TEST_F(EventRuns, NestedRunKeepsTheOuterRefusal) {
  handler(2, "OUTER", "LOG(QX_SFOFF(), QX_SYSRUN(2))");
  handler(3, "INNER", "LOG('inner')", 2, "");  // the outer handler's server is in no network
  EXPECT_EQ(QX_SYSRUN(1), Value(false));
  EXPECT_EQ(callLog(), (Log{"inner", "NIL,.T."}));
  EXPECT_TRUE(flag());
}

TEST_F(EventRuns, HandlersAddedOrRemovedDuringTheRun) {
  handler(2, "ADDER", "QX_SYSADD(1, 'ADDED', 0, 'NET')");
  handler(2, "REMOVER", "QX_SYSDEL(1, 'DOOMED', 0, 'NET')");
  handler(3, "DOOMED", "LOG('doomed')");
  pub(Pub::AS) = 2;
  QX_NEWR("LOG('added', QX_AS)", "ADDED");
  pub(Pub::AS) = 4;
  EXPECT_EQ(QX_SYSRUN(1), Value(true));
  EXPECT_EQ(callLog(), Log{"added,2"});  // added by a handler of server 2, which runs it
  EXPECT_EQ(handlers(1).size(), 3u);
}

TEST_F(EventRuns, ServersOfNoNetworkRunTheHandlersOfNone) {
  handler(2, "NONE", "LOG('none')", 1, "");
  handler(2, "NET", "LOG('net')");
  pub(Pub::AS) = 2;  // a handler-only server belongs to no network
  EXPECT_EQ(QX_SYSRUN(1), Value(true));
  pub(Pub::AS) = 1;  // the network server belongs to its own
  EXPECT_EQ(QX_SYSRUN(1), Value(true));
  EXPECT_EQ(callLog(), (Log{"none", "net"}));
}
