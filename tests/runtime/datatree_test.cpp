/*
 * Follows electrons from their declaration under atom, shell and subshell to public variables and
 * back. A test declares the tree top down, selects three names and loads: the positions of the
 * electrons found become the domain, and those of type 1 are copied to public variables. Storing
 * back resolves the selection afresh, copies the variables into the electrons and empties the
 * domain. Tables, selection, domain and cursor are runtime state shared by these calls, so each
 * result depends on what was selected and loaded before it.
 */
#include "runtime/datatree.h"

#include "fixture.h"
#include "loaded_names.h"
#include "platform/eval.h"
#include "runtime/domain.h"
#include "runtime/records.h"
#include "runtime/servers.h"

using namespace runtime;
using platform::evaluate;
using testing_support::raisedCode;

class DataTree : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    QX_NEWSERVER("S1", "Slave", "0");
    setModes(1, 1, 1);
  }
  // QX_NEWVAR takes its arguments as an array whose length counts, so this helper always passes a
  // value. Tests of a missing value build their own array.
  static Value var(const Value& name, const Value& type, const Value& value) {
    Value args[] = {name, type, value};
    return QX_NEWVAR(args);
  }
  // Only fills the three selection slots. The names are looked up later, by the call that loads,
  // stores back or creates an electron, so a selection that matches nothing raises no error here.
  static void select(const Value& atom, const Value& shell, const Value& subshell) {
    QX_SELECT(1, atom);
    QX_SELECT(2, shell);
    QX_SELECT(3, subshell);
  }
  // The entries are positions in the table of electrons, not values or names. They are copied out,
  // so a later load does not change what a test holds.
  static std::vector<Value> domainEntries() {
    std::vector<Value> v;
    List& d = listIn(sys(Sys::DOMAIN_LIST));
    for (size_t i = 1; i <= d.size(); ++i) v.push_back(d.at(i));
    return v;
  }
};

TEST_F(DataTree, DeclaringBuildsTheTreeInOrder) {
  QX_NEWATOM("DATA");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  var("X", 1, 5);
  // Two elements mean that no value was given, and the electron gets the text NULL. The
  // three-element array below gives NIL explicitly, and NIL is what is stored.
  Value two[] = {"Y", 1};
  QX_NEWVAR(two);
  Value nil[] = {"Z", 1, Value()};
  QX_NEWVAR(nil);
  EXPECT_EQ(record(Pub::ATOMS, 1)->at(Atom::ATOM_ID), Value(1));
  EXPECT_EQ(record(Pub::SHELLS, 1)->at(Shell::ATOM_ID), Value(1));
  EXPECT_EQ(record(Pub::SUBSHELLS, 1)->at(Subshell::SHELL_ID), Value(1));
  ListRef x = record(Pub::VARS, 1);
  EXPECT_EQ(x->at(Electron::SUBSHELL_ID), Value(1));
  EXPECT_EQ(x->at(Electron::ELECTRON_ID), Value(1));
  EXPECT_EQ(x->at(Electron::ELECTRON_TYPE), Value(1));
  EXPECT_EQ(x->at(Electron::ELECTRON_NAME), Value("X"));
  EXPECT_EQ(x->at(Electron::ELECTRON_VALUE), Value(5));
  EXPECT_EQ(record(Pub::VARS, 2)->at(Electron::ELECTRON_VALUE), Value("NULL"));  // two arguments
  EXPECT_TRUE(record(Pub::VARS, 3)->at(Electron::ELECTRON_VALUE).isNil());      // NIL given
  EXPECT_EQ(QX_EC(), Value(3));
}

TEST_F(DataTree, ParentsBeforeAnyDeclarationAreZero) {
  QX_NEWSHELL("K");
  EXPECT_EQ(record(Pub::SHELLS, 1)->at(Shell::ATOM_ID), Value(0));
  // Atom A gets id 1, but the shell keeps the parent id 0 it was given. The empty shell name
  // selected below would match any shell under A, so the empty domain shows that the parent id
  // decides.
  QX_NEWATOM("A");
  select("A", "", "");
  QX_LOADSUBSHELL();  // the shell under atom 0 is never reached
  EXPECT_TRUE(domainEntries().empty());
}

