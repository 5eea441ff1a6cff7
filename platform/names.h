// Public variables and procedures, found by name with the letters a to z
// upper-cased and nothing else folded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/guard.h"
#include "platform/value.h"

namespace platform {

// --- Public variables --------------------------------------------------
// A public variable is created holding false and lives until the process
// ends (or the store is cleared), so a reference to it stays valid.

// The variable of that name, created (holding false) when it does not
// exist. A name that is no valid variable name raises an argument error.
Value& publicVariable(std::string_view name);
// The variable, or nullptr when it does not exist.
Value* findPublic(std::string_view name);
// Reads the variable; a missing one raises "variable does not exist".
Value readPublic(std::string_view name);
// Creates the variable when needed, then assigns it.
void assignPublic(std::string_view name, Value v);
// A letter or underscore, then letters, digits and underscores.
bool validName(std::string_view name);

// Removes every public variable, as if the process had started afresh, for
// a program run again in the same process (each test of a test program).
// References kept to variables are void afterwards: their holders compare
// publicGeneration() with the one they found them in, and look again.
void clearPublicVariables();
namespace detail {
inline uint64_t publicGeneration = 0;
}
inline uint64_t publicGeneration() { return detail::publicGeneration; }

// --- Procedures -------------------------------------------------------
// Arguments as given: a procedure can tell how many there were. A missing
// argument reads as NIL through arg().
using Args = std::span<const Value>;
using Procedure = Value (*)(Args);

inline const Value& arg(Args a, size_t i) {
  static const Value kNil;
  return i < a.size() ? a[i] : kNil;
}

// How a call passes a lone argument that is a variable: as a copy, or as
// the variable itself, for a procedure that hands out the address of its
// argument's characters (a copy's would be gone when the call returns).
enum class Passing : uint8_t { Copy, InPlace };

struct ProcedureEntry {
  std::string name;  // upper-case
  Procedure fn = nullptr;
  Passing passing = Passing::Copy;
};

// Registers a procedure under its upper-case name. Registering a name again
// replaces its procedure; an entry, once made, stays at its address.
void registerProcedure(std::string_view name, Procedure fn, Passing passing = Passing::Copy);

struct ProcedureDef {
  const char* name;
  Procedure fn;
  Passing passing = Passing::Copy;
};

// A procedure from a C++ function of Values: adapt<QX_CALLR> calls
// QX_CALLR(arg(a, 0)). Arguments not given read as NIL.
template <class F>
struct Arity;
template <class R, class... P>
struct Arity<R (*)(P...)> {
  static constexpr size_t value = sizeof...(P);
};
template <auto F, size_t... I>
Value callWith([[maybe_unused]] Args a, std::index_sequence<I...>) {
  return F(arg(a, I)...);
}
template <auto F>
Value adapt(Args a) {
  return callWith<F>(a, std::make_index_sequence<Arity<decltype(F)>::value>{});
}
void registerProcedures(std::span<const ProcedureDef> defs);

// The entry, or nullptr when no procedure has that name.
const ProcedureEntry* findProcedure(std::string_view name);

// Calls a procedure of the program. Every call by name or from a text goes
// through here, so the guard of guard.h stands on every route by which a
// program can call itself.
inline Value invoke(const ProcedureEntry& p, Args args) {
  return guardedCall(p.name, [&] { return p.fn(args); });
}

// Runs a procedure by its bare name, as settings name start functions: the
// name, optionally followed by blanks, is no expression and is never
// evaluated. A name that no procedure has raises "undefined function".
Value callByName(std::string_view name, Args args = {});

// The "undefined function" error for a name.
Value raiseNoFunction(std::string_view name);

}  // namespace platform
