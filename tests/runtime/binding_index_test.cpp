// Calls by address against a literal first-match scan of QX_RESISTANCES as
// it is now: after a new runtime, after the runtime's own procedures write a
// binding record in place, and while code rebinds inside a long call.
#include "runtime/binding_index.h"

#include <cstdint>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/eval.h"
#include "runtime/servers.h"

using namespace runtime;
using platform::evaluate;
using testing_support::callLog;
using Log = std::vector<std::string>;

class CallByAddress : public testing_support::RuntimeTest {};

TEST_F(CallByAddress, ANewTableWhereADiscardedOneStoodIsANewTable) {
  evaluate("QX_NEWSERVER('S', 'Slave', '0')");
  evaluate("QX_NEWR(\"LOG('OLD')\", 'A')");
  evaluate("QX_CALLR('A')");
  // A new runtime, until its table stands where the first one stood (if
  // the allocator gives that address again while the index remembers it).
  const auto old = reinterpret_cast<uintptr_t>(&table(Pub::RESISTANCES));
  for (int i = 0; i < 100; ++i) {
    evaluate("QX_ON()");
    if (reinterpret_cast<uintptr_t>(&table(Pub::RESISTANCES)) == old) break;
  }
  evaluate("QX_NEWSERVER('S', 'Slave', '0')");
  evaluate("QX_NEWR(\"LOG('NEW')\", 'A')");
  evaluate("QX_CALLR('A')");
  EXPECT_EQ(callLog(), (Log{"OLD", "NEW"}));
}

TEST_F(CallByAddress, RecordsWrittenInPlaceByDomainAndElectronListsAreCalledAsTheyAreNow) {
  // Record 1 is server 2's binding of X, record 2 server 1's, and the store
  // holds one electron. Each case writes a record through the runtime's
  // procedures, then server 1 calls X.
  struct Case {
    const char* what;
    std::vector<const char*> writes;
    Log called;
  };
  const Case cases[] = {
      {"nothing written", {}, {"S1"}},
      // The domain is record 2 and its first entry, the server field, is
      // deleted: the record is too short to bind anything.
      {"QX_DAE deletes the server field",
       {"QX_SETDOMAIN(QX_RESISTANCES[2])", "QX_GTFE()", "QX_DAE()"},
       {}},
      // An electron list on record 1 gets entry 1 (the current one) at its
      // end, then the domain on record 1 deletes that last entry, which
      // names electron 1: the entries above 1, the server field 2 among
      // them, go down by one, and record 1 is server 1's binding of X.
      {"QX_DAE renumbers the server field",
       {"QX_SETDOMAIN({1})", "QX_GTFE()", "QX_OEL('QX_RESISTANCES[1]')", "QX_AETL()",
        "QX_SETDOMAIN(QX_RESISTANCES[1])", "QX_GTLE()", "QX_DAE()"},
       {"S2"}},
      // The electron list is record 2 and entry 1 is current: QX_DEFL
      // removes the server field.
      {"QX_DEFL removes the server field",
       {"QX_SETDOMAIN({1})", "QX_GTFE()", "QX_OEL('QX_RESISTANCES[2]')", "QX_DEFL()"},
       {}},
  };
  for (const auto& c : cases) {
    QX_ON();
    callLog().clear();
    evaluate("QX_NEWSERVER('S1', 'Slave', '0')");
    evaluate("QX_NEWSERVER('S2', 'Slave', '0')");
    evaluate("QX_NEWR(\"LOG('S2')\", 'X')");
    pub(Pub::AS) = 1;
    evaluate("QX_NEWR(\"LOG('S1')\", 'X')");
    table(Pub::VARS).append(Value::listOf({1, "an electron"}));
    evaluate("QX_CALLR('X')");  // indexes the bindings
    callLog().clear();
    for (const char* w : c.writes) evaluate(w);
    evaluate("QX_CALLR('X')");
    EXPECT_EQ(callLog(), c.called) << c.what;
  }
}

namespace {

int ticks = 0;
long holdersInside = 0;

Value tick(platform::Args) {
  ++ticks;
  return Value();
}

// Rebinds X in place and calls it, again and again, inside one call; then
// notes how many hold the parsed call text.
Value rebindMany(platform::Args) {
  for (int i = 0; i < 20000; ++i) {
    table(Pub::RESISTANCES).set(2, Value::listOf({activeIndex(), "TICK()", "X"}));
    QX_CALLR("X");
  }
  holdersInside = platform::parse("TICK()").use_count() - 1;  // less this one
  return Value();
}

}  // namespace

TEST_F(CallByAddress, RebindingInsideOneLongCallLeavesNoPileOfParsedTexts) {
  platform::registerProcedure("TICK", tick);
  platform::registerProcedure("REBIND_MANY", rebindMany);
  evaluate("QX_NEWSERVER('S', 'Slave', '0')");
  evaluate("QX_NEWR('REBIND_MANY()', 'OUTER')");
  evaluate("QX_NEWR('TICK()', 'X')");
  ticks = 0;
  evaluate("QX_CALLR('OUTER')");
  EXPECT_EQ(ticks, 20000);
  // The parse cache and the index's binding: nothing piles up per rebind.
  EXPECT_LE(holdersInside, 3);
}
