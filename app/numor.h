// NUMOR: the bitwise OR of numbers, as unsigned 32-bit integers.
#pragma once

#include "platform/names.h"
#include "platform/value.h"

namespace app {

// Each number loses its fraction and every bit above the lowest 32, so a
// negative style word reads as its unsigned bits; the result is 0 to
// 4294967295. A value that is no number raises an argument error.
platform::Value NUMOR(platform::Args numbers);

}  // namespace app
