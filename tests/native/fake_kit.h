// The window kit's two hooks for the USER32 stand-in, faked in the test
// program (which exports them): window longs kept per window and index.
#pragma once

#include <cstdint>

namespace native_test {

struct KitCall {
  int32_t hwnd = 0, index = 0, value = 0;
  friend bool operator==(const KitCall&, const KitCall&) = default;
};
// The arguments of the last qx_kit_set_window_long call.
KitCall lastKitSet();
void clearFakeKit();

}  // namespace native_test
