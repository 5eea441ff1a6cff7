#include "runtime/domain.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "fixture.h"
#include "platform/eval.h"
#include "runtime/datatree.h"
#include "runtime/records.h"
#include "runtime/servers.h"
#include "support/child_process.h"
#include "support/no_positions.h"

using namespace runtime;
using platform::evaluate;

class Domain : public testing_support::RuntimeTest {
 protected:
  // A store of ten electrons named E1 to E10, the domain (4, 7, 9), cursor 1.
  void SetUp() override {
    RuntimeTest::SetUp();
    QX_NEWSERVER("S1", "Slave", "0");
    setModes(1, 1, 1);
    QX_NEWATOM("A");
    QX_NEWSHELL("K");
    QX_NEWSUBSHELL("S");
    for (int i = 1; i <= 10; ++i) {
      Value args[] = {"E" + std::to_string(i), 2, i * 10};
      QX_NEWVAR(args);
    }
    QX_SETDOMAIN(Value::listOf({4, 7, 9}));
    QX_GTFE();
  }
  static std::vector<Value> entries() {
    std::vector<Value> v;
    List& d = listIn(sys(Sys::DOMAIN_LIST));
    for (size_t i = 1; i <= d.size(); ++i) v.push_back(d.at(i));
    return v;
  }
  static Value storeName(size_t pos) { return record(Pub::VARS, pos)->at(Electron::ELECTRON_NAME); }
};

TEST_F(Domain, Moves) {
  QX_GTNE();
  QX_GTNE();
  EXPECT_EQ(QX_ENUM(), Value(3));
  QX_GTNE();
  EXPECT_EQ(QX_ENUM(), Value(3));
  QX_GTPE();
  EXPECT_EQ(QX_ENUM(), Value(2));
  QX_GTPE();
  QX_GTPE();
  EXPECT_EQ(QX_ENUM(), Value(1));
  QX_GTLE();
  EXPECT_EQ(QX_ENUM(), Value(3));
  EXPECT_EQ(QX_AEC(), Value(3));
}

TEST_F(Domain, CurrentElectron) {
  QX_GTNE();
  EXPECT_EQ(QX_EID(), Value(7));
  EXPECT_EQ(QX_ENAME(), Value("E7"));
  EXPECT_EQ(QX_EVALUE(), Value(70));
  QX_SEVALUE("new");
  EXPECT_EQ(record(Pub::VARS, 7)->at(Electron::ELECTRON_VALUE), Value("new"));
}

TEST_F(Domain, NoCurrentEntryNamesNothing) {
  QX_SETDOMAIN(Value::listOf({0, 99}));
  EXPECT_EQ(QX_EID(), Value(0));  // cursor 0 after installing
  EXPECT_EQ(QX_EVALUE(), Value(""));
  QX_GTFE();  // entry 0
  EXPECT_EQ(QX_ENAME(), Value(""));
  EXPECT_EQ(QX_EVALUE(), Value(""));
  QX_SEVALUE("x");
  QX_GTNE();  // an entry beyond the store
  EXPECT_EQ(QX_EVALUE(), Value(""));
  EXPECT_EQ(QX_ENAME(), Value(""));
  QX_CLOSEDOMAIN(Value());
  EXPECT_EQ(QX_EID(), Value(0));
  EXPECT_EQ(QX_AEC(), Value(0));
}

TEST_F(Domain, DeleteCurrentRenumbersTheDomain) {
  QX_GTNE();  // entry 7
  QX_DAE();
  EXPECT_EQ(entries(), (std::vector<Value>{4, 8}));
  EXPECT_EQ(storeName(8), Value("E9"));  // the 8 names the electron that was at 9
  EXPECT_EQ(QX_ENUM(), Value(1));
  EXPECT_EQ(table(Pub::VARS).size(), 9u);
}

TEST_F(Domain, DeletingTheFirstLeavesNoCurrent) {
  QX_DAE();
  EXPECT_EQ(QX_ENUM(), Value(0));
  EXPECT_EQ(QX_EVALUE(), Value(""));
  EXPECT_EQ(entries(), (std::vector<Value>{6, 8}));
}

