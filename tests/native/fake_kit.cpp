#include "native/fake_kit.h"

#include <map>
#include <utility>

namespace native_test {

namespace {

std::map<std::pair<int32_t, int32_t>, int32_t> longs;
KitCall lastSet;

}  // namespace

KitCall lastKitSet() { return lastSet; }

void clearFakeKit() {
  longs.clear();
  lastSet = {};
}

}  // namespace native_test

extern "C" int32_t qx_kit_get_window_long(int32_t hwnd, int32_t index) {
  return native_test::longs[{hwnd, index}];
}

extern "C" int32_t qx_kit_set_window_long(int32_t hwnd, int32_t index, int32_t value) {
  native_test::lastSet = {hwnd, index, value};
  return std::exchange(native_test::longs[{hwnd, index}], value);
}
