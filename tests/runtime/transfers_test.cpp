#include "runtime/transfers.h"

#include "fixture.h"
#include "platform/eval.h"
#include "runtime/datatree.h"
#include "runtime/domain.h"
#include "runtime/records.h"
#include "runtime/servers.h"

using namespace runtime;
using testing_support::raisedCode;

class Transfers : public testing_support::RuntimeTest {
 protected:
  // Server 1: atom DATA, shell KEY, subshells SRC (variables a, b; a data
  // block) and DST (empty). Server 2 has the same names.
  void SetUp() override {
    RuntimeTest::SetUp();
    for (const char* server : {"S1", "S2"}) {
      QX_NEWSERVER(server, "Slave", "0");
      setModes(1, 1, 1);
      QX_NEWATOM("DATA");
      QX_NEWSHELL("KEY");
      QX_NEWSUBSHELL("SRC");
      var(" a ", 1, Value::listOf({1}));
      var("blk", 2, 9);
      var("b", 1, "x");
      QX_NEWSUBSHELL("DST");
    }
    pub(Pub::AS) = 1;
    QX_SELECT(1, "DATA");
    QX_SELECT(2, "KEY");
    QX_SELECT(3, "SRC");
  }
  static void var(const char* name, int type, const Value& value) {
    Value args[] = {name, type, value};
    QX_NEWVAR(args);
  }
  // Names of server 1's electrons in a subshell (by its id), in store order.
  static std::vector<Value> namesIn(double subshell) {
    std::vector<Value> v;
    for (size_t i = 1; i <= table(Pub::VARS).size(); ++i) {
      ListRef e = record(Pub::VARS, i);
      if (e->at(Electron::SERVER_INDEX) == Value(1) && e->at(Electron::SUBSHELL_ID) == Value(subshell)) {
        v.push_back(e->at(Electron::ELECTRON_NAME));
      }
    }
    return v;
  }
};

TEST_F(Transfers, CopyVariablesOnly) {
  QX_COPYTA("d", "K", "DS");  // names by their beginning, any letter case
  EXPECT_EQ(namesIn(2), (std::vector<Value>{" a ", "b"}));
  size_t n = table(Pub::VARS).size();
  ListRef copy = record(Pub::VARS, n - 1);
  EXPECT_EQ(copy->at(Electron::ELECTRON_ID), Value(4));
  EXPECT_EQ(record(Pub::VARS, n)->at(Electron::ELECTRON_ID), Value(5));
  EXPECT_EQ(QX_EC(), Value(5));
  EXPECT_EQ(namesIn(1), (std::vector<Value>{" a ", "blk", "b"}));  // sources stay
  // A list value is the same list in both; other values are copies.
  record(Pub::VARS, 1)->at(Electron::ELECTRON_VALUE).list()->append(2);
  EXPECT_EQ(copy->at(Electron::ELECTRON_VALUE).list()->size(), 2u);
  // Server 2's electrons are untouched.
  EXPECT_EQ(table(Pub::VARS).size(), 8u);
}

TEST_F(Transfers, CopyIntoItselfDoublesOnce) {
  QX_COPYTA("DATA", "KEY", "SRC");
  EXPECT_EQ(namesIn(1), (std::vector<Value>{" a ", "blk", "b", " a ", "b"}));
}

TEST_F(Transfers, CopyFromNamedSource) {
  QX_SELECT(3, "nothing");
  QX_ACOPYTA("DATA", "KEY", "SRC", "DATA", "KEY", "DST");
  EXPECT_EQ(namesIn(2).size(), 2u);
}

TEST_F(Transfers, MoveKeepsPositionIdAndValue) {
  QX_MOVETA("DATA", "KEY", "DST");
  EXPECT_EQ(namesIn(2), (std::vector<Value>{" a ", "b"}));
  EXPECT_EQ(namesIn(1), std::vector<Value>{"blk"});
  EXPECT_EQ(record(Pub::VARS, 3)->at(Electron::ELECTRON_ID), Value(3));
  QX_AMOVETA("DATA", "KEY", "DST", "DATA", "KEY", "DST");  // onto itself: nothing
  EXPECT_EQ(namesIn(2).size(), 2u);
}

TEST_F(Transfers, UnresolvedTargetGetsUnsetIds) {
  QX_MOVETA("NOSUCH", "KEY", "DST");
  ListRef moved = record(Pub::VARS, 1);
  EXPECT_TRUE(moved->at(Electron::ATOM_ID).isNil());
  EXPECT_TRUE(moved->at(Electron::SUBSHELL_ID).isNil());
  // A source that fails at the same level (an untrimmed trailing blank finds
  // no atom) reaches exactly that group.
  QX_ACOPYTA("DATA ", "KEY", "SRC", "DATA", "KEY", "DST");
  EXPECT_EQ(namesIn(2), (std::vector<Value>{" a ", "b"}));
}

TEST_F(Transfers, MarkTrimsAndMatchesAtomAndSubshellExactly) {
  QX_ADDMARK(" m_ ", " data ", "K", "src ");
  EXPECT_EQ(namesIn(1), (std::vector<Value>{"m_a", "blk", "m_b"}));
  QX_ADDMARK("m_", "DAT", "KEY", "SRC");  // the atom must match exactly
  EXPECT_EQ(namesIn(1), (std::vector<Value>{"m_a", "blk", "m_b"}));
  QX_ADDMARK("m_", "DATA", "KEY", "SRC");
  EXPECT_EQ(namesIn(1), (std::vector<Value>{"m_m_a", "blk", "m_m_b"}));
}

// A name that is no text fails the call before any electron is renamed,
// with or without a handler that takes the default.
TEST_F(Transfers, MarkThatFailsRenamesNothing) {
  appendElectron({1, 1, 1}, 1, 7, 0);  // after " a " and "b" in SRC
  const std::vector<Value> before = namesIn(1);
  const char* call = "QX_ADDMARK('m', 'Data', 'Key', 'Src')";
  EXPECT_EQ(raisedCode([&] { platform::evaluate(call); }), platform::EG_ARG);
  EXPECT_EQ(namesIn(1), before);
  platform::installErrorHandler([](const platform::Error&) { return Value(); }, "TEST");
  platform::evaluate(call);
  EXPECT_EQ(namesIn(1), before);
}
