#include "runtime/vdf.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/eval.h"
#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "runtime/cursor.h"
#include "runtime/datatree.h"
#include "runtime/memory.h"
#include "runtime/trace.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace {

std::string textOf(const Value& v) { return v.isText() ? v.text() : std::string(platform::trimmed(platform::fieldText(v))); }

// A subshell of a definition resolved into three slots: 0 where it fails.
void resolveInto(const ListRef& def, size_t atomField, size_t firstSlot) {
  SubshellIds ids;
  if (def) {
    ids = resolveSubshell(activeIndex(), def->at(atomField), def->at(atomField + 1), def->at(atomField + 2),
                          platform::Prefix | platform::Upper);
  }
  const Value* found[] = {&ids.atom, &ids.shell, &ids.subshell};
  for (size_t i = 0; i < 3; ++i) sys(firstSlot + i) = found[i]->isNil() ? Value(0) : *found[i];
}

SubshellIds idsAt(size_t firstSlot) { return {sys(firstSlot), sys(firstSlot + 1), sys(firstSlot + 2)}; }

SubshellIds dataIds() { return idsAt(Sys::VDF_DATA_ATOM); }

// A field cut from an electron name: the text before the first "_", the
// text up to the second, and the rest. A part the name lacks is empty.
Value fieldOf(const std::string& name) {
  size_t first = name.find('_');
  size_t second = first == std::string::npos ? std::string::npos : name.find('_', first + 1);
  auto part = [&](size_t from, size_t to) {
    return from == std::string::npos ? std::string() : name.substr(from, to == std::string::npos ? to : to - from);
  };
  return Value::listOf({name.substr(0, first), part(first == std::string::npos ? first : first + 1, second),
                        part(second == std::string::npos ? second : second + 1, std::string::npos)});
}

// The current record: the VDF_RECNO-th of the active server's electrons in
// the data subshell, counted through the store; null when there is none.
ListRef currentRecord(size_t* position = nullptr) {
  double recno = sys(Sys::VDF_RECNO).number();
  if (recno < 1) return {};
  SubshellIds ids = dataIds();
  List& store = table(Pub::VARS);
  double count = 0;
  for (size_t i = 1; i <= store.size(); ++i) {
    ListRef e = recordAt(store, i);
    if (inSubshell(*e, activeIndex(), ids) && ++count == recno) {
      if (position) *position = i;
      return e;
    }
  }
  return {};
}

List& fields() { return listIn(sys(Sys::VDF_FIELDS)); }
// The same, counted, for a walk that assigns variables as it goes.
ListRef fieldList() { return recordAt(listIn(pub(Pub::SYSMEM)), Sys::VDF_FIELDS); }

// The values of a record. A stray electron of the data subshell whose value
// is no list is an empty record: none.
ListRef valuesOf(const List& rec) {
  const Value& v = rec.at(Electron::ELECTRON_VALUE);
  return v.isList() ? v.list() : ListRef();
}

Value fieldPart(size_t k, size_t part) { return recordAt(fields(), k)->at(part); }

Value move(const char* name, Move m) {
  Frame f(name);
  Value& recno = sys(Sys::VDF_RECNO);
  recno = moved(recno.number(), sys(Sys::VDF_RECCOUNT).number(), m);
  return Value();
}

// From the current record to the last: the first on which the condition
// holds stays current with its values loaded.
void searchOn() {
  const Value cond = sys(Sys::SEARCH_COND);  // a copy: the walk assigns variables
  // Before any search there is no condition text to evaluate.
  if (!cond.isText()) {
    sys(Sys::SEARCH_FOUND) = false;
    return;
  }
  for (;;) {
    QX_LR();
    ListRef rec = currentRecord();
    // An empty record matches nothing: the search goes on past it.
    Value holds = rec && !valuesOf(*rec) ? Value(false) : platform::evaluate(cond.text());
    if (!holds.isLogical()) holds = platform::raiseArgument("search condition");
    if (holds.isTrue()) {
      sys(Sys::SEARCH_FOUND) = true;
      return;
    }
    if (sys(Sys::VDF_RECNO) == sys(Sys::VDF_RECCOUNT)) break;
    QX_GOTONR();
  }
  sys(Sys::SEARCH_FOUND) = false;
}

}  // namespace

