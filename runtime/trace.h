// The trace screen of the creating procedures, shown while QX_VISIBLE is
// true: the header, two empty lines, then one line per field.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"

namespace runtime {

struct TraceField {
  std::string_view label;  // " TITLE ...: ", exactly as the screen shows it
  platform::Value value;   // a text unchanged, a number as number text
};

bool traceVisible();

// Nothing is shown, and nothing waits, while QX_VISIBLE is not true.
void showTrace(std::optional<std::string_view> header, std::initializer_list<TraceField> fields);
// A screen of the caller's own layout, under the same switch.
void showTraceLines(const std::vector<std::string>& lines);

}  // namespace runtime
