#include "platform/frames.h"

#include <cstdlib>
#include <new>

namespace platform {

void detail::growFrames() {
  size_t capacity = frames.capacity ? frames.capacity * 2 : 256;
  auto* grown = static_cast<FrameInfo*>(std::realloc(frames.data, capacity * sizeof(FrameInfo)));
  if (!grown) throw std::bad_alloc();  // a memory error of the call that wanted the frame
  frames.data = grown;
  frames.capacity = capacity;
}

size_t frameCount() { return detail::frames.size; }

FrameInfo frameAt(size_t depth) {
  const auto& s = detail::frames;
  return depth < s.size ? s.data[s.size - 1 - depth] : FrameInfo{};
}

}  // namespace platform