TEST_F(Domain, DeleteAll) {
  QX_SETDOMAIN(Value::listOf({4, 7, 9, 7, 0, 42}));  // repeats and non-electrons
  QX_DAAE();
  EXPECT_EQ(table(Pub::VARS).size(), 7u);
  EXPECT_EQ(storeName(6), Value("E8"));
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(QX_ENUM(), Value(0));
  QX_DAAE();  // empty: nothing
  EXPECT_EQ(table(Pub::VARS).size(), 7u);
}

TEST_F(Domain, InstalledListIsShared) {
  Value mine = Value::listOf({4, 7, 9});
  QX_SETDOMAIN(mine);
  QX_GTNE();
  QX_DAE();
  EXPECT_EQ(mine.list()->size(), 2u);  // the program's list lost the entry too
  QX_CLOSEDOMAIN(Value());
  EXPECT_EQ(mine.list()->size(), 2u);
  QX_SETDOMAIN(mine);
  QX_DAAE();
  EXPECT_EQ(mine.list()->size(), 2u);  // kept, naming other electrons now
}

TEST_F(Domain, StackAndQueue) {
  QX_SELECT(1, "A");
  QX_SELECT(2, "K");
  QX_SELECT(3, "S");
  QX_CLOSEDOMAIN(Value());
  size_t before = table(Pub::VARS).size();
  for (const char* v : {"a", "b", "c"}) QX_PUSH(v);
  EXPECT_EQ(record(Pub::VARS, before + 1)->at(Electron::ELECTRON_NAME), Value("ANY_NAME"));
  EXPECT_EQ(QX_POP(), Value("c"));
  EXPECT_EQ(QX_POP(), Value("b"));
  EXPECT_EQ(QX_ENUM(), Value(1));  // the new last entry is current
  EXPECT_EQ(QX_FRONT(), Value("a"));
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(table(Pub::VARS).size(), before);
  Value counter = QX_EC();
  EXPECT_EQ(QX_POP(), Value(""));  // empty: nothing changes
  EXPECT_EQ(QX_FRONT(), Value(""));
  EXPECT_EQ(table(Pub::VARS).size(), before);
  EXPECT_EQ(QX_EC(), counter);
  Value list = Value::listOf({1});
  QX_PUSH(list);
  EXPECT_EQ(QX_POP(), list);
}

TEST_F(Domain, QueueTakesALoadedSubshellsFirstElectron) {
  QX_SELECT(1, "A");
  QX_SELECT(2, "K");
  QX_SELECT(3, "S");
  QX_LOADSUBSHELL();
  EXPECT_EQ(QX_FRONT(), Value(10));
  EXPECT_EQ(QX_ENUM(), Value(0));
}

TEST_F(Domain, ElectronLists) {
  platform::assignPublic("DM_LIST", Value::listOf({3, 3, 5, 3}));
  QX_OEL("DM_LIST");
  QX_GTNE();  // entry 7
  QX_AETL();
  QX_AETL();
  EXPECT_EQ(platform::readPublic("DM_LIST").list()->size(), 6u);
  QX_SETDOMAIN(Value::listOf({3}));
  QX_GTFE();
  QX_DEFL();
  Value l = platform::readPublic("DM_LIST");
  ASSERT_EQ(l.list()->size(), 3u);
  EXPECT_EQ(l.list()->at(1), Value(5));
  EXPECT_EQ(l.list()->at(2), Value(7));
  QX_CLOSEDOMAIN(Value());
  QX_AETL();  // no current electron: 0
  EXPECT_EQ(l.list()->at(4), Value(0));
  QX_CEL("anything");
  EXPECT_EQ(sys(Sys::LIST_NAME), Value(0));
  QX_AETL();  // no list open: nothing
  EXPECT_EQ(l.list()->size(), 4u);
}

TEST_F(Domain, ElectronListThatIsNoListRaises) {
  platform::assignPublic("DM_NOT_A_LIST", 5);
  QX_OEL("DM_NOT_A_LIST");
  EXPECT_EQ(testing_support::raisedCode([] { QX_AETL(); }), platform::EG_ARG);
  QX_OEL("DM_NO_SUCH_VARIABLE");
  EXPECT_EQ(testing_support::raisedCode([] { QX_DEFL(); }), platform::EG_NOVAR);
}

