// USER32 stand-in: the window longs of the window kit's windows (the
// application reads and writes GWL_EXSTYLE). The kit, when the process has
// one, exports
//   int32_t qx_kit_get_window_long(int32_t hwnd, int32_t index)
//   int32_t qx_kit_set_window_long(int32_t hwnd, int32_t index, int32_t value)
// and these are found at call time; without them both functions give 0.
#pragma once

#include <cstdint>

inline constexpr int32_t GWL_EXSTYLE = -20;

extern "C" {
int32_t GetWindowLongA(int32_t hwnd, int32_t index);
// Gives the previous value.
int32_t SetWindowLongA(int32_t hwnd, int32_t index, int32_t value);
}
