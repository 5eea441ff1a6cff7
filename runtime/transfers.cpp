/*
 * Copies, moves and renames electron records in the single VARS list. The four transfer procedures
 * share one path: transfer resolves both subshells to ids, then runs copy, which appends new
 * records, or move, which rewrites the ids in place. The short forms take their source from the
 * selection slots, the long ones from their arguments. QX_ADDMARK resolves its subshell by its own
 * matching rules and changes names only after checking them all.
 */
#include "runtime/transfers.h"

#include <vector>

#include "platform/error.h"
#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "runtime/datatree.h"
#include "runtime/memory.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace {

// Transfers match every level by its beginning, untrimmed.
SubshellIds named(const Value& atom, const Value& shell, const Value& subshell) {
  return resolveSubshell(activeIndex(), atom, shell, subshell, platform::Prefix | platform::Upper);
}

// Electrons of a type other than 1 are passed over by copying, moving and marking alike.
bool variableIn(const List& e, const SubshellIds& ids) {
  return inSubshell(e, activeIndex(), ids) && e.at(Electron::ELECTRON_TYPE) == Value(1);
}

void copy(const SubshellIds& from, const SubshellIds& to) {
  List& store = table(Pub::VARS);
  // Counted once: the copies are not looked at again, so copying a subshell
  // into itself copies each electron once.
  const size_t count = store.size();
  // Records count from 1. With five in the store and two matching, the loop ends at 5 and never
  // visits the two it added.
  for (size_t i = 1; i <= count; ++i) {
    ListRef e = recordAt(store, i);
    if (variableIn(*e, from)) {
      appendElectron(to, e->at(Electron::ELECTRON_TYPE), e->at(Electron::ELECTRON_NAME),
                     e->at(Electron::ELECTRON_VALUE));
    }
  }
}

void move(const SubshellIds& from, const SubshellIds& to) {
  List& store = table(Pub::VARS);
  // Nothing is added or removed here, so the size holds still and each record keeps its place in
  // the list. A move into the same subshell writes back equal ids.
  for (size_t i = 1; i <= store.size(); ++i) {
    ListRef e = recordAt(store, i);
    if (!variableIn(*e, from)) continue;
    e->at(Electron::ATOM_ID) = to.atom;
    e->at(Electron::SHELL_ID) = to.shell;
    e->at(Electron::SUBSHELL_ID) = to.subshell;
  }
}

}  // namespace

namespace {

using Transfer = void (*)(const SubshellIds& from, const SubshellIds& to);

// Resolves the target, then the source, and transfers.
Value transfer(const char* name, Transfer op, const Value& srcAtom, const Value& srcShell, const Value& srcSubshell,
               const Value& dstAtom, const Value& dstShell, const Value& dstSubshell) {
  Frame f(name);
  // Kept in a local because C++ leaves the order of evaluating arguments open; this way the target
  // is resolved before the source.
  SubshellIds to = named(dstAtom, dstShell, dstSubshell);
  op(named(srcAtom, srcShell, srcSubshell), to);
  return Value();
}

}  // namespace

Value QX_COPYTA(const Value& atom, const Value& shell, const Value& subshell) {
  return transfer("QX_COPYTA", copy, sys(Sys::SEL_ATOM), sys(Sys::SEL_SHELL), sys(Sys::SEL_SUBSHELL), atom, shell,
                  subshell);
}

Value QX_ACOPYTA(const Value& srcAtom, const Value& srcShell, const Value& srcSubshell, const Value& dstAtom,
                 const Value& dstShell, const Value& dstSubshell) {
  return transfer("QX_ACOPYTA", copy, srcAtom, srcShell, srcSubshell, dstAtom, dstShell, dstSubshell);
}

Value QX_MOVETA(const Value& atom, const Value& shell, const Value& subshell) {
  return transfer("QX_MOVETA", move, sys(Sys::SEL_ATOM), sys(Sys::SEL_SHELL), sys(Sys::SEL_SUBSHELL), atom, shell,
                  subshell);
}

Value QX_AMOVETA(const Value& srcAtom, const Value& srcShell, const Value& srcSubshell, const Value& dstAtom,
                 const Value& dstShell, const Value& dstSubshell) {
  return transfer("QX_AMOVETA", move, srcAtom, srcShell, srcSubshell, dstAtom, dstShell, dstSubshell);
}

Value QX_ADDMARK(const Value& mark, const Value& atom, const Value& shell, const Value& subshell) {
  Frame f("QX_ADDMARK");
  using platform::Exact, platform::Prefix, platform::Trimmed, platform::Upper;
  // One match mode for each level: atom and subshell must match whole, the shell by its beginning,
  // all of them trimmed, unlike in named().
  SubshellIds ids =
      resolveSubshell(activeIndex(), atom, shell, subshell, {Exact | Trimmed | Upper, Prefix | Trimmed | Upper,
                                                              Exact | Trimmed | Upper});
  // Every name is checked before the first one changes: a mark or a name
  // that is no text raises with the names as they were.
  bool texts = mark.isText();
  // Holds the matching records, so the second pass renames them without searching again.
  std::vector<ListRef> marked;
  List& store = table(Pub::VARS);
  // The scan stops at the first name that is no text; a mark that is no text skips it altogether.
  for (size_t i = 1; i <= store.size() && texts; ++i) {
    ListRef e = recordAt(store, i);
    if (!variableIn(*e, ids)) continue;
    texts = e->at(Electron::ELECTRON_NAME).isText();
    marked.push_back(std::move(e));
  }
  if (!texts) {
    platform::raiseArgument("electron name");
    return Value();
  }
  // The mark "X_  " turns the name "TOTAL  " into "X_TOTAL". A second call with it gives
  // "X_X_TOTAL", since a mark already there is not looked for.
  std::string prefix(platform::trimmed(mark.text()));
  for (const ListRef& e : marked) {
    Value& name = e->at(Electron::ELECTRON_NAME);
    // The new text is complete before the assignment replaces the old name it is built from.
    name = prefix + std::string(platform::trimmed(name.text()));
  }
  return Value();
}

// The names listed here are the same texts that the procedures give their frames, so a rename has
// to change both.
void registerTransferProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_COPYTA", adapt<QX_COPYTA>},
      {"QX_ACOPYTA", adapt<QX_ACOPYTA>},
      {"QX_MOVETA", adapt<QX_MOVETA>},
      {"QX_AMOVETA", adapt<QX_AMOVETA>},
      {"QX_ADDMARK", adapt<QX_ADDMARK>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
