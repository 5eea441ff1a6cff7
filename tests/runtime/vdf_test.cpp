/*
 * Checks virtual data files, which present electrons of the data tree as a table. A definition
 * joins two subshells: the names of the electrons in the first describe the fields, and the data
 * blocks in the second are the records. Opening fills the field list and leaves no record current,
 * so a move, an add or a search has to come before a load or a store. Loading copies the current
 * record into public variables named after the fields, storing copies them back, and search
 * conditions are evaluated over the same variables.
 */
#include "runtime/vdf.h"

#include "fixture.h"
#include "loaded_names.h"
#include "platform/eval.h"
#include "runtime/datatree.h"
#include "runtime/records.h"
#include "runtime/servers.h"

using namespace runtime;
using platform::evaluate;
using platform::readPublic;
using testing_support::raisedCode;

// The electrons of DET take rows 1 and 2 of VARS, so record n of the files stands in row n + 2:
// bob, record 2, is row 4. Tests that look into VARS directly count on this order.
class Vdf : public testing_support::RuntimeTest {
 protected:
  // Atom DB, shell T: subshells DET (fields NAME_C_20, AGE_N_3) and REC with
  // three records; files CUSTOMERS and CUST2 on them.
  void SetUp() override {
    RuntimeTest::SetUp();
    QX_NEWSERVER("S1", "Slave", "0");
    setModes(1, 1, 1);
    QX_NEWATOM("DB");
    QX_NEWSHELL("T");
    // New electrons go into the subshell declared last, so the two fields must be declared before
    // REC is.
    QX_NEWSUBSHELL("DET");
    variable("NAME_C_20");
    variable("AGE_N_3");
    QX_NEWSUBSHELL("REC");
    for (auto [name, age] : {std::pair{"ann", 30}, {"bob", 40}, {"cy", 50}}) record3(name, age);
    // The first three names lead to the subshell with the fields, the last three to the one with
    // the records.
    QX_NVDF("CUSTOMERS", "DB", "T", "DET", "DB", "T", "REC");
    QX_NVDF("CUST2", "DB", "T", "DET", "DB", "T", "REC");
  }
  // Only the name matters for a field; it holds the field's name, type and width with "_" between
  // them.
  static void variable(const char* name) {
    Value args[] = {name, 1, Value()};
    QX_NEWVAR(args);
  }
  // The list holds one value for each field, in the order in which the fields were declared.
  static void record3(const char* name, double age) {
    Value args[] = {"DATA_BLOCK", 2, Value::listOf({name, age})};
    QX_NEWVAR(args);
  }
};

TEST_F(Vdf, OpeningByPrefix) {
  QX_OVDF("CUST");  // the later of the two definitions that begin with CUST
  // The file goes by the text it was opened with, not by the full name in its definition.
  EXPECT_EQ(QX_GAVDFNAME(), Value("CUST"));
  EXPECT_EQ(QX_GRC(), Value(3));
  EXPECT_EQ(QX_GRN(), Value(0));
  EXPECT_EQ(listIn(sys(Sys::VDF_FIELDS)).size(), 2u);
  QX_OVDF("CUS");  // the open file begins with it: nothing
  EXPECT_EQ(listIn(sys(Sys::VDF_FIELDS)).size(), 2u);
  EXPECT_EQ(table(Pub::AREAS).size(), 1u);
  QX_OVDF("");  // never does anything
  EXPECT_EQ(QX_GAVDFNAME(), Value("CUST"));
  QX_CVDF();
  EXPECT_EQ(QX_GAANUM(), Value(0));
  QX_OVDF("cust");  // case counts: no definition
  // A name without a definition still becomes the active one and gets a row in AREAS, but it has
  // no fields and its data atom is 0.
  EXPECT_EQ(QX_GAVDFNAME(), Value("cust"));
  EXPECT_TRUE(listIn(sys(Sys::VDF_FIELDS)).empty());
  EXPECT_EQ(sys(Sys::VDF_DATA_ATOM), Value(0));
  EXPECT_EQ(record(Pub::AREAS, 2)->at(Area::AREA_NO), Value(0));  // area 0 after the close
}

