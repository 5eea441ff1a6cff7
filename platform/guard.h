// Calls of the program, guarded so that no program ends the process: a call
// made while too little of the thread's stack is left, and a call that runs
// out of memory, each raise a run-time error instead. Every procedure called
// by name or from a text, and every evaluation of a text, goes through here.
#pragma once

#include <cstdint>
#include <new>
#include <string_view>

#include "platform/error.h"

namespace platform {

namespace detail {
// Below `limit` (and above `low`) lies the last quarter of this thread's
// stack. Found once per thread; both stay 0 where the bounds are unknown.
struct StackLimit {
  uintptr_t low = 0;
  uintptr_t limit = 0;
  bool found = false;
};
inline constinit thread_local StackLimit stackLimit;
void findStack();
}  // namespace detail

// Calls nest until three quarters of the thread's stack are in use; the
// quarter left is for the frames between two calls (a text of the deepest
// nesting being parsed and evaluated) and for the error handler. A frame
// outside the thread's stack (on a signal's own stack) is not measured.
inline bool stackShort() {
  detail::StackLimit& s = detail::stackLimit;
  if (!s.found) [[unlikely]] detail::findStack();
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return here < s.limit && here >= s.low;
}

// Runs a call named `name`: refused with "Call depth exceeded" when the stack
// is short, and std::bad_alloc inside it becomes "Memory exhausted". Either
// way the handler's value is the result.
template <class F>
Value guardedCall(std::string_view name, F&& call) {
  if (stackShort()) [[unlikely]] return raiseFault(Fault::CallDepth, name);
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return raiseFault(Fault::Memory, name);
  }
}

}  // namespace platform
