// The bridge's native functions: resolve a library and an entry point by
// name and call it. The procedures in native/procedures.h prepare their
// arguments.
#pragma once

#include <array>
#include <cstdint>

#include "native/loader.h"

namespace native {

inline constexpr int kMaxCallArgs = 8;
// What DllCallInvoke gives when the library or the function is not found.
inline constexpr int32_t kNotFound = -2000;

// The arguments on the native side, each a 64-bit integer: a parameter of
// 32 bits reads the same low bits on x86-64, and an address (a text's
// characters, or a number that STRPTR gave) arrives whole.
using NativeArgs = std::array<int64_t, kMaxCallArgs>;

// Calls functionName of libraryName with the first `count` arguments and
// gives its 32-bit result. The library is found already loaded, or loaded
// into the ring; the function under its own name, then with "A" appended,
// then with "_" put in front. kNotFound when neither is found; 0 without a
// call when count is outside 0..kMaxCallArgs.
int32_t DllCallInvoke(const char* functionName, const char* libraryName, int count, const NativeArgs& args);

// Loads a library into the next slot of the ring, freeing the one loaded
// 256 loads earlier; its handle, or nullptr when it cannot be loaded.
Module DllRingLoad(const char* libraryName);
// Frees every library of the ring; registered to run at normal exit.
void DllRingFreeAll();

}  // namespace native