TEST_F(Vdf, FieldsFromTheDetailsElectrons) {
  variable("CODE_C_10_X");  // into REC, declared last: no field of DET
  QX_OVDF("CUSTOMERS");
  // The reference stays good over the second open, which adds to this same list: CUSTOMERS has
  // entries 1 and 2, B has 3 and 4.
  List& f = listIn(sys(Sys::VDF_FIELDS));
  ListRef name = recordAt(f, 1);
  EXPECT_EQ(name->at(Field::FIELD_NAME), Value("NAME"));
  EXPECT_EQ(name->at(Field::FIELD_TYPE), Value("C"));
  EXPECT_EQ(name->at(Field::FIELD_WIDTH), Value("20"));
  setModes(1, 1, 1);
  QX_NEWSUBSHELL("DET2");
  variable("CODE_C_10_X");
  variable("PLAIN");
  QX_NVDF("B", "DB", "T", "DET2", "DB", "T", "REC");
  QX_OVDF("B");  // opened without closing: B's fields follow CUSTOMERS'
  ASSERT_EQ(f.size(), 4u);
  // Only the first two "_" separate parts; what follows the second belongs to the width, which
  // stays text.
  EXPECT_EQ(recordAt(f, 3)->at(Field::FIELD_WIDTH), Value("10_X"));
  ListRef plain = recordAt(f, 4);  // a name without "_": its missing parts are empty
  EXPECT_EQ(plain->at(Field::FIELD_NAME), Value("PLAIN"));
  EXPECT_EQ(plain->at(Field::FIELD_TYPE), Value(""));
  EXPECT_EQ(plain->at(Field::FIELD_WIDTH), Value(""));
}

// Moves stop at both ends: next on record 3 stays on 3, and three steps back from there give 2, 1
// and 1.
TEST_F(Vdf, MovesAddAndDelete) {
  QX_OVDF("CUSTOMERS");
  QX_GOTONR();
  EXPECT_EQ(QX_GRN(), Value(1));
  QX_GOTOLR();
  QX_GOTONR();
  EXPECT_EQ(QX_GRN(), Value(3));
  QX_GOTOPR();
  QX_GOTOPR();
  QX_GOTOPR();
  EXPECT_EQ(QX_GRN(), Value(1));
  // The new record goes to the end and becomes current. Its values start by type: empty text for
  // the C field, 0 for the N field.
  QX_ADDNR();
  EXPECT_EQ(QX_GRN(), Value(4));
  EXPECT_EQ(QX_GRC(), Value(4));
  ListRef added = record(Pub::VARS, table(Pub::VARS).size());
  EXPECT_EQ(added->at(Electron::ELECTRON_NAME), Value("DATA_BLOCK"));
  EXPECT_EQ(added->at(Electron::ELECTRON_VALUE).list()->at(1), Value(""));
  EXPECT_EQ(added->at(Electron::ELECTRON_VALUE).list()->at(2), Value(0));
  // Deleting moves to the record before, so from 4 to 3.
  QX_DELTR();
  EXPECT_EQ(QX_GRN(), Value(3));
  EXPECT_EQ(QX_GRC(), Value(3));
  QX_GOTOFR();
  QX_DELTR();  // record 1: no current record afterwards
  EXPECT_EQ(QX_GRN(), Value(0));
  EXPECT_EQ(QX_GRC(), Value(2));
  // Without a current record there is nothing to delete, and the count stays at 2.
  QX_DELTR();
  EXPECT_EQ(QX_GRC(), Value(2));
}

TEST_F(Vdf, LoadAndStoreTheCurrentRecord) {
  QX_OVDF("CUSTOMERS");
  QX_LR();  // no current record: nothing
  EXPECT_EQ(platform::findPublic("NAME"), nullptr);
  QX_GOTONR();
  QX_GOTONR();
  QX_LR();
  EXPECT_EQ(readPublic("NAME"), Value("bob"));
  EXPECT_EQ(readPublic("AGE"), Value(40));
  // The change is made in the public variable alone; it reaches bob's data block only through
  // QX_UR.
  platform::assignPublic("AGE", 41);
  QX_UR();
  EXPECT_EQ(record(Pub::VARS, 4)->at(Electron::ELECTRON_VALUE).list()->at(2), Value(41));  // bob, the second record
}

