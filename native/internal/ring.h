// Internal to the bridge: the ring of libraries that the bridge loaded
// itself. Tests build their own rings to watch loading and freeing.
#pragma once

#include <array>
#include <cstddef>

#include "native/loader.h"

namespace native {

class LibraryRing {
 public:
  static constexpr size_t kSlots = 256;
  // Registers a function to run at the program's normal exit; 0 on success,
  // as atexit.
  using ExitRegistrar = int (*)(void (*)());

  LibraryRing(ExitRegistrar registrar, void (*onExit)()) : registrar_(registrar), onExit_(onExit) {}

  // Frees the library loaded kSlots loads earlier, then loads this one into
  // its slot; the handle, or nullptr when it cannot be loaded.
  Module load(const char* name);
  // Frees every slot, from the last down, and empties it.
  void freeAll();

  Module slot(size_t i) const { return slots_[i]; }
  size_t index() const { return index_; }
  bool exitRegistered() const { return exitRegistered_; }

 private:
  ExitRegistrar registrar_;
  void (*onExit_)();
  std::array<Module, kSlots> slots_{};
  size_t index_ = 0;
  bool exitRegistered_ = false;
};

// The process's ring, behind DllRingLoad and DllRingFreeAll.
LibraryRing& processRing();

}  // namespace native