TEST_F(Domain, InstallingWhatIsNoListInstallsAnEmptyList) {
  QX_SELECT(1, "A");
  QX_SELECT(2, "K");
  QX_SELECT(3, "S");
  for (const char* value : {"5", "'text'", "NIL", ".T."}) {
    SCOPED_TRACE(value);
    evaluate(std::string("QX_SETDOMAIN(") + value + ")");
    EXPECT_EQ(evaluate("QX_AEC()"), Value(0));
    evaluate("QX_GTNE()");
    EXPECT_EQ(evaluate("QX_ENUM()"), Value(0));
    EXPECT_EQ(evaluate("QX_EVALUE()"), Value(""));
    size_t before = table(Pub::VARS).size();
    evaluate("QX_PUSH('p')");  // the new electron is in the domain, not an orphan
    EXPECT_EQ(entries(), std::vector<Value>{before + 1});
    EXPECT_EQ(evaluate("QX_POP()"), Value("p"));
    EXPECT_EQ(table(Pub::VARS).size(), before);
  }
}

TEST_F(Domain, ListShrunkUnderTheCursorLeavesNoCurrentEntry) {
  platform::assignPublic("DM_MINE", Value::listOf({4, 7, 9}));
  evaluate("QX_SETDOMAIN(DM_MINE)");
  evaluate("QX_GTLE()");
  evaluate("QX_OEL('DM_MINE')");
  evaluate("QX_DEFL()");  // the installed list loses the current entry, 9
  EXPECT_EQ(evaluate("QX_AEC()"), Value(2));
  EXPECT_EQ(evaluate("QX_ENUM()"), Value(0));
  EXPECT_EQ(evaluate("QX_EID()"), Value(0));
  EXPECT_EQ(evaluate("QX_ENAME()"), Value(""));
  EXPECT_EQ(evaluate("QX_EVALUE()"), Value(""));
  evaluate("QX_SEVALUE('x')");
  evaluate("QX_DAE()");
  evaluate("QX_GTPE()");
  EXPECT_EQ(table(Pub::VARS).size(), 10u);  // nothing deleted or changed in its place
  EXPECT_EQ(record(Pub::VARS, 7)->at(Electron::ELECTRON_VALUE), Value(70));
  EXPECT_EQ(entries(), (std::vector<Value>{4, 7}));
  evaluate("QX_GTNE()");  // from no position to the first entry
  EXPECT_EQ(evaluate("QX_ENUM()"), Value(1));
  EXPECT_EQ(evaluate("QX_EID()"), Value(4));
}

// An electron that holds its own table makes a cycle that counting never
// frees; a new runtime empties the table it replaces, which breaks it (the
// sanitizer pass checks that nothing of it is left).
TEST_F(Domain, ANewRuntimeFreesATableThatItsOwnElectronHolds) {
  ListRef vars = pub(Pub::VARS).list();
  evaluate("QX_SEVALUE(QX_VARS)");
  ASSERT_EQ(record(Pub::VARS, 4)->at(Electron::ELECTRON_VALUE), Value(vars));
  evaluate("QX_ON()");
  EXPECT_TRUE(vars->empty());
}

// The same through a record: the current electron's value a list that holds
// the electron's own record. Nothing holds either from outside, so the new
// runtime frees both.
TEST_F(Domain, ANewRuntimeFreesARecordThatHoldsAListHoldingIt) {
  evaluate("QX_SEVALUE({QX_VARS[4]})");
  ASSERT_EQ(record(Pub::VARS, 4)->at(Electron::ELECTRON_VALUE).list()->at(1), Value(record(Pub::VARS, 4)));
  evaluate("QX_ON()");
}

