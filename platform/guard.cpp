/*
 * Finds the bounds of the calling thread's stack for stackShort() to compare with.
 */
#include "platform/guard.h"

#include <pthread.h>

#include <algorithm>

namespace platform {

void detail::findStack() {
  pthread_attr_t attr;
  void* base = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
  }
  auto low = reinterpret_cast<uintptr_t>(base);
  // With an 8 MB stack the limit lies 2 MB above low.
  stackLimit = {low, low + size / 4, true};
}

}  // namespace platform
