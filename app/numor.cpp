/*
 * Folds the low 32 bits of its arguments into one word; an empty list gives 0.
 */
#include "app/numor.h"

#include <cstdint>

#include "native/procedures.h"

namespace app {

platform::Value NUMOR(platform::Args numbers) {
  uint32_t bits = 0;
  for (const platform::Value& n : numbers) bits |= static_cast<uint32_t>(native::lowest32Bits(n.number()));
  // A double holds 32-bit integers exactly, so no bit is lost.
  return static_cast<double>(bits);
}

}  // namespace app
