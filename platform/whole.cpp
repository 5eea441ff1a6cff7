#include "platform/whole.h"

#include "platform/value.h"

namespace platform {

std::optional<int64_t> wholeIn(const Value& v, int64_t lo, int64_t hi) {
  return v.isNumber() ? wholeIn(v.number(), lo, hi) : std::nullopt;
}

size_t positionIn(const Value& v, size_t count) { return v.isNumber() ? positionIn(v.number(), count) : 0; }

}  // namespace platform