Value QX_NVDF(const Value& name, const Value& detailsAtom, const Value& detailsShell, const Value& detailsSubshell,
              const Value& dataAtom, const Value& dataShell, const Value& dataSubshell) {
  Frame f("QX_NVDF");
  table(Pub::VDFSA).append(
      Value::listOf({name, detailsAtom, detailsShell, detailsSubshell, dataAtom, dataShell, dataSubshell}));
  auto joined = [](const Value& a, const Value& b, const Value& c) {
    return textOf(a) + " " + textOf(b) + " " + textOf(c);
  };
  showTraceLines({" Creating New Virtual Data File...", "", "", "     File Name :" + textOf(name),
                  "     Details in :" + joined(detailsAtom, detailsShell, detailsSubshell),
                  "     Data in :" + joined(dataAtom, dataShell, dataSubshell)});
  return Value();
}

Value QX_OVDF(const Value& name) {
  Frame f("QX_OVDF");
  // The file open, or one whose name begins with the given one: nothing.
  if (platform::matches(sys(Sys::VDF_NAME), name, platform::Prefix)) return Value();
  table(Pub::AREAS).append(Value::listOf({sys(Sys::AREA_NO), name}));
  sys(Sys::VDF_NAME) = name;
  ListRef def;
  List& defs = table(Pub::VDFSA);
  for (size_t i = defs.size(); i >= 1 && !def; --i) {
    ListRef d = recordAt(defs, i);
    if (platform::matches(d->at(Vdf::VDF_NAME), name, platform::Prefix)) def = d;
  }
  resolveInto(def, Vdf::DATA_ATOM, Sys::VDF_DATA_ATOM);
  resolveInto(def, Vdf::DET_ATOM, Sys::VDF_DET_ATOM);
  // The fields are appended after those of a file opened before.
  SubshellIds details = idsAt(Sys::VDF_DET_ATOM);
  if (!(details.atom == Value(0) || details.shell == Value(0) || details.subshell == Value(0))) {
    List& store = table(Pub::VARS);
    for (size_t i = 1; i <= store.size(); ++i) {
      ListRef e = recordAt(store, i);
      if (inSubshell(*e, activeIndex(), details) && e->at(Electron::ELECTRON_TYPE) == Value(1)) {
        fields().append(fieldOf(textOf(e->at(Electron::ELECTRON_NAME))));
      }
    }
  }
  sys(Sys::VDF_RECNO) = 0;
  double count = 0;
  SubshellIds data = dataIds();
  List& store = table(Pub::VARS);
  for (size_t i = 1; i <= store.size(); ++i) count += inSubshell(*recordAt(store, i), activeIndex(), data) ? 1 : 0;
  sys(Sys::VDF_RECCOUNT) = count;
  if (traceVisible()) {
    std::vector<std::string> lines = {" Open Virtual Data File...", "  " + textOf(name), "     Details :"};
    for (size_t k = 1; k <= fields().size(); ++k) {
      for (size_t part = Field::FIELD_NAME; part <= Field::FIELD_WIDTH; ++part) {
        lines.push_back(textOf(fieldPart(k, part)) + " ");
      }
    }
    showTraceLines(lines);
  }
  return Value();
}

Value QX_CVDF() {
  Frame f("QX_CVDF");
  sys(Sys::VDF_NAME) = "";
  sys(Sys::AREA_NO) = 0;
  sys(Sys::VDF_FIELDS) = Value::listOf();
  return Value();
}

Value QX_SAREA(const Value& n) { return writeSlot("QX_SAREA", Sys::AREA_NO, n); }

Value QX_GAANUM() { return readSlot("QX_GAANUM", Sys::AREA_NO); }

Value QX_GAVDFNAME() { return readSlot("QX_GAVDFNAME", Sys::VDF_NAME); }

Value QX_ADDNR() {
  Frame f("QX_ADDNR");
  Value& count = sys(Sys::VDF_RECCOUNT);
  count = count.number() + 1;
  sys(Sys::VDF_RECNO) = count;
  // A field of a type other than text or number holds nothing, so that
  // every later field keeps its place.
  ListRef values = List::make();
  for (size_t k = 1; k <= fields().size(); ++k) {
    std::string type = platform::upper(textOf(fieldPart(k, Field::FIELD_TYPE)));
    values->append(type.starts_with("C") ? Value("") : type.starts_with("N") ? Value(0) : Value());
  }
  appendElectron(dataIds(), 2, "DATA_BLOCK", values);
  return Value();
}

