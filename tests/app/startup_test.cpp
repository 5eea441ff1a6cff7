// What start-up leaves in the runtime's tables: one server with one
// circuit, branch and resistance position, two bindings in order, one idle
// entry, the declaration modes and the error map, and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/step_map.h"
#include "platform/names.h"
#include "runtime/memory.h"
#include "runtime/records.h"
#include "support/value_printer.h"

namespace {

using platform::Value;
using runtime::Pub;

// The records of a table, each as its list of fields.
std::vector<std::vector<Value>> records(Pub p) {
  std::vector<std::vector<Value>> out;
  platform::List& t = runtime::table(p);
  for (size_t i = 1; i <= t.size(); ++i) {
    platform::ListRef r = runtime::recordAt(t, i);
    std::vector<Value>& fields = out.emplace_back();
    for (size_t f = 1; f <= r->size(); ++f) fields.push_back(r->at(f));
  }
  return out;
}

using Records = std::vector<std::vector<Value>>;
const std::string kAddress(app::kWindowAddress);

}  // namespace

TEST(StartUp, DeclaresOneServerWithItsCircuitBranchAndResistance) {
  ASSERT_EQ(runtime::table(Pub::SERVERS).size(), 1u);
  platform::ListRef server = runtime::recordAt(runtime::table(Pub::SERVERS), 1);
  EXPECT_EQ(server->at(runtime::Server::SERVER_NAME), Value("Server1"));
  EXPECT_EQ(server->at(runtime::Server::SERVER_TYPE), Value("Slave"));
  EXPECT_EQ(server->at(runtime::Server::SERVER_EIGENVALUE), Value("000"));
  EXPECT_EQ(runtime::pub(Pub::AS), Value(1));

  // No main resistance; circuit and branch switched off.
  EXPECT_EQ(records(Pub::CIRCUITS), (Records{{1, 1, "Main", "", "OFF"}}));
  EXPECT_EQ(records(Pub::BRANCHES), (Records{{1, 1, 1, "Main", 0, "OFF"}}));
  EXPECT_EQ(records(Pub::RES), (Records{{1, 1, 1, 1, "Main"}}));
}

TEST(StartUp, BindsTheIdleResistanceBeforeTheWindowProcedure) {
  EXPECT_EQ(records(Pub::RESISTANCES),
            (Records{{1, "WIN32EVENTS()", "WIN32EVENTS"}, {1, "REYRYO1()", kAddress}}));
  EXPECT_EQ(records(Pub::IDLE), (Records{{1, "WIN32EVENTS"}}));
}

TEST(StartUp, LeavesTheModesAndTheLogicalPublics) {
  EXPECT_EQ(runtime::pub(Pub::FLAG), Value(4));
  EXPECT_EQ(runtime::pub(Pub::FLAG2), Value(3));
  EXPECT_EQ(runtime::pub(Pub::FLAG3), Value(3));
  EXPECT_EQ(platform::readPublic("TRUE"), Value(true));
  EXPECT_EQ(platform::readPublic("FALSE"), Value(false));
}

TEST(StartUp, FillsTheErrorMapOfTheWindowResistance) {
  EXPECT_EQ(records(Pub::ESRES), (Records{{kAddress, 50}}));
  EXPECT_EQ(records(Pub::ESGOAL), (Records{{kAddress, "Main"}}));
  EXPECT_EQ(runtime::table(Pub::ESSTEP).size(), 119u);
}

TEST(StartUp, EveryOtherTableIsEmpty) {
  const std::set<Pub> filled = {Pub::SERVERS, Pub::CIRCUITS, Pub::BRANCHES, Pub::RES, Pub::RESISTANCES,
                                Pub::IDLE,    Pub::ESRES,    Pub::ESGOAL,   Pub::ESSTEP};
  // System memory and the event-system lists are records, not tables.
  const std::set<Pub> state = {Pub::SYSMEM, Pub::QXSYS};
  for (size_t i = 0; i < static_cast<size_t>(Pub::kCount); ++i) {
    auto p = static_cast<Pub>(i);
    if (filled.count(p) || state.count(p) || !runtime::pub(p).isList()) continue;
    EXPECT_EQ(runtime::table(p).size(), 0u) << runtime::publicName(p);
  }
}
