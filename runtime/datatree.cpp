/*
 * Keeps each server's atoms, shells, subshells and electrons as flat rows in tables shared by all
 * servers, linked by ids rather than nested. The declaring procedures call declare, and the
 * functions in effects write the rows, taking parent ids from the server's counters, so parents
 * must be declared first. Selection stores only names, which are resolved to ids when a load, an
 * upload or QX_CNELE needs them. A load copies variable electrons into public variables and lists
 * the subshell's store positions as the domain; an upload copies the variables back and empties
 * the domain.
 */
#include "runtime/datatree.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/frames.h"
#include "runtime/declarations.h"
#include "runtime/memory.h"
#include "runtime/modes.h"
#include "runtime/trace.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::TextTest;
using platform::adapt;
using platform::arg;

namespace {

// The id field of the first record of a level that belongs to the server,
// has the parents given, and whose name passes the test.
Value findLevel(Pub t, const Value& server, std::initializer_list<std::pair<size_t, const Value*>> parents,
                size_t nameField, size_t idField, const Value& name, TextTest test) {
  List& records = table(t);
  for (size_t i = 1; i <= records.size(); ++i) {
    ListRef rec = recordAt(records, i);
    if (!(rec->at(1) == server)) continue;
    bool under = true;
    for (auto [field, id] : parents) under = under && rec->at(field) == *id;
    // Table order settles ties: under a prefix test, CUS finds CUSTOMER if that row stands before
    // one named CUS.
    if (under && platform::matches(rec->at(nameField), name, test)) return rec->at(idField);
  }
  return Value();
}

// The electrons of the selected subshell with their store positions,
// gathered before a load assigns anything, so that no walk of the store
// spans an assignment.
std::vector<std::pair<size_t, ListRef>> selectedElectrons() {
  SubshellIds ids = selectedSubshell();
  std::vector<std::pair<size_t, ListRef>> found;
  List& store = table(Pub::VARS);
  for (size_t i = 1; i <= store.size(); ++i) {
    ListRef e = recordAt(store, i);
    if (inSubshell(*e, activeIndex(), ids)) found.emplace_back(i, std::move(e));
  }
  return found;
}

bool loadedVariable(const List& e) {
  // Type 1 is the one newElectron traces as VARIABLE. Load and upload share this test, so an
  // upload reads back the same kind of electron that a load assigns.
  return e.at(Electron::ELECTRON_TYPE) == Value(1) && loadableName(e.at(Electron::ELECTRON_NAME));
}

}  // namespace

bool loadableName(const Value& name) {
  if (!name.isText() || !platform::validName(name.text())) return false;
  // Folding to upper case makes true and qx_vars refused like TRUE and QX_VARS; QXRATE, without
  // the underscore, passes.
  std::string n = platform::upper(name.text());
  return n != "TRUE" && n != "FALSE" && !n.starts_with("QX_");
}

SubshellIds resolveSubshell(const Value& server, const Value& atom, const Value& shell, const Value& subshell,
                            std::array<TextTest, 3> tests) {
  SubshellIds ids;
  ids.atom = findLevel(Pub::ATOMS, server, {}, Atom::ATOM_NAME, Atom::ATOM_ID, atom, tests[0]);
  // Stopping here leaves the lower ids NIL. The search never goes back: if the first matching atom
  // lacks the shell, a later atom that also matches is not tried.
  if (ids.atom.isNil()) return ids;
  ids.shell = findLevel(Pub::SHELLS, server, {{Shell::ATOM_ID, &ids.atom}}, Shell::SHELL_NAME, Shell::SHELL_ID, shell,
                        tests[1]);
  if (ids.shell.isNil()) return ids;
  ids.subshell = findLevel(Pub::SUBSHELLS, server, {{Subshell::ATOM_ID, &ids.atom}, {Subshell::SHELL_ID, &ids.shell}},
                           Subshell::SUBSHELL_NAME, Subshell::SUBSHELL_ID, subshell, tests[2]);
  return ids;
}

SubshellIds selectedSubshell() {
  // Resolved afresh from the names at each call, so the result follows the active server and rows
  // added since the selection.
  return resolveSubshell(activeIndex(), sys(Sys::SEL_ATOM), sys(Sys::SEL_SHELL), sys(Sys::SEL_SUBSHELL),
                         platform::Prefix | platform::Upper);
}