Value QX_DELTR() {
  Frame f("QX_DELTR");
  size_t position = 0;
  if (!currentRecord(&position)) return Value();
  table(Pub::VARS).remove(position);
  for (size_t slot : {Sys::VDF_RECNO, Sys::VDF_RECCOUNT}) sys(slot) = sys(slot).number() - 1;
  return Value();
}

Value QX_GOTOFR() { return move("QX_GOTOFR", Move::First); }
Value QX_GOTOLR() { return move("QX_GOTOLR", Move::Last); }
Value QX_GOTONR() { return move("QX_GOTONR", Move::Next); }
Value QX_GOTOPR() { return move("QX_GOTOPR", Move::Previous); }

Value QX_GRN() { return readSlot("QX_GRN", Sys::VDF_RECNO); }

Value QX_GRC() { return readSlot("QX_GRC", Sys::VDF_RECCOUNT); }

Value QX_LR() {
  Frame f("QX_LR");
  ListRef rec = currentRecord();
  if (!rec) return Value();
  ListRef values = valuesOf(*rec);
  ListRef defs = fieldList();
  for (size_t k = 1; k <= defs->size(); ++k) {
    Value name = recordAt(*defs, k)->at(Field::FIELD_NAME);
    if (!loadableName(name)) continue;
    // An empty record, or one shorter than the field list, loads nothing
    // into the rest.
    platform::assignPublic(name.text(), values && k <= values->size() ? values->at(k) : Value());
  }
  return Value();
}

Value QX_UR() {
  Frame f("QX_UR");
  ListRef rec = currentRecord();
  ListRef values = rec ? valuesOf(*rec) : ListRef();
  if (!values) return Value();
  ListRef defs = fieldList();
  // Every variable is read before the record changes: a missing one raises
  // with the record as it was.
  std::vector<std::pair<size_t, Value>> stored;
  for (size_t k = 1; k <= defs->size(); ++k) {
    Value name = recordAt(*defs, k)->at(Field::FIELD_NAME);
    if (loadableName(name)) stored.emplace_back(k, platform::readPublic(name.text()));
  }
  for (auto& [k, v] : stored) {
    // A record shorter than the field list grows, so no value is lost.
    while (values->size() < k) values->append(Value());
    values->set(k, std::move(v));
  }
  return Value();
}

Value QX_SEARABOUT(const Value& condition) {
  Frame f("QX_SEARABOUT");
  if (!condition.isText()) {
    platform::raiseArgument("search condition");
    return Value();
  }
  sys(Sys::SEARCH_COND) = condition;
  QX_GOTOFR();
  if (sys(Sys::VDF_RECCOUNT).number() < 1) {
    sys(Sys::SEARCH_FOUND) = false;
    return Value();
  }
  searchOn();
  return Value();
}

Value QX_SEAROTHER() {
  Frame f("QX_SEAROTHER");
  if (sys(Sys::VDF_RECNO) == sys(Sys::VDF_RECCOUNT)) {
    sys(Sys::SEARCH_FOUND) = false;
    return Value();
  }
  QX_GOTONR();
  searchOn();
  return Value();
}

Value QX_TAR() { return readSlot("QX_TAR", Sys::SEARCH_FOUND); }

void registerVdfProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_NVDF", adapt<QX_NVDF>},
      {"QX_OVDF", adapt<QX_OVDF>},
      {"QX_CVDF", adapt<QX_CVDF>},
      {"QX_SAREA", adapt<QX_SAREA>},
      {"QX_GAANUM", adapt<QX_GAANUM>},
      {"QX_GAVDFNAME", adapt<QX_GAVDFNAME>},
      {"QX_ADDNR", adapt<QX_ADDNR>},
      {"QX_DELTR", adapt<QX_DELTR>},
      {"QX_GOTOFR", adapt<QX_GOTOFR>},
      {"QX_GOTOLR", adapt<QX_GOTOLR>},
      {"QX_GOTONR", adapt<QX_GOTONR>},
      {"QX_GOTOPR", adapt<QX_GOTOPR>},
      {"QX_GRN", adapt<QX_GRN>},
      {"QX_GRC", adapt<QX_GRC>},
      {"QX_LR", adapt<QX_LR>},
      {"QX_UR", adapt<QX_UR>},
      {"QX_SEARABOUT", adapt<QX_SEARABOUT>},
      {"QX_SEAROTHER", adapt<QX_SEAROTHER>},
      {"QX_TAR", adapt<QX_TAR>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