// A text doubled on every idle run, under a capped address space: the
// allocation that fails is a memory error through the handler.
TEST_F(Domain, RunningOutOfMemoryIsAMemoryError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the cap, and reports an exhausted memory";
#endif
  auto end = testing_support::inChild([] {
    const rlimit cap{2l << 30, 2l << 30};
    setrlimit(RLIMIT_AS, &cap);
    QX_SEVALUE("x");
    QX_NEWR("QX_SEVALUE(QX_EVALUE() + QX_EVALUE())", "DOUBLE");
    QX_ADDRES("DOUBLE");
    platform::installErrorHandler(
        [](const platform::Error& e) -> Value {
          std::fprintf(stderr, "error %d %s", e.genCode, e.description.text().c_str());
          _exit(0);
        },
        "TEST");
    for (int i = 0; i < 40; ++i) QX_DOEVENTS();
  });
  EXPECT_TRUE(end.exitedWith(0)) << "status " << end.status;
  EXPECT_EQ(end.errors, "error 11 Memory exhausted");
}

// Values as deep as a program can make them: an idle resistance that puts
// the current electron's value into a new list of one element on every run.
// They are freed whole and without recursion; a fault would end the test
// program, so the deepest run in a child.
class DeepValues : public Domain {
 protected:
  void SetUp() override {
    Domain::SetUp();
    QX_NEWR("QX_SEVALUE({QX_EVALUE()})", "GROW");
    QX_ADDRES("GROW");
  }
  static void grow(int levels) {
    for (int i = 0; i < levels; ++i) QX_DOEVENTS();
  }
};

TEST_F(DeepValues, AMillionLevelsAreFreedByANewValueAndByANewRuntime) {
  for (const char* freeing : {"QX_SEVALUE(0)", "QX_ON()"}) {
    auto end = testing_support::inChild([&] {
      grow(1000000);
      evaluate(freeing);
    });
    EXPECT_TRUE(end.exitedWith(99)) << freeing << ": status " << end.status << "\n" << end.errors;
  }
}

TEST_F(DeepValues, AreReadComparedAndWrittenAsAnyOther) {
  grow(100000);
  Value deep = QX_EVALUE();
  ASSERT_TRUE(deep.isList());
  EXPECT_EQ(evaluate("QX_EVALUE() = QX_EVALUE()"), Value(true));
  EXPECT_EQ(platform::fieldText(deep), "{...}");
  QX_SEVALUE(0);
  EXPECT_EQ(deep.list()->size(), 1u);  // still held here, so still whole
}

// A number that is no position names no electron: the procedures treat it
// as an entry beyond the store, never converting it as it stands.
TEST_F(Domain, EntryThatIsNoPositionNamesNoElectron) {
  for (const Value& n : testing_support::noPositions()) {
    SCOPED_TRACE(testing_support::shown(n));
    size_t stored = table(Pub::VARS).size();
    QX_SETDOMAIN(Value::listOf({n}));
    QX_GTFE();
    EXPECT_EQ(QX_ENAME(), Value(""));
    EXPECT_EQ(QX_EVALUE(), Value(""));
    QX_SEVALUE("changed");
    QX_DAE();  // the entry leaves the domain, no electron the store
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(table(Pub::VARS).size(), stored);
    for (size_t i = 1; i <= stored; ++i) EXPECT_NE(record(Pub::VARS, i)->at(Electron::ELECTRON_VALUE), Value("changed"));

    Value second = storeName(2);
    QX_SETDOMAIN(Value::listOf({n, 1, n}));
    QX_DAAE();  // only the electron that an entry names goes
    EXPECT_EQ(table(Pub::VARS).size(), stored - 1);
    EXPECT_EQ(storeName(1), second);
  }
}

TEST_F(Domain, CursorThatIsNoPositionNamesNoEntry) {
  for (const Value& n : testing_support::noPositions()) {
    SCOPED_TRACE(testing_support::shown(n));
    QX_SETDOMAIN(Value::listOf({4, 7, 9}));
    sys(Sys::DOMAIN_POS) = n;
    EXPECT_EQ(QX_ENUM(), Value(0));
    EXPECT_EQ(QX_EID(), Value(0));
    EXPECT_EQ(QX_EVALUE(), Value(""));
    QX_DAE();
    EXPECT_EQ(entries(), (std::vector<Value>{4, 7, 9}));
    EXPECT_EQ(table(Pub::VARS).size(), 10u);
    QX_GTNE();  // from no position to the first
    EXPECT_EQ(QX_ENUM(), Value(1));
  }
}
