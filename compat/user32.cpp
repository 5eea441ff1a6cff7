#include "compat/user32.h"

#include <dlfcn.h>

namespace {

// Looked up on every call: the kit may be loaded after this library.
template <class Fn>
Fn kitHook(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

extern "C" int32_t GetWindowLongA(int32_t hwnd, int32_t index) {
  auto get = kitHook<int32_t (*)(int32_t, int32_t)>("qx_kit_get_window_long");
  return get == nullptr ? 0 : get(hwnd, index);
}

extern "C" int32_t SetWindowLongA(int32_t hwnd, int32_t index, int32_t value) {
  auto set = kitHook<int32_t (*)(int32_t, int32_t, int32_t)>("qx_kit_set_window_long");
  return set == nullptr ? 0 : set(hwnd, index, value);
}
