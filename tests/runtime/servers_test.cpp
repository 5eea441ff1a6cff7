/*
 * Exercises server records and the calls bound to addresses. QX_NEWR binds a call text to an
 * address under the active server, QX_CALLR finds the text by address and evaluates it, and
 * QX_ADDRES lists an address for the idle passes that QX_DOEVENTS and QX_SLEEPT make. The active
 * server index is the shared state behind all of this: it decides which bindings a call can see,
 * and an idle pass changes it and puts it back. Most call texts use LOG, so the call log shows
 * what ran and in which order.
 */
#include "runtime/servers.h"

#include <chrono>

#include "fixture.h"
#include "runtime/records.h"

using namespace runtime;
using testing_support::callLog;
using testing_support::raisedCode;

class Servers : public testing_support::RuntimeTest {};

TEST_F(Servers, DeclaringMakesActiveWithStartValues) {
  QX_NEWSERVER("Server1", "Slave", "000");
  EXPECT_EQ(pub(Pub::AS), Value(1));
  QX_NEWSERVER("Server2", "Master", "1");
  EXPECT_EQ(pub(Pub::AS), Value(2));
  ListRef s = record(Pub::SERVERS, 1);
  ASSERT_EQ(s->size(), 41u);
  EXPECT_EQ(s->at(Server::SERVER_NAME), Value("Server1"));
  EXPECT_EQ(s->at(Server::SERVER_EIGENVALUE), Value("000"));
  for (size_t f = Server::ATOMS_NUMBER; f <= Server::CONNECTIONS_NUMBER; ++f) EXPECT_EQ(s->at(f), Value(0));
  EXPECT_EQ(s->at(Server::SHUTDOWN), Value(false));
  EXPECT_EQ(s->at(Server::FIRE_ORDER), Value(1));
  EXPECT_EQ(s->at(Server::FIRST_POLL), Value(true));
  EXPECT_TRUE(s->at(Server::ACCEPTED_LIST).list()->empty());
  // Both lists are empty, so the inequality compares identity and not content. Each server needs a
  // list of its own, or an entry added for one would appear in the other.
  EXPECT_NE(s->at(Server::ACCEPTED_LIST), record(Pub::SERVERS, 2)->at(Server::ACCEPTED_LIST));
  EXPECT_EQ(s->at(Server::START_RESISTANCE), Value(""));
  EXPECT_EQ(s->at(Server::THIS_OBJECT), Value(""));
  EXPECT_EQ(s->at(Server::LEVEL3_CLIENT), Value(false));
  EXPECT_TRUE(s->at(Server::CONNECTION_NUMBERS).list()->empty());
  EXPECT_NE(s->at(Server::CONNECTION_NUMBERS), record(Pub::SERVERS, 2)->at(Server::CONNECTION_NUMBERS));
  EXPECT_TRUE(s->at(Server::CONNECTION_PEERS).list()->empty());
  EXPECT_NE(s->at(Server::CONNECTION_PEERS), record(Pub::SERVERS, 2)->at(Server::CONNECTION_PEERS));
  EXPECT_TRUE(terminal.out.empty());  // the trace switch is off
}

TEST_F(Servers, TraceScreens) {
  pub(Pub::VISIBLE) = true;
  QX_NEWSERVER("Server1", "Slave", "000");
  std::vector<std::string> expected = {" Creating New Server...", "", "",
                                       " SERVER NAME                : Server1",
                                       " SERVER TYPE                : Slave",
                                       " SERVER EIGENVALUE          : 000"};
  for (const char* title : {"ATOMS", "SHELLS", "SUBSHELLS", "ELECTRONS", "VESSELS", "REACTIONS", "CIRCUITS",
                            "BRANCHES", "RESISTANCES", "VETOS", "CHANNELS", "CONNECTIONS"}) {
    std::string label = std::string(" ") + title + " NUMBER";
    // Labels are padded to 28 characters so that the colons line up: " ATOMS NUMBER" has 13 and
    // gets 15 blanks.
    label.resize(28, ' ');
    expected.push_back(label + ":          0");
  }
  EXPECT_EQ(terminal.lines(), expected);
  EXPECT_EQ(terminal.waits, 1);

  terminal.out.clear();
  QX_NEWR("REYRYO1()", "Circuits\\Main\\Main\\Main");
  EXPECT_EQ(terminal.lines(), (std::vector<std::string>{" Creating New RESISTANCE...", "", "",
                                                        " FUNCTION NAME                : REYRYO1()",
                                                        " RESISTANCE ADDRESS           : Circuits\\Main\\Main\\Main"}));
  // Each trace screen waits once. Clearing the output does not reset the wait counter, so the
  // second screen brings it to 2.
  EXPECT_EQ(terminal.waits, 2);
}

