#include "platform/frames.h"

#include <cstdlib>
#include <cstring>

namespace platform {

void detail::growFrames() {
  size_t capacity = frames.capacity ? frames.capacity * 2 : 256;
  auto* grown = static_cast<FrameInfo*>(std::realloc(frames.data, capacity * sizeof(FrameInfo)));
  if (!grown) std::abort();  // no memory left for a call frame: nothing sensible can go on
  frames.data = grown;
  frames.capacity = capacity;
}

size_t frameCount() { return detail::frames.size; }

FrameInfo frameAt(size_t depth) {
  const auto& s = detail::frames;
  return depth < s.size ? s.data[s.size - 1 - depth] : FrameInfo{};
}

}  // namespace platform