bool inSubshell(const List& e, const Value& server, const SubshellIds& ids) {
  // Ids come from per-server counters, so two servers can both have atom 1, shell 1; the server
  // index must be compared too.
  return e.at(Electron::SERVER_INDEX) == server && e.at(Electron::ATOM_ID) == ids.atom &&
         e.at(Electron::SHELL_ID) == ids.shell && e.at(Electron::SUBSHELL_ID) == ids.subshell;
}

size_t appendElectron(const SubshellIds& ids, const Value& type, const Value& name, const Value& value) {
  Value id = raiseCounter(Server::ELECTRONS_NUMBER);
  List& store = table(Pub::VARS);
  store.append(Value::listOf({activeIndex(), ids.atom, ids.shell, ids.subshell, id, type, name, value}));
  // After the append the store's length is the new electron's 1-based position. It differs from
  // the id, which counts within one server: id 2 may stand at position 40.
  return store.size();
}

namespace effects {

void newAtom(Args a) {
  Value id = raiseCounter(Server::ATOMS_NUMBER);
  table(Pub::ATOMS).append(Value::listOf({activeIndex(), id, arg(a, 0)}));
  showTrace(" Creating New ATOM...",
            {{" ATOM NAME                : ", arg(a, 0)}, {" ATOM ID                  : ", id}});
}

void newShell(Args a) {
  Value id = raiseCounter(Server::SHELLS_NUMBER);
  Value atom = serverField(Server::ATOMS_NUMBER);
  table(Pub::SHELLS).append(Value::listOf({activeIndex(), atom, id, arg(a, 0)}));
  showTrace(" Creating New SHELL...", {{" ATOM ID                : ", atom},
                                        {" SHELL ID               : ", id},
                                        {" SHELL NAME             : ", arg(a, 0)}});
}

void newSubshell(Args a) {
  Value id = raiseCounter(Server::SUBSHELLS_NUMBER);
  Value atom = serverField(Server::ATOMS_NUMBER);
  Value shell = serverField(Server::SHELLS_NUMBER);
  table(Pub::SUBSHELLS).append(Value::listOf({activeIndex(), atom, shell, id, arg(a, 0)}));
  showTrace(" Creating New SUBSHELL...", {{" ATOM ID                : ", atom},
                                           {" SHELL ID               : ", shell},
                                           {" SUBSHELL ID            : ", id},
                                           {" SUBSHELL NAME          : ", arg(a, 0)}});
}

void newElectron(Args a) {
  Value value = a.size() == 2 ? Value("NULL") : arg(a, 2);
  SubshellIds parents{serverField(Server::ATOMS_NUMBER), serverField(Server::SHELLS_NUMBER),
                      serverField(Server::SUBSHELLS_NUMBER)};
  // The call gives name then type, while the row holds type then name, hence the swapped
  // arguments.
  size_t pos = appendElectron(parents, arg(a, 1), arg(a, 0), value);
  if (!traceVisible()) return;
  ListRef e = recordAt(table(Pub::VARS), pos);
  static constexpr const char* kHeaders[] = {" Creating New ELECTRON(VARIABLE)...", " Creating New ELECTRON(DATABLOCK)...",
                                             " Creating New ELECTRON(REFRENCE)..."};
  std::optional<std::string_view> header;
  const Value& type = e->at(Electron::ELECTRON_TYPE);
  for (int t = 1; t <= 3; ++t) {
    if (type == Value(t)) header = kHeaders[t - 1];
  }
  showTrace(header, {{" ATOM ID                : ", e->at(Electron::ATOM_ID)},
                     {" SHELL ID               : ", e->at(Electron::SHELL_ID)},
                     {" SUBSHELL ID            : ", e->at(Electron::SUBSHELL_ID)},
                     {" ELECTRON ID            : ", e->at(Electron::ELECTRON_ID)},
                     {" ELECTRON TYPE          : ", type},
                     {" ELECTRON NAME          : ", e->at(Electron::ELECTRON_NAME)}});
}

}  // namespace effects

namespace {

Value declareWith(const char* name, Decl d, Args args) {
  Frame f(name);
  declare(d, args);
  return Value();
}

}  // namespace

Value QX_NEWATOM(const Value& name) { return declareWith("QX_NEWATOM", Decl::NEWATOM, Args(&name, 1)); }
Value QX_NEWSHELL(const Value& name) { return declareWith("QX_NEWSHELL", Decl::NEWSHELL, Args(&name, 1)); }
Value QX_NEWSUBSHELL(const Value& name) { return declareWith("QX_NEWSUBSHELL", Decl::NEWSUBSHELL, Args(&name, 1)); }
Value QX_NEWVAR(Args args) { return declareWith("QX_NEWVAR", Decl::NEWVAR, args); }

