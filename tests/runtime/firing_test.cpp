#include "runtime/firing.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/eval.h"
#include "runtime/circuits.h"
#include "runtime/networks.h"
#include "runtime/records.h"
#include "runtime/servers.h"
#include "runtime/tables/shared_tables.h"
#include "runtime/tables/workareas.h"
#include "runtime/transport.h"

using namespace runtime;
using testing_support::callLog;
using Log = std::vector<std::string>;

namespace {

// Texts evaluated right after the call log reaches a length: the way a test
// makes bound code shut the loop down or restart it at an exact point.
std::map<size_t, std::string>& actions() {
  static std::map<size_t, std::string> a;
  return a;
}

Log join(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A loop that runs on past this many calls has missed its stop.
constexpr size_t kRunaway = 500;

// STEP(tag, ...): logs like LOG, then runs the action due at this length.
Value step(platform::Args a) {
  Value result = testing_support::logCall(a);
  size_t n = callLog().size();
  if (auto it = actions().find(n); it != actions().end()) platform::evaluate(it->second);
  if (n >= kRunaway) {
    ADD_FAILURE() << "the firing loop did not stop";
    QX_SHUTDOWN();
  }
  return result;
}

ListRef discardedServer;

// A new runtime in the middle of a run, made again until its server table
// stands where the discarded one stood (if the allocator gives that address
// again), with the same tree; its server is shut down at once.
Value renewRuntime(platform::Args) {
  discardedServer = activeServer();
  const auto old = reinterpret_cast<uintptr_t>(&table(Pub::SERVERS));
  for (int i = 0; i < 100; ++i) {
    QX_ON();
    if (reinterpret_cast<uintptr_t>(&table(Pub::SERVERS)) == old) break;
  }
  pub(Pub::FLAG3) = 2;
  QX_NEWSERVER("S1", "Slave", "0");
  QX_NEWCIRCUIT("C");
  QX_MSWITCH("ON");
  QX_NEWBRANCH("B");
  QX_BSWITCH("ON");
  for (const char* name : {"P1", "P2"}) {
    QX_NRESIS(name);
    QX_NEWR(std::string("STEP('") + name + "')", std::string("Circuits\\C\\B\\") + name);
  }
  QX_SHUTDOWN();
  return Value();
}

// Stops a loop that still reads the discarded server.
Value stopDiscarded(platform::Args) {
  discardedServer->at(Server::SHUTDOWN) = true;
  return Value();
}

ListRef replacedServer;

// REPLACE_SERVER(field, value): puts a copy of the active server's record,
// with that field set, in the record's place through element access, as a
// program's procedure may. The record replaced is kept, so that a loop that
// still reads it can be stopped.
Value replaceServer(platform::Args a) {
  replacedServer = activeServer();
  ListRef copy = List::make();
  for (size_t i = 1; i <= replacedServer->size(); ++i) copy->append(replacedServer->at(i));
  copy->at(static_cast<size_t>(platform::arg(a, 0).number())) = platform::arg(a, 1);
  table(Pub::SERVERS).at(activeIndex()) = Value(copy);
  return Value();
}

// Shuts down the active server's record and the one it replaced.
Value stopBoth(platform::Args) {
  QX_SHUTDOWN();
  if (replacedServer) replacedServer->at(Server::SHUTDOWN) = true;
  return Value();
}

}  // namespace

class Firing : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    platform::registerProcedure("STEP", step);
    actions().clear();
    setModes(4, 3, 2);
  }

  // Binds the address to STEP with the tag in the active server.
  static void bind(const std::string& address, const std::string& tag) { QX_NEWR("STEP('" + tag + "')", address); }
  void circuit(const std::string& name, const char* circuitSwitch = "ON", const char* mainTag = nullptr) {
    circuit_ = name;
    QX_NEWCIRCUIT(name);
    QX_MSWITCH(circuitSwitch);
    if (mainTag) {
      QX_MRESIS("MAIN " + name);
      bind("MAIN " + name, mainTag);
    }
  }
  void branch(const std::string& name, const char* branchSwitch = "ON") {
    branch_ = name;
    QX_NEWBRANCH(name);
    QX_BSWITCH(branchSwitch);
  }
  void position(const std::string& name, const std::string& tag) {
    QX_NRESIS(name);
    bind("Circuits\\" + circuit_ + "\\" + branch_ + "\\" + name, tag);
  }
  void position(const std::string& name) { position(name, name); }

  static void stopAt(size_t n) { actions()[n] = "QX_SHUTDOWN()"; }
  // A new runtime for the next case of a table.
  void fresh() {
    QX_ON();
    callLog().clear();
    actions().clear();
    setModes(4, 3, 2);
  }

  // Server 1 with start resistance S, idle resistance "idle", circuit C1
  // with main resistance M and branch B1 with positions P1 and P2. Server 2
  // has a tree of the same names, declared between them, whose code must
  // never run while server 1 fires.
  void declareServerWithTree() {
    QX_NEWSERVER("S1", "Slave", "0");
    QX_SMSR("START");
    bind("START", "S");
    QX_ADDRES("IDLE");
    bind("IDLE", "idle");
    circuit("C1", "ON", "M");
    branch("B1");
    position("P1");
    QX_NEWSERVER("S2", "Slave", "0");
    circuit("C1", "ON", "X");
    branch("B1");
    position("P1", "X");
    pub(Pub::AS) = 1;
    circuit_ = "C1";
    branch_ = "B1";
    position("P2");
  }

  // Server 1 with idle resistance "idle", circuit C1 with main resistance M1
  // and branch B1 with positions P1 and P2, and circuit C2 with main M2.
  void declareTwoCircuits() {
    QX_NEWSERVER("S1", "Slave", "0");
    QX_ADDRES("IDLE");
    bind("IDLE", "idle");
    circuit("C1", "ON", "M1");
    branch("B1");
    position("P1");
    position("P2");
    circuit("C2", "ON", "M2");
  }

  std::string circuit_, branch_;
};

