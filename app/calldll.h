// CALLDLL32 with its arguments written out, as the procedures call it.
#pragma once

#include "native/procedures.h"
#include "platform/value.h"

namespace app {

template <class... T>
platform::Value callDll(const T&... args) {
  const platform::Value values[] = {platform::Value(args)...};
  return native::CALLDLL32(values);
}

}  // namespace app
