/*
 * Checks vessels, which are named lists of atom names, and reactions, which are named lists of
 * typed items. Declarations fill the stored tables, and the modes in force decide what each
 * declaration makes. Opening a vessel or activating a reaction copies the matching names into
 * lists in the system slots and sets a position for each list, which the cursor calls then move.
 * Closing or deactivating empties the lists and sets the positions back to 0.
 */
#include "runtime/vessels.h"

#include "fixture.h"
#include "platform/eval.h"
#include "runtime/datatree.h"
#include "runtime/records.h"
#include "runtime/servers.h"

using namespace runtime;
using platform::evaluate;

class Vessels : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    QX_NEWSERVER("S1", "Slave", "0");
  }
  // A vessel and its atom names, declared in vessel mode 1.
  static void vessel(const char* name, std::initializer_list<const char*> atoms) {
    // The first mode has to change between the two steps: under 0 the vessel is made, and under 2
    // the atoms join the vessel declared last instead of becoming atom records.
    setModes(0, 1, 1);
    QX_NEWVESSEL(name);
    setModes(2, 1, 1);
    for (const char* a : atoms) QX_NEWATOM(a);
  }
  // Copies a list slot, which counts from 1, into a vector that can be compared as a whole.
  static std::vector<Value> items(size_t slot) {
    std::vector<Value> v;
    List& l = listIn(sys(slot));
    for (size_t i = 1; i <= l.size(); ++i) v.push_back(l.at(i));
    return v;
  }
};

// A name matches every vessel that begins with it, whatever its letter case or outer blanks, and
// the last match wins. So even the exact name "AB" opens ABC, while "ABCD" is longer than both
// names and opens nothing.
TEST_F(Vessels, OpeningTakesTheLastMatchingVessel) {
  vessel("AB", {"x"});
  vessel("ABC", {"y", "z"});
  struct Case {
    const char* name;
    std::vector<Value> atoms;
  } cases[] = {{"ab", {"y", "z"}}, {" abc ", {"y", "z"}}, {"ABCD", {}}, {"", {"y", "z"}}, {"AB", {"y", "z"}}};
  for (const auto& c : cases) {
    QX_OVESSEL(c.name);
    // The cases share one runtime: the one without a match has to clear the atoms of the case
    // before it.
    EXPECT_EQ(items(Sys::VESSEL_ATOMS), c.atoms) << c.name;
    EXPECT_EQ(sys(Sys::VESSEL_POS), Value(c.atoms.empty() ? 0 : 1)) << c.name;
  }
  QX_CVESSEL();
  EXPECT_TRUE(items(Sys::VESSEL_ATOMS).empty());
  EXPECT_EQ(sys(Sys::VESSEL_POS), Value(0));
}

TEST_F(Vessels, OtherServersAndOrphanAtomsAreNeverListed) {
  setModes(2, 1, 1);
  QX_NEWATOM("orphan");  // before any vessel: vessel id 0
  vessel("V", {"mine"});
  QX_NEWSERVER("S2", "Slave", "0");
  vessel("V", {"theirs"});
  // S2 became the active server when it was declared. Back on server 1, its own V must be found
  // although the other V was stored later.
  pub(Pub::AS) = 1;
  QX_OVESSEL("V");
  EXPECT_EQ(items(Sys::VESSEL_ATOMS), std::vector<Value>{"mine"});
  EXPECT_EQ(record(Pub::VSATOMS, 1)->at(VesselAtom::VESSEL_ID), Value(0));
  EXPECT_TRUE(table(Pub::ATOMS).empty());  // vessel atoms make no atom records
}

// The same atom may be listed twice and counts each time. Moves stop at the ends: next on 3 stays
// on 3, and steps back give 2, 1 and 1. With the vessel closed the position stays 0 and the name
// is empty.
TEST_F(Vessels, CursorOverTheOpenVessel) {
  vessel("V", {"Fe", "Cu", "Fe"});
  QX_OVESSEL("V");
  EXPECT_EQ(evaluate("QX_AACOUNT()"), Value(3));
  evaluate("QX_GTLAA()");
  EXPECT_EQ(sys(Sys::VESSEL_POS), Value(3));
  EXPECT_EQ(evaluate("QX_ANAME()"), Value("Fe"));
  evaluate("QX_GTNAA()");
  EXPECT_EQ(sys(Sys::VESSEL_POS), Value(3));
  for (double expected : {2, 1, 1}) {
    evaluate("QX_GTPAA()");
    EXPECT_EQ(sys(Sys::VESSEL_POS), Value(expected));
  }
  evaluate("QX_GTFAA()");
  EXPECT_EQ(evaluate("QX_ANAME()"), Value("Fe"));
  QX_CVESSEL();
  evaluate("QX_GTNAA()");
  EXPECT_EQ(sys(Sys::VESSEL_POS), Value(0));
  EXPECT_EQ(evaluate("QX_ANAME()"), Value(""));
}

TEST_F(Vessels, SelectingTheAtomUnderTheCursor) {
  vessel("V", {"  DATA  "});
  QX_OVESSEL("V");
  QX_SAA();
  EXPECT_EQ(sys(Sys::SEL_ATOM), Value("DATA"));
  // An open vessel without atoms has no name under its cursor, so selecting replaces DATA with an
  // empty selection.
  vessel("EMPTY", {});
  QX_OVESSEL("EMPTY");
  QX_SAA();
  EXPECT_EQ(sys(Sys::SEL_ATOM), Value(""));
}

