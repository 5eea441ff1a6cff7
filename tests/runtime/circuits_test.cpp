/*
 * Declares circuits, branches and resistances and compares the records left in the shared tables.
 * The fixture starts one server under modes 4, 3, 2, where a declaration appends a record that
 * carries its parents' ids. With the third mode at 3 the same calls write their names into a veto
 * record instead and the three tables stay empty. Order matters throughout: a child joins the
 * parent declared last, and a setter changes the current record of whichever server is active.
 */
#include "runtime/circuits.h"

#include "fixture.h"
#include "runtime/records.h"
#include "runtime/servers.h"

using namespace runtime;

class Circuits : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    QX_NEWSERVER("Server1", "Slave", "000");
    setModes(4, 3, 2);
  }
  // A veto record appended directly, as the veto declarations would.
  static void addVeto(double server, double id) {
    table(Pub::VETOS).append(Value::listOf({server, id, "V", Value(), Value(), Value(), Value()}));
    // The field belongs to the active server, so it is set only when the veto is that server's. A
    // test that wants a current veto for a second server must make that server active first.
    if (server == pub(Pub::AS).number()) serverField(Server::VETOS_NUMBER) = id;
  }
};

TEST_F(Circuits, TreeInLinkMode2) {
  QX_NEWCIRCUIT("Main");
  QX_NEWBRANCH("Main");
  QX_NRESIS("Main");
  EXPECT_EQ(record(Pub::CIRCUITS, 1)->at(Circuit::CIRCUIT_ID), Value(1));
  // Copies a record into a vector so that one comparison covers its length, order and values.
  // Records count from 1, hence the loop bounds.
  auto fields = [](ListRef r) {
    std::vector<Value> v;
    for (size_t i = 1; i <= r->size(); ++i) v.push_back(r->at(i));
    return v;
  };
  EXPECT_EQ(fields(record(Pub::CIRCUITS, 1)), (std::vector<Value>{1, 1, "Main", "", "OFF"}));
  EXPECT_EQ(fields(record(Pub::BRANCHES, 1)), (std::vector<Value>{1, 1, 1, "Main", 0, "OFF"}));
  EXPECT_EQ(fields(record(Pub::RES, 1)), (std::vector<Value>{1, 1, 1, 1, "Main"}));
  EXPECT_EQ(QX_CC(), Value(1));
  EXPECT_EQ(QX_BC(), Value(1));
  EXPECT_EQ(QX_RESC(), Value(1));
}

TEST_F(Circuits, ChildrenBelongToTheLastDeclared) {
  QX_NEWCIRCUIT("C1");
  QX_NEWBRANCH("B1");
  QX_NEWCIRCUIT("C2");
  QX_NEWBRANCH("B2");
  QX_NRESIS("R");
  EXPECT_EQ(record(Pub::BRANCHES, 1)->at(Branch::CIRCUIT_ID), Value(1));
  EXPECT_EQ(record(Pub::BRANCHES, 2)->at(Branch::CIRCUIT_ID), Value(2));
  // Branch ids run on across circuits: B2 is the first branch of C2 and still gets 2.
  EXPECT_EQ(record(Pub::BRANCHES, 2)->at(Branch::BRANCH_ID), Value(2));
  EXPECT_EQ(record(Pub::RES, 1)->at(Res::CIRCUIT_ID), Value(2));
  EXPECT_EQ(record(Pub::RES, 1)->at(Res::BRANCH_ID), Value(2));
}

TEST_F(Circuits, OrphansGetParentIdZero) {
  // The resistance comes first on purpose: the branch declared after it does not adopt it, so its
  // parent id stays 0.
  QX_NRESIS("R");
  QX_NEWBRANCH("B");
  EXPECT_EQ(record(Pub::BRANCHES, 1)->at(Branch::CIRCUIT_ID), Value(0));
  EXPECT_EQ(record(Pub::RES, 1)->at(Res::BRANCH_ID), Value(0));
}

