// The evaluator: call texts ("REYRYO1()", "P(7, 8)"), condition texts over
// public variables ("AGE > 30 .AND. NAME = 'X'") and variable names.
//
// Grammar: literals (numbers, "text" and 'text', .T. .F. NIL, {a, b} lists),
// variable names, element access a[i], calls f(a, b), unary - .NOT. !,
// * / %, + - (text + text concatenates), comparisons = == != <> # < <= > >=
// and $ (contained in), .AND. .OR., parentheses. Keywords ignore letter case.
//
// A text is parsed once; its parsed form is kept, keyed by the text, since
// the firing loop evaluates the same texts again and again.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/value.h"

namespace platform {

// Brackets (parentheses, calls, lists, element access) and prefix operators
// nest up to this many levels; a text that nests deeper is malformed.
inline constexpr int kMaxNesting = 200;
// A parsed text is evaluated by recursion over its tree, so the tree's
// height is bounded too: a chain such as 1+1+...+1 of more terms than this
// is malformed.
inline constexpr int kMaxTreeHeight = 1000;

class Expr;
using ExprRef = std::shared_ptr<const Expr>;

// The parsed form of a text, from the cache. A malformed text raises a
// syntax error naming the text; when the handler lets that pass, the result
// is null.
ExprRef parse(std::string_view text);

// Evaluates a text. An unknown procedure or variable, or a malformed text,
// raises a run-time error naming it; the handler's value is then the result.
// Each evaluation and each call in it is guarded (guard.h): too deep a call
// and an exhausted memory raise as well.
Value evaluate(std::string_view text);
Value evaluate(const Expr& e);

// The procedure that a text of the form NAME() calls, so that a caller can
// call it straight away; null for any other text, and while no procedure
// has that name (evaluating the text then raises).
struct ProcedureEntry;
const ProcedureEntry* plainCall(const Expr& e);

// How many texts have been parsed (not found in the cache) so far.
size_t parseCount();

}  // namespace platform