TEST_F(Firing, EachFiringOrderCallsInItsSequence) {
  const Log forward = {"M", "P1", "M", "idle", "M", "P2", "M", "idle"};
  const Log backward = {"S", "P2", "M", "idle", "S", "P1", "M", "idle"};
  struct Case {
    const char* name;
    const char* setter;  // nullptr: FIRE_ORDER set to a value that is none
    size_t stop;         // the call after which the position shuts down
    Log expected;
  } cases[] = {
      // Forward: the loop returns right after the position that shut down.
      {"down", "QX_SDDOWN()", 15, join({{"S", "idle", "M"}, forward, {"idle", "M", "M", "P1"}})},
      // Backward: it returns after that position's main resistance and idle
      // step, which runs no idle resistance of a server that is shut down.
      {"up", "QX_SDUP()", 15, join({{"S", "idle", "M"}, backward, {"idle", "M", "S", "P2", "M"}})},
      {"down-up", "QX_SDDU()", 23, join({{"S", "idle", "M"}, forward, backward, {"idle", "M", "M", "P1"}})},
      {"up-down", "QX_SDUD()", 15, join({{"S", "idle", "M"}, backward, {"idle", "M", "S", "P2", "M"}})},
      // No positions: each cycle is the idle step and the circuit's main.
      {"unknown", nullptr, 7, {"S", "idle", "M", "idle", "M", "idle", "M"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    declareServerWithTree();
    if (c.setter) {
      platform::evaluate(c.setter);
    } else {
      serverField(Server::FIRE_ORDER) = 7;
    }
    stopAt(c.stop);
    QX_FIREON();
    EXPECT_EQ(callLog(), c.expected);
    EXPECT_EQ(pub(Pub::AS), Value(1));
  }
}

TEST_F(Firing, ShutdownReturnsAtTheNextTestOfItsPass) {
  struct Case {
    const char* setter;
    size_t stop;      // S, idle, M, then the first position's calls
    size_t returned;  // calls made when the loop has returned
  } cases[] = {
      {"QX_SDDOWN()", 4, 4},  // main before P1: P1 does not run
      {"QX_SDDOWN()", 5, 5},  // P1: the main after it does not run
      {"QX_SDDOWN()", 6, 6},  // main after P1: no idle step
      {"QX_SDDOWN()", 7, 7},  // the idle step
      {"QX_SDUP()", 4, 6},    // backward, S: P2 and M still run; the idle step
      {"QX_SDUP()", 5, 6},    // then runs nothing for a server shut down
      {"QX_SDUP()", 6, 6},   {"QX_SDUP()", 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setter) + " stop " + std::to_string(c.stop));
    fresh();
    declareServerWithTree();
    platform::evaluate(c.setter);
    stopAt(c.stop);
    QX_FIREON();
    EXPECT_EQ(callLog().size(), c.returned);
  }
}

TEST_F(Firing, RestartInTheForwardPassScansFromTheFirstCircuit) {
  declareTwoCircuits();
  QX_SDDU();
  actions()[4] = "QX_RESTART()";
  stopAt(22);
  QX_FIREON();
  EXPECT_EQ(callLog(), join({{"idle", "M1"},
                             {"M1", "P1", "M1", "idle"},  // restart in P1: its sequence completes,
                             {"M1"},                      // then C1 again, with no idle step
                             {"M1", "P1", "M1", "idle", "M1", "P2", "M1", "idle"},  // forward
                             {"P2", "M1", "idle", "P1", "M1", "idle"},              // backward
                             {"M2"}}));
  EXPECT_EQ(serverField(Server::RESTART), Value(false));
}

TEST_F(Firing, RestartInTheBackwardPassScansFromTheFirstCircuit) {
  declareTwoCircuits();
  QX_SDUP();
  actions()[3] = "QX_RESTART()";
  stopAt(13);
  QX_FIREON();
  EXPECT_EQ(callLog(), join({{"idle", "M1"},
                             {"P2", "M1", "idle"},  // restart in P2: P1 is skipped
                             {"M1", "P2", "M1", "idle", "P1", "M1", "idle"},
                             {"M2"}}));
}

TEST_F(Firing, SwitchesThatBeginWithOnFire) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"OFF", false}, {" on", true}, {"ONLINE", true}, {"on", true}, {"", false}, {"O N", false}};
  for (const Case& c : cases) {
    for (bool onCircuit : {true, false}) {
      SCOPED_TRACE(std::string("'") + c.value + (onCircuit ? "' on the circuit" : "' on the branch"));
      fresh();
      QX_NEWSERVER("S1", "Slave", "0");
      circuit("C1", onCircuit ? c.value : "ON", "M");
      branch("B1", onCircuit ? "ON" : c.value);
      position("P1");
      stopAt(3);
      QX_FIREON();
      // A circuit that is off still fires its main resistance every cycle.
      EXPECT_EQ(callLog(), c.on ? (Log{"M", "M", "P1"}) : (Log{"M", "M", "M"}));
    }
  }
}

