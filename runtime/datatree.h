// The data tree of each server: atoms, shells under an atom, subshells under
// a shell, and electrons, the named values of a subshell, in the electron
// store QX_VARS.
#pragma once

#include <array>

#include "platform/names.h"
#include "platform/text.h"
#include "platform/value.h"

namespace runtime {

using platform::Value;

// The ids of a subshell found by its three names. A level that finds no
// record leaves its id, and those below it, unset (NIL): every stored record
// has a numeric id, so NIL matches none of them, but it does match an
// electron stored with NIL at that level.
struct SubshellIds {
  Value atom;
  Value shell;
  Value subshell;
};

// Resolves three names among one server's records, each level searching
// only under the first match of the level above, with a text test per level.
SubshellIds resolveSubshell(const Value& server, const Value& atom, const Value& shell, const Value& subshell,
                            std::array<platform::TextTest, 3> tests);
// The same test at every level.
inline SubshellIds resolveSubshell(const Value& server, const Value& atom, const Value& shell, const Value& subshell,
                                   platform::TextTest test) {
  return resolveSubshell(server, atom, shell, subshell, {test, test, test});
}
// The selected subshell (QX_SELECT) of the active server.
SubshellIds selectedSubshell();

// True when a load may turn the name into a public variable and store that
// back: an identifier that, letter case aside, is neither TRUE nor FALSE
// (the program's flags) and does not begin with QX_ (the runtime's own
// state). The loads of subshells and records skip any other name silently.
bool loadableName(const Value& name);

// True when the electron belongs to the server and the subshell.
bool inSubshell(const platform::List& electron, const Value& server, const SubshellIds& ids);
// Appends an electron of the active server to the store, raising its
// electron counter for the id; returns the electron's store position.
size_t appendElectron(const SubshellIds& ids, const Value& type, const Value& name, const Value& value);

Value QX_NEWATOM(const Value& name);
Value QX_NEWSHELL(const Value& name);
Value QX_NEWSUBSHELL(const Value& name);
// A call with exactly two arguments stores the text "NULL" as the value.
Value QX_NEWVAR(platform::Args args);
Value QX_SELECT(const Value& level, const Value& name);
// Loads the selected subshell: every electron enters the domain, and each
// variable electron whose name loadableName takes becomes a public variable;
// storing back reads those variables into the electrons again.
Value QX_LOADSUBSHELL();
Value QX_UPLOADSUBSHELL();
Value QX_CNELE(const Value& name, const Value& type);
Value QX_GAAN();
Value QX_GASN();
Value QX_GASSN();

void registerDataTreeProcedures();

}  // namespace runtime