TEST_F(DataTree, ResolutionByPrefixUpperCasedNotTrimmed) {
  // Declared before DATA so that it is the first match for that name too: the selected text need
  // only begin the atom's name, and a later exact match does not take precedence.
  QX_NEWATOM("DATA2");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  var("V2", 1, 2);
  QX_NEWATOM("DATA");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  var("V1", 1, 1);
  struct Case {
    const char* atom;
    const char* loads;  // the variable electron found, or "" for none
  } cases[] = {{"DAT", "V2"}, {"DATA", "V2"}, {"data", "V2"}, {"", "V2"}, {"DATA ", ""}, {"X", ""}};
  for (const auto& c : cases) {
    // No clean-up is needed between cases, since each load replaces the domain of the one before.
    select(c.atom, "K", "S");
    QX_LOADSUBSHELL();
    std::vector<Value> d = domainEntries();
    if (*c.loads) {
      ASSERT_EQ(d.size(), 1u) << c.atom;
      // The entry is a position in the whole store, here 1 for V2, so the name is read through the
      // record.
      EXPECT_EQ(recordAt(table(Pub::VARS), static_cast<size_t>(d[0].number()))->at(Electron::ELECTRON_NAME),
                Value(c.loads));
    } else {
      EXPECT_TRUE(d.empty()) << c.atom;
    }
  }
}

TEST_F(DataTree, EachLevelSearchesOnlyUnderTheFirstMatch) {
  QX_NEWATOM("A");
  // Shell K goes under this second A, atom 2. The lookup settles on atom 1 and does not come back
  // to try the next one when the shell is missing.
  QX_NEWATOM("A");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  var("X", 1, 1);
  select("A", "K", "S");  // the first A has no shell K
  QX_LOADSUBSHELL();
  EXPECT_TRUE(domainEntries().empty());
  // An empty domain has the cursor at 0, where a load that finds electrons puts it at 1.
  EXPECT_EQ(sys(Sys::DOMAIN_POS), Value(0));
}

TEST_F(DataTree, OtherServersAreNeverResolved) {
  QX_NEWATOM("A");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  var("X", 1, 1);
  // The new server becomes the active one. The names selected below exist, but only in server 1's
  // tree.
  QX_NEWSERVER("S2", "Slave", "0");
  select("A", "K", "S");
  QX_LOADSUBSHELL();
  EXPECT_TRUE(domainEntries().empty());
}

TEST_F(DataTree, LoadAndStoreBack) {
  QX_NEWATOM("A");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  var("DT_V", 1, 10);
  var("DT_BLOCK", 2, 20);
  var("DT_REF", 3, 30);
  var("DT_V", 1, 11);  // a second of the same name: the later value wins
  select("A", "K", "S");
  QX_LOADSUBSHELL();
  EXPECT_EQ(domainEntries(), (std::vector<Value>{1, 2, 3, 4}));
  EXPECT_EQ(sys(Sys::DOMAIN_POS), Value(1));
  EXPECT_EQ(platform::readPublic("DT_V"), Value(11));
  EXPECT_EQ(platform::findPublic("DT_BLOCK"), nullptr);  // only variable electrons get one

  platform::assignPublic("DT_V", "changed");
  QX_UPLOADSUBSHELL();
  EXPECT_EQ(record(Pub::VARS, 1)->at(Electron::ELECTRON_VALUE), Value("changed"));
  // Both electrons share the one variable DT_V, so both receive its value. Even without the
  // assignment above, the first would go from 10 to 11, because the load left the second's value
  // in the variable.
  EXPECT_EQ(record(Pub::VARS, 4)->at(Electron::ELECTRON_VALUE), Value("changed"));
  EXPECT_EQ(record(Pub::VARS, 2)->at(Electron::ELECTRON_VALUE), Value(20));
  EXPECT_TRUE(domainEntries().empty());
  EXPECT_EQ(QX_ENUM(), Value(0));
}

