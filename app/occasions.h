// The procedures that the main window calls back: the greeting A, the
// occasion procedures ORVEL1 to ORVEL8, each of which writes one remembrance
// text into its own label, EXIT and the about box MYWIN. Each runs in its own
// call frame.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/value.h"

namespace app {

struct Occasion {
  std::string_view procedure;  // "ORVEL1"
  std::string_view label;      // "lbl1"
  std::string_view text;       // Windows-1256, blanks kept
};

inline constexpr size_t kOccasionCount = 8;
// ORVEL1 .. ORVEL8, in order.
std::span<const Occasion> occasions();

// Plays "Besm.wav" to its end.
platform::Value A();

namespace detail {
platform::Value occasion(size_t n);
}
// ORVEL<1> .. ORVEL<8> are the procedures ORVEL1 .. ORVEL8.
template <size_t N>
  requires(N >= 1 && N <= kOccasionCount)
platform::Value ORVEL() {
  return detail::occasion(N);
}

// Releases the main window, which ends the process with exit code 0.
platform::Value EXIT();
// The about box; returns when it is closed.
platform::Value MYWIN();

}  // namespace app
