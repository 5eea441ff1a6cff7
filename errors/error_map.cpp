/*
 * Turns a procedure name and source line into the "Called From" text of a failure report. The
 * appending functions fill ESRES, ESGOAL and ESSTEP one row at a time. QX_ESMAP then finds the
 * name in RESISTANCES, which is only read here, and uses the address found there as the key into
 * the other three tables. These tables are shared state, and where several rows match, the
 * earliest wins.
 */
#include "errors/error_map.h"

#include <string>

#include "platform/frames.h"
#include "platform/text.h"
#include "runtime/memory.h"

namespace errors {

using runtime::Pub;

namespace {

constexpr auto kSameName = platform::Trimmed | platform::Upper;

// The mapping runs while a failure is reported: it reads the tables without
// raising, whatever they hold.
const Value& field(const Value& record, size_t pos) {
  // Static, because a reference to it is returned and must outlive the call.
  static const Value kNil;
  return record.isList() && pos <= record.list()->size() ? record.list()->at(pos) : kNil;
}

// Anything but a number counts as 0, so without a numeric base line the relative line equals the
// line itself.
double number(const Value& v) { return v.isNumber() ? v.number() : 0; }

// Must hold before mapFrame runs: firstRow dereferences the table's list unchecked.
bool tablesMade() {
  for (Pub p : {Pub::RESISTANCES, Pub::ESRES, Pub::ESGOAL, Pub::ESSTEP}) {
    if (!runtime::pub(p).isList()) return false;
  }
  return true;
}

// The first row, in list order, whose field at `pos` names `name` and that
// `accept` takes; nullptr when there is none.
template <class Accept>
const Value* firstRow(Pub table, size_t pos, const Value& name, Accept accept) {
  const platform::List& rows = *runtime::pub(table).list();
  for (size_t i = 1; i <= rows.size(); ++i) {
    const Value& row = rows.at(i);
    if (platform::matches(field(row, pos), name, kSameName) && accept(row)) return &row;
  }
  return nullptr;
}

const Value* firstRow(Pub table, size_t pos, const Value& name) {
  return firstRow(table, pos, name, [](const Value&) { return true; });
}

std::string mapFrame(const std::string& procName, double line) {
  Value name = procName + "()";
  const Value* binding = firstRow(Pub::RESISTANCES, runtime::Binding::FUNCTION_NAME, name);
  if (!binding) return "";
  const Value& address = field(*binding, runtime::Binding::RESISTANCE_ADDRESS);
  std::string result;
  const Value* goal = firstRow(Pub::ESGOAL, runtime::EsGoal::RESISTANCE_ADDRESS, address);
  if (goal) result += " Goal: " + platform::fieldText(field(*goal, runtime::EsGoal::GOAL_NAME));
  if (const Value* res = firstRow(Pub::ESRES, runtime::EsRes::RESISTANCE_ADDRESS, address)) {
    double rel = line - number(field(*res, runtime::EsRes::BASE_LINE));
    auto covers = [rel](const Value& step) {
      return number(field(step, runtime::EsStep::FIRST_LINE)) <= rel &&
             rel <= number(field(step, runtime::EsStep::LAST_LINE));
    };
    // A step is named only under a goal; without one the resistance and line still appear.
    const Value* step = goal ? firstRow(Pub::ESSTEP, runtime::EsStep::RESISTANCE_ADDRESS, address, covers) : nullptr;
    if (step) result += " Step: " + platform::fieldText(field(*step, runtime::EsStep::STEP_TEXT));
    result += " Resistance: " + platform::fieldText(address) + " Line: " + platform::numberTextTrimmed(rel) + " ( " +
              name.text() + " , " + platform::numberTextTrimmed(line) + " ) \r\n";
  }
  // With neither a goal nor an ESRES row the result stays empty, without the prefix.
  if (!platform::trimmed(result).empty()) result = "Called From: " + result;
  return result;
}

// Gives the new row's position, counted from 1.
Value append(Pub table, std::initializer_list<Value> row) {
  platform::List& rows = runtime::table(table);
  rows.append(Value::listOf(row));
  return rows.size();
}

}  // namespace

Value QX_ESARES(const Value& address, const Value& baseLine) {
  platform::Frame f("QX_ESARES");
  return append(Pub::ESRES, {address, baseLine});
}

Value QX_ESAGOAL(const Value& address, const Value& goalName) {
  platform::Frame f("QX_ESAGOAL");
  return append(Pub::ESGOAL, {address, goalName});
}

Value QX_ESASTEP(const Value& address, const Value& stepText, const Value& firstLine, const Value& lastLine) {
  platform::Frame f("QX_ESASTEP");
  return append(Pub::ESSTEP, {address, stepText, firstLine, lastLine});
}

Value QX_ESMAP(const Value& procName, const Value& line) {
  platform::Frame f("QX_ESMAP");
  if (!tablesMade() || !procName.isText()) return "";
  return mapFrame(procName.text(), number(line));
}

}  // namespace errors