TEST_F(Servers, BindingRecordsAndIdleEntries) {
  QX_NEWR("X()", "FREE");  // before any server: server index 0
  QX_NEWSERVER("S", "Slave", "0");
  QX_NEWR("WIN32EVENTS()", "WIN32EVENTS");
  QX_ADDRES("WIN32EVENTS");
  ASSERT_EQ(table(Pub::RESISTANCES).size(), 2u);
  EXPECT_EQ(record(Pub::RESISTANCES, 1)->at(Binding::SERVER_INDEX), Value(0));
  EXPECT_EQ(record(Pub::RESISTANCES, 2)->at(Binding::FUNCTION_NAME), Value("WIN32EVENTS()"));
  // An idle entry holds the server index and the address, not the call text. The binding is found
  // through the address when the entry runs.
  EXPECT_EQ(record(Pub::IDLE, 1)->at(Idle::SERVER_INDEX), Value(1));
  EXPECT_EQ(record(Pub::IDLE, 1)->at(Idle::RESISTANCE_ADDRESS), Value("WIN32EVENTS"));
}

TEST_F(Servers, CallByAddress) {
  QX_NEWSERVER("S1", "Slave", "0");
  QX_NEWR("LOG('main')", "Circuits\\Main\\Main\\Main");
  QX_NEWR("LOG()", "A");
  QX_NEWR("LOG('second')", "Circuits\\Main\\Main\\Main");  // the first binding stays in force
  QX_NEWSERVER("S2", "Slave", "0");
  QX_NEWR("LOG('other')", "ONLY2");
  // Declaring S2 made it active, so S1 has to be selected again. ONLY2 is bound under S2 and is
  // therefore not found in the cases below.
  pub(Pub::AS) = 1;

  struct Case {
    const char* address;
    const char* logged;  // nullptr: nothing bound, nothing runs
  } cases[] = {
      {"Circuits\\Main\\Main\\Main", "main"},
      {"circuits\\main\\main\\main", "main"},
      {" \t Circuits\\Main\\Main\\Main  ", "main"},
      {"Circuits\\Main\\Main\\Main\t", nullptr},  // a trailing tab is not trimmed
      {"A(7, 8)", "7,8"},
      {"A( 1 )", "1"},
      {"A('x(1)', 2)", "x(1),2"},  // only the first "(" splits
      {"ONLY2", nullptr},
      {"NOWHERE", nullptr},
  };
  // Matching ignores case, leading blanks and tabs, and trailing blanks. From the first "(" on,
  // the text supplies the arguments: "A(7, 8)" finds the binding of A, LOG(), and runs it with 7
  // and 8.
  for (const auto& c : cases) {
    callLog().clear();
    Value r = QX_CALLR(c.address);
    if (c.logged) {
      ASSERT_EQ(callLog().size(), 1u) << c.address;
      EXPECT_EQ(callLog()[0], c.logged) << c.address;
    } else {
      EXPECT_TRUE(callLog().empty()) << c.address;
      EXPECT_TRUE(r.isNil());
    }
  }
  EXPECT_EQ(QX_CALLR("A(42)"), Value(42));  // the call's value is the result
}

TEST_F(Servers, CallByAddressWithNestedCallInArguments) {
  QX_NEWSERVER("S", "Slave", "0");
  QX_NEWR("LOG()", "A");
  QX_CALLR("A(LOG(1), 2)");
  // The whole text "LOG(1), 2" becomes the argument list. The inner LOG runs first and returns its
  // argument 1, so the outer call logs "1,2".
  EXPECT_EQ(callLog(), (std::vector<std::string>{"1", "1,2"}));
}

TEST_F(Servers, BindingsBeforeAnyServer) {
  QX_NEWR("LOG('early')", "E");
  // With no server declared the active index is 0, the same index the binding was stored under, so
  // the address is found.
  QX_CALLR("E");
  EXPECT_EQ(callLog().size(), 1u);
  QX_NEWSERVER("S", "Slave", "0");
  QX_CALLR("E");  // bound under server 0, not found for server 1
  EXPECT_EQ(callLog().size(), 1u);
}

TEST_F(Servers, IndexFollowsTableChanges) {
  QX_NEWSERVER("S", "Slave", "0");
  // This lookup misses before LATE is bound. The miss must not be remembered, or the binding made
  // next would not be seen.
  EXPECT_TRUE(QX_CALLR("LATE").isNil());
  QX_NEWR("LOG('late')", "LATE");
  QX_CALLR("LATE");
  EXPECT_EQ(callLog(), std::vector<std::string>{"late"});
  // A record replaced in the table is seen too.
  table(Pub::RESISTANCES).set(1, Value::listOf({1, "LOG('moved')", "MOVED"}));
  QX_CALLR("LATE");
  QX_CALLR("moved");
  EXPECT_EQ(callLog(), (std::vector<std::string>{"late", "moved"}));
  // A new table after QX_ON is a new index.
  QX_ON();
  // The new server has index 1 again, so entries kept from the old table would match it and MOVED
  // would wrongly be found.
  QX_NEWSERVER("S", "Slave", "0");
  EXPECT_TRUE(QX_CALLR("MOVED").isNil());
}

