// The guard of every call, on a thread of its own: the bounds of each
// thread's stack are its own, so a thread with a small stack is refused in
// time as the main thread is. A fault would end the test program, so the
// case runs in a child.
#include "platform/guard.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "platform/eval.h"
#include "platform/names.h"
#include "support/child_process.h"

using namespace platform;

namespace {

Value self(Args) { return evaluate("GUARD_SELF()"); }

// Runs the endless recursion; the error's generic code, or 0 for none.
void* recurse(void* code) {
  try {
    evaluate("GUARD_SELF()");
  } catch (const RuntimeError& e) {
    *static_cast<int*>(code) = e.error().genCode;
  }
  return nullptr;
}

}  // namespace

TEST(Guard, EndlessRecursionOnAThreadWithASmallStackIsRefused) {
  registerProcedure("GUARD_SELF", self);
  auto end = testing_support::inChild([] {
    evaluate("1");  // the main thread's bounds are found first
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 << 10);
    int code = 0;
    pthread_t thread;
    if (pthread_create(&thread, &attr, recurse, &code) != 0) _exit(1);
    pthread_join(thread, nullptr);
    _exit(code);
  });
  EXPECT_TRUE(end.exitedWith(EG_LIMIT)) << "status " << end.status;
}