TEST_F(DataTree, ReservedAndInvalidNamesAreNeverLoadedNorStoredBack) {
  for (const auto& c : testing_support::kLoadedNames) {
    SCOPED_TRACE(platform::fieldText(c.name));
    QX_ON();
    QX_NEWSERVER("S1", "Slave", "0");
    setModes(1, 1, 1);
    // Known values for the flags, so that a load which wrote to either would show below.
    platform::assignPublic("TRUE", true);
    platform::assignPublic("FALSE", false);
    // Reset on each pass, so that the text found after the load can only come from this pass. As
    // the electron after the odd one, it shows that the load went on past it.
    platform::assignPublic("DT_LAST", 0);
    QX_NEWATOM("A");
    QX_NEWSHELL("K");
    QX_NEWSUBSHELL("S");
    var("DT_FIRST", 1, "first");
    var(c.name, 1, "odd");
    var("DT_LAST", 1, "last");
    select("A", "K", "S");
    ASSERT_EQ(raisedCode([] { evaluate("QX_LOADSUBSHELL()"); }), 0);
    // The runtime and the flags are as they were, the whole load is done and
    // the skipped electron is in the domain all the same.
    EXPECT_EQ(table(Pub::VARS).size(), 3u);
    EXPECT_EQ(activeIndex(), Value(1));
    EXPECT_TRUE(pub(Pub::RESISTANCES).isList());
    EXPECT_EQ(platform::readPublic("TRUE"), Value(true));
    EXPECT_EQ(platform::readPublic("FALSE"), Value(false));
    EXPECT_EQ(platform::readPublic("DT_LAST"), Value("last"));
    EXPECT_EQ(domainEntries(), (std::vector<Value>{1, 2, 3}));
    EXPECT_EQ(evaluate("QX_ENUM()"), Value(1));
    if (c.loads) {
      EXPECT_EQ(platform::readPublic(c.name.text()), Value("odd"));
      // A value other than the loaded one, so that the check after storing back can tell a written
      // electron from an untouched one.
      platform::assignPublic(c.name.text(), "stored");
    }
    platform::assignPublic("DT_LAST", "changed");
    ASSERT_EQ(raisedCode([] { evaluate("QX_UPLOADSUBSHELL()"); }), 0);
    // An electron whose name is skipped on loading is skipped on storing back as well, and keeps
    // its value without raising an error for the variable it lacks.
    EXPECT_EQ(record(Pub::VARS, 2)->at(Electron::ELECTRON_VALUE), Value(c.loads ? "stored" : "odd"));
    EXPECT_EQ(record(Pub::VARS, 3)->at(Electron::ELECTRON_VALUE), Value("changed"));
  }
}

TEST_F(DataTree, StoringBackReadsEveryVariableBeforeChangingAnything) {
  QX_NEWATOM("A");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  var("DT_READ_FIRST", 1, 1);
  var("DT_NEVER_ASSIGNED", 1, 2);
  select("A", "K", "S");
  platform::assignPublic("DT_READ_FIRST", "new");
  // Replaces the domain with a known one, to show that a failed store-back leaves it installed.
  QX_SETDOMAIN(Value::listOf({1}));
  EXPECT_EQ(raisedCode([] { evaluate("QX_UPLOADSUBSHELL()"); }), platform::EG_NOVAR);
  // Still 1, not "new": the missing second variable is found before the first electron is written.
  // Writing while reading would leave the subshell half stored.
  EXPECT_EQ(record(Pub::VARS, 1)->at(Electron::ELECTRON_VALUE), Value(1));
  EXPECT_EQ(domainEntries(), std::vector<Value>{1});
}

TEST_F(DataTree, StoreBackIntoTheNewSelection) {
  QX_NEWATOM("A");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S1");
  var("DT_W", 1, 1);
  QX_NEWSUBSHELL("S2");
  var("DT_W", 1, 2);
  select("A", "K", "S1");
  QX_LOADSUBSHELL();
  // The load copied 1 from S1 into DT_W. Storing back goes by the selection as it is now, not by
  // the loaded domain, so the electron in S2 changes from 2 to 1 and S1 is not the target.
  QX_SELECT(3, "S2");
  QX_UPLOADSUBSHELL();
  EXPECT_EQ(record(Pub::VARS, 2)->at(Electron::ELECTRON_VALUE), Value(1));
}