TEST_F(Firing, SecondRunAfterShutdownFiresTheFirstMainAndReturns) {
  declareServerWithTree();
  circuit("C2", "ON", "M2");
  stopAt(5);  // P1
  QX_FIREON();
  callLog().clear();
  QX_FIREON();
  // The idle step runs no idle resistance: the server is shut down.
  EXPECT_EQ(callLog(), (Log{"S", "M"}));
  EXPECT_EQ(QX_GACIRCUIT(), Value("C1"));
  EXPECT_EQ(QX_GABRANCH(), Value("No branch"));
  EXPECT_EQ(QX_GARES(), Value("No resistance"));
}

TEST_F(Firing, NamesBeingFired) {
  QX_NEWSERVER("S1", "Slave", "0");
  circuit("C1");
  QX_MRESIS("MAIN");
  QX_NEWR("STEP(QX_GACIRCUIT(), QX_GABRANCH(), QX_GARES())", "MAIN");
  branch("B1");
  position("P1", "unused");
  stopAt(2);
  QX_FIREON();
  EXPECT_EQ(callLog(), (Log{"C1,No branch,No resistance", "C1,B1,P1"}));
  // The last names stay after the loop has returned.
  EXPECT_EQ(QX_GACIRCUIT(), Value("C1"));
  EXPECT_EQ(QX_GABRANCH(), Value("B1"));
  EXPECT_EQ(QX_GARES(), Value("P1"));
}

