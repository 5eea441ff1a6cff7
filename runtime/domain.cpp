#include "runtime/domain.h"

#include <algorithm>
#include <vector>

#include "platform/error.h"
#include "platform/eval.h"
#include "platform/frames.h"
#include "platform/names.h"
#include "platform/whole.h"
#include "runtime/cursor.h"
#include "runtime/datatree.h"
#include "runtime/memory.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace {

List& domain() { return listIn(sys(Sys::DOMAIN_LIST)); }

// The cursor as every procedure reads it: a position beyond the list, left
// when the list shrank under it, is no position, and so is a number that
// names no position at all.
size_t cursor() { return platform::positionIn(sys(Sys::DOMAIN_POS).number(), domain().size()); }

// The current entry: a store position, or 0 when there is none.
double currentEntry() {
  size_t pos = cursor();
  if (pos == 0) return 0;
  const Value& entry = domain().at(pos);
  return entry.isNumber() ? entry.number() : 0;
}

// The store position an entry names; 0 for 0, a position beyond the store
// and any number that is no position.
size_t storePosition(double entry) { return platform::positionIn(entry, table(Pub::VARS).size()); }

// The electron an entry names; null where it names no store position.
ListRef electronAt(double entry) {
  size_t pos = storePosition(entry);
  return pos ? recordAt(table(Pub::VARS), pos) : ListRef();
}

Value move(const char* name, Move m) {
  Frame f(name);
  sys(Sys::DOMAIN_POS) = moved(cursor(), static_cast<double>(domain().size()), m);
  return Value();
}

// The list of the open electron list: LIST_NAME, a text that reaches it when
// evaluated (normally a variable name). Null while no list is open.
ListRef openElectronList() {
  const Value& name = sys(Sys::LIST_NAME);
  if (!name.isText()) return {};
  Value list = platform::evaluate(name.text());
  if (list.isList()) return list.list();
  platform::raiseArgument("electron list");
  return {};
}

}  // namespace

Value QX_EID() {
  Frame f("QX_EID");
  return currentEntry();
}

Value QX_ENUM() {
  Frame f("QX_ENUM");
  return cursor();
}

Value QX_AEC() {
  Frame f("QX_AEC");
  return domain().size();
}

Value QX_ENAME() {
  Frame f("QX_ENAME");
  ListRef e = electronAt(currentEntry());
  return e ? e->at(Electron::ELECTRON_NAME) : Value("");
}

Value QX_EVALUE() {
  Frame f("QX_EVALUE");
  ListRef e = electronAt(currentEntry());
  return e ? e->at(Electron::ELECTRON_VALUE) : Value("");
}

Value QX_SEVALUE(const Value& value) {
  Frame f("QX_SEVALUE");
  if (ListRef e = electronAt(currentEntry())) e->at(Electron::ELECTRON_VALUE) = value;
  return Value();
}

Value QX_GTFE() { return move("QX_GTFE", Move::First); }
Value QX_GTLE() { return move("QX_GTLE", Move::Last); }
Value QX_GTNE() { return move("QX_GTNE", Move::Next); }
Value QX_GTPE() { return move("QX_GTPE", Move::Previous); }

Value QX_DAE() {
  Frame f("QX_DAE");
  size_t pos = cursor();
  if (pos == 0) return Value();
  List& d = domain();
  double e = currentEntry();
  d.remove(pos);
  sys(Sys::DOMAIN_POS) = pos - 1;
  // An entry that names no electron leaves the domain, and nothing else goes.
  if (!electronAt(e)) return Value();
  table(Pub::VARS).remove(storePosition(e));
  for (size_t i = 1; i <= d.size(); ++i) {
    Value& entry = d.at(i);
    if (entry.isNumber() && entry.number() > e) entry = entry.number() - 1;
  }
  return Value();
}

Value QX_DAAE() {
  Frame f("QX_DAAE");
  List& d = domain();
  if (d.empty()) return Value();
  // Each named electron once, from the highest position down, so that the
  // positions still to remove keep naming what they named.
  std::vector<size_t> positions;
  for (size_t i = 1; i <= d.size(); ++i) {
    const Value& entry = d.at(i);
    if (entry.isNumber() && electronAt(entry.number())) positions.push_back(storePosition(entry.number()));
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  List& store = table(Pub::VARS);
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) store.remove(*it);
  sys(Sys::DOMAIN_LIST) = Value::listOf();
  sys(Sys::DOMAIN_POS) = 0;
  return Value();
}

Value QX_OEL(const Value& name) { return writeSlot("QX_OEL", Sys::LIST_NAME, name); }

Value QX_CEL(const Value&) {
  Frame f("QX_CEL");
  sys(Sys::LIST_NAME) = 0;
  return Value();
}

Value QX_AETL() {
  Frame f("QX_AETL");
  double e = currentEntry();
  if (ListRef list = openElectronList()) list->append(e);
  return Value();
}

Value QX_DEFL() {
  Frame f("QX_DEFL");
  Value e = currentEntry();
  ListRef list = openElectronList();
  if (!list) return Value();
  for (size_t i = list->size(); i >= 1; --i) {
    if (list->at(i) == e) list->remove(i);
  }
  return Value();
}

Value QX_SETDOMAIN(const Value& list) {
  Frame f("QX_SETDOMAIN");
  // Anything else would leave no domain to walk: it installs a new list.
  sys(Sys::DOMAIN_LIST) = list.isList() ? list : Value::listOf();
  sys(Sys::DOMAIN_POS) = 0;
  return Value();
}

Value QX_CLOSEDOMAIN(const Value&) {
  Frame f("QX_CLOSEDOMAIN");
  sys(Sys::DOMAIN_LIST) = Value::listOf();
  sys(Sys::DOMAIN_POS) = 0;
  return Value();
}

Value QX_PUSH(const Value& value) {
  Frame f("QX_PUSH");
  QX_CNELE("ANY_NAME", 2);
  return QX_SEVALUE(value);
}

Value QX_POP() {
  Frame f("QX_POP");
  QX_GTLE();
  Value v = QX_EVALUE();
  QX_DAE();
  return v;
}

Value QX_FRONT() {
  Frame f("QX_FRONT");
  QX_GTFE();
  Value v = QX_EVALUE();
  QX_DAE();
  return v;
}

void registerDomainProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_EID", adapt<QX_EID>},
      {"QX_ENUM", adapt<QX_ENUM>},
      {"QX_AEC", adapt<QX_AEC>},
      {"QX_ENAME", adapt<QX_ENAME>},
      {"QX_EVALUE", adapt<QX_EVALUE>},
      {"QX_SEVALUE", adapt<QX_SEVALUE>},
      {"QX_GTFE", adapt<QX_GTFE>},
      {"QX_GTLE", adapt<QX_GTLE>},
      {"QX_GTNE", adapt<QX_GTNE>},
      {"QX_GTPE", adapt<QX_GTPE>},
      {"QX_DAE", adapt<QX_DAE>},
      {"QX_DAAE", adapt<QX_DAAE>},
      {"QX_OEL", adapt<QX_OEL>},
      {"QX_CEL", adapt<QX_CEL>},
      {"QX_AETL", adapt<QX_AETL>},
      {"QX_DEFL", adapt<QX_DEFL>},
      {"QX_SETDOMAIN", adapt<QX_SETDOMAIN>},
      {"QX_CLOSEDOMAIN", adapt<QX_CLOSEDOMAIN>},
      {"QX_PUSH", adapt<QX_PUSH>},
      {"QX_POP", adapt<QX_POP>},
      {"QX_FRONT", adapt<QX_FRONT>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
