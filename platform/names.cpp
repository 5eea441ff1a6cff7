/*
 * Holds the process-wide tables of public variables and procedures, found by name in any letter
 * case. Map elements stay in place as a table grows, so callers may keep pointers to them.
 * Clearing the variables raises a generation number that tells such holders to look again, while
 * procedures are only added or updated.
 */
#include "platform/names.h"

#include <unordered_map>

#include "platform/error.h"
#include "platform/text.h"

namespace platform {

namespace {

// Hashes a name as if it were upper-cased, so that lookups need no copy.
struct FoldedHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    size_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(upper(c))) * 1099511628211ull;
    return h;
  }
};

// Must agree with FoldedHash: names that match here have to hash alike, or lookups would miss
// them.
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return textMatch(a, b, Upper); }
};

template <class T>
using NameMap = std::unordered_map<std::string, T, FoldedHash, FoldedEqual>;

NameMap<Value>& variables() {
  static NameMap<Value> m;
  return m;
}

NameMap<ProcedureEntry>& procedures() {
  static NameMap<ProcedureEntry> m;
  return m;
}

// Takes writes meant for a badly formed name; reset at each request, so an earlier write does not
// show.
Value& scratchVariable() {
  static Value v;
  v = false;
  return v;
}

}  // namespace

bool validName(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

Value& publicVariable(std::string_view name) {
  auto& vars = variables();
  // Looked up before the name is checked, so only a name not yet in the table pays for the check.
  if (auto it = vars.find(name); it != vars.end()) return it->second;
  if (!validName(name)) {
    raiseFault(Fault::BadName, name);
    return scratchVariable();
  }
  return vars.emplace(upper(name), Value(false)).first->second;
}

Value* findPublic(std::string_view name) {
  auto& vars = variables();
  auto it = vars.find(name);
  return it == vars.end() ? nullptr : &it->second;
}

Value readPublic(std::string_view name) {
  if (Value* v = findPublic(name)) return *v;
  return raiseFault(Fault::NoVariable, name);
}

void assignPublic(std::string_view name, Value v) { publicVariable(name) = std::move(v); }

void clearPublicVariables() {
  ++detail::publicGeneration;
  // These references keep the lists alive past the clear() below, so they can still be reached and
  // emptied.
  std::vector<ListRef> held;
  for (auto& [name, v] : variables())
    if (v.isList()) held.push_back(v.list());
  variables().clear();
  emptyLists(std::move(held));  // with any cycle through them
}

void registerProcedure(std::string_view name, Procedure fn, Passing passing) {
  auto& procs = procedures();
  if (auto it = procs.find(name); it != procs.end()) {
    // Changed in place, so parsed texts that already hold this entry call the new function.
    it->second.fn = fn;
    it->second.passing = passing;
    return;
  }
  std::string key = upper(name);
  procs.emplace(key, ProcedureEntry{key, fn, passing});
}

void registerProcedures(std::span<const ProcedureDef> defs) {
  for (const auto& d : defs) registerProcedure(d.name, d.fn, d.passing);
}

const ProcedureEntry* findProcedure(std::string_view name) {
  auto& procs = procedures();
  auto it = procs.find(name);
  return it == procs.end() ? nullptr : &it->second;
}

Value raiseNoFunction(std::string_view name) { return raiseFault(Fault::NoFunction, name); }

Value callByName(std::string_view name, Args args) {
  // Blanks at the end do not count in the lookup, but an error names the text as given.
  std::string_view bare = trimmedRight(name);
  const ProcedureEntry* p = validName(bare) ? findProcedure(bare) : nullptr;
  if (!p) return raiseNoFunction(name);
  return invoke(*p, args);
}

}  // namespace platform