TEST_F(DataTree, LoadingReplacesAnInstalledDomainWithoutChangingIt) {
  Value installed = Value::listOf({7});
  QX_SETDOMAIN(installed);
  QX_LOADSUBSHELL();
  // The installed list is the caller's own, so the load must put another list in its place and not
  // empty this one.
  EXPECT_EQ(installed.list()->size(), 1u);
  EXPECT_NE(sys(Sys::DOMAIN_LIST), installed);
}

TEST_F(DataTree, NewElectronInTheSelection) {
  QX_NEWATOM("A");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  select("A", "K", "S");
  // The parents come from the selection, and the new electron joins the domain as its current
  // entry without a load.
  QX_CNELE("N", 1);
  ListRef e = record(Pub::VARS, 1);
  EXPECT_EQ(e->at(Electron::SUBSHELL_ID), Value(1));
  EXPECT_EQ(e->at(Electron::ELECTRON_VALUE), Value("NULL"));
  EXPECT_EQ(platform::findPublic("N"), nullptr);  // no variable, also for type 1
  EXPECT_EQ(domainEntries(), std::vector<Value>{1});
  EXPECT_EQ(sys(Sys::DOMAIN_POS), Value(1));
}

TEST_F(DataTree, UnresolvedSelectionFormsAGroupOfItsOwn) {
  select("NONE", "K", "S");
  QX_CNELE("LOST", 2);
  ListRef e = record(Pub::VARS, 1);
  // Nothing matched at the atom level, so the parent ids are NIL, not the 0 that a declaration
  // without a parent gets.
  EXPECT_TRUE(e->at(Electron::ATOM_ID).isNil());
  EXPECT_TRUE(e->at(Electron::SUBSHELL_ID).isNil());
  EXPECT_EQ(QX_EC(), Value(1));
  // Empties the domain, so that the entry checked at the end can only come from the load.
  QX_CLOSEDOMAIN(Value());
  // Other names that also fail at the atom: they lead to the same NIL ids, so the load finds the
  // electron made under NONE.
  select("ALSO_NONE", "X", "Y");
  QX_LOADSUBSHELL();  // fails at the same level: finds exactly that electron
  EXPECT_EQ(domainEntries(), std::vector<Value>{1});
}

TEST_F(DataTree, SelectionSlots) {
  EXPECT_EQ(QX_GAAN(), Value(0));
  select(" a ", "b", "c");
  QX_SELECT(4, "ignored");
  // Kept as given, with blanks and lower case; the upper-casing belongs to the lookup. Slot 4 does
  // not exist and changes none of the three.
  EXPECT_EQ(QX_GAAN(), Value(" a "));
  EXPECT_EQ(QX_GASN(), Value("b"));
  EXPECT_EQ(QX_GASSN(), Value("c"));
}

TEST_F(DataTree, StoringBackAVariableNeverLoadedRaises) {
  QX_NEWATOM("A");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  var("DT_NEVER_LOADED", 1, 1);
  select("A", "K", "S");
  EXPECT_EQ(raisedCode([] { QX_UPLOADSUBSHELL(); }), platform::EG_NOVAR);
}

TEST_F(DataTree, TraceScreens) {
  pub(Pub::VISIBLE) = true;
  QX_NEWATOM("DATA");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  var("X", 5, 1);  // an unknown type: no header line
  EXPECT_EQ(terminal.lines(), (std::vector<std::string>{
                                  " Creating New ATOM...", "", "", " ATOM NAME                : DATA",
                                  " ATOM ID                  :          1",
                                  " Creating New SHELL...", "", "", " ATOM ID                :          1",
                                  " SHELL ID               :          1", " SHELL NAME             : K",
                                  " Creating New SUBSHELL...", "", "", " ATOM ID                :          1",
                                  " SHELL ID               :          1", " SUBSHELL ID            :          1",
                                  " SUBSHELL NAME          : S", "", "", " ATOM ID                :          1",
                                  " SHELL ID               :          1", " SUBSHELL ID            :          1",
                                  " ELECTRON ID            :          1", " ELECTRON TYPE          :          5",
                                  " ELECTRON NAME          : X"}));
  // One wait for each declaration, the electron of unknown type included.
  EXPECT_EQ(terminal.waits, 4);
}
