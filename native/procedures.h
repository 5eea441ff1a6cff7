// The bridge's procedures (module hdll): CALLDLL32 calls an exported
// function of a library by the two names, with up to eight arguments that
// are 32-bit integers or texts, and gives its 32-bit result.
#pragma once

#include <cstdint>

#include "native/dll_call.h"
#include "platform/names.h"
#include "platform/value.h"

namespace native {

// CALLDLL32(functionName, libraryName, arg1, ..., arg8): the function's
// result as a signed 32-bit number, -2000 when it is not found, 0 without
// any call when more than 10 arguments are given. A text argument goes to
// the function as the address of its characters.
platform::Value CALLDLL32(platform::Args args);

// STRPTR(text): the address of the text's own characters, whole (it fits a
// number exactly on x86-64); 0 for anything but a text. Called on a
// variable, the variable's own characters: they stay until it changes.
platform::Value STRPTR(const platform::Value& text);

// NV_DYNACALL1(functionName, libraryName, count, a1, ..., a8): converts the
// arguments and calls DllCallInvoke. A number loses its fraction (toward
// zero) and every bit above the lowest 64, so that an address from STRPTR
// passes whole; a logical gives 1 or 0, a date its day number, a text its
// address, NIL and anything else 0.
platform::Value NV_DYNACALL1(platform::Args args);

// The number as a 64-bit or 32-bit integer: fraction dropped, the lowest 64
// or 32 bits kept. Not-a-number and the infinities give 0.
int64_t lowest64Bits(double n);
int32_t lowest32Bits(double n);

// Registers CALLDLL32, STRPTR and NV_DYNACALL1 by name.
void registerNativeProcedures();

}  // namespace native