TEST_F(Servers, CallTextThatCannotBeEvaluatedRaises) {
  QX_NEWSERVER("S", "Slave", "0");
  // Binding stores the text without checking it. A missing procedure or a syntax error shows up
  // only when the address is called, each with its own code.
  QX_NEWR("NO_SUCH_PROCEDURE()", "X");
  QX_NEWR("LOG(", "Y");
  EXPECT_EQ(raisedCode([] { QX_CALLR("X"); }), platform::EG_NOFUNC);
  EXPECT_EQ(raisedCode([] { QX_CALLR("Y"); }), platform::EG_SYNTAX);
}

TEST_F(Servers, GrfuncIsExactButForCase) {
  QX_NEWSERVER("S", "Slave", "0");
  QX_NEWR("REYRYO1()", "Circuits\\Main\\Main\\Main");
  EXPECT_EQ(QX_GRFUNC("CIRCUITS\\MAIN\\MAIN\\MAIN"), Value("REYRYO1()"));
  // Unlike QX_CALLR, this lookup neither trims blanks nor splits off arguments, so one blank in
  // front or "()" at the end is enough to miss.
  EXPECT_TRUE(QX_GRFUNC(" Circuits\\Main\\Main\\Main").isNil());
  EXPECT_TRUE(QX_GRFUNC("Circuits\\Main\\Main\\Main()").isNil());
}

TEST_F(Servers, DoEventsRunsIdleEntriesInTheirServers) {
  EXPECT_NO_THROW(QX_DOEVENTS());  // empty: nothing to do
  QX_NEWSERVER("S1", "Slave", "0");
  QX_NEWR("LOG(QX_AS)", "IDLE");
  QX_ADDRES("IDLE");
  QX_NEWSERVER("S2", "Slave", "0");
  QX_NEWR("LOG(QX_AS)", "IDLE");
  QX_ADDRES("IDLE");
  QX_DOEVENTS();
  // Each call text logs the active server index, so "1", "2" shows that every entry runs with its
  // own server active. Afterwards S2, active before the pass, is active again.
  EXPECT_EQ(callLog(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(pub(Pub::AS), Value(2));
}

TEST_F(Servers, DoEventsTestsTheServerActiveAtEachEntry) {
  QX_NEWSERVER("S1", "Slave", "0");
  QX_NEWR("LOG(1)", "IDLE");
  QX_ADDRES("IDLE");
  QX_NEWSERVER("S2", "Slave", "0");
  QX_NEWR("LOG(2)", "IDLE");
  QX_ADDRES("IDLE");
  record(Pub::SERVERS, 1)->at(Server::SHUTDOWN) = true;
  // The first entry is tested against server 2 (active) and runs; the second
  // against server 1 (active since the first) and is skipped.
  QX_DOEVENTS();
  EXPECT_EQ(callLog(), std::vector<std::string>{"1"});
  EXPECT_EQ(pub(Pub::AS), Value(2));
}

TEST_F(Servers, DoEventsWithNoActiveServer) {
  QX_NEWR("LOG('early')", "IDLE");
  QX_ADDRES("IDLE");
  QX_DOEVENTS();  // no server: taken as not shut down
  EXPECT_EQ(callLog(), std::vector<std::string>{"early"});
  EXPECT_EQ(pub(Pub::AS), Value(0));
}

TEST_F(Servers, SleepRunsIdleResistancesForTheTime) {
  QX_NEWSERVER("S", "Slave", "0");
  QX_NEWR("LOG(1)", "IDLE");
  QX_ADDRES("IDLE");
  // Zero, a negative time and a text that is no number all return without a single idle pass.
  QX_SLEEPT("0");
  QX_SLEEPT("-1");
  QX_SLEEPT("x");
  EXPECT_TRUE(callLog().empty());
  auto start = std::chrono::steady_clock::now();
  // The time is in seconds and may have a fraction: 0.02 is 20 milliseconds, during which at least
  // one idle pass must run.
  QX_SLEEPT("0.02");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  EXPECT_FALSE(callLog().empty());
}

namespace {
// Binds a new address while its own call text is still being evaluated.
Value bindMore(platform::Args) {
  QX_NEWR("LOG('new')", "NEW");
  return 1;
}
}  // namespace

TEST_F(Servers, CodeMayBindWhileItsCallTextRuns) {
  platform::registerProcedure("BINDMORE", bindMore);
  QX_NEWSERVER("S", "Slave", "0");
  // The table of bindings grows while this text is still being evaluated, so the evaluation must
  // not rely on the record staying where it was. The sum is 1 from BINDMORE and 2 from LOG, giving
  // 3.
  QX_NEWR("BINDMORE() + LOG(2)", "GROW");
  EXPECT_EQ(QX_CALLR("GROW"), Value(3));
  QX_CALLR("NEW");
  EXPECT_EQ(callLog(), (std::vector<std::string>{"2", "new"}));
}