TEST_F(Vdf, Searching) {
  QX_OVDF("CUSTOMERS");
  // Before the first search the answer is the number 0; after a search it is a logical value.
  EXPECT_EQ(QX_TAR(), Value(0));
  QX_SEARABOUT("AGE >= 40");
  EXPECT_EQ(QX_TAR(), Value(true));
  EXPECT_EQ(QX_GRN(), Value(2));
  // Takes the same condition on from the record after the current one, here from 2 to 3.
  QX_SEAROTHER();
  EXPECT_EQ(QX_GRN(), Value(3));
  EXPECT_EQ(QX_TAR(), Value(true));
  QX_SEAROTHER();  // nothing after the last
  EXPECT_EQ(QX_TAR(), Value(false));
  EXPECT_EQ(QX_GRN(), Value(3));
  QX_SEARABOUT("NAME = 'nobody'");
  EXPECT_EQ(QX_TAR(), Value(false));
  EXPECT_EQ(QX_GRN(), Value(3));  // the last record, its values loaded
  EXPECT_EQ(readPublic("NAME"), Value("cy"));
  // The condition has to give a logical value; a number raises an argument error.
  EXPECT_EQ(testing_support::raisedCode([] { QX_SEARABOUT("AGE + 1"); }), platform::EG_ARG);
}

// The stray electron is row 6 of VARS and holds the text "NULL" instead of a list. Loading it sets
// the fields to nil, and storing leaves it alone.
TEST_F(Vdf, StrayRecordIsAnEmptyRecord) {
  QX_SELECT(1, "DB");
  QX_SELECT(2, "T");
  QX_SELECT(3, "REC");
  QX_CNELE("STRAY", 1);  // a variable electron among the records, record 4
  record3("dee", 60);
  evaluate("QX_OVDF('CUSTOMERS')");
  ASSERT_EQ(evaluate("QX_GRC()"), Value(5));
  evaluate("QX_GOTOLR()");
  evaluate("QX_GOTOPR()");
  ASSERT_EQ(raisedCode([] { evaluate("QX_LR()"); }), 0);
  EXPECT_TRUE(readPublic("NAME").isNil());
  EXPECT_TRUE(readPublic("AGE").isNil());
  // Gives the store a value that would show up in the electron if it were written there.
  platform::assignPublic("AGE", 1);
  ASSERT_EQ(raisedCode([] { evaluate("QX_UR()"); }), 0);
  EXPECT_EQ(record(Pub::VARS, 6)->at(Electron::ELECTRON_VALUE), Value("NULL"));  // skipped
  evaluate("QX_SEARABOUT('AGE >= 60')");  // goes on past the empty record
  EXPECT_EQ(evaluate("QX_TAR()"), Value(true));
  EXPECT_EQ(evaluate("QX_GRN()"), Value(5));
  // No record matches, so this search has to get past the empty record as well and still end
  // normally.
  evaluate("QX_SEARABOUT('AGE > 99')");
  EXPECT_EQ(evaluate("QX_TAR()"), Value(false));
}

