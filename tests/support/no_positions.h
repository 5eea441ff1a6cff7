// Numbers that name no entry wherever a program's number becomes an index,
// a position or a setting: NaN, the infinities, numbers far out of range,
// negative numbers and fractions.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "platform/eval.h"
#include "platform/value.h"

namespace testing_support {

// A program makes the first ones so: a 300-digit literal squared is
// infinite, and that less itself is NaN.
inline std::vector<platform::Value> noPositions() {
  std::string huge = "1" + std::string(300, '0');
  std::string square = "(" + huge + " * " + huge + ")";
  return {platform::evaluate(square + " - " + square), platform::evaluate(square),
          -std::numeric_limits<double>::infinity(), 1e300, -1e300, -1, 0.5, 1.5, 2.5};
}

inline std::string shown(const platform::Value& n) { return std::to_string(n.number()); }

}  // namespace testing_support