Value QX_SELECT(const Value& level, const Value& name) {
  Frame f("QX_SELECT");
  static constexpr size_t kSlots[] = {Sys::SEL_ATOM, Sys::SEL_SHELL, Sys::SEL_SUBSHELL};
  for (int l = 1; l <= 3; ++l) {
    // A level other than 1, 2 or 3 changes nothing, and choosing a new atom leaves the shell and
    // subshell names standing, to be looked up under the new atom.
    if (level == Value(l)) sys(kSlots[l - 1]) = name;
  }
  return Value();
}

Value QX_LOADSUBSHELL() {
  Frame f("QX_LOADSUBSHELL");
  auto electrons = selectedElectrons();
  ListRef domain = List::make();
  for (const auto& [pos, e] : electrons) domain->append(pos);
  // The position must be set before the next line moves the list away, since it depends on whether
  // domain is empty.
  sys(Sys::DOMAIN_POS) = domain->empty() ? 0 : 1;
  sys(Sys::DOMAIN_LIST) = std::move(domain);
  // The domain already stands when the assignments begin. Electrons of the same name are assigned
  // in store order, so the last one's value remains.
  for (const auto& [pos, e] : electrons) {
    if (loadedVariable(*e)) platform::assignPublic(e->at(Electron::ELECTRON_NAME).text(), e->at(Electron::ELECTRON_VALUE));
  }
  return Value();
}

Value QX_UPLOADSUBSHELL() {
  Frame f("QX_UPLOADSUBSHELL");
  // The selection is resolved again here, so values go to the subshell selected now, whatever was
  // loaded before.
  auto electrons = selectedElectrons();
  // Every variable is read before anything changes: a missing one raises
  // with the domain and the electrons as they were.
  std::vector<std::pair<ListRef, Value>> values;
  for (const auto& [pos, e] : electrons) {
    if (loadedVariable(*e)) values.emplace_back(e, platform::readPublic(e->at(Electron::ELECTRON_NAME).text()));
  }
  sys(Sys::DOMAIN_LIST) = Value::listOf();
  sys(Sys::DOMAIN_POS) = 0;
  for (auto& [e, v] : values) e->at(Electron::ELECTRON_VALUE) = std::move(v);
  return Value();
}

Value QX_CNELE(const Value& name, const Value& type) {
  Frame f("QX_CNELE");
  // The domain first: a slot that holds no list raises before an electron
  // is made that no entry would name.
  List& domain = listIn(sys(Sys::DOMAIN_LIST));
  // A selection that resolves only in part still gets its electron, stored with NIL at the levels
  // not found. The domain entry is the store position, as in a load.
  domain.append(appendElectron(selectedSubshell(), type, name, "NULL"));
  sys(Sys::DOMAIN_POS) = domain.size();
  return Value();
}

// Gives the name as QX_SELECT stored it: after selecting by the prefix CUS, the answer is CUS, not
// the full atom name.
Value QX_GAAN() { return readSlot("QX_GAAN", Sys::SEL_ATOM); }

Value QX_GASN() { return readSlot("QX_GASN", Sys::SEL_SHELL); }

Value QX_GASSN() { return readSlot("QX_GASSN", Sys::SEL_SUBSHELL); }

void registerDataTreeProcedures() {
  // QX_NEWVAR is registered without adapt because it takes Args itself, which keeps the argument
  // count that newElectron tests for two.
  static const platform::ProcedureDef kProcs[] = {
      {"QX_NEWATOM", adapt<QX_NEWATOM>},
      {"QX_NEWSHELL", adapt<QX_NEWSHELL>},
      {"QX_NEWSUBSHELL", adapt<QX_NEWSUBSHELL>},
      {"QX_NEWVAR", QX_NEWVAR},
      {"QX_SELECT", adapt<QX_SELECT>},
      {"QX_LOADSUBSHELL", adapt<QX_LOADSUBSHELL>},
      {"QX_UPLOADSUBSHELL", adapt<QX_UPLOADSUBSHELL>},
      {"QX_CNELE", adapt<QX_CNELE>},
      {"QX_GAAN", adapt<QX_GAAN>},
      {"QX_GASN", adapt<QX_GASN>},
      {"QX_GASSN", adapt<QX_GASSN>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