TEST_F(Firing, ServersWithoutCircuitsOfTheirOwnReturn) {
  QX_NEWSERVER("S1", "Slave", "0");
  circuit("C1", "ON", "M");
  QX_NEWSERVER("S2", "Slave", "0");
  QX_SMSR(" START ");
  bind("START", "S");
  QX_FIREON();
  EXPECT_EQ(callLog(), Log{"S"});
  EXPECT_EQ(QX_GACIRCUIT(), Value(0));  // no circuit was reached
}

TEST_F(Firing, HandlerOnlyTypesRegisterAndReturnAtOnce) {
  struct Case {
    const char* type;
    size_t first, last;  // the event systems that get one entry
  } cases[] = {{"DATA", 1, 14},        {"code", 15, 20},       {" Veto ", 21, 23}, {"SUPER DATA", 1, 14},
               {"SUPER CODE", 15, 20}, {"SUPER VETO", 21, 23}, {"KAMBRIS", 1, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    fresh();
    QX_NEWSERVER("H", c.type, "0");
    QX_SMSR("START");
    bind("START", "S");
    circuit("C1", "ON", "M");
    QX_FIREON();
    EXPECT_EQ(callLog(), Log{"S"});  // the start resistance runs, no circuit
    for (size_t n = 1; n <= 23; ++n) {
      List& handlers = *table(Pub::QXSYS).at(n).list();
      bool registered = n >= c.first && n <= c.last;
      ASSERT_EQ(handlers.size(), registered ? 1u : 0u) << "event " << n;
      if (!registered) continue;
      ListRef e = recordAt(handlers, 1);
      EXPECT_EQ(e->at(Handler::HANDLER_SERVER_TYPE), QX_SERTYPE());
      EXPECT_EQ(e->at(Handler::HANDLER_NETWORK), Value(""));  // none current
      EXPECT_EQ(e->at(Handler::SERVER_INDEX), Value(1));
    }
  }
}

TEST_F(Firing, ChangesMadeWhileFiringTakeEffectWhenTheLoopReachesThem) {
  QX_NEWSERVER("S1", "Slave", "0");
  circuit("C");
  branch("First");
  QX_NRESIS("P");
  // P switches on the branch that follows it.
  QX_NEWR("STEP('P', QX_WCIRCUIT('C'), QX_WBRANCH('Later'), QX_SSON())", "Circuits\\C\\First\\P");
  branch("Later", "OFF");
  position("Q");
  stopAt(2);
  QX_FIREON();
  EXPECT_EQ(callLog(), (Log{"P,NIL,NIL,NIL", "Q"}));
}

TEST_F(Firing, ACircuitOrBranchNamedByNoTextRaisesOnlyWhenOneOfItsPositionsIsFired) {
  int raised = 0;
  auto countRaised = [&] {
    platform::installErrorHandler(
        [&](const platform::Error& e) {
          raised += e.genCode == platform::EG_ARG;
          return Value();
        },
        "TEST");
  };
  // Circuit 7 and its branch 8 have no position of their own: passing them
  // builds no address.
  QX_NEWSERVER("S1", "Slave", "0");
  QX_NEWCIRCUIT(7);
  QX_MSWITCH("ON");
  QX_NEWBRANCH(8);
  QX_BSWITCH("ON");
  circuit("C");
  branch("B");
  position("P");
  stopAt(1);
  countRaised();
  QX_FIREON();
  EXPECT_EQ(callLog(), Log{"P"});
  EXPECT_EQ(raised, 0);
  // With positions, both names raise at the first position of each pass.
  fresh();
  QX_NEWSERVER("S1", "Slave", "0");
  QX_ADDRES("IDLE");
  bind("IDLE", "idle");
  QX_NEWCIRCUIT(7);
  QX_MSWITCH("ON");
  QX_NEWBRANCH(8);
  QX_BSWITCH("ON");
  QX_NRESIS("Q");
  QX_NRESIS("R");
  stopAt(5);  // an idle step at each cycle's start and after each position: two passes
  QX_FIREON();
  EXPECT_EQ(callLog(), (Log{"idle", "idle", "idle", "idle", "idle"}));
  EXPECT_EQ(raised, 4);
}

// Each position keeps its address from cycle to cycle: a name changed in
// place in between, the position's own or its branch's, fires the address
// it spells now, and an argument list is read afresh on every call.
TEST_F(Firing, PositionsRenamedBetweenCyclesFireTheAddressesTheySpellNow) {
  platform::registerProcedure("RENAME", [](platform::Args a) {
    bool position = a[0].number() == 1;
    ListRef rec = recordAt(table(position ? Pub::RES : Pub::BRANCHES), 1);
    const size_t name = position ? size_t{Res::RESISTANCE_NAME} : size_t{Branch::BRANCH_NAME};
    rec->at(name) = a[1];
    return Value();
  });
  QX_NEWSERVER("S1", "Slave", "0");
  circuit("C");
  branch("B");
  position("P");
  bind("Circuits\\C\\B\\Q", "Q");
  bind("Circuits\\C\\B2\\Q", "B2 Q");
  bind("Circuits\\C\\B\\PQ", "PQ");
  QX_NEWR("STEP()", "Circuits\\C\\B\\A");
  actions()[1] = "RENAME(1, 'Q')";
  actions()[2] = "RENAME(2, 'B2')";
  actions()[3] = "RENAME(2, 'B')";
  actions()[4] = "RENAME(1, 'PQ')";
  actions()[5] = "RENAME(1, \"A('x')\")";
  actions()[6] = "RENAME(1, \"A('y')\")";
  stopAt(7);
  QX_FIREON();
  EXPECT_EQ(callLog(), (Log{"P", "Q", "B2 Q", "Q", "PQ", "x", "y"}));
}

TEST_F(Firing, ANewServerTableWhereTheDiscardedOneStoodIsANewTable) {
  platform::registerProcedure("RENEW_RUNTIME", renewRuntime);
  platform::registerProcedure("STOP_DISCARDED", stopDiscarded);
  QX_NEWSERVER("S1", "Slave", "0");
  circuit("C");
  branch("B");
  position("P1");
  position("P2");
  actions()[1] = "RENEW_RUNTIME()";
  actions()[2] = "STOP_DISCARDED()";
  QX_FIREON();
  // The new server is shut down: the loop ends after P1.
  EXPECT_EQ(callLog(), Log{"P1"});
  discardedServer = {};
}

// The shutdown and restart flags and the firing order come from the record
// that stands in the server's place now, also when code put a new record
// there through element access.
TEST_F(Firing, AServerRecordPutInPlaceByElementAccessIsTheOneRead) {
  platform::registerProcedure("REPLACE_SERVER", replaceServer);
  platform::registerProcedure("STOP_BOTH", stopBoth);
  auto replacing = [](size_t field, const char* value) {
    return "REPLACE_SERVER(" + std::to_string(field) + ", " + value + ")";
  };
  struct Case {
    std::string replace;  // run after P1
    size_t stop;          // the call after which both records are shut down
    Log expected;
  } cases[] = {
      {replacing(Server::SHUTDOWN, ".T."), 3, {"P1"}},
      // P1's sequence completes, then the scan starts again from the circuit.
      {replacing(Server::RESTART, ".T."), 2, {"P1", "P1"}},
      // The order is read at the next branch: the next cycle's.
      {replacing(Server::FIRE_ORDER, "2"), 6, {"P1", "P2", "P3", "P3", "P2", "P1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replace);
    fresh();
    QX_NEWSERVER("S1", "Slave", "0");
    circuit("C");
    branch("B");
    for (const char* name : {"P1", "P2", "P3"}) position(name);
    actions()[1] = c.replace;
    actions()[c.stop] = "STOP_BOTH()";
    QX_FIREON();
    EXPECT_EQ(callLog(), c.expected);
    EXPECT_EQ(serverField(Server::RESTART), Value(false));
    replacedServer = {};
  }
}

TEST_F(Firing, APositionFiredAgainInANewRuntimeRunsItsNewBinding) {
  auto declare = [&](const char* tag, size_t stop) {
    QX_NEWSERVER("S1", "Slave", "0");
    circuit("C");
    branch("B");
    position("P", tag);
    stopAt(stop);
  };
  declare("OLD", 1);
  QX_FIREON();
  // A new runtime, until its binding table stands where the first one did.
  const auto old = reinterpret_cast<uintptr_t>(&table(Pub::RESISTANCES));
  for (int i = 0; i < 100; ++i) {
    QX_ON();
    if (reinterpret_cast<uintptr_t>(&table(Pub::RESISTANCES)) == old) break;
  }
  setModes(4, 3, 2);
  declare("NEW", 2);
  QX_FIREON();
  EXPECT_EQ(callLog(), (Log{"OLD", "NEW"}));
}

TEST_F(Firing, FiringOrderSetters) {
  QX_NEWSERVER("S1", "Slave", "0");
  struct Case {
    Value (*setter)();
    int order;
  } cases[] = {{QX_SDUP, ORDER_UP}, {QX_SDDU, ORDER_DOWN_UP}, {QX_SDUD, ORDER_UP_DOWN}, {QX_SDDOWN, ORDER_DOWN}};
  for (const Case& c : cases) {
    c.setter();
    EXPECT_EQ(serverField(Server::FIRE_ORDER), Value(c.order));
  }
  QX_SHUTDOWN();
  QX_RESTART();
  QX_SMSR("START");
  EXPECT_EQ(serverField(Server::SHUTDOWN), Value(true));
  EXPECT_EQ(serverField(Server::RESTART), Value(true));
  EXPECT_EQ(serverField(Server::START_RESISTANCE), Value("START"));
}

class WithControls : public Firing {
 protected:
  // Server 1: circuit "Main" with branches "B" and "Other"; circuit "Second"
  // with a branch "B" of its own. Server 2: circuit "Theirs". Server 1 is
  // active.
  void SetUp() override {
    Firing::SetUp();
    QX_NEWSERVER("S1", "Slave", "0");
    QX_NEWCIRCUIT("Main");
    QX_NEWBRANCH("B");
    QX_NEWBRANCH("Other");
    QX_NEWCIRCUIT("Second");
    QX_NEWBRANCH("B");
    QX_NEWSERVER("S2", "Slave", "0");
    QX_NEWCIRCUIT("Theirs");
    pub(Pub::AS) = 1;
  }
  static Value with(size_t field) { return serverField(field); }
};

TEST_F(WithControls, CircuitSelectionAndItsFields) {
  QX_SMSON();  // no with-circuit: nothing changes
  EXPECT_EQ(record(Pub::CIRCUITS, 1)->at(Circuit::CIRCUIT_SWITCH), Value("OFF"));
  QX_WCIRCUIT(" second ");
  EXPECT_EQ(with(Server::WITH_CIRCUIT), Value(2));
  QX_WCIRCUIT("Theirs");  // another server's circuit: unchanged
  EXPECT_EQ(with(Server::WITH_CIRCUIT), Value(2));
  QX_WCIRCUIT("Nowhere");
  EXPECT_EQ(with(Server::WITH_CIRCUIT), Value(2));
  QX_SMRES("Circuits\\Second\\B\\R");
  QX_SMSON();
  EXPECT_EQ(record(Pub::CIRCUITS, 2)->at(Circuit::MAIN_RESISTANCE), Value("Circuits\\Second\\B\\R"));
  EXPECT_EQ(record(Pub::CIRCUITS, 2)->at(Circuit::CIRCUIT_SWITCH), Value("ON"));
  QX_SMSOFF();
  EXPECT_EQ(record(Pub::CIRCUITS, 2)->at(Circuit::CIRCUIT_SWITCH), Value("OFF"));
  QX_EWCIRCUIT();
  EXPECT_EQ(with(Server::WITH_CIRCUIT), Value(0));
  QX_SMRES("X");
  EXPECT_EQ(record(Pub::CIRCUITS, 2)->at(Circuit::MAIN_RESISTANCE), Value("Circuits\\Second\\B\\R"));
}

TEST_F(WithControls, BranchSelectionAndItsFields) {
  QX_WBRANCH("B");  // no with-circuit: nothing
  EXPECT_EQ(with(Server::WITH_BRANCH), Value(0));
  EXPECT_TRUE(QX_GBSS().isNil());
  EXPECT_TRUE(QX_GPARALLEL().isNil());
  QX_SSON();
  EXPECT_EQ(record(Pub::BRANCHES, 1)->at(Branch::BRANCH_SWITCH), Value("OFF"));

  QX_WCIRCUIT("Second");
  QX_WBRANCH("b");  // the branch of the with-circuit, not the first "B"
  EXPECT_EQ(with(Server::WITH_BRANCH), Value(3));
  QX_WBRANCH("Other");  // a branch of another circuit: unchanged
  EXPECT_EQ(with(Server::WITH_BRANCH), Value(3));
  QX_SSON();
  EXPECT_EQ(QX_GBSS(), Value("ON"));
  QX_SSOFF();
  EXPECT_EQ(QX_GBSS(), Value("OFF"));
  QX_SPARALLEL(5);
  EXPECT_EQ(QX_GPARALLEL(), Value(5));
  EXPECT_EQ(record(Pub::BRANCHES, 1)->at(Branch::PARALLEL), Value(0));

  QX_WCIRCUIT("Main");
  QX_WBRANCH("Other");
  EXPECT_EQ(with(Server::WITH_BRANCH), Value(2));
  QX_EWBRANCH();
  EXPECT_TRUE(QX_GBSS().isNil());
}

// At transport level 2, with the shared tables in a folder of the test's own.
class FiringShared : public Firing {
 protected:
  void SetUp() override {
    Firing::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "firing-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    for (const auto& t : tables::kSharedTables) tables::createTable(dir_ + "/" + std::string(t.fileName), t.structure);
    QX_SVSL("2");
    QX_SVSP(dir_);
  }
  void TearDown() override {
    tables::closeAll();
    tables::selectArea(1);
    std::filesystem::remove_all(dir_);
    Firing::TearDown();
  }
  std::string dir_;
};

TEST_F(FiringShared, MessagePollLeavesTheHostWorkAreaCurrent) {
  QX_NEWSERVER("S1", "Slave", "0");
  circuit("C1");
  branch("B1");
  QX_NRESIS("P1");
  platform::registerProcedure("HOSTAT", [](platform::Args) {
    callLog().push_back(tables::alias() + "," + platform::numberTextTrimmed(tables::recno()) + "," +
                        platform::fieldText(sys(Sys::POLLING)) + "," + sys(Sys::HOST_ALIAS).text());
    QX_SHUTDOWN();
    return Value();
  });
  QX_NEWR("HOSTAT()", "Circuits\\C1\\B1\\P1");
  // The host's table, at its second record; the poll opens and closes the
  // message table in a work area of its own.
  tables::createTable(dir_ + "/HOST.DBF", tables::kServerRegistry.structure);
  tables::selectArea(3);
  ASSERT_TRUE(tables::useShared(dir_ + "/HOST.DBF"));
  tables::fileLock();
  for (int i = 0; i < 3; ++i) tables::append();
  tables::commitAll();
  tables::unlock();
  tables::go(2);
  QX_FIREON();
  EXPECT_EQ(callLog(), Log{"HOST,2,.F.,"});
  EXPECT_EQ(sys(Sys::HOST_RECNO), Value(0));
}
