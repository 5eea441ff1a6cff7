// Program numbers as machine integers.
//
// A program number is a double, and converting a double that is NaN,
// infinite or beyond the target type to an integer is undefined behaviour.
// So wherever a program number becomes an index, a position, a count, a
// setting, a handle or any other integer, it is converted here. A number
// converts only when it is finite, whole and within the range asked for;
// any other number converts to nothing, which each caller treats as it
// treats a number outside its range: no such entry, or an argument error.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

class Value;

// Every double beyond this is whole, and not every integer beyond it has a
// double: a range is cut to it.
inline constexpr int64_t kWholeLimit = int64_t{1} << 53;

// n as an integer from lo to hi; nothing for NaN, the infinities, a
// fraction and a number outside.
constexpr std::optional<int64_t> wholeIn(double n, int64_t lo, int64_t hi) {
  lo = std::max(lo, -kWholeLimit);
  hi = std::min(hi, kWholeLimit);
  // Tested as a double first: only a number already in range is converted.
  if (!(n >= static_cast<double>(lo) && n <= static_cast<double>(hi))) return std::nullopt;
  auto w = static_cast<int64_t>(n);
  if (static_cast<double>(w) != n) return std::nullopt;
  return w;
}

// The 1-based position n among count entries; 0 when it names none of them.
// The same test, written for positions, which every element access makes:
// converted as signed numbers, which cost one instruction each way.
constexpr size_t positionIn(double n, size_t count) {
  auto last = static_cast<int64_t>(std::min<size_t>(count, kWholeLimit));
  if (!(n >= 1 && n <= static_cast<double>(last))) return 0;
  auto p = static_cast<int64_t>(n);
  return static_cast<double>(p) == n ? static_cast<size_t>(p) : 0;
}

// The same for a value: a value that is no number converts to nothing.
std::optional<int64_t> wholeIn(const Value& v, int64_t lo, int64_t hi);
size_t positionIn(const Value& v, size_t count);

}  // namespace platform