// Item types 1 to 4 go to the lists of vessels, atoms, shells and subshells; type 7 goes to none
// of them.
TEST_F(Vessels, ActivatingAReactionSortsItsItemsByType) {
  // Of type 1, so it would turn up beside "v" if items without a reaction were taken in.
  QX_NEWRITEM("before", 1);  // before any reaction: reaction id 0
  QX_NEWREACTION("R");
  for (auto [name, type] : {std::pair{"v", 1}, {"a1", 2}, {"a2", 2}, {"ss", 4}, {"odd", 7}}) QX_NEWRITEM(name, type);
  QX_AR("r");
  EXPECT_EQ(items(Sys::REACT_VESSELS), std::vector<Value>{"v"});
  EXPECT_EQ(items(Sys::REACT_ATOMS), (std::vector<Value>{"a1", "a2"}));
  EXPECT_TRUE(items(Sys::REACT_SHELLS).empty());
  EXPECT_EQ(items(Sys::REACT_SUBSHELLS), std::vector<Value>{"ss"});
  // The four counts come back as one list; its second entry is the number of atoms.
  EXPECT_EQ(evaluate("{QX_GRVC(), QX_GRAC(), QX_GRSC(), QX_GRSSC()}").list()->at(2), Value(2));
  // A list with items starts at position 1, an empty one at 0; only the shells are empty here.
  for (auto [slot, pos] : {std::pair{Sys::REACT_VESSEL_POS, 1}, {Sys::REACT_ATOM_POS, 1}, {Sys::REACT_SHELL_POS, 0},
                           {Sys::REACT_SUBSHELL_POS, 1}}) {
    EXPECT_EQ(sys(slot), Value(pos)) << slot;
  }
  evaluate("QX_RGTPS()");
  EXPECT_EQ(sys(Sys::REACT_SHELL_POS), Value(0));
  evaluate("QX_RGTNA()");
  EXPECT_EQ(evaluate("QX_GRAN()"), Value("a2"));
  // The second step back finds the cursor on the first atom already and leaves it there.
  evaluate("QX_RGTPA()");
  evaluate("QX_RGTPA()");
  EXPECT_EQ(sys(Sys::REACT_ATOM_POS), Value(1));
  QX_AR("nothing like it");
  EXPECT_TRUE(items(Sys::REACT_ATOMS).empty());
  EXPECT_EQ(sys(Sys::REACT_ATOM_POS), Value(0));
  QX_AR("R");
  QX_UNAR();
  EXPECT_TRUE(items(Sys::REACT_VESSELS).empty());
  EXPECT_EQ(sys(Sys::REACT_SUBSHELL_POS), Value(0));
}

TEST_F(Vessels, DeclarationsUnderTheModes) {
  // With the second mode at 2, declarations add reaction items: a shell of type 3, next to its own
  // record, and an atom of type 2 without one.
  setModes(1, 2, 1);
  QX_NEWSHELL("K");  // a shell, then a shell item
  QX_NEWATOM("A");   // only an atom item
  EXPECT_EQ(table(Pub::SHELLS).size(), 1u);
  EXPECT_TRUE(table(Pub::ATOMS).empty());
  ASSERT_EQ(table(Pub::RITEMS).size(), 2u);
  EXPECT_EQ(record(Pub::RITEMS, 1)->at(ReactionItem::ITEM_TYPE), Value(3));
  EXPECT_EQ(record(Pub::RITEMS, 2)->at(ReactionItem::ITEM_TYPE), Value(2));
  // Under 3 a vessel is still made, but the atom does not join it.
  setModes(3, 1, 1);
  QX_NEWVESSEL("V");
  QX_NEWATOM("x");
  EXPECT_EQ(table(Pub::VESSELS).size(), 1u);
  EXPECT_TRUE(table(Pub::VSATOMS).empty());
  // Under 4 no vessel is made, so the count stays at 1, while reactions and their items are added
  // as before: the items go from 2 to 3.
  setModes(4, 1, 1);
  QX_NEWVESSEL("W");
  QX_NEWREACTION("R");
  QX_NEWRITEM("i", 1);
  EXPECT_EQ(table(Pub::VESSELS).size(), 1u);
  EXPECT_EQ(table(Pub::REACTIONS).size(), 1u);
  EXPECT_EQ(table(Pub::RITEMS).size(), 3u);
}

TEST_F(Vessels, TraceScreens) {
  pub(Pub::VISIBLE) = true;
  setModes(0, 1, 1);
  QX_NEWVESSEL("V");
  setModes(2, 1, 1);
  QX_NEWATOM("Fe");
  QX_NEWREACTION("R");
  // A type that activation puts in no list is still stored and shown; the screen gives the type
  // before the name, the reverse of the arguments.
  QX_NEWRITEM("i", 7);
  EXPECT_EQ(terminal.lines(), (std::vector<std::string>{
                                  " Creating New VESSEL...", "", "", " VESSEL NAME                : V",
                                  " VESSEL ID                  :          1", " Adding New ATOM TO VESSEL...", "", "",
                                  " ATOM NAME                  : Fe", " VESSEL ID                  :          1",
                                  " Creating New REACTION...", "", "", " REACTION NAME             : R",
                                  " REACTION ID               :          1", " Adding Item to REACTION...", "", "",
                                  " ITEM TYPE           :          7", " ITEM NAME           : i",
                                  " REACTION ID         :          1"}));
}
