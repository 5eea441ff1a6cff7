// Numbers that name no entry (see support/no_positions.h) as settings, selections,
// indexes and record numbers: each is treated as a number out of the
// procedure's range, never converted as it stands (the sanitizer pass
// reports any such conversion). The domain's cases are in domain_test.cpp.
#include "fixture.h"
#include "support/no_positions.h"
#include "runtime/circuits.h"
#include "runtime/client.h"
#include "runtime/firing.h"
#include "runtime/links.h"
#include "runtime/networks.h"
#include "runtime/records.h"
#include "runtime/servers.h"
#include "tables_fixture.h"

using namespace runtime;

using testing_support::noPositions;
using testing_support::shown;

// Each case starts with server S1 declared, which makes it the active one, because the selections
// in the with-fields are written to the active server's record.
class NoPosition : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    QX_NEWSERVER("S1", "Slave", "0");
  }
};

TEST_F(NoPosition, ConnectionSettingAndSelectionNameNothing) {
  setModes(4, 3, 4);
  QX_NEWCONNECTION("C");
  for (const Value& n : noPositions()) {
    SCOPED_TRACE(shown(n));
    QX_CONSET("set", n);
    // After the type, every field up to CON_ELECTRON must hold 0, so an unusable setting is stored
    // as "nothing" and not as some converted number.
    for (size_t f = Connection::CONNECTION_TYPE + 1; f <= Connection::CON_ELECTRON; ++f) {
      EXPECT_EQ(record(Pub::CONNECTIONS, 1)->at(f), Value(0)) << f;
    }
    sys(Sys::SEL_CONNECTION) = n;
    // The text is a marker. If QX_CCONNECT took the bad selection for a connection it would
    // overwrite it, so finding "before" again shows that the call did nothing.
    sys(Sys::TARGET_SERVERS) = "before";
    QX_CCONNECT();
    EXPECT_EQ(sys(Sys::TARGET_SERVERS), Value("before"));
  }
}

TEST_F(NoPosition, WithSelectionIsOutOfBounds) {
  setModes(1, 1, 2);
  QX_NEWCIRCUIT("C");
  QX_NEWBRANCH("B");
  for (const Value& n : noPositions()) {
    SCOPED_TRACE(shown(n));
    serverField(Server::WITH_CIRCUIT) = n;
    serverField(Server::WITH_BRANCH) = n;
    EXPECT_EQ(testing_support::raisedCode([] { QX_SMSON(); }), platform::EG_BOUND);
    EXPECT_EQ(testing_support::raisedCode([] { QX_GBSS(); }), platform::EG_BOUND);
  }
  // The refused calls must fail before they switch anything, so the circuit still has its OFF
  // state after all the numbers.
  EXPECT_EQ(record(Pub::CIRCUITS, 1)->at(Circuit::CIRCUIT_SWITCH), Value("OFF"));
}

TEST_F(NoPosition, EventNumberNamesNoEventSystem) {
  for (const Value& n : noPositions()) {
    SCOPED_TRACE(shown(n));
    QX_SYSADD(n, "A", 1, "N");
  }
  for (size_t e = 1; e <= table(Pub::QXSYS).size(); ++e) EXPECT_TRUE(listIn(table(Pub::QXSYS).at(e)).empty()) << e;
}

namespace tables_test {

using NoRecordNumber = TablesTest;

TEST_F(NoRecordNumber, GoesToTheEndPosition) {
  openFree(makeTable("NOTES.DBF", kNotes, {"one", "two", "three"}));
  for (const Value& n : noPositions()) {
    SCOPED_TRACE(shown(n));
    // Starting from record 1 makes the move visible. With three records the end position is 4, one
    // past the last, and NAME reads there as five blanks.
    tables::go(1);
    tables::go(n.number());
    EXPECT_EQ(tables::recno(), 4);
    EXPECT_EQ(tables::read("NAME"), Value("     "));
  }
  tables::closeAll();
}

}  // namespace tables_test
