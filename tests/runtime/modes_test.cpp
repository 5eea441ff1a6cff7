// What each declaring procedure changes under each declaration mode, as one
// table: a procedure that joins the modes joins as rows.
#include <map>
#include <string>

#include "fixture.h"
#include "platform/eval.h"
#include "runtime/records.h"
#include "runtime/servers.h"

using namespace runtime;

namespace {

// Every cell of the tables a declaration may touch.
using Snapshot = std::map<Pub, std::vector<std::vector<Value>>>;

constexpr Pub kWatched[] = {Pub::SERVERS, Pub::CIRCUITS, Pub::BRANCHES, Pub::RES, Pub::VETOS};

Snapshot snapshot() {
  Snapshot s;
  for (Pub p : kWatched) {
    for (size_t i = 1; i <= table(p).size(); ++i) {
      ListRef rec = recordAt(table(p), i);
      std::vector<Value> fields;
      for (size_t f = 1; f <= rec->size(); ++f) fields.push_back(rec->at(f));
      s[p].push_back(fields);
    }
  }
  return s;
}

// "CIRCUITS+1" for a table that grew, "VETOS[1].5" for a field that changed.
std::vector<std::string> changes(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> out;
  for (Pub p : kWatched) {
    std::string name = std::string(publicName(p)).substr(3);
    const auto& b = before.count(p) ? before.at(p) : std::vector<std::vector<Value>>{};
    const auto& a = after.count(p) ? after.at(p) : std::vector<std::vector<Value>>{};
    for (size_t i = 0; i < b.size(); ++i) {
      for (size_t f = 0; f < b[i].size(); ++f) {
        if (!(b[i][f] == a[i][f])) out.push_back(name + "[" + std::to_string(i + 1) + "]." + std::to_string(f + 1));
      }
    }
    if (a.size() > b.size()) out.push_back(name + "+" + std::to_string(a.size() - b.size()));
  }
  return out;
}

struct Row {
  const char* call;
  double link;
  std::vector<std::string> changed;
};

}  // namespace

class Modes : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    declareFixture();
  }
  // One server with a circuit, a branch and a veto, all current.
  static void declareFixture() {
    QX_ON();
    QX_NEWSERVER("Server1", "Slave", "000");
    setModes(4, 3, 2);
    platform::evaluate("QX_NEWCIRCUIT('C')");
    platform::evaluate("QX_NEWBRANCH('B')");
    // A veto as its declaration would leave it: current, handler names unset.
    table(Pub::VETOS).append(Value::listOf({1, 1, "V", Value(), Value(), Value(), Value()}));
    serverField(Server::VETOS_NUMBER) = 1;
  }
};

// Each row names a mode that acts; in every mode that no row names, the
// procedure changes nothing.
TEST_F(Modes, EffectsOfEachProcedureUnderEachLinkMode) {
  const Row rows[] = {
      {"QX_NEWCIRCUIT('X')", 2, {"SERVERS[1].10", "CIRCUITS+1"}},
      {"QX_NEWCIRCUIT('X')", 3, {"VETOS[1].5"}},
      {"QX_MRESIS('X')", 2, {"CIRCUITS[1].4"}},
      {"QX_MRESIS('X')", 3, {"VETOS[1].7"}},
      {"QX_MSWITCH('X')", 2, {"CIRCUITS[1].5"}},
      {"QX_NEWBRANCH('X')", 2, {"SERVERS[1].11", "BRANCHES+1"}},
      {"QX_NEWBRANCH('X')", 3, {"VETOS[1].6"}},
      {"QX_BPATO('X')", 2, {"BRANCHES[1].5"}},
      {"QX_BSWITCH('X')", 2, {"BRANCHES[1].6"}},
      {"QX_NRESIS('X')", 2, {"SERVERS[1].12", "RES+1"}},
      {"QX_NRESIS('X')", 3, {"VETOS[1].7"}},
  };
  std::map<std::pair<std::string, double>, std::vector<std::string>> acting;
  for (const Row& r : rows) acting[{r.call, r.link}] = r.changed;
  for (const Row& r : rows) {
    for (double link : {0.0, 1.0, 2.0, 3.0, 4.0, 2.5}) {
      declareFixture();
      pub(Pub::FLAG3) = link;
      Snapshot before = snapshot();
      platform::evaluate(r.call);
      auto it = acting.find({r.call, link});
      std::vector<std::string> expected = it == acting.end() ? std::vector<std::string>{} : it->second;
      EXPECT_EQ(changes(before, snapshot()), expected) << r.call << " in link mode " << link;
    }
  }
}

TEST_F(Modes, ModeThatIsNoNumberAllowsNothing) {
  pub(Pub::FLAG3) = "2";
  Snapshot before = snapshot();
  platform::evaluate("QX_NEWCIRCUIT('X')");
  EXPECT_TRUE(changes(before, snapshot()).empty());
}