TEST_F(Vdf, SearchConditionThatIsNoTextRaises) {
  QX_OVDF("CUSTOMERS");
  for (const char* call : {"QX_SEARABOUT(5)", "QX_SEARABOUT()", "QX_SEARABOUT(.T.)"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(raisedCode([&] { evaluate(call); }), platform::EG_ARG);
    // A call that failed must leave no condition behind for this one to take up.
    evaluate("QX_SEAROTHER()");  // still no condition to search with
    EXPECT_EQ(evaluate("QX_TAR()"), Value(false));
  }
}

// Puts each listed name between two ordinary fields, to show that a name that cannot be loaded
// neither shifts nor stops the fields around it.
TEST_F(Vdf, ReservedAndInvalidFieldNamesAreNeverLoadedNorStoredBack) {
  for (const auto& c : testing_support::kLoadedNames) {
    // A field's name ends at the first "_" of its electron's name, so no
    // field can be named QX_...; the other names are fields as they are.
    if (c.name.isText() && c.name.text().find('_') != std::string::npos) continue;
    std::string fieldName =
        c.name.isText() ? c.name.text() : std::string(platform::trimmed(platform::fieldText(c.name)));
    SCOPED_TRACE(fieldName);
    // Starts the runtime anew in each round. The three variables of DET then take rows 1 to 3
    // again and the data block row 4, where the values are looked up below.
    QX_ON();
    QX_NEWSERVER("S1", "Slave", "0");
    setModes(1, 1, 1);
    // Known values, so that a load that overwrote these two variables would be noticed.
    platform::assignPublic("TRUE", true);
    platform::assignPublic("FALSE", false);
    QX_NEWATOM("DB");
    QX_NEWSHELL("T");
    QX_NEWSUBSHELL("DET");
    variable("NAME_C_20");
    variable((fieldName + "_C_5").c_str());
    variable("AGE_N_3");
    QX_NEWSUBSHELL("REC");
    Value rec[] = {"DATA_BLOCK", 2, Value::listOf({"ann", "odd", 30})};
    QX_NEWVAR(rec);
    QX_NVDF("F", "DB", "T", "DET", "DB", "T", "REC");
    evaluate("QX_OVDF('F')");
    evaluate("QX_GOTOFR()");
    // Cleared first, so the 30 below can only come from the load.
    platform::assignPublic("AGE", 0);
    ASSERT_EQ(raisedCode([] { evaluate("QX_LR()"); }), 0);
    EXPECT_EQ(readPublic("AGE"), Value(30));  // the fields after it are loaded
    EXPECT_EQ(readPublic("TRUE"), Value(true));
    EXPECT_EQ(readPublic("FALSE"), Value(false));
    if (c.loads) platform::assignPublic(fieldName, "stored");
    platform::assignPublic("AGE", 31);
    ASSERT_EQ(raisedCode([] { evaluate("QX_UR()"); }), 0);
    List& values = *record(Pub::VARS, 4)->at(Electron::ELECTRON_VALUE).list();
    // A name that loads is stored back with its new text; the others keep "odd" from the data
    // block.
    EXPECT_EQ(values.at(2), Value(c.loads ? "stored" : "odd"));
    EXPECT_EQ(values.at(3), Value(31));
    // The match is the current record itself, so a new search does not start behind it.
    evaluate("QX_SEARABOUT('AGE = 31')");
    EXPECT_EQ(evaluate("QX_TAR()"), Value(true));
  }
}

TEST_F(Vdf, SearchWithoutRecordsOrCondition) {
  QX_SEAROTHER();  // before any search: no condition to evaluate
  EXPECT_EQ(QX_TAR(), Value(false));
  QX_OVDF("nothing");
  QX_SEARABOUT("NO_SUCH_VARIABLE = 1");  // no records: the condition is never evaluated
  EXPECT_EQ(QX_TAR(), Value(false));
}

// A type other than C and N starts as nil but still takes its place in the list; without it the 0
// of the N field would land in position 1.
TEST_F(Vdf, OtherFieldTypesKeepTheRestInPlace) {
  setModes(1, 1, 1);
  QX_NEWSUBSHELL("DET3");
  variable("D_X_8");
  variable("N_N_2");
  QX_NVDF("ODD", "DB", "T", "DET3", "DB", "T", "REC");
  QX_OVDF("ODD");
  QX_ADDNR();
  ListRef added = record(Pub::VARS, table(Pub::VARS).size());
  ASSERT_EQ(added->at(Electron::ELECTRON_VALUE).list()->size(), 2u);
  EXPECT_TRUE(added->at(Electron::ELECTRON_VALUE).list()->at(1).isNil());
  EXPECT_EQ(added->at(Electron::ELECTRON_VALUE).list()->at(2), Value(0));
}

TEST_F(Vdf, TraceScreens) {
  // Switched on only after the setup, so the screens of its declarations are not among the lines.
  pub(Pub::VISIBLE) = true;
  QX_NVDF("F", "a", "b", "c", "d", "e", "f");
  QX_OVDF("CUSTOMERS");
  EXPECT_EQ(terminal.lines(),
            (std::vector<std::string>{" Creating New Virtual Data File...", "", "", "     File Name :F",
                                      "     Details in :a b c", "     Data in :d e f", " Open Virtual Data File...",
                                      "  CUSTOMERS", "     Details :", "NAME ", "C ", "20 ", "AGE ", "N ", "3 "}));
}
