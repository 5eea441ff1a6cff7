// Call frames: every procedure of the system has a frame on one
// process-wide stack while it runs, with its name and its current line.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

struct FrameInfo {
  std::string_view name;  // upper-case; outlives the frame (a literal, or owned by its creator)
  int line = 0;           // the line of the statement that started last
};

namespace detail {
// Every procedure pushes a frame, so pushing is a few stores. Constant-
// initialised, so frames work before and after main as well.
struct FrameStack {
  FrameInfo* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
};
inline constinit FrameStack frames;
void growFrames();
}  // namespace detail

// Pushed on construction, popped on destruction, so that a frame also goes
// when an exception unwinds through its procedure.
class Frame {
 public:
  explicit Frame(std::string_view name) : index_(detail::frames.size) {
    if (index_ == detail::frames.capacity) [[unlikely]] detail::growFrames();
    detail::frames.data[index_] = {name, 0};
    detail::frames.size = index_ + 1;
  }
  ~Frame() { detail::frames.size = index_; }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Marks the start of a statement: its line stays current until the next
  // one starts, also while the procedure waits in a call.
  void line(int n) { detail::frames.data[index_].line = n; }

 private:
  size_t index_;
};

// Number of active frames, and the frame at a depth: 0 is the innermost.
size_t frameCount();
FrameInfo frameAt(size_t depth);

}  // namespace platform
