// Text tests, number text and the other small text rules that the whole
// system shares, written once.
#pragma once

#include <string>
#include <string_view>

#include "platform/value.h"

namespace platform {

// Leading blanks, tabs, carriage returns and line feeds and trailing blanks
// removed; trailing tabs and line breaks stay.
std::string_view trimmed(std::string_view s);
// Trailing blanks removed.
std::string_view trimmedRight(std::string_view s);
// The letters a to z turned into A to Z; every other byte stays.
std::string upper(std::string_view s);
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// How a lookup by name compares a stored text with a given one. Exact: equal.
// Prefix: the stored text begins with the given one (an empty given text
// matches everything). Trimmed and Upper apply to both sides first.
enum TextTest : unsigned {
  Exact = 0,
  Prefix = 1u << 0,
  Trimmed = 1u << 1,
  Upper = 1u << 2,
};
constexpr TextTest operator|(TextTest a, TextTest b) { return static_cast<TextTest>(unsigned(a) | unsigned(b)); }

bool textMatch(std::string_view stored, std::string_view given, TextTest test);
// Values that are not both texts never match.
bool matches(const Value& stored, const Value& given, TextTest test);

// A number right-aligned in a field of 10; a whole number has no decimals.
std::string numberText(double n);
// The same without the blanks.
std::string numberTextTrimmed(double n);
// How a field's value is shown: a text unchanged, a number as number text.
std::string fieldText(const Value& v);

// The number at the start of a text, leading blanks skipped; 0 when there is
// none.
double leadingNumber(std::string_view s);

// A fast hash of a text, a word at a time, for the tables that are looked
// up on every call by address.
size_t hashText(std::string_view s);
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return hashText(s); }
};

// Empty or all blanks.
bool blank(std::string_view s);
// NIL, an empty text or a text of blanks only.
bool blank(const Value& v);

}  // namespace platform
