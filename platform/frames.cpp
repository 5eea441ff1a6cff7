#include "platform/frames.h"

namespace platform {

size_t frameCount() { return detail::frames.size(); }

FrameInfo frameAt(size_t depth) {
  auto& s = detail::frames;
  return depth < s.size() ? s[s.size() - 1 - depth] : FrameInfo{};
}

}  // namespace platform
