// Mapping a call frame to its goal, step and line.
#include "errors/error_map.h"

#include <gtest/gtest.h>

#include "errors/map_tables.h"
#include "errors/procedures.h"
#include "platform/eval.h"
#include "support/value_printer.h"

using errors::QX_ESMAP;
using platform::Value;
using testing_support::kWindowAddress;
using testing_support::MapTables;

namespace {

// Checks the text QX_ESMAP builds for a call frame out of the binding, resistance, goal and step
// tables. Each case carries its own full set of tables, loaded over a fresh QX_ON just before the
// lookup, so rows of one case never reach the next. The helpers start from
// MapTables::application() and alter one table, which ties a changed text to that table. The later
// tests cover row counts, a lookup with no binding table, and calls by name.
struct MapCase {
  const char* what;
  MapTables tables;
  const char* proc;
  double line;
  std::string expected;
};

// `rel` is the frame's line less the base line of the resistance row: 182 - 50 = 132. The address
// is expected as the binding spells it, so the case with blanks and small letters passes its own
// spelling.
std::string resistancePart(const std::string& address, const std::string& rel, const std::string& line) {
  return " Resistance: " + address + " Line: " + rel + " ( REYRYO1() , " + line + " ) \r\n";
}

// The steps stay loaded, yet the expected text loses its step along with the goal.
MapTables withoutGoals() {
  MapTables t = MapTables::application();
  t.goals.clear();
  return t;
}

// With no base line there is no relative line, so only the goal is left in the text.
MapTables withoutResistances() {
  MapTables t = MapTables::application();
  t.resistances.clear();
  return t;
}

// Goes in ahead of the application's own REYRYO1() binding. "Elsewhere" has no map rows, so an
// empty result shows that the second binding is not tried.
MapTables withBinding(std::pair<std::string, std::string> first) {
  MapTables t = MapTables::application();
  t.bindings.insert(t.bindings.begin(), std::move(first));
  return t;
}

MapTables withStepFirst(MapTables::Step step) {
  MapTables t = MapTables::application();
  t.steps.insert(t.steps.begin(), std::move(step));
  return t;
}

MapTables withCaseAndBlanks() {
  MapTables t = MapTables::application();
  t.bindings = {{"  reyryo1()  ", " circuits\\main\\main\\main "}};
  return t;
}

}  // namespace

TEST(ErrorMap, FrameTexts) {
  const std::string app = "Called From:  Goal: Main";
  const MapCase cases[] = {
      {"under the message loop", MapTables::application(), "REYRYO1", 182,
       app + " Step: Activate window" + resistancePart(kWindowAddress, "132", "182")},
      {"while the window is defined", MapTables::application(), "REYRYO1", 60,
       app + " Step: Window Properties" + resistancePart(kWindowAddress, "10", "60")},
      {"heading row at relative line 0", MapTables::application(), "REYRYO1", 50,
       app + " Step: The First Step" + resistancePart(kWindowAddress, "0", "50")},
      {"outside every step", MapTables::application(), "REYRYO1", 300,
       app + resistancePart(kWindowAddress, "250", "300")},
      {"before the base line", MapTables::application(), "REYRYO1", 45,
       app + resistancePart(kWindowAddress, "-5", "45")},
      {"no binding names it", MapTables::application(), "ORVEL1", 182, ""},
      {"callback frame", MapTables::application(), "(b)REYRYO1", 0, ""},
      {"bound without map rows", MapTables::application(), "WIN32EVENTS", 182, ""},
      {"goal without a resistance row", withoutResistances(), "REYRYO1", 182, app},
      {"resistance row without a goal: no step", withoutGoals(), "REYRYO1", 182,
       "Called From: " + resistancePart(kWindowAddress, "132", "182")},
      {"first binding of a call text wins", withBinding({"REYRYO1()", "Elsewhere"}), "REYRYO1", 182, ""},
      {"first covering step wins", withStepFirst({kWindowAddress, "Wide", 100, 140}), "REYRYO1", 182,
       app + " Step: Wide" + resistancePart(kWindowAddress, "132", "182")},
      {"case and surrounding blanks", withCaseAndBlanks(), "REYRYO1", 182,
       app + " Step: Activate window" + resistancePart(" circuits\\main\\main\\main ", "132", "182")},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.tables.load();
    // The frame name has no parentheses while the binding's call text does: REYRYO1 has to find
    // "REYRYO1()".
    EXPECT_EQ(QX_ESMAP(c.proc, c.line), Value(c.expected));
  }
}

TEST(ErrorMap, TheExampleText) {
  MapTables::application().load();
  // Written out in full, without resistancePart, so a slip in that helper cannot hide here.
  EXPECT_EQ(QX_ESMAP("REYRYO1", 182),
            Value("Called From:  Goal: Main Step: Activate window Resistance: Circuits\\Main\\Main\\Main "
                  "Line: 132 ( REYRYO1() , 182 ) \r\n"));
}

TEST(ErrorMap, RowsAreStoredAsGivenAndCounted) {
  // Empties the tables, so the counts returned below start at 1.
  runtime::QX_ON();
  EXPECT_EQ(errors::QX_ESARES(" a ", 50), Value(1));
  EXPECT_EQ(errors::QX_ESARES("b", 60), Value(2));
  EXPECT_EQ(errors::QX_ESAGOAL("a", " Main "), Value(1));
  EXPECT_EQ(errors::QX_ESASTEP("a", "Heading", 0, 0), Value(1));
  const platform::List& res = runtime::table(runtime::Pub::ESRES);
  // Rows and columns count from 1; the blanks around the address must survive storing.
  EXPECT_EQ(res.at(1).list()->at(1), Value(" a "));
  EXPECT_EQ(runtime::table(runtime::Pub::ESGOAL).at(1).list()->at(2), Value(" Main "));
  EXPECT_EQ(runtime::table(runtime::Pub::ESSTEP).at(1).list()->size(), 4u);
}

TEST(ErrorMap, NothingIsMappedBeforeTheTablesExist) {
  MapTables::application().load();
  // The map rows stay loaded and only the bindings are replaced, by a value that is no list.
  runtime::pub(runtime::Pub::RESISTANCES) = false;
  EXPECT_EQ(QX_ESMAP("REYRYO1", 182), Value(""));
  // Builds the tables again, since the public variables are shared with later tests in this
  // process.
  runtime::QX_ON();
}

TEST(ErrorMap, ReachedByNameFromCallTexts) {
  errors::registerErrorProcedures();
  MapTables t = MapTables::application();
  t.load();
  EXPECT_EQ(platform::evaluate("QX_ESMAP('REYRYO1', 182)"), QX_ESMAP("REYRYO1", 182));
  // The three application steps plus this one give 4, which also shows that the call by name
  // appended a row.
  EXPECT_EQ(platform::evaluate("QX_ESASTEP('x', 'y', 1, 2)"), Value(t.steps.size() + 1));
}