TEST_F(Circuits, SettersChangeTheActiveServersCurrentRecord) {
  QX_MSWITCH("ON");  // no circuit yet: nothing happens
  QX_BPATO(5);
  QX_NEWCIRCUIT("A");
  QX_NEWBRANCH("AB");
  QX_MSWITCH("ON");
  QX_MRESIS("Circuits\\M");
  QX_BSWITCH("ON");
  QX_BPATO(7);
  EXPECT_EQ(record(Pub::CIRCUITS, 1)->at(Circuit::CIRCUIT_SWITCH), Value("ON"));
  EXPECT_EQ(record(Pub::CIRCUITS, 1)->at(Circuit::MAIN_RESISTANCE), Value("Circuits\\M"));
  EXPECT_EQ(record(Pub::BRANCHES, 1)->at(Branch::BRANCH_SWITCH), Value("ON"));
  EXPECT_EQ(record(Pub::BRANCHES, 1)->at(Branch::PARALLEL), Value(7));

  QX_NEWSERVER("Server2", "Slave", "0");
  QX_MSWITCH("XX");  // server 2 has no circuit: server 1's stays
  EXPECT_EQ(record(Pub::CIRCUITS, 1)->at(Circuit::CIRCUIT_SWITCH), Value("ON"));
  QX_NEWCIRCUIT("B");
  QX_MSWITCH("on");
  EXPECT_EQ(record(Pub::CIRCUITS, 1)->at(Circuit::CIRCUIT_SWITCH), Value("ON"));
  EXPECT_EQ(record(Pub::CIRCUITS, 2)->at(Circuit::CIRCUIT_SWITCH), Value("on"));
  // Circuit ids start again for each server, so the second record in the table has id 1. A
  // position in the table is therefore not an id.
  EXPECT_EQ(record(Pub::CIRCUITS, 2)->at(Circuit::CIRCUIT_ID), Value(1));
}

TEST_F(Circuits, LinkMode3NamesTheCurrentVetosHandler) {
  setModes(4, 3, 3);
  QX_NEWCIRCUIT("C");  // no veto yet: nothing
  QX_NRESIS("R");      // no veto at all: nothing
  addVeto(1, 1);
  QX_NEWCIRCUIT("SYS_C1");
  QX_NEWBRANCH("B1");
  QX_MRESIS("FIRST");
  // The reference is to the stored record itself, so the later checks see new writes without
  // fetching it again.
  ListRef veto = record(Pub::VETOS, 1);
  EXPECT_EQ(veto->at(Veto::C_NAME), Value("SYS_C1"));
  EXPECT_EQ(veto->at(Veto::B_NAME), Value("B1"));
  EXPECT_EQ(veto->at(Veto::R_NAME), Value("FIRST"));
  // Writes the same field as QX_MRESIS did above, so the later call wins and FIRST is lost.
  QX_NRESIS("DATAARRIVAL");
  EXPECT_EQ(veto->at(Veto::R_NAME), Value("DATAARRIVAL"));
  EXPECT_TRUE(table(Pub::CIRCUITS).empty());
  EXPECT_TRUE(table(Pub::BRANCHES).empty());
  EXPECT_TRUE(table(Pub::RES).empty());
  EXPECT_EQ(QX_CC(), Value(0));

  // The switch setters have no link-mode-3 effect.
  QX_MSWITCH("ON");
  QX_BSWITCH("ON");
  QX_BPATO(1);
  EXPECT_EQ(veto->size(), 7u);
}

TEST_F(Circuits, NresisInLinkMode3NamesTheLastVetoOfAnyServer) {
  setModes(4, 3, 3);
  addVeto(1, 1);
  QX_NEWSERVER("Server2", "Slave", "0");
  addVeto(2, 1);
  // With server 1 active again, its veto is record 1 while the last in the table is record 2. Were
  // server 2 still active, both rules would pick record 2 and the test could not tell them apart.
  pub(Pub::AS) = 1;
  QX_NRESIS("R");
  QX_NEWBRANCH("B");
  EXPECT_EQ(record(Pub::VETOS, 2)->at(Veto::R_NAME), Value("R"));
  EXPECT_TRUE(record(Pub::VETOS, 1)->at(Veto::R_NAME).isNil());
  EXPECT_EQ(record(Pub::VETOS, 1)->at(Veto::B_NAME), Value("B"));  // the current veto is the active server's
}

TEST_F(Circuits, TraceScreens) {
  pub(Pub::VISIBLE) = true;
  QX_NEWCIRCUIT("Main");
  QX_NEWBRANCH("Main");
  QX_NRESIS("Main");
  QX_MSWITCH("ON");  // changes only: shows nothing
  EXPECT_EQ(terminal.lines(), (std::vector<std::string>{
                                  " Creating New CIRCUIT...", "", "", " CIRCUIT NAME       : Main",
                                  " CIRCUIT ID         :          1", " Creating New BRANCH...", "", "",
                                  " BRANCH NAME       : Main", " BRANCH ID         :          1",
                                  " Creating New RESISTANCE...", "", "", " RESISTANCE NAME       : Main",
                                  " RESISTANCE ID         :          1"}));
  // One wait for each of the three declarations, and none for the switch.
  EXPECT_EQ(terminal.waits, 3);
}
