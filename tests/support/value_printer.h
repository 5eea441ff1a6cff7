// Lets test failures show values as the system would write them.
#pragma once

#include <ostream>

#include "platform/text.h"
#include "platform/value.h"

namespace platform {

inline void PrintTo(const Value& v, std::ostream* os) {
  if (v.isText()) {
    *os << '"' << v.text() << '"';
  } else if (v.isList()) {
    *os << '{';
    for (size_t i = 1; i <= v.list()->size(); ++i) {
      if (i > 1) *os << ", ";
      PrintTo(v.list()->at(i), os);
    }
    *os << '}';
  } else {
    *os << trimmed(fieldText(v));
  }
}

}  // namespace platform
