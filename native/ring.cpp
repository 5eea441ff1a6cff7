#include "native/internal/ring.h"

#include <cstdlib>

#include "native/dll_call.h"

namespace native {

Module LibraryRing::load(const char* name) {
  // A failed registration is tried again at the next load.
  if (!exitRegistered_) exitRegistered_ = registrar_(onExit_) == 0;
  index_ = (index_ + 1) % kSlots;
  FreeLibrary(slots_[index_]);
  slots_[index_] = LoadLibraryA(name);
  return slots_[index_];
}

void LibraryRing::freeAll() {
  // Each slot is cleared once freed, so that a load after this call (or a
  // second call) cannot free the same handle twice.
  for (size_t i = kSlots; i-- > 0;) {
    FreeLibrary(slots_[i]);
    slots_[i] = nullptr;
  }
}

LibraryRing& processRing() {
  static LibraryRing ring([](void (*f)()) { return std::atexit(f); }, DllRingFreeAll);
  return ring;
}

}  // namespace native
