/*
 * Checks the runtime's public variables: the values they start with, how they are found by name,
 * and what a repeated QX_ON does to them. The tests reach one shared store by two routes, the Pub
 * and Sys accessors and the platform's lookup by name, and expect both to meet in the same
 * variables. The counter getters are checked against the fields of the active server, which
 * QX_NEWSERVER selects.
 */
#include "runtime/memory.h"

#include "fixture.h"
#include "platform/eval.h"
#include "runtime/servers.h"

using namespace runtime;
using testing_support::raisedCode;

class Memory : public testing_support::RuntimeTest {};

TEST_F(Memory, StartValues) {
  EXPECT_EQ(pub(Pub::VISIBLE), Value(false));
  EXPECT_EQ(pub(Pub::AS), Value(0));
  for (Pub p : {Pub::FLAG, Pub::FLAG2, Pub::FLAG3}) EXPECT_EQ(pub(p), Value(0));
  int recordTables = 0;
  for (size_t i = 0; i < static_cast<size_t>(Pub::kCount); ++i) {
    Pub p = static_cast<Pub>(i);
    // A new Pub value falls into the empty-table check unless it is listed here. SYSMEM and QXSYS
    // are lists too, but start filled, so they are checked separately below.
    if (p == Pub::VISIBLE || p == Pub::AS || p == Pub::FLAG || p == Pub::FLAG2 || p == Pub::FLAG3 ||
        p == Pub::SYSMEM || p == Pub::QXSYS) {
      continue;
    }
    ++recordTables;
    EXPECT_TRUE(table(p).empty()) << publicName(p);
  }
  // With the 7 skipped above, this fixes Pub::kCount at 33; another record table raises both
  // numbers.
  EXPECT_EQ(recordTables, 26);

  ASSERT_EQ(table(Pub::QXSYS).size(), 23u);
  for (size_t i = 1; i <= 23; ++i) EXPECT_TRUE(table(Pub::QXSYS).at(i).list()->empty());

  List& m = table(Pub::SYSMEM);
  ASSERT_EQ(m.size(), 54u);
  EXPECT_EQ(m.at(Sys::AREA_NO), Value(1));
  EXPECT_EQ(m.at(Sys::TRANSPORT_LEVEL), Value(1));
  EXPECT_EQ(m.at(Sys::HANDLER_RESULT), Value(true));
  for (size_t s : {Sys::EVENT_SWITCH, Sys::TABLE_OPEN, Sys::POLLING, Sys::LEVEL3_ON, Sys::LEVEL3_LINK}) {
    EXPECT_EQ(m.at(s), Value(false)) << s;
  }
  for (size_t s : {Sys::DOMAIN_LIST, Sys::VDF_FIELDS, Sys::TARGET_SERVERS, Sys::VESSEL_ATOMS, Sys::REACT_VESSELS,
                   Sys::REACT_ATOMS, Sys::REACT_SHELLS, Sys::REACT_SUBSHELLS}) {
    // isList() comes first so that a cell of another type fails the check before list() is
    // dereferenced.
    EXPECT_TRUE(m.at(s).isList() && m.at(s).list()->empty()) << s;
  }
  for (size_t s : {Sys::VDF_NAME, Sys::SENDER_NAME, Sys::SHARED_FOLDER, Sys::CURRENT_NET, Sys::HOST_ALIAS,
                   Sys::TABLE_ALIAS, Sys::DATA_SERVER_FUNC, Sys::FOURTH_SERVER_FUNC}) {
    EXPECT_EQ(m.at(s), Value("")) << s;
  }
  for (size_t s : {Sys::SEL_ATOM, Sys::DOMAIN_POS, Sys::LIST_NAME, Sys::SEARCH_FOUND, Sys::FIRE_CIRCUIT,
                   Sys::SEL_CONNECTION, Sys::NET_TYPE, Sys::HOST_RECNO, Sys::REACT_SUBSHELL_POS}) {
    EXPECT_EQ(m.at(s), Value(0)) << s;
  }
}

TEST_F(Memory, VariablesReachableByName) {
  // Comparing addresses shows that the lower-case name finds the variable itself, not an equal
  // copy.
  EXPECT_EQ(&platform::publicVariable("qx_servers"), &pub(Pub::SERVERS));
  EXPECT_EQ(platform::evaluate("QX_SYSMEM[8]"), Value(1));
}

TEST_F(Memory, SecondOnResetsEverything) {
  // Taken before the second QX_ON, so the later comparison proves that references to the variable
  // outlive a reset.
  Value* servers = &pub(Pub::SERVERS);
  QX_NEWSERVER("S", "Slave", "0");
  pub(Pub::FLAG3) = 2;
  sys(Sys::SHARED_FOLDER) = "/x";
  QX_ON();
  EXPECT_EQ(&pub(Pub::SERVERS), servers);  // the variable is reused
  EXPECT_TRUE(table(Pub::SERVERS).empty());
  EXPECT_EQ(pub(Pub::AS), Value(0));
  EXPECT_EQ(pub(Pub::FLAG3), Value(0));
  EXPECT_EQ(sys(Sys::SHARED_FOLDER), Value(""));
}

// After the public store is cleared, the runtime's tables are new variables,
// found again by name, and QX_ON fills them.
TEST_F(Memory, ClearedStoreIsFoundAgain) {
  QX_NEWSERVER("S", "Slave", "0");
  platform::clearPublicVariables();
  EXPECT_EQ(platform::findPublic("QX_SERVERS"), nullptr);
  QX_ON();
  // pub() has to look the variable up anew here; a pointer kept from before the clearing would
  // dangle.
  EXPECT_EQ(&pub(Pub::SERVERS), platform::findPublic("QX_SERVERS"));
  EXPECT_TRUE(table(Pub::SERVERS).empty());
  EXPECT_EQ(platform::evaluate("QX_SYSMEM[8]"), Value(1));
}

TEST_F(Memory, CounterGetters) {
  // The order must follow the server's field order, since the last loop pairs them by position.
  Value (*getters[])() = {QX_AC, QX_SC,  QX_SSC,  QX_EC,     QX_VC,  QX_RC,
                          QX_CC, QX_BC, QX_RESC, QX_VETOSC, QX_CHC, QX_CONC};
  // Without an active server the read is out of bounds.
  for (auto g : getters) EXPECT_EQ(raisedCode(g), platform::EG_BOUND);
  QX_NEWSERVER("S", "Slave", "0");
  for (auto g : getters) EXPECT_EQ(g(), Value(0));
  // Each getter reads its own field: ATOMS_NUMBER (4) to CONNECTIONS_NUMBER (15).
  for (size_t f = Server::ATOMS_NUMBER; f <= Server::CONNECTIONS_NUMBER; ++f) serverField(f) = static_cast<double>(f);
  // Distinct values expose a getter that reads a neighbour's field, which the zeros above cannot:
  // QX_AC, at i = 0, must give 4 and QX_CONC, at i = 11, must give 15.
  for (size_t i = 0; i < std::size(getters); ++i) EXPECT_EQ(getters[i](), Value(Server::ATOMS_NUMBER + i));
}
