#include "platform/frames.h"

#include <vector>

namespace platform {

namespace {

std::vector<FrameInfo>& stack() {
  static std::vector<FrameInfo> frames = [] {
    std::vector<FrameInfo> v;
    v.reserve(256);
    return v;
  }();
  return frames;
}

}  // namespace

Frame::Frame(std::string_view name) : index_(stack().size()) { stack().push_back({name, 0}); }

Frame::~Frame() { stack().resize(index_); }

void Frame::line(int n) { stack()[index_].line = n; }

size_t frameCount() { return stack().size(); }

FrameInfo frameAt(size_t depth) {
  auto& s = stack();
  return depth < s.size() ? s[s.size() - 1 - depth] : FrameInfo{};
}

}  // namespace platform
